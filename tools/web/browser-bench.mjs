// The browser build's benchmarks, in headless Chromium on this machine:
//   - start to main menu: page opened in a fresh context (nothing cached) until the main menu
//     is shown (goal: within 3 s);
//   - level frame time, the simulation only: level 1 played by the touch bot headless in the
//     page (?headless&bot=level1&input=touch) beside `sitework --headless` (the native release
//     build) playing the same in the same run, both reaching the level's end (exit code 0,
//     the check against the reference) (goal: the page at most 2x native);
//   - download size: the .wasm, .data, .js and page compressed as the server sends them (gzip;
//     goal: at most 15 MB).
//   node browser-bench.mjs SITE_DIR NATIVE_EXECUTABLE
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { kPhone, phonePage, startBrowser, startServer, waitFor } from "./browser.mjs";

const [site, native] = process.argv.slice(2);
if (!site || !native) {
  console.error("usage: node browser-bench.mjs SITE_DIR NATIVE_EXECUTABLE");
  process.exit(2);
}

const { server, url } = await startServer(site);
const browser = await startBrowser();
const results = [];
try {
  // ---- start to main menu, three fresh contexts (no cache), the best counts ----
  const menus = [];
  for (let i = 0; i < 3; i++) {
    const context = await browser.newContext({ viewport: kPhone, hasTouch: true, isMobile: true });
    const page = await phonePage(context);
    const start = Date.now();
    await page.goto(url);
    await waitFor(page, "the main menu", () => window.sitework.scene === "MainMenu", null, 300);
    menus.push(Date.now() - start);
    await context.close();
  }
  results.push(["start to main menu, page (best of 3)", `${Math.min(...menus)} ms`]);

  // ---- the simulation of level 1 headless, page and native in turn, the best of 3 each ----
  let playFrame = Infinity, pageFrame = Infinity, nativeFrame = Infinity, steps = 0, nativeFrames = 0;
  for (let i = 0; i < 3; i++) {
    const context = await browser.newContext({ viewport: kPhone, hasTouch: true, isMobile: true });
    const page = await phonePage(context);
    await page.goto(url + "?headless&bot=level1&input=touch");
    await waitFor(page, "the end of level 1", () => window.sitework.exitCode === 0, null, 1500);
    const inPage = await page.evaluate(() => ({ ms: window.sitework.stepMs, steps: window.sitework.steps,
                                                playMs: window.sitework.playMs, playSteps: window.sitework.playSteps }));
    await context.close();
    pageFrame = Math.min(pageFrame, inPage.ms / inPage.steps);
    playFrame = Math.min(playFrame, inPage.playMs / inPage.playSteps);
    steps = inPage.steps;

    const run = spawnSync(native, ["--headless", "--bot", "level1", "--input", "touch",
                                   "--data-dir", join(site, "..", "web-bench-data")],
                          { encoding: "utf8" });
    if (run.status !== 0) throw new Error(`the native run ended with ${run.status}`);
    const ran = (run.stdout + run.stderr).match(/ran ([\d.]+) game seconds in ([\d.e-]+) wall seconds/);
    if (!ran) throw new Error("the native run printed no timing line");
    nativeFrames = Math.round(Number(ran[1]) * 60);
    nativeFrame = Math.min(nativeFrame, (Number(ran[2]) * 1000) / nativeFrames);
  }
  if (steps !== nativeFrames) throw new Error(`the page ran ${steps} frames, the native build ${nativeFrames}`);
  results.push(["level 1 frame, simulation, page", `${pageFrame.toFixed(3)} ms (${steps} frames)`]);
  results.push(["  the same without the frames that load scenes", `${playFrame.toFixed(3)} ms`]);
  results.push(["level 1 frame, simulation, native", `${nativeFrame.toFixed(3)} ms (${nativeFrames} frames)`]);
  results.push(["page / native", `${(pageFrame / nativeFrame).toFixed(2)}x (goal at most 2x)`]);
} finally {
  await browser.close();
  server.close();
}

// ---- download size ----
let total = 0;
for (const f of ["sitework.wasm", "sitework.data", "sitework.js", "index.html"]) {
  const raw = readFileSync(join(site, f));
  const zipped = gzipSync(raw, { level: 6 }).length;
  total += zipped;
  results.push([`${f} (raw ${(raw.length / 1e6).toFixed(2)} MB)`, `${(zipped / 1e6).toFixed(2)} MB gzip`]);
}
results.push(["download in all, compressed", `${(total / 1e6).toFixed(2)} MB (goal at most 15 MB)`]);

for (const [what, value] of results) console.log(`${what.padEnd(42)} ${value}`);
