// launch.mjs -- runs the browser tests, or says why it cannot and exits 77, which ctest counts as skipped
//
// The tests need the npm package playwright-core (npm ci in the project's folder) and
// Debian's Chromium (CHROMIUM, default /usr/bin/chromium).
//
//     BUILD_DIR=build node tests/browser/launch.mjs
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";

const HERE = path.dirname(new URL(import.meta.url).pathname);
const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";
const SKIP = 77;

const missing = [];
try {
  createRequire(path.join(HERE, "support.mjs")).resolve("playwright-core");
} catch {
  missing.push("the npm package playwright-core (run npm ci --no-audit --no-fund in " + path.resolve(HERE, "../..") + ")");
}
if (!fs.existsSync(CHROMIUM))
  missing.push("Chromium at " + CHROMIUM + " (Debian package chromium, or set CHROMIUM)");
if (missing.length > 0) {
  console.log("browser tests SKIPPED: missing " + missing.join(" and "));
  process.exit(SKIP);
}
const run = spawnSync(process.execPath, ["--test", HERE + "/"], { stdio: "inherit" });
process.exit(run.status === null ? 1 : run.status);
