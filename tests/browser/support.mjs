// support.mjs -- what the browser tests share: Debian's Chromium as Playwright starts it, and a display-list walk
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";

// Headless Chromium with a fresh profile of its own (removed by closeChromium).  The
// background-networking flags keep it from calling out of this machine's closed network.
export async function launchChromium(name) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), name + "-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    viewport: { width: 1400, height: 900 },
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  return { context, profile };
}

export async function closeChromium(browser) {
  if (browser.context) await browser.context.close();
  if (browser.profile) fs.rmSync(browser.profile, { recursive: true, force: true });
}

// Calls to the four asteroid subroutines, found by walking the list as the generator
// does (two-word VCTR and LABS, JMPL followed, HALT ends).
export function asteroidCalls(packet) {
  const word = n => packet[2 * n] | packet[2 * n + 1] << 8;
  const ASTEROIDS = new Set([0x8f3, 0x8ff, 0x90d, 0x91a]);
  let n = 0, calls = 0;
  for (let steps = 0; steps < 2048 && n < 512; steps++) {
    const w = word(n), op = w >> 12;
    if (op <= 0xa) n += 2;
    else if (op === 0xb) break;
    else if (op === 0xc) { if (ASTEROIDS.has(w & 0xfff)) calls++; n++; }
    else if (op === 0xe) n = w & 0x1ff;
    else n++;
  }
  return calls;
}
