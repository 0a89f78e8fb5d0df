#!/usr/bin/env node
// Speed of the page in headless Chromium: the first banner of a warm load
// (the page's files in the browser's cache; from navigation to the banner in
// place), and keystroke to the end of the next frame on a text of 2,000
// characters in each form and colour (a gradient among them), at the
// machine's speed and at 4x CPU slowdown. Goals: first banner within 100 ms,
// a keystroke within 16 ms (33 ms at 4x slowdown).
//
//     node bench/page_speed.mjs [--keys 20]
//
// Needs web/ built (web/build), Debian's chromium and puppeteer-core from
// web/test (web/test/run installs it).
import { createServer } from "node:http";
import { existsSync, readFileSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, extname, join, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const root = dirname(dirname(fileURLToPath(import.meta.url)));
const webDir = join(root, "web");
const require = createRequire(join(webDir, "test", "package.json"));
const puppeteer = (await import(require.resolve("puppeteer-core"))).default;
const argv = process.argv.slice(2);
const keys = Number(argv[argv.indexOf("--keys") + 1] || 20);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const kTypes = { ".html": "text/html", ".css": "text/css", ".js": "text/javascript", ".mjs": "text/javascript",
  ".wasm": "application/wasm" };
const server = createServer((req, res) => {
  const file = resolve(webDir, "." + new URL(req.url, "http://localhost").pathname);
  if (!file.startsWith(webDir + sep) || !existsSync(file) || !statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { "Content-Type": kTypes[extname(file)] ?? "application/octet-stream",
    "Cache-Control": "max-age=3600" });
  res.end(readFileSync(file));
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await puppeteer.launch({
  executablePath: process.env.MUNTAL_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--disable-gpu", ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
});

try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 900 });
  const loads = [];
  for (let i = 0; i < 8; ++i) {
    // A new address each time (the same one with its "#" part is no new load).
    await page.goto(`${origin}/index.html?load=${i}#text=han-geul`);
    await page.waitForSelector("html[data-ready]");
    if (i > 0) loads.push(await page.evaluate(() => window.muntalPage.startup()));
  }
  const at = (key) => median(loads.map((l) => l[key])).toFixed(1);
  console.log(`first banner, warm: median ${at("banner")} ms from navigation of ${loads.length} loads ` +
    `(goal 100 ms); the page's script ran at ${at("script")} ms, the package was imported at ` +
    `${at("imported")} ms, its module ready at ${at("module")} ms`);

  const cdp = await page.createCDPSession();
  const words = "han-geul sa-rang an-nyeong-ha-se-yo Seoul 2026 한글 사랑 ";
  const text = [...words.repeat(100)].slice(0, 2000).join("");
  const settings = [["text", ""], ["text", "color=red"], ["text", "color=rainbow"],
    ["text", "color=red&gradient=diagonal"], ["half", "color=red"], ["braille", "color=rainbow"],
    ["braille", "color=red&gradient=diagonal"], ["quadrant", "color=red"], ["svg", "color=rainbow"]];
  for (const rate of [1, 4]) {
    await cdp.send("Emulation.setCPUThrottlingRate", { rate });
    const goal = rate === 1 ? 1000 / 60 : 2000 / 60;
    for (const [format, colour] of settings) {
      await page.goto(`${origin}/index.html#format=${format}${colour ? "&" + colour : ""}`);
      await page.waitForSelector("html[data-ready]");
      await page.$eval("#text", (el, v) => {
        el.value = v;
        el.dispatchEvent(new Event("input"));
      }, text);
      await page.focus("#text");
      await page.keyboard.press("End");
      for (let i = 0; i < keys; ++i) {
        await page.keyboard.type(i % 2 ? "a" : "b");
        await page.keyboard.press("Backspace");
        await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0))));
      }
      await new Promise((ok) => setTimeout(ok, 100));
      const timings = (await page.evaluate(() => window.muntalPage.timings())).slice(-2 * keys);
      const work = median(timings.map((t) => t.work).filter((x) => x !== null));
      const frame = median(timings.map((t) => t.frame).filter((x) => x !== null));
      console.log(`${rate}x CPU  ${format.padEnd(8)} ${(colour || "no colour").padEnd(28)} work ` +
        `${work.toFixed(1).padStart(5)} ms, keystroke to frame ${frame.toFixed(1).padStart(5)} ms ` +
        `(goal ${goal.toFixed(0)} ms)`);
    }
  }
} finally {
  await browser.close();
  server.close();
}
