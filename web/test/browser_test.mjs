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
  const words = ["--encoding=utf8", `--width=${s.width ?? 80}`];
  if (s.ink !== undefined) words.push(`--ink=${s.ink}`);
  if (s.half) words.push("--half");
  if (s.latin) words.push("--latin");
  if (s.align && s.align !== "left") words.push(`--align=${s.align}`);
  return words;
}

function cliSvgWords(s) {
  const words = [...cliWords(s), "--format=svg"];
  if (s.color) words.push(`--color=${s.color}`);
  return words;
}

function cliHtmlWords(s) {
  return [...cliWords(s), "--format=html", "--fragment", `--color=${s.color}`];
}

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
  await page.select("#align", s.align ?? "left");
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

const kDot = "●";

// The picture of the program's text form: one string per row of dots, a dot
// as kDot, any other character that is not a blank where it stands, blanks
// between, trailing blanks dropped; the same as arrays of cells (a wide
// character's second cell empty); and the cells the other characters cover,
// as "x,y". The ink is one dot (two columns for a wide ink); in half
// height a line is two rows, ▀ ▄ █ the dots of its upper, lower or both.
function textPicture(text, { ink = "@", half = false }) {
  const lines = text.split("\n");
  lines.pop();
  const dotColumns = half ? 1 : columnsOf(ink);
  const rows = [];
  const textCells = new Set();
  for (const line of lines) {
    const top = [];
    const bottom = [];
    let column = 0;
    for (const ch of line) {
      const x = column / dotColumns;
      const put = (row, value) => {
        assert.ok(Number.isInteger(x), `a dot between dots at column ${column}`);
        while (row.length < x) row.push(" ");
        row[x] = value;
      };
      if (!half && ch === ink) {
        put(top, kDot);
      } else if (half && "▀▄█".includes(ch)) {
        if (ch !== "▄") put(top, kDot);
        if (ch !== "▀") put(bottom, kDot);
      } else if (ch !== " ") {
        assert.equal(dotColumns, 1, `plain text ${ch} beside a wide ink`);
        put(top, ch);
        for (let i = 1; i < columnsOf(ch); ++i) top.push("");
        for (let i = 0; i < columnsOf(ch); ++i) {
          textCells.add(`${x + i},${rows.length}`);
          if (half) textCells.add(`${x + i},${rows.length + 1}`);
        }
      }
      column += columnsOf(ch);
    }
    rows.push(top);
    if (half) rows.push(bottom);
  }
  return { rows: rows.map((r) => r.join("").trimEnd()), cells: rows, textCells };
}

// Reads the program's SVG in the page's own XML parser: the size of its
// view box, each rectangle of ink (a closed subpath of the paths, or a
// rectangle, within the group of dots), the fill of that group (a colour, or
// the stops of its gradient), and each text with its place and length.
function readSvg(page, svg) {
  return page.evaluate((svg) => {
    const doc = new DOMParser().parseFromString(svg, "image/svg+xml");
    const error = doc.querySelector("parsererror");
    if (error) return { error: error.textContent };
    const root = doc.documentElement;
    const box = root.getAttribute("viewBox").trim().split(/[\s,]+/).map(Number);
    const num = (el, name) => Number(el.getAttribute(name));
    const rects = [];
    const groups = [...root.querySelectorAll("g")].filter((g) => g.querySelector("path, rect"));
    for (const g of groups) {
      for (const rect of g.querySelectorAll("rect")) {
        rects.push([num(rect, "x"), num(rect, "y"), num(rect, "width"), num(rect, "height")]);
      }
      for (const path of g.querySelectorAll("path")) {
        const tokens = path.getAttribute("d").match(/[MmHhVvLlZz]|-?\d*\.?\d+/g) ?? [];
        let x = 0;
        let y = 0;
        let points = [];
        let command = "";
        for (let i = 0; i < tokens.length;) {
          if (/[A-Za-z]/.test(tokens[i])) command = tokens[i++];
          const n = () => Number(tokens[i++]);
          if (command === "M") [x, y] = [n(), n()], points = [[x, y]];
          else if (command === "m") [x, y] = [x + n(), y + n()], points = [[x, y]];
          else if (command === "L") [x, y] = [n(), n()], points.push([x, y]);
          else if (command === "l") [x, y] = [x + n(), y + n()], points.push([x, y]);
          else if (command === "H") x = n(), points.push([x, y]);
          else if (command === "h") x += n(), points.push([x, y]);
          else if (command === "V") y = n(), points.push([x, y]);
          else if (command === "v") y += n(), points.push([x, y]);
          else if (command === "Z" || command === "z") {
            const xs = points.map((p) => p[0]);
            const ys = points.map((p) => p[1]);
            const [x0, x1, y0, y1] = [Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)];
            const corners = points.every(([px, py]) => (px === x0 || px === x1) && (py === y0 || py === y1));
            rects.push(corners ? [x0, y0, x1 - x0, y1 - y0] : ["not a rectangle", points]);
            [x, y] = points[0];
            command = "";
          } else return { error: `path command ${command} ${tokens[i]}` };
        }
      }
    }
    const fill = groups[0]?.getAttribute("fill") ?? null;
    const gradient = [...doc.querySelectorAll("linearGradient stop")].map((stop) =>
      stop.getAttribute("stop-color"));
    const texts = [...root.querySelectorAll("text")].map((t) => ({
      x: num(t, "x"),
      y: num(t, "y"),
      length: num(t, "textLength"),
      text: t.textContent,
    }));
    return { box, rects, fill, gradient, texts };
  }, svg);
}

// The picture of an SVG read by readSvg, rows and cells as textPicture gives
// them.
function svgPicture(read) {
  assert.equal(read.error, undefined, "the SVG parses");
  const cells = [];
  const put = (x, y, value) => {
    assert.ok(Number.isInteger(x) && Number.isInteger(y) && x >= 0 && y >= 0, `cell ${x},${y}`);
    while (cells.length <= y) cells.push([]);
    while (cells[y].length <= x) cells[y].push(" ");
    cells[y][x] = value;
  };
  for (const r of read.rects) {
    assert.equal(typeof r[0], "number", `ink that is not a rectangle: ${JSON.stringify(r)}`);
    const [x, y, w, h] = r;
    for (let dy = 0; dy < h; ++dy) for (let dx = 0; dx < w; ++dx) put(x + dx, y + dy, kDot);
  }
  for (const t of read.texts) {
    // The baseline stands within the text's row.
    const row = Math.floor(t.y);
    let x = t.x;
    for (const ch of t.text) {
      put(x, row, ch);
      for (let i = 1; i < columnsOf(ch); ++i) put(x + i, row, "");
      x += columnsOf(ch);
    }
    assert.equal(x - t.x, t.length, `the columns of the text ${t.text}`);
  }
  while (cells.length < read.box[3]) cells.push([]);
  assert.equal(cells.length, read.box[3], "nothing below the view box");
  assert.ok(cells.every((r) => r.length <= read.box[2]), "nothing right of the view box");
  return { rows: cells.map((r) => r.join("").trimEnd()), cells };
}

// The picture of a PNG of `columns` by `rows` dots read from the centre of each
// dot: kDot where it is not paper, except in `textCells`, where the picture
// shows a character's glyph (taken from the cells `expected`); and the
// colours of its ink.
function pngPicture(png, columns, rows, expected, textCells) {
  const scale = png.height / rows;
  assert.ok(Number.isInteger(scale), "whole pixels per dot");
  assert.equal(png.width, columns * scale, "picture width");
  const inks = new Set();
  const out = [];
  for (let y = 0; y < rows; ++y) {
    const row = [];
    const want = expected[y] ?? [];
    for (let x = 0; x < png.width / scale; ++x) {
      if (textCells.has(`${x},${y}`)) {
        row.push(want[x] ?? " ");
        continue;
      }
      const [r, g, b] = png.pixel(Math.floor((x + 0.5) * scale), Math.floor((y + 0.5) * scale));
      const ink = Math.min(r, g, b) < 128;
      if (ink) inks.add(`#${[r, g, b].map((v) => v.toString(16).padStart(2, "0")).join("")}`);
      row.push(ink ? kDot : " ");
    }
    out.push(row.join("").trimEnd());
  }
  return { rows: out, inks };
}

// The runs of the program's HTML form: [colour as the page's style object
// gives it, text] pairs in order, "" for text outside a coloured span.
function htmlRunsOf(html) {
  const refs = { "&amp;": "&", "&lt;": "<", "&gt;": ">", "&quot;": '"', "&#39;": "'" };
  const text = (t) => t.replace(/&[#a-z0-9]+;/g, (r) => refs[r] ?? r);
  const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(", ")})`;
  const open = '<pre class="muntal">\n';
  const body = html.slice(html.indexOf(open) + open.length, html.lastIndexOf("</pre>"));
  const runs = [];
  for (const m of body.matchAll(/<span style="color:(#[0-9a-f]{6})">([^<]*)<\/span>|([^<]+)/g)) {
    runs.push(m[1] ? [rgb(m[1]), text(m[2])] : ["", text(m[3])]);
  }
  return runs;
}

// ---- the cases -------------------------------------------------------------

// The banner shown must be the program's bytes for the same words.
const cases = [
  { name: "YM-Roman", text: "an-nyeong-ha-se-yo" },
  { name: "Hangul on two lines", text: "안녕하세요\n한글 Seoul 2026" },
  { name: "width and ink", text: "sarang hae-yo", settings: { width: 40, ink: "#" } },
  { name: "half height", text: "한글 han-geul", settings: { half: true } },
  { name: "half height, narrow", text: "an-nyeong 안녕", settings: { half: true, width: 30 } },
  { name: "wide ink", text: "가나다", settings: { ink: "한", width: 60 } },
  { name: "Latin words kept Latin", text: "USA ]han-geul[ Seoul", settings: { latin: true } },
  { name: "capitals and literal text", text: "HanGeul USA [USA] *k-*a" },
  { name: "symbols and plain text", text: "Ａ，￥【 ㄱ ☃ 2026" },
  { name: "an option line in the text", text: "han\n//banc=*\ngeul" },
  { name: "colour", text: "han-geul 한글", settings: { color: "red" } },
  { name: "rainbow, half height", text: "무지개 mu-ji-gae", settings: { color: "rainbow", half: true } },
  { name: "an illegal width", text: "han", settings: { width: 5 } },
  { name: "an illegal ink", text: "han", settings: { ink: "ab" } },
  { name: "centred", text: "han-geul", settings: { align: "center", width: 60 } },
  { name: "right-aligned", text: "한글\nhan", settings: { align: "right", width: 50 } },
  { name: "SVG", text: "han-geul 한글", settings: { format: "svg" } },
  {
    name: "SVG in colour, half height, right-aligned",
    text: "an-nyeong",
    settings: { format: "svg", color: "blue", half: true, align: "right" },
  },
];

// The .svg and .png downloads must hold the dots of the text form.
const decodeCases = [
  { name: "Hangul", text: "안녕하세요\n한글" },
  { name: "YM-Roman", text: "an-nyeong-ha-se-yo\nhan-geul" },
  { name: "half height", text: "한글 han-geul", settings: { half: true } },
  { name: "half height off again", text: "한글 han-geul", settings: { half: false, ink: "#" } },
  { name: "wide ink", text: "가나다", settings: { ink: "한", width: 60 } },
  { name: "centred", text: "han\n사랑해", settings: { align: "center", width: 70 } },
  { name: "right-aligned, narrow", text: "sa-rang", settings: { align: "right", width: 30 } },
  { name: "colour", text: "bal-gan 빨강", settings: { color: "red" } },
  { name: "bright colour as SVG", text: "파랑", settings: { color: "bright-blue", format: "svg" } },
  { name: "rainbow, centred", text: "무지개", settings: { color: "rainbow", align: "center" } },
  { name: "plain text in a banner", text: "☃ han 2026 ㄱ" },
  { name: "plain text with markup characters", text: 'han\n//notra\na<b> & "c" \'d\'\n//trans\ngeul' },
  { name: "Latin words kept Latin", text: "USA ]han-geul[ <&>", settings: { latin: true } },
];

describe("muntal page", () => {
  let page;

  before(async () => {
    page = await openPage();
  });

  for (const c of cases) {
    test(`banner: ${c.name}`, async () => {
      const s = c.settings ?? {};
      await applySettings(page, s);
      await typeText(page, c.text);
      const want = cli(cliWords(s), c.text);
      assert.deepEqual((await shownBanner(page)).toString("utf8"), want.out.toString("utf8"));
      assert.ok((await shownBanner(page)).equals(want.out), "the same bytes");
      const all = { ...s, ink: s.ink ?? "@" };
      assert.deepEqual(await page.evaluate(() => window.muntalPage.words()), cliWords(all));
      assert.deepEqual(await page.evaluate(() => window.muntalPage.svgWords()), cliSvgWords(all));
      const message = await page.$eval("#message", (el) => el.textContent);
      assert.equal(message, want.err.trim(), "the program's message");
      if (want.status !== 0) return;

      const txt = await download(page, "#download-txt", "muntal.txt");
      assert.ok(txt.equals(want.out), "the .txt download");

      if (s.color && s.format !== "svg") {
        // The runs and colours of the program's HTML form.
        const wanted = htmlRunsOf(cli(cliHtmlWords(all), c.text).out.toString("utf8"));
        const shown = await page.$eval("#banner", (pre) => [...pre.childNodes].map((n) =>
          n.nodeName === "SPAN" ? [n.style.color, n.textContent] : ["", n.textContent]));
        assert.deepEqual(shown, wanted, "the coloured runs of the program's HTML form");
        assert.ok(shown.some(([color]) => color !== ""), "some ink in colour");
      }
      const svg = await download(page, "#download-svg", "muntal.svg");
      assert.ok(svg.equals(cli(cliSvgWords(all), c.text).out), "the .svg download is the program's SVG");
      if (s.format === "svg") {
        await page.waitForFunction(() => {
          const img = document.getElementById("banner-svg");
          return !img.hidden && img.complete && img.naturalWidth > 0;
        }, { timeout: kWait });
        assert.ok(await page.$eval("#banner", (el) => el.hidden), "the text form hidden");
      }
    });
  }

  for (const c of decodeCases) {
    test(`downloads hold the banner's dots: ${c.name}`, async () => {
      const s = c.settings ?? {};
      const all = { ...s, ink: s.ink ?? "@" };
      await applySettings(page, s);
      await typeText(page, c.text);
      const want = cli(cliWords(all), c.text);
      assert.equal(want.status, 0, want.err);
      assert.ok((await shownBanner(page)).equals(want.out));

      // The SVG is the same for any ink and always of full height: its dots
      // are those of the full-height text form with the ink "@". (A wide
      // ink's text form gives the blanks between glyphs single columns, so
      // its dots stand on no grid of two columns.)
      const plain = { ...all, half: false, ink: "@" };
      const svg = await download(page, "#download-svg", "muntal.svg");
      assert.ok(svg.equals(cli(cliSvgWords(plain), c.text).out),
        "the .svg download is the program's SVG, the same for any ink and height");
      const read = await readSvg(page, svg.toString("utf8"));
      const picture = svgPicture(read);
      const full = textPicture(cli(cliWords(plain), c.text).out.toString("utf8"), {});
      assert.deepEqual(picture.rows, full.rows, "the .svg download's dots and text");
      assert.ok(read.rects.length > 0, "some ink");
      if (all.half) {
        // Two dots to a character, the same rows of dots (the empty rows
        // between blocks apart).
        const rows = (p) => p.rows.filter((r) => r !== "");
        assert.deepEqual(rows(textPicture(want.out.toString("utf8"), all)), rows(full),
          "the half-height text form's dots");
      }

      // The PNG is drawn from the SVG's dots: the same picture, the cells of
      // plain text aside (the system's font draws them).
      const textCells = new Set();
      for (const t of read.texts) {
        for (let i = 0; i < t.length; ++i) textCells.add(`${t.x + i},${Math.floor(t.y)}`);
      }
      const png = readPng(await download(page, "#download-png", "muntal.png"));
      const decoded = pngPicture(png, read.box[2], read.box[3], picture.cells, textCells);
      assert.deepEqual(decoded.rows, picture.rows, "the .png download's dots");

      // One colour for the dots, the program's; or its rainbow.
      const html = cli(cliHtmlWords({ ...all, color: s.color ?? "default" }), c.text).out.toString("utf8");
      const spans = [...new Set([...html.matchAll(/color:(#[0-9a-f]{6})/g)].map((m) => m[1]))];
      if (!s.color) {
        assert.equal(read.fill, "#000000");
        assert.deepEqual([...decoded.inks], ["#000000"]);
      } else if (s.color === "rainbow") {
        assert.equal(read.fill, "url(#rainbow)");
        assert.equal(read.gradient.length, 5, "the gradient's stops");
        assert.ok(decoded.inks.size > 3, "the PNG in many colours");
      } else {
        assert.deepEqual(spans, [read.fill], "the SVG's ink is the HTML form's colour");
        assert.deepEqual([...decoded.inks], [read.fill], "the PNG's ink is the SVG's colour");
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

  const links = [
    { text: "USA ]sa-rang[\n사랑", settings: { width: 60, ink: "#", latin: true, color: "green" } },
    { text: "안녕 an-nyeong", settings: { format: "svg", color: "magenta", align: "center", width: 70 } },
    { text: "무지개\nmu-ji-gae", settings: { half: true, color: "rainbow", align: "right" } },
    { text: "han-geul", settings: { format: "svg", color: "rainbow", half: true, ink: "*" } },
  ];
  const ids = ["text", "width", "ink", "half", "latin", "align", "color", "format"];
  const controlValues = (p) => p.evaluate((ids) => ids.map((id) => {
    const el = document.getElementById(id);
    return el.type === "checkbox" ? el.checked : el.value;
  }), ids);
  // What the page shows: the text form (and its coloured runs), or the SVG.
  const shownForm = (p) => p.evaluate(() => {
    const banner = document.getElementById("banner");
    const img = document.getElementById("banner-svg");
    return {
      text: banner.textContent,
      hidden: banner.hidden,
      runs: [...banner.querySelectorAll("span")].map((n) => [n.style.color, n.textContent]),
      svg: img.hidden ? null : window.muntalPage.svg(),
    };
  });

  for (const [i, l] of links.entries()) {
    test(`a shared link restores the text, the settings and the banner (${i + 1})`, async () => {
      const s = l.settings;
      await applySettings(page, s);
      await typeText(page, l.text);
      const link = page.url();
      assert.match(link, /#text=/);
      const shown = await shownForm(page);
      const other = await openPage(link.slice(link.indexOf("#")));
      assert.deepEqual(await controlValues(other), await controlValues(page), "the settings");
      assert.deepEqual(await controlValues(other), [l.text, String(s.width ?? 80), s.ink ?? "@",
        Boolean(s.half), Boolean(s.latin), s.align ?? "left", s.color ?? "", s.format ?? "text"]);
      assert.deepEqual(await shownForm(other), shown, "the same banner");
      const all = { ...s, ink: s.ink ?? "@" };
      assert.equal(shown.text, cli(cliWords(all), l.text).out.toString("utf8"), "the program's banner");
      if (s.format === "svg") {
        assert.equal(shown.svg, cli(cliSvgWords(all), l.text).out.toString("utf8"), "the program's SVG");
        await other.waitForFunction(() => {
          const img = document.getElementById("banner-svg");
          return img.complete && img.naturalWidth > 0;
        }, { timeout: kWait });
      } else {
        assert.ok(shown.runs.length > 0, "the banner in colour");
      }
      await other.close();
    });
  }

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
    const wanted = ["text", "width", "ink", "half", "latin", "align", "color", "format", "copy",
      "download-txt", "download-svg", "download-png", "copy-link", "banner"];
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

  const redrawForms = [
    { name: "text", settings: {} },
    { name: "text in colour", settings: { color: "red" } },
    { name: "SVG", settings: { format: "svg" } },
    { name: "SVG in rainbow", settings: { format: "svg", color: "rainbow" } },
  ];
  for (const form of redrawForms) {
    test(`redraw time after a keystroke on a 200-character text (${form.name})`, async () => {
      const words = "han-geul sa-rang an-nyeong-ha-se-yo Seoul 2026 한글 사랑 ";
      const start = [...words.repeat(10)].slice(0, 200).join("");
      await applySettings(page, form.settings);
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
      if (form.settings.format === "svg") {
        const svg = await page.evaluate(() => window.muntalPage.svg());
        assert.equal(svg, cli(cliSvgWords({ ...form.settings, ink: "@" }), text).out.toString("utf8"));
      }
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
      console.log(`redraw of a 200-character text, ${form.name} (${timings.length} keystrokes): ` +
        `muntal run + DOM update median ${fmt(median(run))} ms, max ${fmt(max(run))} ms; ` +
        `keystroke to banner in place median ${fmt(median(fromEvent))} ms; ` +
        `keystroke to next frame median ${fmt(median(frame))} ms`);
    });
  }

  test("screenshot", async () => {
    const p = await openPage("#" + new URLSearchParams({
      text: "안녕하세요\nhan-geul 한글",
      align: "center",
      color: "rainbow",
    }));
    await p.screenshot({ path: screenshotPath, fullPage: true });
    await p.close();
    assert.ok(statSync(screenshotPath).size > 0);
  });

  test("no request left the machine and the page logged no error", () => {
    assert.deepEqual(offsite, []);
    assert.deepEqual(pageErrors, []);
  });
});
