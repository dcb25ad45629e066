// report.test.mjs -- the arena's report page in a real browser: Debian's Chromium, headless, driven by Playwright
//
// Plays a small table (the real player and spin), writes its report with asteroids-arena
// report, opens the page: it draws each histogram's bars, needs nothing from outside,
// and its links open replays (the viewer's pages) that play, side by side for a pair.
// The screenshot is kept in the build tree (BUILD_DIR/browser/report.png).
//
//     BUILD_DIR=build node --test tests/browser/
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { closeChromium, launchChromium } from "./support.mjs";

const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const BUILD = path.resolve(ROOT, process.env.BUILD_DIR || "build");
const OUT = path.join(BUILD, "browser", "report");
const ARENA = path.join(BUILD, "tools/arena/asteroids-arena");
const WAIT = { timeout: 60000 };   // generous: a loaded machine may hold Chromium back for seconds

let browser, context, page;

// Only the files of the report's folder: any other request fails the test.
function watch(p) {
  p.requests = [];
  p.on("request", r => { if (!r.url().startsWith("file:") && !r.url().startsWith("data:")) p.requests.push(r.url()); });
  p.errors = [];
  p.on("pageerror", e => p.errors.push(String(e)));
  return p;
}

before(async () => {
  fs.rmSync(OUT, { recursive: true, force: true });
  fs.mkdirSync(OUT, { recursive: true });
  const json = path.join(OUT, "table.json");
  execFileSync(ARENA, ["--seeds", "4", "--frames", "4000", "-p", "real", "-p", "spin", "-q", "--jobs", "2",
                       "--json", json], { stdio: ["ignore", "ignore", "inherit"] });
  execFileSync(ARENA, ["report", json, "-o", path.join(OUT, "report.html"), "--replay-frames", "1200"],
               { stdio: ["ignore", "ignore", "inherit"] });
  browser = await launchChromium("report");
  context = browser.context;
  page = watch(context.pages()[0] || await context.newPage());
  await page.goto("file://" + path.join(OUT, "report.html"));
});

after(async () => {
  if (page) await page.screenshot({ path: path.join(BUILD, "browser", "report.png"), fullPage: true }).catch(() => {});
  if (browser) await closeChromium(browser);
});

test("the report draws every histogram's bars, as many runs as the table has", async () => {
  const histograms = await page.$$eval("svg.histogram", svgs => svgs.map(svg => {
    const bars = [...svg.querySelectorAll("rect.bar")];
    return {
      runs: bars.reduce((n, b) => n + Number(b.dataset.count), 0),
      drawn: bars.filter(b => b.getBoundingClientRect().height > 0).length,
      tallest: Math.max(...bars.map(b => b.getBoundingClientRect().height)),
    };
  }));
  // Scores and ships lost of each player, and the score and ships-lost differences.
  assert.equal(histograms.length, 6);
  for (const h of histograms) {
    assert.equal(h.runs, 4, "each histogram counts the four seeds");
    assert.ok(h.drawn >= 1 && h.tallest > 50, JSON.stringify(h));
  }
  assert.deepEqual(page.errors, []);
  assert.deepEqual(page.requests, []);
});

test("a game's link opens its replay, which plays", async () => {
  const link = page.locator("table.games a.replay").first();
  const href = await link.getAttribute("href");
  assert.match(href, /^replays\/real-seed\d+-\d+\.html#\d+$/);
  await link.click();
  await page.waitForFunction(() => window.view && window.view.ready, null, WAIT);
  const opened = await page.evaluate(() => window.view.drawn.frame);
  assert.equal(opened, Number(href.split("#")[1]), "the replay opens at the frame the link names");
  await page.click("#play");
  await page.waitForFunction(start => window.view.drawn.frame >= start + 10, opened, WAIT);
  await page.click("#play");
  assert.deepEqual(page.errors, []);
  assert.deepEqual(page.requests, []);
  await page.goBack();
});

test("a pair where B did worst opens both replays side by side at B's ship lost", async () => {
  const pair = await page.locator("table.worst-pairs a.pair").first().getAttribute("href");
  const other = watch(await context.newPage());
  await other.goto("file://" + path.join(OUT, pair));
  const frames = other.frames().filter(f => f !== other.mainFrame());
  assert.equal(frames.length, 2);
  const at = [];
  for (const f of frames) {
    await f.waitForFunction(() => window.view && window.view.ready, null, WAIT);
    at.push(await f.evaluate(() => window.view.drawn.frame));
  }
  assert.equal(at[0], at[1], "both open at the same frame");
  assert.deepEqual(other.errors, []);
  assert.deepEqual(other.requests, []);
  await other.close();
});

// A window 1,280 pixels wide, as on a laptop: no sideways scrolling, neither of the
// page nor of a half, and each half's screen and side panel whole in its half.
test("the pair side by side fits a window 1,280 pixels wide", async () => {
  const pair = await page.locator("table.worst-pairs a.pair").first().getAttribute("href");
  const other = watch(await context.newPage());
  await other.setViewportSize({ width: 1280, height: 800 });
  await other.goto("file://" + path.join(OUT, pair));
  const fits = () => ({
    scrollWidth: document.documentElement.scrollWidth,
    clientWidth: document.documentElement.clientWidth,
  });
  const outer = await other.evaluate(fits);
  assert.ok(outer.scrollWidth <= outer.clientWidth, JSON.stringify(outer));
  const halves = await other.$$eval("iframe", frames => frames.map(f => f.getBoundingClientRect().toJSON()));
  assert.equal(halves.length, 2);
  for (const r of halves)
    assert.ok(r.left >= 0 && r.right <= 1280 && r.width >= 600, JSON.stringify(r));
  for (const f of other.frames().filter(f => f !== other.mainFrame())) {
    await f.waitForFunction(() => window.view && window.view.ready, null, WAIT);
    const inner = await f.evaluate(fits);
    assert.ok(inner.scrollWidth <= inner.clientWidth, "a half scrolls sideways: " + JSON.stringify(inner));
    const panels = await f.evaluate(() => ["#screen", "#side", "#timeline"].map(s => {
      const r = document.querySelector(s).getBoundingClientRect();
      return { s, left: r.left, right: r.right, width: document.documentElement.clientWidth };
    }));
    for (const p of panels)
      assert.ok(p.left >= 0 && p.right <= p.width, "cut off: " + JSON.stringify(p));
  }
  await other.screenshot({ path: path.join(BUILD, "browser", "report-pair-1280.png") });
  assert.deepEqual(other.errors, []);
  assert.deepEqual(other.requests, []);
  await other.close();
});
