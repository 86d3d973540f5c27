#!/usr/bin/env node
// Opens a published page in the judges' headless Chromium on the real clock, starts the movie
// with clicks in the player's middle and listens to what reaches the page's audio output:
//
//   node AudioProbe.mjs URL SECONDS
//
// Every node connected to an AudioContext's destination is also connected to an analyser, whose
// peak is sampled ten times a second. Prints one JSON line: samples, max (the largest peak, 0 to
// 1), audible (samples above 0.02), errors. Exit 0 when the page loaded.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const HARNESS = process.env.SWFCHECK_HARNESS || `${process.env.XDG_CACHE_HOME || (process.env.HOME + "/.cache")}/swfcheck`;
const CHROMIUM = process.env.SWFCHECK_CHROMIUM || "/usr/bin/chromium";
const [url, seconds] = process.argv.slice(2);
if (!url) {
  console.error("usage: node AudioProbe.mjs URL SECONDS");
  process.exit(2);
}
const require = createRequire(path.join(HARNESS, "package.json"));
const { chromium } = require("playwright-core");
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "quillo-audioprobe-"));
const result = { samples: 0, max: 0, audible: 0, errors: [] };
let context;
let status = 1;
try {
  context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
      "--autoplay-policy=no-user-gesture-required"],
  });
  const tab = context.pages()[0] || (await context.newPage());
  tab.on("pageerror", (e) => result.errors.push(`page error: ${e.message}`));
  await tab.addInitScript(() => {
    window.__peaks = [];
    const connect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (target, ...rest) {
      if (target instanceof AudioDestinationNode) {
        const analyser = this.context.createAnalyser();
        analyser.fftSize = 2048;
        connect.call(this, analyser);
        const data = new Float32Array(analyser.fftSize);
        setInterval(() => {
          analyser.getFloatTimeDomainData(data);
          let peak = 0;
          for (const v of data) peak = Math.max(peak, Math.abs(v));
          window.__peaks.push(peak);
        }, 100);
      }
      return connect.call(this, target, ...rest);
    };
  });
  await tab.goto(url);
  const player = tab.locator("ruffle-player");
  await player.waitFor({ timeout: 30000 });
  await tab.waitForFunction(() => document.querySelector("ruffle-player").readyState === 2,
    null, { timeout: 60000 });
  // The player's notice about hardware acceleration would take the click.
  await tab.evaluate(() => {
    const style = document.createElement("style");
    style.textContent = "#hardware-acceleration-modal, .modal { display: none !important; }";
    document.querySelector("ruffle-player").shadowRoot.appendChild(style);
  });
  // The movie shows its start button a frame or two after it loads, and a click before that is
  // lost: click again until something sounds, for two seconds at most.
  const box = await player.boundingBox();
  for (let i = 0; i < 8; ++i) {
    await tab.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await tab.waitForTimeout(250);
    if ((await tab.evaluate(() => Math.max(0, ...window.__peaks))) > 0) break;
  }
  await tab.waitForTimeout(Number(seconds || 4) * 1000);
  const peaks = await tab.evaluate(() => window.__peaks);
  result.samples = peaks.length;
  result.max = Math.max(0, ...peaks);
  result.audible = peaks.filter((p) => p > 0.02).length;
  status = 0;
} catch (e) {
  result.errors.push(String(e));
} finally {
  if (context) await context.close().catch(() => {});
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(JSON.stringify(result));
process.exit(status);
