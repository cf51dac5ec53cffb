// The browser build's test: headless Chromium plays the page as a phone player would.
//   node browser-test.mjs SITE_DIR SHOT_DIR
// 1. The page loads and shows the main menu.            (01-menu.png)
// 2. Touches tap Play, the mode and level 1; it starts.  (02-level.png, the touch controls)
// 3. The touch bot plays level 1 to its end.            (03-complete.png)
// 4. A reload finds level 2 open, kept in IndexedDB.    (04-level2-open.png)
// 5. A page that cannot keep data (no IndexedDB, as in private browsing) says so in the log
//    and still reaches the main menu.
// 6. With the server gone, a reload still reaches the main menu from the service worker's
//    cache.                                              (05-offline.png)
// Every wait is on the page's state (window.sitework), with generous limits.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { kPhone, phonePage, startBrowser, startServer, waitFor } from "./browser.mjs";

const [site, shots] = process.argv.slice(2);
if (!site || !shots) {
  console.error("usage: node browser-test.mjs SITE_DIR SHOT_DIR");
  process.exit(2);
}
mkdirSync(shots, { recursive: true });

let passed = 0, failed = 0;
async function step(name, body) {
  const start = Date.now();
  try {
    await body();
    passed++;
    console.log(`ok   ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${name}: ${e.message}`);
    throw e;
  }
}

const onMenu = () => window.sitework.scene === "MainMenu";
async function tap(page, name) {
  await waitFor(page, `"${name}" can be tapped`, n => window.sitework.tapTarget(n), name);
  const at = await page.evaluate(n => window.sitework.tapTarget(n), name);
  console.log(`     tap "${name}" at ${Math.round(at.x)}, ${Math.round(at.y)}`);
  await page.touchscreen.tap(at.x, at.y);
}
// Play, the mode, and the level selection, closing the full-screen ad that may come first.
async function toLevelSelection(page) {
  await tap(page, "Play");
  await tap(page, "Reilway");
  await waitFor(page, "the level selection", () => window.sitework.scene === "LevelSelection");
  await waitFor(page, "level 1 or an ad's close button",
                () => window.sitework.tapTarget("Button 0") || window.sitework.tapTarget("ad close"));
  if (await page.evaluate(() => window.sitework.tapTarget("ad close"))) await tap(page, "ad close");
}
const shot = (page, file) => page.screenshot({ path: join(shots, file) });

const { server, url } = await startServer(site);
const browser = await startBrowser();
const context = await browser.newContext({ viewport: kPhone, hasTouch: true, isMobile: true,
                                           deviceScaleFactor: 1 });
let serverUp = true;
try {
  const page = await phonePage(context);
  await step("the page loads to the main menu", async () => {
    await page.goto(url);
    await waitFor(page, "the main menu", onMenu, null, 300);
    await shot(page, "01-menu.png");
  });
  await step("touches take the player through Play, the mode and level 1", async () => {
    await toLevelSelection(page);
    if (await page.evaluate(() => window.sitework.tapTarget("Button 1")))
      throw new Error("level 2 is open before level 1 was played");
    await tap(page, "Button 0");
    await waitFor(page, "the level", () => window.sitework.scene === "GamePlay");
    // The level's interface once it shows: its pause button can be touched.
    await waitFor(page, "the touch controls", () => window.sitework.tapTarget("PauseButton"));
    await shot(page, "02-level.png");
  });
  await step("the touch bot plays level 1 to its end", async () => {
    await page.goto(url + "?bot=level1&input=touch");
    await waitFor(page, "the end of level 1", () => window.sitework.exitCode === 0, null, 1500);
    await shot(page, "03-complete.png");
    const rebuilt = await page.evaluate(() => window.sitework.lines.filter(l => l.includes("baked from other input")));
    if (rebuilt.length) throw new Error(`a baked navigation mesh was not taken: ${rebuilt[0]}`);
    await waitFor(page, "the save written", () => !window.sitework.saving && window.sitework.savesDone > 0);
  });
  await step("a reload finds level 2 open", async () => {
    await page.goto(url);
    await waitFor(page, "the main menu", onMenu, null, 300);
    await toLevelSelection(page);
    await waitFor(page, "level 2 tappable", () => window.sitework.tapTarget("Button 1"));
    await shot(page, "04-level2-open.png");
  });
  await step("a page that keeps no data says so and plays on", async () => {
    const privateContext = await browser.newContext({ viewport: kPhone, hasTouch: true, isMobile: true });
    await privateContext.addInitScript(() => Object.defineProperty(window, "indexedDB", { value: undefined }));
    const privatePage = await phonePage(privateContext);
    await privatePage.goto(url);
    await waitFor(privatePage, "the main menu", onMenu, null, 300);
    const said = privatePage.lines.some(l => l.includes("[Store] this browser keeps no data"));
    await privateContext.close();
    if (!said) throw new Error("the store did not say that it keeps nothing");
  });
  await step("with the server gone the page still starts from the cache", async () => {
    await waitFor(page, "the service worker in control", () => navigator.serviceWorker.controller !== null);
    await new Promise(resolve => server.close(resolve));
    server.closeAllConnections && server.closeAllConnections();
    serverUp = false;
    await page.goto(url);
    await waitFor(page, "the main menu from the cache", onMenu, null, 300);
    await shot(page, "05-offline.png");
  });
} catch (e) {
  // reported by the step
} finally {
  await browser.close();
  if (serverUp) server.close();
}
console.log(`browser test: ${passed} passed, ${failed} failed`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed === 6 ? 0 : 1);
