// view.test.mjs -- the viewer page in a real browser: Debian's Chromium, headless, driven by Playwright
//
// Records a short run (the game server in lock step, played by the real player), turns
// it into a page with asteroids-view, opens the page,
// steps and jumps through frames, switches an overlay off and on, and checks what the
// page drew against the recording and the player's object table.  The screenshot is
// kept in the build tree (BUILD_DIR/browser/view.png).
//
//     BUILD_DIR=build node --test tests/browser/
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { asteroidCalls, closeChromium, launchChromium, sourceFact, startServerOnOwnAddress } from "./support.mjs";

const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const BUILD = path.resolve(ROOT, process.env.BUILD_DIR || "build");
const OUT = path.join(BUILD, "browser");
const VIEW = path.join(BUILD, "tools/view/asteroids-view");
const SERVER = path.join(BUILD, "tools/server/asteroids-server");
const PLAYER = path.join(BUILD, "tools/player/asteroids-player");
const WAIT = { timeout: 60000 };   // generous: a loaded machine may hold Chromium back for seconds
const SEED = 6;        // a game in which the player loses a ship within the frames below
const FRAMES = 6000;   // a hundred seconds of play

// Runs the server in lock step with --record until it stops by itself after FRAMES, and
// the player against it; then the player, whose run would last ten minutes, is stopped.
// However slow the machine, the recording holds the same FRAMES.
async function recordRun(file) {
  const { server, address } = await startServerOnOwnAddress(SERVER, ["--lockstep", "--seed", String(SEED),
                                                                     "--frames", String(FRAMES), "--record", file]);
  const serverDone = new Promise(done => {
    if (server.exitCode !== null) done(server.exitCode);
    server.on("exit", code => done(code));
  });
  const player = spawn(PLAYER, [address], { stdio: ["ignore", "ignore", "ignore"] });
  const playerDone = new Promise(done => player.on("exit", (code, signal) => done(signal)));
  assert.equal(await serverDone, 0, "the server's exit code");
  player.kill("SIGKILL");
  assert.equal(await playerDone, "SIGKILL", "the player was still playing when the server stopped");
}

// --- the recording, read here on its own -------------------------------------------

// The layout's sizes from their one home.
const layout = name => sourceFact("lib/display/recording.h", name);
const HEADER_SIZE = layout("RECORD_HEADER_SIZE"), PACKET_AT = layout("RECORD_PACKET_AT");
const RECORD_SIZE = layout("RECORD_SIZE");

function readRecording(file) {
  const b = fs.readFileSync(file);
  assert.equal(b.toString("latin1", 0, 8), "ASTREC1\n");
  const frames = [];
  for (let at = HEADER_SIZE; at + RECORD_SIZE <= b.length; at += RECORD_SIZE)
    frames.push({ events: b[at + 1], packet: b.subarray(at + PACKET_AT, at + RECORD_SIZE) });
  return frames;
}

// --- the browser ---------------------------------------------------------------------

let browser, context, page, recording, pageFile;

before(async () => {
  fs.mkdirSync(OUT, { recursive: true });
  const rec = path.join(OUT, "run.rec");
  await recordRun(rec);
  recording = readRecording(rec);
  assert.equal(recording.length, FRAMES);
  const html = pageFile = path.join(OUT, "view.html");
  execFileSync(VIEW, [rec, "-o", html], { stdio: ["ignore", "ignore", "inherit"] });

  browser = await launchChromium("view");
  context = browser.context;
  page = context.pages()[0] || await context.newPage();
  // The page must need nothing from outside: any request but the file itself fails the test.
  page.requests = [];
  page.on("request", r => { if (!r.url().startsWith("file:") && !r.url().startsWith("data:")) page.requests.push(r.url()); });
  page.errors = [];
  page.on("pageerror", e => page.errors.push(String(e)));
  await page.goto("file://" + html);
  await page.waitForFunction(() => window.view && window.view.ready, null, WAIT);
});

after(async () => {
  if (page) {   // the artifact: a moment of play with every overlay on
    await page.evaluate(() => window.view.show(1500)).catch(() => {});
    await page.screenshot({ path: path.join(OUT, "view.png") }).catch(() => {});
  }
  if (browser) await closeChromium(browser);
});

const drawn = () => page.evaluate(() => window.view.drawn);

test("the page holds every frame and starts at the first", async () => {
  assert.equal(await page.evaluate(() => window.view.frameCount), recording.length);
  assert.equal(await page.getAttribute("#screen", "data-frame"), "0");
  assert.deepEqual(page.errors, []);
  assert.deepEqual(page.requests, []);
});

test("stepping draws the next frame's asteroids, as many as the list calls and the table holds", async () => {
  await page.fill("#jump", "1000");
  await page.click("#go");
  for (let i = 1001; i <= 1003; i++) {
    await page.click("#fwd");
    const d = await drawn();
    assert.equal(d.frame, i);
    assert.ok(d.asteroids > 0, "asteroids in play in frame " + i);
    assert.equal(d.asteroids, asteroidCalls(recording[i].packet), "asteroid shapes drawn in frame " + i);
    assert.equal(d.unknownCalls, 0, "every subroutine drawn with the server's shapes");
    assert.deepEqual(d.placed, [[0x852, 400, 134]], "the copyright line, called bare, at its own place in frame " + i);
    assert.equal(d.asteroidObjects, d.asteroids, "asteroid records of the player's table in frame " + i);
    assert.equal(await page.getAttribute("#screen", "data-asteroids"), String(d.asteroids));
  }
  await page.click("#back");
  assert.equal((await drawn()).frame, 1002);
});

test("jumping to a frame and to the ship's loss", async () => {
  await page.fill("#jump", "17");
  await page.click("#go");
  assert.equal((await drawn()).frame, 17);
  const lost = recording.findIndex(f => f.events & 0x01);
  assert.ok(lost > 17, "the recorded run loses a ship (seed " + SEED + ")");
  await page.click("#nextLoss");
  assert.equal((await drawn()).frame, lost);
});

test("the timeline jumps to where it is clicked", async () => {
  const box = await page.locator("#timeline").boundingBox();
  await page.mouse.click(box.x + box.width * 0.75, box.y + box.height / 2);
  const f = (await drawn()).frame;
  const perPixel = Math.ceil(recording.length / box.width);   // the mouse lands on whole pixels
  assert.ok(Math.abs(f - Math.floor(0.75 * recording.length)) <= perPixel + 1, "frame " + f);
});

test("an overlay switched off is not drawn, and back on it is", async () => {
  await page.fill("#jump", "1500");
  await page.click("#go");
  const before = await drawn();
  assert.ok(before.objects > 0);
  const shot = await page.locator("#screen").screenshot();
  await page.uncheck('input[data-layer="objects"]');
  const off = await drawn();
  assert.equal(off.objects, 0);
  assert.equal(off.layers.objects, false);
  assert.equal(off.asteroids, before.asteroids, "the vectors stay");
  assert.notDeepEqual(await page.locator("#screen").screenshot(), shot);
  await page.check('input[data-layer="objects"]');
  assert.equal((await drawn()).objects, before.objects);
});

test("the target marker stands on the target's record of the object table", async () => {
  const targeted = await page.evaluate(() => {
    for (let i = window.view.from; i < window.view.from + window.view.frameCount; i++)
      if (window.view.frame(i).target >= 0) return i;
    return -1;
  });
  assert.ok(targeted >= 0, "the player chose a target somewhere in the run");
  await page.fill("#jump", String(targeted));
  await page.click("#go");
  const d = await drawn();
  const f = await page.evaluate(i => window.view.frame(i), targeted);
  const t = f.objects[f.target];
  assert.ok(t.kind >= 1 && t.kind <= 5, "targets are asteroids or the UFO");
  assert.deepEqual([d.target.x, d.target.y], [t.x, t.y]);
  assert.equal(await page.getAttribute("#screen", "data-target"), t.x + "," + t.y);
});

test("playing moves on by itself and pausing stops it", async () => {
  await page.fill("#jump", "0");
  await page.click("#go");
  await page.selectOption("#speed", "4");
  await page.click("#play");
  await page.waitForFunction(() => window.view.drawn.frame >= 10, null, WAIT);
  await page.click("#play");
  const stopped = (await drawn()).frame;
  // Playing moves on at every animation frame of the page: after ten of them a page that
  // went on playing would show it, on a fast machine as on a slow one.
  await page.evaluate(() => new Promise(done => {
    let n = 0;
    const step = () => (++n >= 10 ? done() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }));
  assert.equal((await drawn()).frame, stopped);
  assert.deepEqual(page.errors, []);
});

test("a frame number after # in the address opens the page there", async () => {
  const other = await context.newPage();
  await other.goto("file://" + pageFile + "#45");
  await other.waitForFunction(() => window.view && window.view.ready, null, WAIT);
  assert.equal(await other.evaluate(() => window.view.drawn.frame), 45);
  await other.close();
});
