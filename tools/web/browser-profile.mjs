// Profiles the page from its start to the end of level 1 played headless by the touch bot, in
// headless Chromium under DevTools' sampling profiler (a sample every 0.1 ms); prints the
// functions with the most time of their own and the wasm's share, and writes the whole
// profile when asked (DevTools opens it). Link the page with --profiling-funcs to see the
// wasm functions by name.
//   node browser-profile.mjs SITE_DIR [TOP] [PROFILE_JSON]
import { writeFileSync } from "node:fs";
import { kPhone, phonePage, startBrowser, startServer, waitFor } from "./browser.mjs";

const [site, topArg, out] = process.argv.slice(2);
if (!site) {
  console.error("usage: node browser-profile.mjs SITE_DIR [TOP] [PROFILE_JSON]");
  process.exit(2);
}
const top = Number(topArg || 40);
const { server, url } = await startServer(site);
const browser = await startBrowser();
try {
  const context = await browser.newContext({ viewport: kPhone, hasTouch: true, isMobile: true });
  const page = await phonePage(context);
  const cdp = await context.newCDPSession(page);
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
  await cdp.send("Profiler.start");
  await page.goto(url + "?headless&bot=level1&input=touch");
  await waitFor(page, "the end of level 1", () => window.sitework.exitCode === 0, null, 1500);
  const { profile } = await cdp.send("Profiler.stop");
  if (out) writeFileSync(out, JSON.stringify(profile));
  const byId = new Map(profile.nodes.map(n => [n.id, n]));
  const self = new Map();
  let total = 0, wasm = 0;
  const dt = profile.timeDeltas;
  profile.samples.forEach((id, i) => {
    const f = byId.get(id).callFrame;
    const name = f.functionName || "(anonymous)";
    const isWasm = f.url.startsWith("wasm://") || /\.wasm/.test(f.url);
    const key = `${name}  [${isWasm ? "wasm" : f.url.split("/").pop() || f.url}]`;
    const t = dt[i + 1] || 0;
    self.set(key, (self.get(key) || 0) + t);
    total += t;
    if (isWasm) wasm += t;
  });
  const rows = [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, top);
  console.log(`sampled ${(total / 1000).toFixed(0)} ms, wasm ${(100 * wasm / total).toFixed(1)} %`);
  for (const [k, t] of rows) console.log(`${(100 * t / total).toFixed(2).padStart(6)} %  ${k}`);
  await context.close();
} finally {
  await browser.close();
  server.close();
}
