// Shared by the browser test and the browser benchmarks: Debian's chromium, headless, with
// WebGL 2 on its software renderer, driven through playwright-core; the page served from
// build/web by serve.mjs on a free loopback port.
import { chromium } from "playwright-core";
import { serve } from "./serve.mjs";

export const kPhone = { width: 915, height: 412 };  // a phone held in landscape, CSS pixels

export async function startBrowser(extraArgs = []) {
  return chromium.launch({
    executablePath: process.env.SW_CHROMIUM || "/usr/bin/chromium",
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
           "--autoplay-policy=no-user-gesture-required", ...extraArgs],
  });
}

export async function startServer(site) {
  const server = await serve(site, 0, "127.0.0.1");
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// A phone-sized page with touch that keeps the game's lines for the report of a failure.
export async function phonePage(context) {
  const page = await context.newPage();
  page.lines = [];
  page.on("console", m => page.lines.push(m.text()));
  page.on("pageerror", e => page.lines.push("page error: " + e.message));
  return page;
}

// The last lines of the game's log (the console has only its warnings and errors), with the
// page's own errors; the console's lines when the page cannot be asked.
async function lastLines(page) {
  const errors = page.lines.filter(l => l.startsWith("page error: "));
  try {
    return errors.concat(await page.evaluate(() => window.sitework.lines.slice(-25)));
  } catch {
    return page.lines.slice(-25);
  }
}

// Waits, polling the page, until `test` (run in the page) is true; fails with `what` and the
// last lines of the game's log when it does not come within `seconds`, or when the game
// stops or fails to load first.
export async function waitFor(page, what, test, arg, seconds = 600) {
  try {
    await page.waitForFunction(
      ([source, a]) => {
        const s = window.sitework;
        if (s && (s.failed || (s.exitCode !== null && s.exitCode !== undefined && s.exitCode !== 0)))
          return "stopped";
        return new Function("a", "return (" + source + ")(a)")(a) || false;
      },
      [test.toString(), arg], { timeout: seconds * 1000, polling: 250 });
  } catch (e) {
    const why = /Timeout/.test(e.message) ? `not within ${seconds} s` : e.message.split("\n")[0];
    throw new Error(`${what}: ${why}\n  ` + (await lastLines(page)).join("\n  "));
  }
  const state = await page.evaluate(() => window.sitework && (window.sitework.failed || (window.sitework.exitCode || 0) !== 0));
  if (state) throw new Error(`${what}: the game stopped\n  ` + (await lastLines(page)).join("\n  "));
}
