// watch.test.mjs -- the game server's live page in a real browser: Debian's Chromium, headless, driven by Playwright
//
// The game server runs in real time with --watch, the real player plays it, and the page
// follows the game: it draws the frames as they come (the asteroids it draws are the
// ones the frame's display list calls), its overlays switch off and on, a second page
// joins and leaves while the first goes on.  The drawing time per frame that the page
// measures is printed; the screenshot is kept in the build tree (BUILD_DIR/browser/watch.png).
//
//     BUILD_DIR=build node --test tests/browser/
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { asteroidCalls, closeChromium, launchChromium, SERVING_WORDS, startServerOnOwnAddress } from "./support.mjs";

const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const BUILD = path.resolve(ROOT, process.env.BUILD_DIR || "build");
const OUT = path.join(BUILD, "browser");
const SERVER = path.join(BUILD, "tools/server/asteroids-server");
const PLAYER = path.join(BUILD, "tools/player/asteroids-player");
// How long a page may take to show a state: generous, since a loaded machine may hold
// Chromium back for seconds; the state itself is what the page shows, never a time.
const WAIT = { timeout: 60000 };
// The game opens with the arcade's "PLAYER 1" (128 frames) before the first wave: a frame
// with asteroids comes within these frames of the first, or never.
const FIRST_WAVE_WITHIN = 1000;

let server, player, browser, context, page, url;

// Starts the server in real time with --watch on a port of the system's choosing and the
// game on port 1979 of an address of its own; the page's address comes from its
// standard error.
async function startServer() {
  const watchLine = /watch it at (http:\/\/[0-9.:]+\/)/;
  const started = await startServerOnOwnAddress(SERVER, ["--seed", "6", "--watch", "0"],
                                                text => text.includes(SERVING_WORDS) && watchLine.test(text));
  server = started.server;
  return { url: watchLine.exec(started.text)[1], address: started.address };
}

before(async () => {
  fs.mkdirSync(OUT, { recursive: true });
  const started = await startServer();
  url = started.url;
  // The real player on the real clock, at the game's own pace.
  player = spawn(PLAYER, [started.address], { stdio: ["ignore", "ignore", "ignore"] });
  browser = await launchChromium("watch");
  context = browser.context;
  page = context.pages()[0] || await context.newPage();
  page.errors = [];
  page.on("pageerror", e => page.errors.push(String(e)));
  await page.goto(url);
  await page.waitForFunction(() => window.watch && window.watch.connected, null, WAIT);
});

after(async () => {
  if (page) await page.screenshot({ path: path.join(OUT, "watch.png") }).catch(() => {});
  if (browser) await closeChromium(browser);
  if (player) player.kill("SIGTERM");
  if (server) server.kill("SIGTERM");
});

const drawn = p => p.evaluate(() => ({ drawn: window.watch.drawn, shown: window.watch.shown, stats: window.watch.stats,
                                       onScreen: document.getElementById("screen").dataset.frame }));

// Waits until page p has drawn a frame after `after`, and returns what it drew.
async function nextDrawn(p, after) {
  await p.waitForFunction(n => window.watch.drawn && window.watch.drawn.frame > n, after, WAIT);
  return drawn(p);
}

test("the page draws the frames as they come, each frame's asteroids as its display list calls them", async () => {
  // Every frame the page draws is checked, from the first it gets until it has drawn a
  // few with asteroids: how many frames pass before the first wave is the game's, not
  // the machine's, so the loop waits for them by frame number.
  let last = -1, first = -1, withAsteroids = 0;
  while (withAsteroids < 5) {
    const { drawn: d, shown, onScreen } = await nextDrawn(page, last);
    if (first < 0) first = d.frame;
    assert.ok(d.frame > last, "frame " + d.frame + " after " + last);
    assert.ok(d.frame - first < FIRST_WAVE_WITHIN, "no asteroids in frames " + first + " to " + d.frame);
    assert.equal(shown.index, d.frame);
    const calls = asteroidCalls(Buffer.from(shown.packet, "base64"));
    assert.equal(d.asteroids, calls, "asteroid shapes drawn in frame " + d.frame);
    assert.equal(d.unknownCalls, 0, "every subroutine drawn with the server's shapes");
    assert.deepEqual(d.placed, [[0x852, 400, 134]], "the copyright line, called bare, at its own place in frame " + d.frame);
    assert.equal(d.asteroidObjects, d.asteroids, "asteroid records of the player's table in frame " + d.frame);
    assert.equal(onScreen, String(d.frame));
    if (calls > 0) withAsteroids++;
    last = d.frame;
  }
  assert.deepEqual(page.errors, []);
});

test("an overlay switched off is not drawn, and back on it is", async () => {
  await page.waitForFunction(() => window.watch.drawn && window.watch.drawn.objects > 0, null, WAIT);
  for (const [layer, count] of [["objects", "objects"], ["vectors", "asteroids"]]) {
    await page.uncheck('input[data-layer="' + layer + '"]');
    const { drawn: off } = await nextDrawn(page, (await drawn(page)).drawn.frame);
    assert.equal(off.layers[layer], false);
    assert.equal(off[count], 0, layer + " switched off");
    await page.check('input[data-layer="' + layer + '"]');
    await page.waitForFunction(c => window.watch.drawn[c] > 0, count, WAIT);
  }
  assert.equal((await drawn(page)).drawn.layers.objects, true);
});

test("a second page joins, follows the same game, and leaves while the first goes on", async () => {
  const other = await context.newPage();
  await other.goto(url);
  await other.waitForFunction(() => window.watch && window.watch.connected, null, WAIT);
  const second = (await nextDrawn(other, -1)).drawn;
  const first = (await nextDrawn(page, second.frame)).drawn;
  assert.ok(first.frame > second.frame);
  await other.close();
  const after = (await nextDrawn(page, first.frame + 30)).drawn;
  assert.ok(after.frame > first.frame + 30);
  assert.deepEqual(page.errors, []);
});

test("the page's own account: frames received and drawn, and the drawing time per frame", async () => {
  const { stats } = await drawn(page);
  assert.ok(stats.received > 0 && stats.drawn > 0 && stats.drawn <= stats.received);
  const frames = await page.evaluate(() => document.getElementById("game").textContent);
  assert.match(frames, /frames\/s/);
  assert.match(frames, /late frames/);
  console.log("page: " + stats.received + " frames received, " + stats.drawn + " drawn, " + stats.lost +
              " lost; drawing " + stats.drawMs.toFixed(2) + " ms a frame (mean of the last " +
              stats.drawTimes.length + ")");
});
