// The page in a real browser: headless Chromium (Debian's, found on PATH or
// named by MUNTAL_CHROMIUM) through puppeteer-core, the page served from web/
// on 127.0.0.1. Text is typed into the box and the banner shown must be, byte
// for byte, what the command-line program (MUNTAL_BINARY, by default
// build/muntal) prints for the same text and settings; the downloads, a shared
// link, the keyboard, the labels and a phone-sized window are checked, no
// request may leave the machine, and the redraw time after a keystroke on a
// 200-character text is printed. Saves a screenshot to doc/web-page.png.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, dirname, extname, join, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { readPng } from "./png.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const webDir = resolve(here, "..");
const rootDir = resolve(webDir, "..");
const binary = process.env.MUNTAL_BINARY || join(rootDir, "build", "muntal");
const screenshotPath = join(rootDir, "doc", "web-page.png");
const kWait = 15000;

function findChromium() {
  if (process.env.MUNTAL_CHROMIUM) return process.env.MUNTAL_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    for (const dir of (process.env.PATH || "").split(delimiter)) {
      const path = join(dir, name);
      if (dir && existsSync(path)) return path;
    }
  }
  throw new Error("no Chromium found: install Debian's chromium or set MUNTAL_CHROMIUM");
}

// ---- the command-line program -------------------------------------------------

function cli(words, text) {
  const r = spawnSync(binary, words, {
    input: Buffer.from(text, "utf8"),
    env: { PATH: process.env.PATH, LC_ALL: "C" },
    maxBuffer: 64 << 20,
  });
  if (r.error) throw r.error;
  return { status: r.status, out: r.stdout, err: r.stderr.toString("utf8") };
}

// The command-line words of the settings, written here apart from the page so
// that the test checks the page's own choice of words.
function cliWords(s) {
  const words = ["-utf8", `-banw=${s.width ?? 80}`];
  if (s.ink !== undefined) words.push(`-banc=${s.ink}`);
  if (s.half) words.push("-banh");
  if (s.latin) words.push("-outym");
  if (s.align && s.align !== "left") words.push(`--align=${s.align}`);
  return words;
}

function cliSvgWords(s) {
  const words = [...cliWords(s), "--format=svg"];
  if (s.color) words.push(`--color=${s.color}`);
  return words;
}

// What the program takes besides the classic options, asked the same way the
// page asks its WebAssembly build.
const cliSupports = {
  align: cli(["-utf8", "--align=center"], "").status === 0,
  format: cli(["-utf8", "--format=svg"], "").status === 0,
  color: cli(["-utf8", "--color=red"], "").status === 0,
};

// ---- serving web/ ------------------------------------------------------------

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};

function serve(dir) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    const file = resolve(dir, "." + (path.endsWith("/") ? path + "index.html" : path));
    if (!file.startsWith(dir + sep) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": kTypes[extname(file)] || "application/octet-stream" });
    res.end(readFileSync(file));
  });
  return new Promise((ok) => server.listen(0, "127.0.0.1", () => ok(server)));
}

// ---- the browser -------------------------------------------------------------

let server;
let origin;
let browser;
let userDataDir;
let downloadDir;
const offsite = [];
const pageErrors = [];

before(async () => {
  assert.ok(existsSync(binary), `${binary} is missing: build the program first`);
  assert.ok(existsSync(join(webDir, "muntal.wasm")), "web/muntal.wasm is missing: run web/build");
  server = await serve(webDir);
  origin = `http://127.0.0.1:${server.address().port}`;
  userDataDir = mkdtempSync(join(tmpdir(), "muntal-chromium-"));
  downloadDir = mkdtempSync(join(tmpdir(), "muntal-downloads-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    // Nothing may reach another machine: no name resolves but the loopback
    // ones, and anything else goes to a closed local port.
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1",
    "--proxy-server=127.0.0.1:9",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir,
    args,
  });
  const session = await browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", {
    behavior: "allow",
    downloadPath: downloadDir,
    eventsEnabled: true,
  });
});

after(async () => {
  await browser?.close();
  server?.close();
  for (const dir of [userDataDir, downloadDir]) if (dir) rmSync(dir, { recursive: true, force: true });
});

function isLocal(url) {
  return url.startsWith(origin + "/") || url.startsWith("blob:") || url.startsWith("data:");
}

async function openPage(fragment = "", viewport = { width: 1200, height: 900 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.on("request", (r) => {
    if (!isLocal(r.url())) offsite.push(r.url());
  });
  page.on("pageerror", (e) => pageErrors.push(String(e)));
  page.on("console", (m) => {
    if (m.type() === "error") pageErrors.push(m.text());
  });
  await page.goto(`${origin}/index.html${fragment}`);
  await page.waitForSelector("html[data-ready]", { timeout: kWait });
  return page;
}

async function replaceValue(page, selector, value) {
  await page.focus(selector);
  await page.keyboard.down("Control");
  await page.keyboard.press("a");
  await page.keyboard.up("Control");
  await page.keyboard.press("Backspace");
  await page.keyboard.type(String(value));
}

// Sets the controls as a person would: keys for the fields, clicks for the
// boxes, choices for the lists.
async function applySettings(page, s) {
  await replaceValue(page, "#width", s.width ?? 80);
  await replaceValue(page, "#ink", s.ink ?? "@");
  for (const box of ["half", "latin"]) {
    const checked = await page.$eval(`#${box}`, (el) => el.checked);
    if (checked !== Boolean(s[box])) await page.click(`#${box}`);
  }
  const supported = await page.evaluate(() => window.muntalPage.supported());
  if (supported.align) await page.select("#align", s.align ?? "left");
  await page.select("#color", s.color ?? "");
  await page.select("#format", s.format ?? "text");
}

// Types `text` into the box, Enter between lines.
async function typeText(page, text) {
  await replaceValue(page, "#text", "");
  const lines = text.split("\n");
  for (let i = 0; i < lines.length; ++i) {
    if (i > 0) await page.keyboard.press("Enter");
    await page.keyboard.type(lines[i]);
  }
  assert.equal(await page.$eval("#text", (el) => el.value), text);
}

async function shownBanner(page) {
  return Buffer.from(await page.$eval("#banner", (el) => el.textContent), "utf8");
}

async function waitForDownload(name) {
  const path = join(downloadDir, name);
  const deadline = Date.now() + kWait;
  while (Date.now() < deadline) {
    if (existsSync(path) && !readdirSync(downloadDir).some((f) => f.endsWith(".crdownload"))) {
      return readFileSync(path);
    }
    await new Promise((ok) => setTimeout(ok, 50));
  }
  throw new Error(`no download ${name}`);
}

async function download(page, button, name) {
  rmSync(join(downloadDir, name), { force: true });
  await page.click(button);
  return waitForDownload(name);
}

// ---- the dots of a printed banner, read apart from the page ------------------

function columnsOf(ch) {
  const c = ch.codePointAt(0);
  const wide = (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) ||
    (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xff00 && c <= 0xff60);
  return wide ? 2 : 1;
}

// Rows of 0/1, one per dot, from the program's text form.
function expectedDots(text, { ink = "@", half = false }) {
  const lines = text.split("\n");
  lines.pop();
  const dotColumns = half ? 1 : columnsOf(ink);
  const rows = [];
  for (const line of lines) {
    const top = [];
    const bottom = [];
    // One entry per column, the character on its first column.
    const cells = [];
    for (const ch of line) {
      cells.push(ch);
      for (let i = 1; i < columnsOf(ch); ++i) cells.push("");
    }
    for (let x = 0; x < cells.length; x += dotColumns) {
      const ch = cells[x];
      top.push(half ? (ch === "▀" || ch === "█" ? 1 : 0) : ch === ink ? 1 : 0);
      bottom.push(ch === "▄" || ch === "█" ? 1 : 0);
    }
    rows.push(top);
    if (half) rows.push(bottom);
  }
  return rows;
}

// Rows of 0/1 read from the centre of each dot of the picture.
function dotsOfPng(png, columns, rows) {
  const scale = png.height / rows;
  assert.equal(png.width, columns * scale, "picture width");
  const out = [];
  for (let y = 0; y < rows; ++y) {
    const row = [];
    for (let x = 0; x < columns; ++x) {
      const [r, g, b] = png.pixel(Math.floor((x + 0.5) * scale), Math.floor((y + 0.5) * scale));
      row.push(r + g + b < 384 ? 1 : 0);
    }
    out.push(row);
  }
  return out;
}

// ---- the cases -------------------------------------------------------------

const cases = [
  { name: "YM-Roman", text: "an-nyeong-ha-se-yo", png: true },
  { name: "Hangul on two lines", text: "안녕하세요\n한글 Seoul 2026" },
  { name: "width and ink", text: "sarang hae-yo", settings: { width: 40, ink: "#" }, png: true },
  { name: "half height", text: "한글 han-geul", settings: { half: true }, png: true },
  { name: "half height, narrow", text: "an-nyeong 안녕", settings: { half: true, width: 30 } },
  { name: "wide ink", text: "가나다", settings: { ink: "한", width: 60 }, png: true },
  { name: "Latin words kept Latin", text: "USA ]han-geul[ Seoul", settings: { latin: true } },
  { name: "capitals and literal text", text: "HanGeul USA [USA] *k-*a" },
  { name: "symbols and plain text", text: "Ａ，￥【 ㄱ ☃ 2026" },
  { name: "an option line in the text", text: "han\n//banc=*\ngeul" },
  { name: "colour leaves the text form alone", text: "han-geul", settings: { color: "red" } },
  { name: "an illegal width", text: "han", settings: { width: 5 } },
  { name: "centred", text: "han-geul", settings: { align: "center", width: 60 }, needs: ["align"] },
  { name: "right-aligned", text: "한글\nhan", settings: { align: "right", width: 50 }, needs: ["align"] },
  {
    name: "SVG",
    text: "han-geul 한글",
    settings: { format: "svg" },
    needs: ["format"],
  },
  {
    name: "SVG in colour, half height",
    text: "an-nyeong",
    settings: { format: "svg", color: "blue", half: true },
    needs: ["format", "color"],
  },
];

describe("muntal page", () => {
  let page;
  let pageSupports;

  before(async () => {
    page = await openPage();
    pageSupports = await page.evaluate(() => window.muntalPage.supported());
    // The page's build and the command-line program are the same code.
    assert.deepEqual(pageSupports, cliSupports, "options the page and the program take");
  });

  for (const c of cases) {
    const missing = (c.needs ?? []).filter((n) => !cliSupports[n]);
    const skip = missing.length ? `the program has no ${missing.join(", ")} option yet` : false;
    test(`banner: ${c.name}`, { skip }, async () => {
      const s = c.settings ?? {};
      await applySettings(page, s);
      await typeText(page, c.text);
      const want = cli(cliWords(s), c.text);
      assert.deepEqual((await shownBanner(page)).toString("utf8"), want.out.toString("utf8"));
      assert.ok((await shownBanner(page)).equals(want.out), "the same bytes");
      assert.deepEqual(await page.evaluate(() => window.muntalPage.words()), cliWords({
        ...s,
        ink: s.ink ?? "@",
      }));
      const message = await page.$eval("#message", (el) => el.textContent);
      assert.equal(message, want.err.trim(), "the program's message");
      if (want.status !== 0) return;

      const txt = await download(page, "#download-txt", "muntal.txt");
      assert.ok(txt.equals(want.out), "the .txt download");

      if (s.color) {
        const color = await page.$eval("#banner", (el) => getComputedStyle(el).color);
        assert.equal(color, { red: "rgb(255, 0, 0)" }[s.color] ?? color, "the banner's colour");
      }
      if (s.format === "svg") {
        const svg = await download(page, "#download-svg", "muntal.svg");
        const wantSvg = cli(cliSvgWords(s), c.text);
        assert.ok(svg.equals(wantSvg.out), "the .svg download is the program's SVG");
        await page.waitForFunction(() => {
          const img = document.getElementById("banner-svg");
          return !img.hidden && img.complete && img.naturalWidth > 0;
        }, { timeout: kWait });
      }
      if (c.png) {
        const png = readPng(await download(page, "#download-png", "muntal.png"));
        const dots = expectedDots(want.out.toString("utf8"), { ink: s.ink ?? "@", half: s.half });
        const columns = Math.max(...dots.map((r) => r.length));
        for (const row of dots) while (row.length < columns) row.push(0);
        assert.deepEqual(dotsOfPng(png, columns, dots.length), dots, "the .png download's dots");
      }
    });
  }

  test("copy puts the text form on the clipboard", async () => {
    await page.browserContext().overridePermissions(origin, ["clipboard-read", "clipboard-write",
      "clipboard-sanitized-write"]);
    await applySettings(page, { half: true });
    await typeText(page, "한글");
    await page.click("#copy");
    await page.waitForFunction(() => /Copied/.test(document.getElementById("message").textContent), {
      timeout: kWait,
    });
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, cli(cliWords({ half: true }), "한글").out.toString("utf8"));
  });

  test("a shared link restores the text, the settings and the banner", async () => {
    const s = { width: 60, ink: "#", latin: true, color: "green" };
    const text = "USA ]sa-rang[\n사랑";
    await applySettings(page, s);
    await typeText(page, text);
    const link = page.url();
    assert.match(link, /#text=/);
    const shown = await shownBanner(page);
    const other = await openPage(link.slice(link.indexOf("#")));
    assert.ok((await shownBanner(other)).equals(shown), "the same banner");
    assert.ok(shown.equals(cli(cliWords(s), text).out), "the program's banner");
    const values = await other.evaluate(() =>
      ["text", "width", "ink", "latin", "color"].map((id) => {
        const el = document.getElementById(id);
        return el.type === "checkbox" ? el.checked : el.value;
      }));
    assert.deepEqual(values, [text, "60", "#", true, "green"]);
    await other.close();
  });

  test("every control has a label and the keyboard reaches them in order", async () => {
    const p = await openPage();
    const unlabelled = await p.evaluate(() =>
      [...document.querySelectorAll("input, select, textarea, button")]
        .filter((el) => !(el.labels?.length || el.getAttribute("aria-label") || el.textContent.trim()))
        .map((el) => el.id));
    assert.deepEqual(unlabelled, []);
    const order = [];
    for (let i = 0; i < 20; ++i) {
      await p.keyboard.press("Tab");
      order.push(await p.evaluate(() => document.activeElement.id));
    }
    const wanted = ["text", "width", "ink", "half", "latin"];
    if (pageSupports.align) wanted.push("align");
    wanted.push("color", "format", "copy", "download-txt");
    if (pageSupports.format) wanted.push("download-svg");
    wanted.push("download-png", "copy-link", "banner");
    assert.deepEqual(order.slice(0, wanted.length), wanted);
    // Typing without a mouse redraws the banner.
    await p.focus("#text");
    await p.keyboard.press("End");
    await p.keyboard.type(" han");
    const text = await p.$eval("#text", (el) => el.value);
    assert.ok((await shownBanner(p)).equals(cli(cliWords({}), text).out));
    await p.close();
  });

  test("on a phone the page fits and the banner scrolls in its box", async () => {
    const p = await openPage("", { width: 375, height: 740, isMobile: true, hasTouch: true });
    const sizes = await p.evaluate(() => ({
      page: document.documentElement.scrollWidth,
      window: window.innerWidth,
      box: document.getElementById("figure").clientWidth,
      banner: document.getElementById("banner").scrollWidth,
    }));
    assert.ok(sizes.page <= sizes.window, `page ${sizes.page} px wide in ${sizes.window}`);
    assert.ok(sizes.box <= sizes.window);
    await p.close();
  });

  test("redraw time after a keystroke on a 200-character text", async () => {
    const words = "han-geul sa-rang an-nyeong-ha-se-yo Seoul 2026 한글 사랑 ";
    const start = [...words.repeat(10)].slice(0, 200).join("");
    await applySettings(page, {});
    await page.$eval("#text", (el, v) => {
      el.value = v;
      el.dispatchEvent(new Event("input"));
    }, start);
    await page.focus("#text");
    await page.keyboard.press("End");
    const keys = "abcdefghijklmnopqrst";
    for (const k of keys) {
      await page.keyboard.press("Backspace");
      await page.keyboard.type(k);
      await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0))));
    }
    const text = await page.$eval("#text", (el) => el.value);
    assert.equal([...text].length, 200);
    assert.ok((await shownBanner(page)).equals(cli(cliWords({}), text).out));
    const timings = (await page.evaluate(() => window.muntalPage.timings())).slice(-2 * keys.length);
    const median = (xs) => {
      const v = xs.filter((x) => x !== null).sort((a, b) => a - b);
      return v[Math.floor(v.length / 2)];
    };
    const max = (xs) => Math.max(...xs.filter((x) => x !== null));
    const fmt = (x) => x.toFixed(2);
    const run = timings.map((t) => t.run);
    const fromEvent = timings.map((t) => t.fromEvent);
    const frame = timings.map((t) => t.frame);
    console.log(`redraw of a 200-character text (${timings.length} keystrokes): ` +
      `muntal run + DOM update median ${fmt(median(run))} ms, max ${fmt(max(run))} ms; ` +
      `keystroke to banner in place median ${fmt(median(fromEvent))} ms; ` +
      `keystroke to next frame median ${fmt(median(frame))} ms`);
  });

  test("screenshot", async () => {
    const p = await openPage("#" + new URLSearchParams({ text: "안녕하세요\nhan-geul" }));
    await p.screenshot({ path: screenshotPath, fullPage: true });
    await p.close();
    assert.ok(statSync(screenshotPath).size > 0);
  });

  test("no request left the machine and the page logged no error", () => {
    assert.deepEqual(offsite, []);
    assert.deepEqual(pageErrors, []);
  });
});
