// support.mjs -- what the browser tests share: Debian's Chromium as Playwright starts it, loopback addresses of a
// test's own, and a display-list walk
import dgram from "node:dgram";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawn } from "node:child_process";
import { chromium } from "playwright-core";

const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";
const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");

// A fact from its one home in the sources: `constexpr int NAME = N;` (a number),
// `constexpr int NAME[K] = {A, B, ...};` (an array) or `constexpr char NAME[] = "...";`
// (a text) in the header `file`, relative to the repository.
export function sourceFact(file, name) {
  const text = fs.readFileSync(path.join(ROOT, file), "latin1");
  const m = text.match(new RegExp(`^constexpr (?:int|char) ${name}(\\[\\d*\\])? = ([^;]+);`, "m"));
  if (!m) throw new Error(`${file} holds no ${name}`);
  const value = m[2].trim();
  if (value.startsWith('"')) return JSON.parse(value);
  if (value.startsWith("{")) return value.slice(1, -1).split(",").map(v => Number(v.trim()));
  return Number(value);
}
export const SERVING_WORDS = sourceFact("lib/wire/wire.h", "SERVING_WORDS");
const ROM_ASTEROIDS = sourceFact("lib/wire/rom.h", "ROM_ASTEROIDS");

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
  const ASTEROIDS = new Set(ROM_ASTEROIDS);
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

// A loopback address whose UDP port 1979 was free a moment ago (bound, checked, closed),
// drawn at random outside 127.0.0.0/16, so that two test runs on one machine never share
// one; the player always talks to port 1979.
export async function freeLoopbackAddress() {
  for (let draw = 0; draw < 64; draw++) {
    const r = n => 1 + Math.floor(Math.random() * n);
    const address = "127." + r(254) + "." + (r(256) - 1) + "." + r(254);
    const free = await new Promise(done => {
      const s = dgram.createSocket("udp4");
      s.once("error", () => { s.close(); done(false); });
      s.bind({ address, port: 1979, exclusive: true }, () => s.close(() => done(true)));
    });
    if (free) return address;
  }
  throw new Error("no free loopback address after 64 draws");
}

// Who holds address:1979 (UDP), as /proc tells it: "process N (command line)", or "".
export function holderOf(address, port = 1979) {
  const local = address.split(".").map(Number).reverse()
    .map(b => b.toString(16).toUpperCase().padStart(2, "0")).join("") + ":" +
    port.toString(16).toUpperCase().padStart(4, "0");
  const line = fs.readFileSync("/proc/net/udp", "latin1").split("\n").slice(1)
    .map(l => l.trim().split(/\s+/)).find(f => f[1] === local);
  if (!line) return "";
  const wanted = "socket:[" + line[9] + "]";
  for (const pid of fs.readdirSync("/proc").filter(p => /^[0-9]+$/.test(p))) {
    let fds = [];
    try { fds = fs.readdirSync("/proc/" + pid + "/fd"); } catch { continue; }
    for (const fd of fds) {
      let link = "";
      try { link = fs.readlinkSync("/proc/" + pid + "/fd/" + fd); } catch { continue; }
      if (link === wanted) {
        const cmd = fs.readFileSync("/proc/" + pid + "/cmdline", "latin1").split("\0").join(" ").trim();
        return "process " + pid + " (" + cmd + ")";
      }
    }
  }
  return "a process this user cannot see";
}

// Starts the game server (args after --bind ADDRESS) on port 1979 of a free loopback
// address, drawing again when another run took the address meanwhile; resolves with the
// server, its address and its standard error so far once its start line is there.
export async function startServerOnOwnAddress(program, args, ready = text => text.includes(SERVING_WORDS)) {
  let failure = "";
  for (let attempt = 0; attempt < 5; attempt++) {
    const address = await freeLoopbackAddress();
    const server = spawn(program, ["--bind", address, ...args], { stdio: ["ignore", "ignore", "pipe"] });
    const result = await new Promise(done => {
      let text = "";
      server.stderr.on("data", d => { text += d; if (ready(text)) done({ text }); });
      server.on("exit", code => done({ text, code }));
    });
    if (result.code === undefined) return { server, address, text: result.text };
    const holder = holderOf(address);
    failure = "the server ended before serving (exit code " + result.code + "): " + result.text +
              (holder ? "\n" + address + ":1979 is taken by " + holder : "");
    if (!holder) break;
  }
  throw new Error(failure);
}
