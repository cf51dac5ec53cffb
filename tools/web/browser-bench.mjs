// The browser build's benchmarks, in headless Chromium on this machine:
//   - start to main menu: page opened in a fresh context (nothing cached) until the main menu
//     is shown (goal: within 3 s);
//   - level frame time, the simulation only: level 1 played by the touch bot headless in the
//     page (?headless&bot=level1&input=touch) beside `sitework --headless` (the native release
//     build) playing the same in the same run, both reaching the level's end (exit code 0,
//     the check against the reference) with the same frame count (goal: the page at most 2x
//     native). The browser compiles the wasm while it runs: first with a quick compiler, then
//     the functions that turn out hot with its optimising one, in the background, and it keeps
//     that code for the next visit. The level's 95 game seconds take about half a wall second
//     here, so much of a first visit runs before the optimised code is there; the page is
//     therefore measured on a first visit (a fresh context), on the visits after it in the
//     same context (what a returning player runs), and, for the speed of the code itself,
//     in a browser told to compile every function with the optimising compiler before the
//     run starts (V8's --no-liftoff --no-wasm-lazy-compilation);
//   - download size: the .wasm, .data, .js and page compressed as the server sends them (gzip;
//     goal: at most 15 MB).
//   node browser-bench.mjs SITE_DIR NATIVE_EXECUTABLE
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { kPhone, phonePage, startBrowser, startServer, waitFor } from "./browser.mjs";

const [site, nativeExe] = process.argv.slice(2);
if (!site || !nativeExe) {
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
  const kRounds = 3, kVisits = 3;
  const aot = await startBrowser(["--js-flags=--no-liftoff --no-wasm-lazy-compilation"]);
  const best = { first: Infinity, returning: Infinity, compiled: Infinity, native: Infinity };
  let playFirst = Infinity, nativeFrames = 0;
  const frames = new Set();
  const visit = async (context) => {
    const page = await phonePage(context);
    await page.goto(url + "?headless&bot=level1&input=touch");
    await waitFor(page, "the end of level 1", () => window.sitework.exitCode === 0, null, 1500);
    const run = await page.evaluate(() => ({ ms: window.sitework.stepMs, steps: window.sitework.steps,
                                             playMs: window.sitework.playMs, playSteps: window.sitework.playSteps }));
    await page.close();
    frames.add(run.steps);
    return run;
  };
  try {
    for (let i = 0; i < kRounds; i++) {
      const context = await browser.newContext({ viewport: kPhone, hasTouch: true, isMobile: true });
      for (let v = 0; v < kVisits; v++) {
        const run = await visit(context);
        const frame = run.ms / run.steps;
        if (v === 0) {
          best.first = Math.min(best.first, frame);
          playFirst = Math.min(playFirst, run.playMs / run.playSteps);
        } else {
          best.returning = Math.min(best.returning, frame);
        }
      }
      await context.close();
      const compiledContext = await aot.newContext({ viewport: kPhone, hasTouch: true, isMobile: true });
      const compiled = await visit(compiledContext);
      await compiledContext.close();
      best.compiled = Math.min(best.compiled, compiled.ms / compiled.steps);

      const native = spawnSync(nativeExe, ["--headless", "--bot", "level1", "--input", "touch",
                                           "--data-dir", join(site, "..", "web-bench-data")],
                               { encoding: "utf8" });
      if (native.status !== 0) throw new Error(`the native run ended with ${native.status}`);
      const ran = (native.stdout + native.stderr).match(/ran ([\d.]+) game seconds in ([\d.e-]+) wall seconds/);
      if (!ran) throw new Error("the native run printed no timing line");
      nativeFrames = Math.round(Number(ran[1]) * 60);
      best.native = Math.min(best.native, (Number(ran[2]) * 1000) / nativeFrames);
    }
  } finally {
    await aot.close();
  }
  if (frames.size !== 1 || !frames.has(nativeFrames))
    throw new Error(`the page ran ${[...frames].join(", ")} frames, the native build ${nativeFrames}`);
  const ratio = (ms) => `${(ms / best.native).toFixed(2)}x`;
  results.push(["level 1 frame, simulation, native", `${best.native.toFixed(3)} ms (${nativeFrames} frames)`]);
  results.push(["level 1 frame, page, first visit", `${best.first.toFixed(3)} ms = ${ratio(best.first)}`]);
  results.push(["  the same without the frames that load scenes", `${playFirst.toFixed(3)} ms`]);
  results.push(["level 1 frame, page, returning visit", `${best.returning.toFixed(3)} ms = ${ratio(best.returning)}`]);
  results.push(["level 1 frame, page, all compiled first", `${best.compiled.toFixed(3)} ms = ${ratio(best.compiled)}`]);
  results.push(["(goal: the page at most 2x native)", ""]);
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

for (const [what, value] of results) console.log(`${what.padEnd(48)} ${value}`);
