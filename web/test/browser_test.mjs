// The page in a real browser: headless Chromium (Debian's, found on PATH or
// named by MUNTAL_CHROMIUM) through puppeteer-core, the page served from web/
// on 127.0.0.1. Text is typed into the box and the banner shown must be, byte
// for byte, what the command-line program (MUNTAL_BINARY, by default
// build/muntal) prints for the same text and settings, and its colours those
// of the program's HTML form; the downloads, the copies, a shared link, the
// strip of forms, the fields' own messages, the line limit, a failed start,
// the Korean page, the keyboard, the labels, axe-core's rules and a
// phone-sized window are checked, no request may leave the machine, and the
// redraw time after a keystroke on texts of 200 and 2,000 characters is
// printed beside its goal. Saves screenshots to doc/web-page.png and
// doc/web-page-phone.png.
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
// Into doc/ (the README's pictures), or where MUNTAL_SCREENSHOT_DIR says (CI,
// which leaves the clone as it found it).
const screenshotDir = process.env.MUNTAL_SCREENSHOT_DIR || join(rootDir, "doc");
const screenshotPath = join(screenshotDir, "web-page.png");
const phoneScreenshotPath = join(screenshotDir, "web-page-phone.png");
const axeSource = readFileSync(join(here, "node_modules", "axe-core", "axe.min.js"), "utf8");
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
const kFormWords = { text: [], half: ["--half"], braille: ["--format=braille"],
  quadrant: ["--format=quadrant"], svg: [] };

function cliBaseWords(s) {
  const words = ["--encoding=utf8", `--width=${s.width ?? 80}`];
  if (s.ink !== undefined) words.push(`--ink=${s.ink}`);
  if (s.latin) words.push("--latin");
  if (s.modern) words.push("--all-syllables");
  if (s.align && s.align !== "left") words.push(`--align=${s.align}`);
  if (s.wrap) words.push(`--wrap=${s.wrap}`);
  if (s.spacing) words.push(`--spacing=${s.spacing}`);
  if (s.letters) words.push(`--letter-spacing=${s.letters}`);
  if (s.gap) words.push(`--line-gap=${s.gap}`);
  if (s.vertical) words.push(s.vertical === "mixed" ? "--vertical" : `--vertical=${s.vertical}`);
  return [...words, ...cliEffectWords(s)];
}

// The effects, in the order the page gives them (the program applies them
// in the order given).
function cliEffectWords(s) {
  const words = [];
  for (const flag of ["bold", "outline", "flip", "flop"]) if (s[flag]) words.push(`--${flag}`);
  if (s.rotate) words.push(`--rotate=${s.rotate}`);
  if (s.crop) words.push("--crop");
  if (s.shadow) words.push(s.shadow === "1,1" ? "--shadow" : `--shadow=${s.shadow}`);
  if (s.shadow && s.shadowInk) words.push(`--shadow-ink=${s.shadowInk}`);
  if (s.border) words.push(s.border === "single" ? "--border" : `--border=${s.border}`);
  if (s.border && s.padding) words.push(`--padding=${s.padding}`);
  return words;
}

// Whether the frame or the shadow has a colour of its own.
const cliEffectColours = (s) => Boolean((s.border && s.borderColor) || (s.shadow && s.shadowColor));

function cliWords(s) {
  return [...cliBaseWords(s), ...kFormWords[s.format ?? "text"]];
}

// The colour of the ink (a gradient from the colour, black by default, to
// `to`), the gradient's way and span, and the background.
function cliInk(s) {
  return s.gradient ? `${s.color || "black"}:${s.to}` : s.color ?? "";
}

function cliColourWords(s, { background = true } = {}) {
  const words = cliInk(s) ? [`--color=${cliInk(s)}`] : [];
  if (s.gradient && s.gradient !== "horizontal") words.push(`--gradient=${s.gradient}`);
  if (s.gradient && s.per === "block") words.push("--gradient-per=block");
  if (s.background && background) words.push(`--background=${s.background}`);
  if (s.shadow && s.shadowColor) words.push(`--shadow-color=${s.shadowColor}`);
  if (s.border && s.borderColor) words.push(`--border-color=${s.borderColor}`);
  return words;
}

function cliSvgWords(s) {
  return [...cliBaseWords(s), "--format=svg", ...cliColourWords(s)];
}

function cliHtmlWords(s) {
  return [...cliBaseWords(s), ...(s.format === "half" ? ["--half"] : []), "--format=html", "--fragment",
    ...(cliInk(s) ? [] : ["--color=default"]), ...cliColourWords(s)];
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

// The page's address as the page itself has it. page.url() follows the
// browser's navigation events, which may come in after the key or click that
// made the page rewrite its address has been answered.
async function addressOf(page) {
  return page.evaluate(() => location.href);
}

async function hashOf(page) {
  return page.evaluate(() => location.hash);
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
// boxes and the forms, choices for the lists, the picker for #rrggbb.
async function applySettings(page, s) {
  const fit = s.width === "fit";
  if (fit !== await page.$eval("#fit", (el) => el.checked)) await page.click("#fit");
  if (!fit) {
    await replaceValue(page, "#width", s.width ?? 80);
    await page.keyboard.press("Tab");
  }
  await replaceValue(page, "#ink", s.ink ?? "@");
  await page.keyboard.press("Tab");
  for (const box of ["latin", "modern"]) {
    const checked = await page.$eval(`#${box}`, (el) => el.checked);
    if (checked !== Boolean(s[box])) await page.click(`#${box}`);
  }
  await page.click(`#format-${s.format ?? "text"}`);
  await page.select("#align", s.align ?? "left");
  await page.select("#wrap", s.wrap ?? "");
  await page.select("#spacing", s.spacing ?? "");
  await page.select("#letter-spacing", s.letters ?? "");
  await page.select("#line-gap", s.gap ?? "");
  if (/^#/.test(s.color ?? "")) {
    await page.$eval("#color-pick", (el, v) => {
      el.value = v;
      el.dispatchEvent(new Event("input", { bubbles: true }));
    }, s.color);
  } else {
    await page.select("#color", s.color ?? "");
  }
  await page.select("#gradient", s.gradient ?? "");
  const pick = async (id, value) => page.$eval(id, (el, v) => {
    el.value = v;
    el.dispatchEvent(new Event("input", { bubbles: true }));
  }, value);
  if (s.gradient) {
    await pick("#gradient-pick", s.to);
    if ((s.per === "block") !== await page.$eval("#gradient-block", (el) => el.checked)) {
      await page.click("#gradient-block");
    }
  }
  if (/^#/.test(s.background ?? "")) await pick("#background-pick", s.background);
  else await page.select("#background", s.background ?? "");
  await applyEffects(page, s, pick);
}

// The effects' controls: lists, boxes, the pickers of their own colours and
// the shadow's character.
async function applyEffects(page, s, pick) {
  // One look at the controls, then only what differs is changed.
  const now = await page.evaluate(() => Object.fromEntries(["border", "padding", "shadow", "shadow-ink", "rotate",
    "vertical", "bold", "outline", "flip", "flop", "crop"].map((id) => {
    const el = document.getElementById(id);
    return [id, el.type === "checkbox" ? el.checked : el.value];
  })));
  for (const key of ["border", "shadow", "rotate", "vertical"]) {
    if (now[key] !== (s[key] ?? "")) await page.select(`#${key}`, s[key] ?? "");
  }
  if (s.border && now.padding !== (s.padding ?? "")) await page.select("#padding", s.padding ?? "");
  for (const box of ["bold", "outline", "flip", "flop", "crop"]) {
    if (now[box] !== Boolean(s[box])) await page.click(`#${box}`);
  }
  for (const [key, id] of [["borderColor", "border-color"], ["shadowColor", "shadow-color"]]) {
    if (!s[kDependsOn[key]]) continue;
    if (s[key]) await pick(`#${id}-pick`, s[key]);
    else await page.select(`#${id}`, "");
  }
  if (s.shadow && now["shadow-ink"] !== (s.shadowInk ?? "")) {
    await replaceValue(page, "#shadow-ink", s.shadowInk ?? "");
    await page.keyboard.press("Tab");
  }
}
const kDependsOn = { borderColor: "border", shadowColor: "shadow" };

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

// Clicks `button` and returns the file it downloads: of the extension of
// `name`, named as the page names it (from the text).
async function download(page, button, name) {
  const file = await page.evaluate((e) => window.muntalPage.fileName(e), extname(name).slice(1));
  rmSync(join(downloadDir, file), { force: true });
  await page.click(button);
  return waitForDownload(file);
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
function textPicture(text, { ink = "@", format = "text" }) {
  const half = format === "half";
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
  // Other tags (a background's span around a line) are skipped.
  for (const m of body.matchAll(/<span style="color:(#[0-9a-f]{6})">([^<]*)<\/span>|([^<]+)|<[^>]*>/g)) {
    if (m[1]) runs.push([rgb(m[1]), text(m[2])]);
    else if (m[3] !== undefined) runs.push(["", text(m[3])]);
  }
  return runs;
}

const rgbOf = (c) => (c.startsWith("#")
  ? `rgb(${[1, 3, 5].map((i) => parseInt(c.slice(i, i + 2), 16)).join(", ")})` : c);

// A blank cell: a space, or braille's empty pattern, whose colour does not
// show (the program leaves it in the colour of the ink cell before it).
const isBlank = (ch) => ch === " " || ch === "\u2800";

// The colour of every character that is not a blank, as the page paints it:
// from the gradient of its group of rows at its column, or the colour of the
// span around it; "" for the paper's text colour (plain text, or no colour).
async function shownColours(page) {
  const chunks = await page.$$eval("#banner > .chunk", (els) => els.map((el) => {
    const nodes = [...el.childNodes].map((n) => n.nodeType === 3 ? ["ink", "", n.textContent]
      : n.classList.contains("plain") ? ["plain", "", n.textContent] : ["span", n.style.color, n.textContent]);
    // The gradient as the page wrote it (in columns: computed values are
    // in pixels), and whether the group of rows paints its text with it.
    const style = getComputedStyle(el);
    const painted = style.backgroundImage.startsWith("linear-gradient") &&
      (style.backgroundClip === "text" || style.webkitBackgroundClip === "text") &&
      style.color === "rgba(0, 0, 0, 0)";
    return {
      coloured: el.parentElement.classList.contains("coloured") && painted,
      gradient: getComputedStyle(el.parentElement).getPropertyValue("--ink-fill"),
      nodes,
    };
  }));
  const out = [];
  for (const c of chunks) {
    const stops = [...c.gradient.matchAll(/(rgba?\([^)]*\)|#[0-9a-f]{6})\s+(-?[\d.]+)ch(?:\s+(-?[\d.]+)ch)?/g)]
      .map((m) => ({ colour: rgbOf(m[1]), from: Number(m[2]), to: Number(m[3] ?? m[2]) }));
    const at = (column) => {
      let colour = stops[0]?.colour ?? "";
      for (const stop of stops) if (stop.from <= column + 0.5) colour = stop.colour;
      return colour;
    };
    let column = 0;
    for (const [kind, spanColour, text] of c.nodes) {
      for (const ch of text) {
        if (ch === "\n") {
          column = 0;
          continue;
        }
        if (!isBlank(ch)) out.push(kind === "span" ? spanColour : kind === "ink" && c.coloured ? at(column) : "");
        column += columnsOf(ch);
      }
    }
  }
  return out;
}

// The same from the program's SGR escapes (the compact forms colour their
// cells as the ANSI form does), with the xterm palette of its colour names.
const kXterm = ["#000000", "#cd0000", "#00cd00", "#cdcd00", "#0000ee", "#cd00cd", "#00cdcd", "#e5e5e5",
  "#7f7f7f", "#ff0000", "#00ff00", "#ffff00", "#5c5cff", "#ff00ff", "#00ffff", "#ffffff"];
function ansiColours(text) {
  const out = [];
  let colour = "";
  for (const part of text.split(/(\x1b\[[0-9;]*m)/)) {
    const m = part.match(/^\x1b\[([0-9;]*)m$/);
    if (m) {
      const p = m[1].split(";").map(Number);
      colour = p[0] === 38 ? `rgb(${p.slice(2, 5).join(", ")})`
        : p[0] >= 30 && p[0] <= 37 ? rgbOf(kXterm[p[0] - 30])
          : p[0] >= 90 && p[0] <= 97 ? rgbOf(kXterm[p[0] - 82]) : "";
      continue;
    }
    for (const ch of part) if (!isBlank(ch) && ch !== "\n") out.push(colour);
  }
  return out;
}

// The same from the program's HTML form.
function programColours(html) {
  const out = [];
  for (const [colour, text] of htmlRunsOf(html)) {
    for (const ch of text) if (!isBlank(ch) && ch !== "\n") out.push(colour);
  }
  return out;
}

// ---- the cases -------------------------------------------------------------

// The banner shown must be the program's bytes for the same words, and in
// colour each character's colour that of the program's HTML form.
const cases = [
  { name: "YM-Roman", text: "an-nyeong-ha-se-yo" },
  { name: "Hangul on two lines", text: "안녕하세요\n한글 Seoul 2026" },
  { name: "width and ink", text: "sarang hae-yo", settings: { width: 40, ink: "#" } },
  { name: "half height", text: "한글 han-geul", settings: { format: "half" } },
  { name: "half height, narrow", text: "an-nyeong 안녕", settings: { format: "half", width: 30 } },
  { name: "wide ink", text: "가나다", settings: { ink: "한", width: 60 } },
  { name: "an ink beyond the BMP", text: "han", settings: { ink: "𝔸" } },
  { name: "Latin words kept Latin", text: "USA ]han-geul[ Seoul", settings: { latin: true } },
  { name: "every modern syllable", text: "ttom kkwaeg 똠", settings: { modern: true } },
  { name: "KS syllables only", text: "ttom kkwaeg 똠" },
  { name: "capitals and literal text", text: "HanGeul USA [USA] *k-*a" },
  { name: "symbols and plain text", text: "Ａ，￥【 ㄱ ☃ 2026" },
  { name: "an option line in the text", text: "han\n//banc=*\ngeul" },
  { name: "colour", text: "han-geul 한글", settings: { color: "red" } },
  { name: "breaks between words, proportional spacing", text: "an-nyeong-ha-se-yo sa-rang-hae-yo 무지개 바다",
    settings: { width: 60, wrap: "word", spacing: "proportional", color: "blue" } },
  { name: "letter spacing and rows between lines", text: "사랑 sa-rang\n무지개",
    settings: { letters: "2", gap: "0", color: "red" } },
  { name: "closer letters, more rows between lines, braille", text: "han-geul\n바다",
    settings: { format: "braille", letters: "-1", gap: "4" } },
  { name: "breaks between words, half height", text: "an-nyeong-ha-se-yo sa-rang-hae-yo 무지개",
    settings: { format: "half", width: 50, wrap: "word" } },
  { name: "a gradient across, half height", text: "무지개 mu-ji-gae",
    settings: { format: "half", color: "red", gradient: "horizontal", to: "#0000ee" } },
  { name: "a gradient down each block, centred", text: "sa-rang\n바다 ba-da",
    settings: { color: "#008000", gradient: "vertical", to: "#ff00ff", per: "block", align: "center" } },
  { name: "a diagonal gradient from black, braille", text: "han-geul 한글",
    settings: { format: "braille", gradient: "diagonal", to: "#ff0000" } },
  { name: "a gradient on a background, quadrant", text: "an-nyeong",
    settings: { format: "quadrant", color: "blue", gradient: "horizontal", to: "#00cccc", background: "#ffffcc" } },
  { name: "a dark background", text: "han ]USA[", settings: { color: "yellow", background: "#202040", latin: true } },
  { name: "no background, SVG", text: "바다", settings: { format: "svg", color: "green", background: "none" } },
  { name: "a gradient over each block, SVG", text: "무지개\nhan",
    settings: { format: "svg", color: "red", gradient: "diagonal", to: "#0000ee", per: "block" } },
  { name: "white on dark paper", text: "han", settings: { color: "white" } },
  { name: "a bright colour", text: "han-geul", settings: { color: "bright-yellow", align: "center" } },
  { name: "a chosen colour", text: "sa-rang 사랑", settings: { color: "#12ab9f" } },
  { name: "colour and plain text", text: "☃ han ㄱ", settings: { color: "blue" } },
  { name: "rainbow", text: "무지개 mu-ji-gae", settings: { color: "rainbow" } },
  { name: "rainbow, half height", text: "무지개 mu-ji-gae", settings: { color: "rainbow", format: "half" } },
  { name: "rainbow, wide ink", text: "무지개", settings: { color: "rainbow", ink: "한", width: 90 } },
  { name: "rainbow, right-aligned, plain text", text: "☃ an ☃\nnyeong",
    settings: { color: "rainbow", align: "right", width: 100 } },
  { name: "braille", text: "한글 han-geul", settings: { format: "braille" } },
  { name: "braille in rainbow", text: "무지개 mu-ji-gae", settings: { format: "braille", color: "rainbow" } },
  { name: "quadrant in a named colour, plain text", text: "☃ han 사랑", settings: { format: "quadrant", color: "red" } },
  { name: "quadrant in rainbow, right-aligned, narrow", text: "sa-rang hae-yo 사랑",
    settings: { format: "quadrant", color: "rainbow", align: "right", width: 30 } },
  { name: "braille in rainbow, braille in the text", text: "han ⠿ geul", settings: { format: "braille", color: "rainbow" } },
  { name: "quadrant in rainbow, plain text", text: "☃ han 사랑", settings: { format: "quadrant", color: "rainbow" } },
  { name: "quadrant in a chosen colour, centred", text: "sa-rang",
    settings: { format: "quadrant", color: "#3366cc", align: "center" } },
  { name: "centred", text: "han-geul", settings: { align: "center", width: 60 } },
  { name: "right-aligned", text: "한글\nhan", settings: { align: "right", width: 50 } },
  { name: "SVG", text: "han-geul 한글", settings: { format: "svg" } },
  { name: "a rounded frame with space inside and a shadow", text: "한글 han",
    settings: { border: "rounded", padding: "1", shadow: "1,1", width: 60 } },
  { name: "bold, mirrored, a double frame of its own colour, half height", text: "사랑 sa-rang",
    settings: { format: "half", bold: true, flop: true, border: "double", borderColor: "#cd0000", color: "blue" } },
  { name: "a shadow of its own character and colour in a frame of dots", text: "ba-da",
    settings: { shadow: "2,2", shadowInk: ".", shadowColor: "#888888", border: "dots", color: "red" } },
  { name: "outline, upside down, turned and cropped, braille, a shadow of its own colour", text: "han-geul",
    settings: { format: "braille", outline: true, flip: true, rotate: "90", crop: true, shadow: "-1,1",
      shadowColor: "#00aa00" } },
  { name: "written down, Latin turned", text: "세로쓰기 Test", settings: { vertical: "mixed" } },
  { name: "written down upright in a frame, quadrant in colour", text: "한 ab",
    settings: { vertical: "upright", format: "quadrant", color: "red", border: "heavy" } },
  { name: "a frame and a shadow of their own colours, SVG", text: "무지개",
    settings: { format: "svg", border: "single", borderColor: "#0000ee", shadow: "-2,2", shadowColor: "#aaaaaa" } },
  {
    name: "SVG in colour, right-aligned",
    text: "an-nyeong",
    settings: { format: "svg", color: "blue", align: "right" },
  },
];

// The .svg and .png downloads must hold the dots of the text form.
const decodeCases = [
  { name: "Hangul", text: "안녕하세요\n한글" },
  { name: "YM-Roman", text: "an-nyeong-ha-se-yo\nhan-geul" },
  { name: "half height", text: "한글 han-geul", settings: { format: "half" } },
  { name: "half height off again", text: "한글 han-geul", settings: { ink: "#" } },
  { name: "wide ink", text: "가나다", settings: { ink: "한", width: 60 } },
  { name: "centred", text: "han\n사랑해", settings: { align: "center", width: 70 } },
  { name: "right-aligned, narrow", text: "sa-rang", settings: { align: "right", width: 30 } },
  { name: "colour", text: "bal-gan 빨강", settings: { color: "red" } },
  { name: "bright colour as SVG", text: "파랑", settings: { color: "bright-blue", format: "svg" } },
  { name: "chosen colour", text: "초록", settings: { color: "#00a050" } },
  { name: "rainbow, centred", text: "무지개", settings: { color: "rainbow", align: "center" } },
  { name: "plain text in a banner", text: "☃ han 2026 ㄱ" },
  { name: "plain text with markup characters", text: 'han\n//notra\na<b> & "c" \'d\'\n//trans\ngeul' },
  { name: "Latin words kept Latin", text: "USA ]han-geul[ <&>", settings: { latin: true } },
];

// The drawing of an SVG: its view box, its paths, rectangles and texts.
const drawingOf = (p, svg) => p.evaluate((svg) => {
  const root = new DOMParser().parseFromString(svg, "image/svg+xml").documentElement;
  return {
    box: root.getAttribute("viewBox"),
    paths: [...root.querySelectorAll("path")].map((e) => [e.parentElement.getAttribute("fill"), e.getAttribute("d")]),
    rects: root.querySelectorAll("rect").length,
    texts: [...root.querySelectorAll("text")].map((e) => [e.getAttribute("x"), e.getAttribute("y"), e.textContent]),
  };
}, svg);

// The same of the SVG the page shows, read from its elements (its markup,
// read again, would carry the size the page gives it as a style attribute).
const shownSvg = (p) => p.evaluate(() => {
  const box = document.getElementById("banner-svg");
  const root = box.firstElementChild;
  if (box.hidden || !root) return null;
  return {
    box: root.getAttribute("viewBox"),
    paths: [...root.querySelectorAll("path")].map((e) => [e.parentElement.getAttribute("fill"), e.getAttribute("d")]),
    rects: root.querySelectorAll("rect").length,
    texts: [...root.querySelectorAll("text")].map((e) => [e.getAttribute("x"), e.getAttribute("y"), e.textContent]),
  };
});

const nextFrame = (p) => p.evaluate(() => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0))));

// Runs axe-core's rules in the page; its source goes in through the debugger,
// which the page's security policy does not stop.
// axe-core sets style attributes of its own while it measures, which the
// policy refuses and logs; those refusals are its, not the page's.
async function axeViolations(p) {
  const before = pageErrors.length;
  await p.evaluate(axeSource);
  const found = await p.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ["violations"] });
    return r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  });
  const theirs = pageErrors.splice(before).filter((e) => !/^Applying inline style violates/.test(e));
  pageErrors.push(...theirs);
  return found;
}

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
      const all = { ...s, ink: s.ink ?? "@" };
      const want = cli(cliWords(all), c.text);
      assert.equal(want.status, 0, want.err);
      if (s.format !== "svg") {
        assert.deepEqual((await shownBanner(page)).toString("utf8"), want.out.toString("utf8"));
        assert.ok((await shownBanner(page)).equals(want.out), "the same bytes");
      }
      assert.deepEqual(await page.evaluate(() => window.muntalPage.words()), cliWords(all));
      assert.deepEqual(await page.evaluate(() => window.muntalPage.svgWords()), cliSvgWords(all));
      assert.equal(await page.$eval("#message", (el) => el.textContent), "", "no message");

      const txt = await download(page, "#download-txt", "muntal.txt");
      assert.ok(txt.equals(want.out), "the .txt download");

      if (s.format !== "svg") {
        // Every character in the colour of the program's HTML form, or of
        // the compact form's own escapes.
        const compact = s.format === "braille" || s.format === "quadrant";
        // The text form's frame of box-drawing characters stands where a
        // single frame of dots stands in the HTML form, in its colours.
        const framed = (s.format ?? "text") === "text" && s.border && s.border !== "dots";
        const html = cli(cliHtmlWords(framed ? { ...all, border: "single" } : all), c.text).out.toString("utf8");
        const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(", ")})`;
        const wanted = !compact ? programColours(html).map((c) => (c === "" ? "" : c.startsWith("#") ? rgb(c) : c))
          : cliInk(s) || cliEffectColours(s) ? ansiColours(cli([...cliWords(all), ...cliColourWords(s, { background: false })], c.text)
            .out.toString("utf8"))
            : ansiColours(want.out.toString("utf8"));
        const shown = await shownColours(page);
        assert.deepEqual(shown, wanted, "the colours of the program's HTML form");
        if (s.color) assert.ok(shown.some((colour) => colour !== ""), "some ink in colour");
        const paper = await page.$eval("#figure", (el) => getComputedStyle(el).backgroundColor);
        if (/^#/.test(s.background ?? "")) assert.equal(paper, rgbOf(s.background), "the background's paper");
        else if (s.color === "white" || s.color === "bright-yellow") assert.notEqual(paper, "rgb(255, 255, 255)");
        else if (cliInk(s)) assert.equal(paper, "rgb(255, 255, 255)", "white paper");
      }
      const svg = await download(page, "#download-svg", "muntal.svg");
      assert.ok(svg.equals(cli(cliSvgWords(all), c.text).out), "the .svg download is the program's SVG");
      // One image of the banner, never a broken one.
      const images = await page.evaluate(() => [...document.querySelectorAll("#banner, #banner-svg")]
        .filter((el) => getComputedStyle(el).display !== "none").map((el) => el.id));
      if (s.format === "svg") {
        assert.deepEqual(await shownSvg(page), await drawingOf(page, svg.toString("utf8")), "the SVG shown");
        assert.deepEqual(images, ["banner-svg"]);
      } else {
        assert.deepEqual(images, ["banner"]);
      }
      const tree = await page.accessibility.snapshot();
      const named = [];
      const walk = (n) => {
        if (n.role === "image" || n.role === "img") named.push(n.name);
        for (const k of n.children ?? []) walk(k);
      };
      walk(tree);
      assert.equal(named.filter((n) => n.includes(c.text.split("\n")[0].slice(0, 5))).length, 1,
        `one image of the banner in the accessibility tree: ${JSON.stringify(named)}`);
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
      const txt = s.format === "svg" ? await download(page, "#download-txt", "muntal.txt") : await shownBanner(page);
      assert.ok(txt.equals(want.out));

      // The SVG is the same for any ink and always of full height: its dots
      // are those of the full-height text form with the ink "@". (A wide
      // ink's text form gives the blanks between glyphs single columns, so
      // its dots stand on no grid of two columns.)
      const plain = { ...all, format: "text", ink: "@" };
      const svg = await download(page, "#download-svg", "muntal.svg");
      assert.ok(svg.equals(cli(cliSvgWords(plain), c.text).out),
        "the .svg download is the program's SVG, the same for any ink and height");
      const read = await readSvg(page, svg.toString("utf8"));
      const picture = svgPicture(read);
      const full = textPicture(cli(cliWords(plain), c.text).out.toString("utf8"), {});
      assert.deepEqual(picture.rows, full.rows, "the .svg download's dots and text");
      assert.ok(read.rects.length > 0, "some ink");
      if (all.format === "half") {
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
      const html = cli(cliHtmlWords(all), c.text).out.toString("utf8");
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

  test("copy puts the text, the HTML and the image on the clipboard", async () => {
    await page.browserContext().overridePermissions(origin, ["clipboard-read", "clipboard-write",
      "clipboard-sanitized-write"]);
    const s = { format: "half", color: "green", ink: "@" };
    await applySettings(page, s);
    await typeText(page, "한글");
    const clicked = async (button) => {
      await page.evaluate(() => { document.getElementById("message").textContent = ""; });
      await page.click(button);
      const said = await page.waitForFunction(() => {
        const text = document.getElementById("message").textContent;
        return /Copied|Could not|does not/.test(text) && text;
      }, { timeout: kWait });
      return said.jsonValue();
    };
    assert.match(await clicked("#copy"), /Copied the banner text/);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
      cli(cliWords(s), "한글").out.toString("utf8"));

    // The HTML goes to the clipboard as it is: nothing of it is read into
    // the page, whose policy would refuse (and log) each style attribute.
    const before = pageErrors.length;
    assert.match(await clicked("#copy-html"), /Copied the banner as HTML/);
    await new Promise((ok) => setTimeout(ok, 200));
    assert.deepEqual(pageErrors.slice(before), [], "no error from Copy HTML");
    // Chromium reads HTML off the clipboard (and DOMParser reads it) into
    // the page's document, which logs those refusals: they are the test's,
    // not the page's, and are dropped at the end.
    const readFrom = pageErrors.length;

    // The clipboard gives back its own markup of the same document: the
    // program's <pre>, its text and its coloured spans.
    const readBack = (html) => page.evaluate((html) => {
      const pre = new DOMParser().parseFromString(html, "text/html").querySelector("pre");
      return pre && { text: pre.textContent, colours: [...pre.querySelectorAll("span")].map((s) => s.getAttribute("style")) };
    }, html);
    const readHtml = () => page.evaluate(async () => {
      const [item] = await navigator.clipboard.read();
      return { types: item.types, html: await (await item.getType("text/html")).text() };
    });
    const html = await readHtml();
    assert.ok(html.types.includes("text/html"));
    const program = await readBack(cli(cliHtmlWords(s), "한글").out.toString("utf8"));
    assert.ok(program.colours.length > 0);
    assert.deepEqual(await readBack(html.html), program, "the program's HTML form");

    // The compact forms carry their colours in the HTML too.
    for (const format of ["braille", "quadrant"]) {
      const c = { format, color: format === "braille" ? "green" : "rainbow", ink: "@" };
      await applySettings(page, c);
      assert.match(await clicked("#copy-html"), /Copied the banner as HTML/);
      const got = await readBack((await readHtml()).html);
      const escaped = cli([...cliWords(c), `--color=${c.color}`], "한글").out.toString("utf8");
      assert.equal(got.text, escaped.replace(/\x1b\[[0-9;]*m/g, ""), `${format}: the text`);
      // Rainbow as 24-bit escapes; a named colour as the program's HTML form has it.
      const want = c.color === "rainbow"
        ? new Set([...escaped.matchAll(/\x1b\[38;2;(\d+);(\d+);(\d+)m/g)]
          .map((m) => "color:#" + m.slice(1, 4).map((v) => Number(v).toString(16).padStart(2, "0")).join("")))
        : new Set((await readBack(cli(cliHtmlWords(c), "한글").out.toString("utf8"))).colours);
      assert.ok(want.size > 0, `${format}: colours`);
      assert.deepEqual(new Set(got.colours), want, `${format}: the program's colours`);
    }
    await applySettings(page, s);
    await new Promise((ok) => setTimeout(ok, 200));
    pageErrors.push(...pageErrors.splice(readFrom).filter((e) => !/^Applying inline style violates/.test(e)));

    // For a terminal: the program's escapes, in the colours chosen.
    for (const [c, depth] of [[{ format: "half", color: "green" }, "16"],
      [{ format: "braille", color: "red", gradient: "horizontal", to: "#0000ee", background: "#ffffcc" }, "256"],
      [{ format: "svg", color: "rainbow" }, "24"], [{ format: "text" }, "24"]]) {
      const all = { ...c, ink: "@" };
      await applySettings(page, all);
      await page.select("#color-depth", depth);
      assert.match(await clicked("#copy-ansi"), /Copied the banner for a terminal/);
      const form = c.format === "braille" ? [] : ["--format=ansi"];
      const want = cli([...cliWords({ ...all, format: c.format === "svg" ? "text" : c.format }), ...form,
        ...cliColourWords(all), `--color-depth=${depth}`], "한글").out.toString("utf8");
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), want, `${c.format} in ${depth}`);
      if (c.color) assert.match(want, /\x1b\[/);
    }
    await page.select("#color-depth", "24");
    await applySettings(page, s);

    assert.match(await clicked("#copy-image"), /Copied the banner as an image/);
    const image = await page.evaluate(async () => {
      const [item] = await navigator.clipboard.read();
      const blob = await item.getType("image/png");
      return [...new Uint8Array(await blob.arrayBuffer())];
    });
    const copied = readPng(Buffer.from(image));
    const downloaded = readPng(await download(page, "#download-png", "muntal.png"));
    assert.deepEqual([copied.width, copied.height], [downloaded.width, downloaded.height]);
    for (const [x, y] of [[10, 10], [40, 30], [copied.width - 3, copied.height - 3]]) {
      assert.deepEqual(copied.pixel(x, y).slice(0, 3), downloaded.pixel(x, y).slice(0, 3), `pixel ${x},${y}`);
    }
  });

  const links = [
    { text: "USA ]sa-rang[\n사랑", settings: { width: 60, ink: "#", latin: true, color: "green" } },
    { text: "안녕 an-nyeong", settings: { format: "svg", color: "magenta", align: "center", width: 70 } },
    { text: "무지개\nmu-ji-gae", settings: { format: "half", color: "rainbow", align: "right" } },
    { text: "han-geul", settings: { format: "svg", color: "rainbow", ink: "*" } },
    { text: "ttom", settings: { modern: true, color: "#ff0000" } },
    { text: "바다\nba-da", settings: { color: "red", gradient: "vertical", to: "#00ff00", per: "block",
      background: "#ffeecc" } },
    { text: "sa-rang", settings: { format: "braille", gradient: "diagonal", to: "#0000ee", background: "none" } },
    { text: "한글\nhan", settings: { color: "red", border: "heavy", padding: "2", borderColor: "#123456",
      shadow: "-2,2", shadowInk: "*", shadowColor: "#654321", bold: true, outline: true, flip: true, flop: true,
      rotate: "180", crop: true } },
    { text: "세로 ab", settings: { format: "svg", vertical: "upright", border: "rounded", shadow: "1,1" } },
  ];
  // The effects' controls, as a link should bring them back: a setting that
  // depends on another counts only with it.
  const effectValues = (p) => p.evaluate(() => {
    const v = (id) => document.getElementById(id);
    const border = v("border").value !== "";
    const shadow = v("shadow").value !== "";
    const own = (id) => (v(id).value === "custom" ? v(`${id}-pick`).value : "");
    return {
      border: v("border").value, padding: border ? v("padding").value : "", borderColor: border ? own("border-color") : "",
      shadow: v("shadow").value, shadowInk: shadow ? v("shadow-ink").value : "",
      shadowColor: shadow ? own("shadow-color") : "",
      bold: v("bold").checked, outline: v("outline").checked, flip: v("flip").checked, flop: v("flop").checked,
      rotate: v("rotate").value, crop: v("crop").checked, vertical: v("vertical").value,
    };
  });
  const effectsOf = (s) => ({
    border: s.border ?? "", padding: s.border ? s.padding ?? "" : "", borderColor: s.border ? s.borderColor ?? "" : "",
    shadow: s.shadow ?? "", shadowInk: s.shadow ? s.shadowInk ?? "" : "", shadowColor: s.shadow ? s.shadowColor ?? "" : "",
    bold: Boolean(s.bold), outline: Boolean(s.outline), flip: Boolean(s.flip), flop: Boolean(s.flop),
    rotate: s.rotate ?? "", crop: Boolean(s.crop), vertical: s.vertical ?? "",
  });
  const ids = ["text", "width", "fit", "ink", "latin", "modern", "align", "color", "color-pick", "gradient",
    "gradient-pick", "gradient-block", "background", "background-pick"];
  // The picker's value counts only when its colour is the one chosen.
  const controlValues = (p) => p.evaluate((ids) => [...ids.map((id) => {
    const el = document.getElementById(id);
    if (id === "color-pick" && document.getElementById("color").value !== "custom") return null;
    if (id === "background-pick" && document.getElementById("background").value !== "custom") return null;
    if (id.startsWith("gradient-") && document.getElementById("gradient").value === "") return null;
    return el.type === "checkbox" ? el.checked : el.value;
  }), document.querySelector('input[name="format"]:checked').value], ids);
  // What the page shows: the text form (and its colours), or the SVG.
  const shownForm = async (p) => ({
    ...await p.evaluate(() => {
      const banner = document.getElementById("banner");
      const img = document.getElementById("banner-svg");
      return { text: banner.textContent, hidden: banner.hidden, svg: img.hidden ? null : window.muntalPage.svg() };
    }),
    colours: await shownColours(p),
  });

  for (const [i, l] of links.entries()) {
    test(`a shared link restores the text, the settings and the banner (${i + 1})`, async () => {
      const s = l.settings;
      await applySettings(page, s);
      await typeText(page, l.text);
      const link = await addressOf(page);
      assert.match(link, /#./);
      const shown = await shownForm(page);
      const other = await openPage(link.slice(link.indexOf("#")));
      assert.deepEqual(await controlValues(other), await controlValues(page), "the settings");
      const values = await controlValues(other);
      assert.deepEqual([values[0], values[1], values[3], values[4], values[5], values[6], values.at(-1)],
        [l.text, String(s.width ?? 80), s.ink ?? "@", Boolean(s.latin), Boolean(s.modern), s.align ?? "left",
          s.format ?? "text"]);
      assert.equal(values[7] === "custom" ? values[8] : values[7], s.color ?? "");
      assert.deepEqual(values.slice(9, 14), [s.gradient ?? "", s.gradient ? s.to : null,
        s.gradient ? s.per === "block" : null, /^#/.test(s.background ?? "") ? "custom" : s.background ?? "",
        /^#/.test(s.background ?? "") ? s.background : null]);
      assert.deepEqual(await effectValues(other), effectsOf(s), "the effects");
      assert.deepEqual(await shownForm(other), shown, "the same banner");
      const all = { ...s, ink: s.ink ?? "@" };
      if (s.format !== "svg") {
        assert.equal(shown.text, cli(cliWords(all), l.text).out.toString("utf8"), "the program's banner");
      }
      if (s.format === "svg") {
        assert.equal(shown.svg, cli(cliSvgWords(all), l.text).out.toString("utf8"), "the program's SVG");
        assert.deepEqual(await shownSvg(other), await drawingOf(other, shown.svg), "the SVG shown");
      } else {
        assert.ok(shown.colours.some((c) => c !== ""), "the banner in colour");
      }
      await other.close();
      await page.bringToFront();
    });
  }

  test("the PNG has the pixels a dot chosen and the SVG's colours, transparent without a background", async () => {
    const s = { color: "red", gradient: "horizontal", to: "#0000ee", per: "block", background: "#ffffcc" };
    await applySettings(page, s);
    await typeText(page, "한");
    const svg = cli(cliSvgWords({ ...s, ink: "@" }), "한").out.toString("utf8");
    const [, , columns, rows] = svg.match(/viewBox="([^"]*)"/)[1].split(" ").map(Number);
    for (const [scale, background] of [[16, "#ffffcc"], [2, "none"], [8, ""]]) {
      await page.select("#png-scale", String(scale));
      if (background === "#ffffcc") await applySettings(page, s);
      else await page.select("#background", background);
      const png = readPng(await download(page, "#download-png", "muntal.png"));
      assert.deepEqual([png.width, png.height], [columns * scale, rows * scale], `${scale} px a dot`);
      // The top left dot is paper (the glyph of 한 starts two dots in).
      const paper = png.pixel(scale >> 1, scale >> 1);
      const want = { "#ffffcc": [255, 255, 204, 255], none: [0, 0, 0, 0], "": [255, 255, 255, 255] }[background];
      assert.deepEqual(background === "none" ? [0, 0, 0, paper[3]] : paper, want, `the paper of ${background}`);
      // Ink of the gradient: red on the left, blue on the right.
      const inks = [];
      for (let y = 0; y < rows; ++y) {
        for (let x = 0; x < columns; ++x) {
          const [r, g, b, a] = png.pixel(Math.floor((x + 0.5) * scale), Math.floor((y + 0.5) * scale));
          if (a > 128 && g < 100 && (r > 100 || b > 100)) inks.push({ x, r, b });
        }
      }
      const left = inks.reduce((a, b) => (b.x < a.x ? b : a));
      const right = inks.reduce((a, b) => (b.x > a.x ? b : a));
      assert.ok(left.r > left.b && right.b > right.r, `a gradient: ${JSON.stringify([left, right])}`);
    }
    await page.select("#png-scale", "8");
    await applySettings(page, {});
  });

  test("in the dark scheme the SVG keeps a margin of white paper, in the banner and in the strip", async () => {
    const p = await browser.newPage();
    await p.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await p.setViewport({ width: 1200, height: 900 });
    p.on("pageerror", (e) => pageErrors.push(String(e)));
    await p.goto(`${origin}/index.html#format=svg&text=han-geul`);
    await p.waitForSelector("html[data-ready]", { timeout: kWait });
    await nextFrame(p);
    await nextFrame(p);
    for (const box of ["#banner-svg", ".preview.image"]) {
      const got = await p.$eval(box, (el) => {
        const outer = el.getBoundingClientRect();
        const inner = el.querySelector("svg").getBoundingClientRect();
        return { top: inner.top - outer.top, left: inner.left - outer.left, paper: getComputedStyle(el).backgroundColor };
      });
      assert.ok(got.top >= 2 && got.left >= 2, `${box}: the dots ${got.top} px from the top, ${got.left} from the left`);
      assert.equal(got.paper, "rgb(255, 255, 255)", `${box}: white paper`);
    }
    await p.close();
  });

  test("downloads are named from the first syllables of the text", async () => {
    const p = await openPage();
    for (const [text, stem] of [["안녕 an-nyeong-ha-se-yo", "안녕"], ["// -w 30\n  han/geul:?*", "hangeul"],
      ["..sa", "sa"], ["", "muntal"], ["사랑 바다 무지개", "사랑-바다"]]) {
      await p.$eval("#text", (el, v) => {
        el.value = v;
        el.dispatchEvent(new Event("input"));
      }, text);
      assert.equal(await p.evaluate(() => window.muntalPage.fileName("txt")), `${stem}.txt`, JSON.stringify(text));
    }
    const got = await download(p, "#download-svg", "x.svg");
    assert.ok(existsSync(join(downloadDir, "사랑-바다.svg")));
    assert.ok(got.equals(cli(cliSvgWords({ ink: "@" }), "사랑 바다 무지개").out));
    await p.close();
  });

  test("the page's colours follow the system or the choice beside it, which the browser keeps", async () => {
    for (const system of ["light", "dark"]) {
      const p = await browser.newPage();
      await p.emulateMediaFeatures([{ name: "prefers-color-scheme", value: system }]);
      p.on("pageerror", (e) => pageErrors.push(String(e)));
      await p.goto(`${origin}/index.html`);
      await p.waitForSelector("html[data-ready]", { timeout: kWait });
      const paper = () => p.$eval("body", (el) => getComputedStyle(el).backgroundColor);
      const kPapers = { light: "rgb(255, 255, 255)", dark: "rgb(22, 22, 26)" };
      assert.equal(await paper(), kPapers[system], `as the ${system} system`);
      const other = system === "light" ? "dark" : "light";
      await p.select("#theme", other);
      assert.equal(await paper(), kPapers[other], `${other} chosen`);
      await p.reload();
      await p.waitForSelector("html[data-ready]", { timeout: kWait });
      assert.equal(await paper(), kPapers[other], `${other} kept`);
      assert.equal(await p.$eval("#theme", (el) => el.value), other);
      await p.select("#theme", "");
      assert.equal(await paper(), kPapers[system], "the system's again");
      await p.close();
    }
  });

  test("zoom scales the banner (and what fits the window), full screen shows it alone", async () => {
    const p = await openPage();
    await typeText(p, "han-geul sa-rang");
    const column = () => p.evaluate(() => {
      const span = document.createElement("span");
      span.textContent = "@".repeat(40);
      document.getElementById("banner").append(span);
      const width = span.getBoundingClientRect().width / 40;
      span.remove();
      return width;
    });
    const normal = await column();
    await p.click("#fit");
    const columns = Number(await p.$eval("#width", (el) => el.value));
    await p.select("#zoom", "2");
    assert.ok(Math.abs(await column() - 2 * normal) < 0.1, "columns twice as wide");
    const zoomed = Number(await p.$eval("#width", (el) => el.value));
    assert.ok(Math.abs(zoomed - columns / 2) <= 1, `${zoomed} columns fit at 200%, ${columns} at 100%`);
    assert.ok((await shownBanner(p)).equals(cli(cliWords({ width: zoomed }), "han-geul sa-rang").out));
    await p.click("#format-svg");
    const dot = await p.evaluate(() => {
      const svg = document.querySelector("#banner-svg svg");
      return svg.getBoundingClientRect().width / Number(svg.getAttribute("viewBox").split(" ")[2]);
    });
    assert.ok(Math.abs(dot - 2 * normal) < 0.1, `a dot ${dot} px at 200%`);
    await p.click("#full-screen");
    await p.waitForFunction(() => document.fullscreenElement?.id === "figure", { timeout: kWait });
    await p.evaluate(() => document.exitFullscreen());
    await p.waitForFunction(() => document.fullscreenElement === null, { timeout: kWait });
    await p.select("#zoom", "1");
    await p.close();
  });

  test("a carriage return of a link stays within its line, as the program reads it", async () => {
    for (const text of ["ab\rcd", "sa\r\nrang\n한\r글"]) {
      const p = await openPage("#" + new URLSearchParams({ text, latin: "1" }).toString());
      assert.ok((await shownBanner(p)).equals(cli(cliWords({ latin: true }), text).out), JSON.stringify(text));
      assert.equal(new URLSearchParams((await hashOf(p)).slice(1)).get("text"), text, "the address keeps it");
      // Once the box is edited, its text is drawn.
      await p.focus("#text");
      await p.keyboard.press("End");
      await p.keyboard.type("x");
      const edited = await p.$eval("#text", (el) => el.value);
      assert.ok(!edited.includes("\r"));
      assert.ok((await shownBanner(p)).equals(cli(cliWords({ latin: true }), edited).out), "edited");
      await p.close();
    }
  });

  test("the address holds only what differs from the defaults; Reset goes back to them", async () => {
    const p = await openPage();
    assert.equal(await hashOf(p), "", "nothing differs");
    await applySettings(p, { width: 40 });
    assert.equal(await hashOf(p), "#width=40");
    await applySettings(p, { width: 40, color: "#ff0000", format: "half", modern: true });
    assert.deepEqual(Object.fromEntries(new URLSearchParams((await hashOf(p)).slice(1))),
      { width: "40", format: "half", modern: "1", color: "#ff0000" });
    await typeText(p, "sa-rang");
    await p.click("#reset");
    assert.deepEqual(Object.fromEntries(new URLSearchParams((await hashOf(p)).slice(1))),
      { text: "sa-rang" }, "the text is kept");
    assert.deepEqual(await controlValues(p), ["sa-rang", "80", false, "@", false, false, "left", "", null,
      "", null, null, "", null, "text"]);
    assert.ok((await shownBanner(p)).equals(cli(cliWords({}), "sa-rang").out));
    assert.match(await p.$eval("#message", (el) => el.textContent), /defaults/);
    // Links of the first page still work: half height as a box of its own,
    // colours in capitals; a colour the program lacks is refused in words.
    const old = await openPage("#text=han&half=1&color=%23FF0000");
    assert.equal(await old.$eval('input[name="format"]:checked', (el) => el.value), "half");
    assert.equal(await old.$eval("#color-pick", (el) => el.value), "#ff0000");
    assert.ok((await shownBanner(old)).equals(cli(cliWords({ format: "half" }), "han").out));
    const bad = await openPage("#text=han&color=purple&wrap=hyphen&letters=9");
    assert.match(await bad.$eval("#message", (el) => el.textContent), /colour “purple” is not one/);
    assert.match(await bad.$eval("#message", (el) => el.textContent), /wrap “hyphen” is not offered/);
    assert.match(await bad.$eval("#message", (el) => el.textContent), /letters “9” is not offered/);
    // Effects of a link that the page does not offer are refused in words
    // and the defaults drawn; nothing of them reaches the program.
    const badEffects = await openPage("#" + new URLSearchParams({ text: "han", border: "--crop", padding: "17",
      shadow: "1,1 --flip", shadowInk: "ab", shadowColor: "red;x", borderColor: "#12345", rotate: "45",
      vertical: "<b>", bold: "yes", crop: "1" }).toString());
    const said = await badEffects.$eval("#message", (el) => el.textContent);
    for (const wanted of [/border “--crop” is not offered/, /padding “17” is not offered/,
      /shadow “1,1 --flip” is not offered/, /rotate “45” is not offered/, /vertical “<b>” is not offered/,
      /colour “red;x” is not one/]) assert.match(said, wanted);
    assert.deepEqual(await effectValues(badEffects), effectsOf({ crop: true }));
    assert.deepEqual(await badEffects.evaluate(() => window.muntalPage.words()), cliWords({ ink: "@", crop: true }));
    assert.ok((await shownBanner(badEffects)).equals(cli(cliWords({ crop: true }), "han").out));
    // A shadow's character of two is said, and the last good banner stays.
    await badEffects.select("#shadow", "1,1");
    assert.ok((await shownBanner(badEffects)).equals(cli(cliWords({ crop: true, shadow: "1,1" }), "han").out));
    await replaceValue(badEffects, "#shadow-ink", "ab");
    await badEffects.keyboard.press("Tab");
    assert.match(await badEffects.$eval("#message", (el) => el.textContent), /^Shadow character “ab” is 2 characters/);
    // The last good banner: of "a", typed before "b".
    assert.ok((await shownBanner(badEffects)).equals(cli(cliWords({ crop: true, shadow: "1,1", shadowInk: "a" }), "han")
      .out), "the last good banner");
    await badEffects.close();
    // A gradient's colour stays out of the link while there is no gradient.
    await p.bringToFront();
    await applySettings(p, { gradient: "vertical", to: "#123456" });
    assert.equal(new URLSearchParams((await hashOf(p)).slice(1)).get("to"), "#123456");
    await p.select("#gradient", "");
    assert.deepEqual(Object.fromEntries(new URLSearchParams((await hashOf(p)).slice(1))), { text: "sa-rang" });
    // Breaks and spacing go into the link.
    await p.bringToFront();
    await applySettings(p, { wrap: "word", spacing: "proportional" });
    assert.deepEqual(Object.fromEntries(new URLSearchParams((await hashOf(p)).slice(1))),
      { text: "sa-rang", wrap: "word", spacing: "proportional" });
    const again = await openPage(await hashOf(p));
    assert.deepEqual(await again.$$eval("#wrap, #spacing", (els) => els.map((el) => el.value)), ["word", "proportional"]);
    for (const q of [p, old, bad, again]) await q.close();
  });

  test("a field being edited keeps the last good banner; what is wrong is said once it is complete", async () => {
    const p = await openPage();
    await typeText(p, "han");
    // Everything the message and the banner show while 120 is typed.
    await p.evaluate(() => {
      window.seen = { messages: [], empty: 0 };
      const banner = document.getElementById("banner");
      new MutationObserver(() => {
        window.seen.messages.push(document.getElementById("message").textContent);
      }).observe(document.getElementById("message"), { childList: true, characterData: true, subtree: true });
      new MutationObserver(() => {
        if (banner.textContent === "") window.seen.empty++;
      }).observe(banner, { childList: true, characterData: true, subtree: true });
    });
    await replaceValue(p, "#width", "");
    await p.keyboard.type("120", { delay: 60 });
    await nextFrame(p);
    const seen = await p.evaluate(() => window.seen);
    assert.deepEqual(seen.messages.filter((m) => m !== ""), [], "no message while typing");
    assert.equal(seen.empty, 0, "the banner never empty");
    assert.ok((await shownBanner(p)).equals(cli(cliWords({ width: 120 }), "han").out));

    const problems = [
      { value: "5", wanted: /^Width 5 is too narrow: a banner takes 14 to 256 columns\./, later: true },
      { value: "", wanted: /^Width: type a number of columns from 14 to 256/, later: true },
      { value: "99999999999", wanted: /^Width 99999999999 is too wide/ },
      { value: "12a", wanted: /^Width “12a” is not a number/ },
    ];
    for (const c of problems) {
      await replaceValue(p, "#width", c.value);
      await nextFrame(p);
      const during = await p.$eval("#message", (el) => el.textContent);
      if (c.later) assert.equal(during, "", `no message while ${c.value} may still grow`);
      await p.keyboard.press("Tab");
      const message = await p.$eval("#message", (el) => el.textContent);
      assert.match(message, c.wanted);
      assert.doesNotMatch(message, /2147483647|banw|illegal|--width/);
      assert.match(message, /The banner above is the last one drawn/);
      assert.equal(await p.$eval("#width", (el) => el.getAttribute("aria-invalid")), "true");
      assert.match(await p.$eval("#width-error", (el) => el.textContent), c.wanted);
      assert.ok((await shownBanner(p)).equals(cli(cliWords({ width: 120 }), "han").out), "the last good banner");
    }
    // The message comes by itself after a pause, too.
    await replaceValue(p, "#width", "9");
    await new Promise((ok) => setTimeout(ok, 1600));
    assert.match(await p.$eval("#message", (el) => el.textContent), /^Width 9 is too narrow/);
    await replaceValue(p, "#width", "40");
    assert.equal(await p.$eval("#message", (el) => el.textContent), "");
    assert.equal(await p.$eval("#width", (el) => el.getAttribute("aria-invalid")), null);

    // The ink box takes any number of characters and says what is wrong.
    assert.equal(await p.$eval("#ink", (el) => el.maxLength), -1, "no maxlength");
    await replaceValue(p, "#ink", "ab");
    await p.keyboard.press("Tab");
    assert.match(await p.$eval("#message", (el) => el.textContent), /^Ink “ab” is 2 characters: the dots are drawn with one\./);
    assert.ok((await shownBanner(p)).equals(cli(cliWords({ width: 40, ink: "a" }), "han").out),
      "the last good banner");
    await replaceValue(p, "#ink", "😀");
    assert.ok((await shownBanner(p)).equals(cli(cliWords({ width: 40, ink: "😀" }), "han").out));
    await p.close();
  });

  test("the line limit is shown as the user types, and a line over it is explained", async () => {
    const p = await openPage();
    // The page's limit is the program's.
    const limit = await p.evaluate(() => window.muntalPage.lineLimit);
    assert.equal(cli(cliWords({}), "a".repeat(limit) + "\nb").status, 0);
    assert.equal(cli(cliWords({}), "a".repeat(limit + 1) + "\nb").status, 1);

    await typeText(p, "han\n한글");
    assert.equal(await p.$eval("#line-meter", (el) => el.textContent), "Line 2: 6 of 7,997 bytes");
    await p.keyboard.type("ab");
    assert.equal(await p.$eval("#line-meter", (el) => el.textContent), "Line 2: 8 of 7,997 bytes");
    await p.keyboard.press("ArrowUp");
    assert.equal(await p.$eval("#line-meter", (el) => el.textContent), "Line 1: 3 of 7,997 bytes");

    // A paste of 5,000 syllables on the second line.
    await p.$eval("#text", (el) => {
      el.value = "han\n" + "가".repeat(5000);
      el.setSelectionRange(el.value.length, el.value.length);
      el.dispatchEvent(new InputEvent("input", { inputType: "insertFromPaste" }));
    });
    const message = await p.$eval("#message", (el) => el.textContent);
    assert.match(message, /^Line 2 is 15,000 bytes long, more than the 7,997 bytes that muntal reads as one line/);
    assert.match(message, /Start a new line with Enter: each line is a banner of its own\./);
    assert.match(message, /muntal says: line #2 too long/, "and the program's own words");
    assert.equal(await p.$eval("#line-meter", (el) => el.textContent),
      "Line 2: 15,000 bytes, over the limit of 7,997");
    assert.ok(await p.$eval("#line-meter", (el) => el.classList.contains("over")));
    // The first line is still drawn, as the program drew it.
    const want = cli(cliWords({}), "han\n" + "가".repeat(5000));
    assert.ok((await shownBanner(p)).equals(want.out));
    assert.ok(want.out.length > 0);
    await p.close();
  });

  test("a failed start says what failed and what to serve, keeps the text and disables the buttons", async () => {
    for (const missing of ["muntal.wasm", "muntal.js"]) {
      const p = await browser.newPage();
      await p.setRequestInterception(true);
      p.on("request", (r) => (r.url().endsWith(`/${missing}`) ? r.respond({ status: 404, body: "" }) : r.continue()));
      await p.goto(`${origin}/index.html#text=%EC%95%88%EB%85%95%0Asa-rang&width=40`);
      await p.waitForSelector("html[data-failed]", { timeout: kWait });
      const message = await p.$eval("#message", (el) => el.textContent);
      if (missing === "muntal.wasm") {
        assert.match(message, /^The page could not start: the banner program muntal\.wasm did not load \(the server answered 404/);
        assert.match(message, /build it with web\/build and serve muntal\.wasm beside index\.html/);
      } else {
        assert.match(message, /muntal\.js, the loader of the banner program, did not load/);
      }
      assert.doesNotMatch(message, /Aborted|ASSERTIONS/);
      assert.equal(await p.$eval("#text", (el) => el.value), "안녕\nsa-rang");
      assert.equal(await p.$eval("#width", (el) => el.value), "40");
      const enabled = await p.$$eval(".actions button", (els) => els.filter((b) => !b.disabled).map((b) => b.id));
      assert.deepEqual(enabled, []);
      assert.deepEqual(await axeViolations(p), [], "axe-core");
      await p.close();
    }
  });

  test("the strip shows the text in every form, and a click chooses one", async () => {
    const p = await openPage();
    // The previews show whole syllables: words of the first line within 60
    // columns of the drawing, or the first word cut between syllables.
    const previewOf = async (text) => {
      await typeText(p, text);
      await nextFrame(p);
      await nextFrame(p);
      return p.$eval("#format-text", (el) => el.closest("label").querySelector(".preview").textContent);
    };
    for (const [text, shown] of [["안녕 an-nyeong", "안녕 an-nyeong"], ["an-nyeong-ha-se-yo", "an-nyeong-ha-se"],
      ["무지개무지개 바다", "무지개무"], ["// -w 30\n sa-rang  i ", "sa-rang  i"]]) {
      const want = cli(cliBaseWords({ ink: "@", width: 256 }), shown).out.toString("utf8").replace(/\n+$/, "");
      assert.equal(await previewOf(text), want, `the preview of ${text} shows ${shown}`);
    }
    await typeText(p, "han-geul 한글 extra words");
    await nextFrame(p);
    await nextFrame(p);
    const forms = await p.evaluate(() => window.muntalPage.forms());
    assert.ok(["text", "half", "svg"].every((f) => forms.includes(f)), `forms ${forms}`);
    for (const form of forms) {
      const preview = await p.$eval(`#format-${form}`, (el) => {
        const shown = el.closest("label").querySelector(".preview");
        const svg = shown.querySelector("svg");
        return svg ? { svg: svg.getAttribute("viewBox") } : { text: shown.textContent };
      });
      const want = cli([...cliBaseWords({ ink: "@", width: 256 }), ...(form === "svg" ? ["--format=svg"]
        : kFormWords[form])], "han-geul 한글").out.toString("utf8");
      if (preview.text !== undefined) assert.equal(preview.text, want.replace(/\n+$/, ""), `${form} preview`);
      else assert.equal(preview.svg, want.match(/viewBox="([^"]*)"/)[1], "the SVG preview");
      await p.click(`#format-${form}`);
      assert.equal(await p.$eval('input[name="format"]:checked', (el) => el.value), form);
      if (form !== "svg") {
        assert.ok((await shownBanner(p)).equals(cli(cliWords({ format: form }), "han-geul 한글 extra words").out),
          `${form} chosen`);
      }
    }
    // The page's list of forms is a list: every form the program has that the
    // page knows is offered.
    for (const form of ["braille", "quadrant"]) {
      const known = cli(["--encoding=utf8", `--format=${form}`], "a").status === 0;
      assert.equal(forms.includes(form), known, `${form} offered exactly when the program has it`);
    }
    await p.close();
  });

  test("a Korean browser gets the page in Korean, with a switch to English", async () => {
    const context = await browser.createBrowserContext();
    const p = await context.newPage();
    // The browser's language as a Korean Chromium gives it.
    const session = await p.createCDPSession();
    await session.send("Emulation.setLocaleOverride", { locale: "ko-KR" });
    await p.evaluateOnNewDocument(() => {
      Object.defineProperty(Navigator.prototype, "language", { get: () => "ko-KR" });
      Object.defineProperty(Navigator.prototype, "languages", { get: () => ["ko-KR", "ko"] });
    });
    p.on("pageerror", (e) => pageErrors.push(String(e)));
    await p.goto(`${origin}/index.html`);
    await p.waitForSelector("html[data-ready]", { timeout: kWait });
    const words = () => p.evaluate(() => ({
      lang: document.documentElement.lang,
      label: document.querySelector('label[for="text"]').textContent,
      reset: document.getElementById("reset").textContent,
      rainbow: document.querySelector('#color option[value="rainbow"]').textContent,
      form: document.querySelector(".form-name").textContent,
      meter: document.getElementById("line-meter").textContent,
      border: document.querySelector('label[for="border"]').textContent,
      vertical: document.querySelector('#vertical option[value="mixed"]').textContent,
    }));
    assert.deepEqual(await words(), { lang: "ko", label: "한글이나 YM-Roman 글", reset: "기본값으로",
      rainbow: "무지개", form: "보통 높이", meter: "1번째 줄: 7,997바이트 중 16바이트", border: "테두리",
      vertical: "세로쓰기, 라틴 문자는 눕혀서" });
    assert.equal(await hashOf(p), "", "Korean is this browser's default");
    await replaceValue(p, "#width", "5");
    await p.keyboard.press("Tab");
    assert.match(await p.$eval("#message", (el) => el.textContent), /^너비 5은\(는\) 너무 좁습니다/);
    assert.deepEqual(await axeViolations(p), [], "axe-core in Korean");
    await p.click("#language");
    assert.equal((await words()).lang, "en");
    assert.equal((await words()).reset, "Reset to defaults");
    assert.match(await p.$eval("#message", (el) => el.textContent), /^Width 5 is too narrow/);
    await replaceValue(p, "#width", "80");
    assert.equal(await hashOf(p), "#lang=en", "English is not this browser's default");
    await context.close();
  });

  test("every control has a label and the keyboard reaches them in order", async () => {
    const p = await openPage();
    const unlabelled = await p.evaluate(() =>
      [...document.querySelectorAll("input, select, textarea, button")]
        .filter((el) => !(el.labels?.length || el.getAttribute("aria-label") || el.textContent.trim()))
        .map((el) => el.id));
    assert.deepEqual(unlabelled, []);
    const order = [];
    for (let i = 0; i < 44; ++i) {
      await p.keyboard.press("Tab");
      order.push(await p.evaluate(() => document.activeElement.id));
    }
    // The gradient's colour and span are passed over while there is no
    // gradient, the frame's and the shadow's settings without them.
    const wanted = ["theme", "language", "text", "zoom", "full-screen", "banner", "copy", "copy-html", "copy-ansi",
      "copy-image", "download-txt", "download-svg", "download-png", "copy-link", "format-text", "width", "fit", "ink",
      "align", "wrap", "spacing", "letter-spacing", "line-gap", "color", "color-pick", "gradient", "background", "background-pick", "png-scale",
      "color-depth", "latin", "modern", "reset", "border", "shadow", "rotate", "vertical", "bold", "outline", "flip",
      "flop", "crop"];
    assert.deepEqual(order.slice(0, wanted.length), wanted);
    // Typing without a mouse redraws the banner; arrows choose a form.
    await p.focus("#text");
    await p.keyboard.press("End");
    await p.keyboard.type(" han");
    const text = await p.$eval("#text", (el) => el.value);
    assert.ok((await shownBanner(p)).equals(cli(cliWords({}), text).out));
    await p.focus("#format-text");
    await p.keyboard.press("ArrowRight");
    assert.ok((await shownBanner(p)).equals(cli(cliWords({ format: "half" }), text).out));
    await p.close();
  });

  test("axe-core finds no violation in any state of the page", async () => {
    const p = await openPage();
    assert.deepEqual(await axeViolations(p), [], "the first view");
    for (const s of [{ color: "rainbow" }, { format: "svg", color: "red" }, { format: "half", color: "white" }]) {
      await applySettings(p, s);
      assert.deepEqual(await axeViolations(p), [], JSON.stringify(s));
    }
    await replaceValue(p, "#width", "5");
    await p.keyboard.press("Tab");
    assert.deepEqual(await axeViolations(p), [], "a field in error");
    await p.close();
  });

  test("on a phone the banner is seen from the text box and fits the screen", async () => {
    const p = await openPage("", { width: 375, height: 740, isMobile: true, hasTouch: true });
    const sizes = await p.evaluate(() => ({
      page: document.documentElement.scrollWidth,
      window: window.innerWidth,
      height: window.innerHeight,
      textBottom: document.getElementById("text").getBoundingClientRect().bottom,
      figureTop: document.getElementById("figure").getBoundingClientRect().top,
      figureBottom: document.getElementById("figure").getBoundingClientRect().bottom,
      box: document.getElementById("figure").clientWidth,
      banner: document.getElementById("banner").scrollWidth,
      fit: document.getElementById("fit").checked,
      width: document.getElementById("width").value,
    }));
    assert.ok(sizes.page <= sizes.window, `page ${sizes.page} px wide in ${sizes.window}`);
    assert.ok(sizes.fit, "fit is the default on a narrow screen");
    assert.ok(sizes.figureTop - sizes.textBottom < 100, `banner at ${sizes.figureTop}, text box ends at ${sizes.textBottom}`);
    assert.ok(sizes.figureBottom < sizes.height, "the banner's box is on the first screen");
    assert.ok(sizes.banner <= sizes.box, `the banner ${sizes.banner} px in a box of ${sizes.box}`);
    const columns = Number(sizes.width);
    assert.ok(columns >= 40 && columns <= 70, `${columns} columns`);
    const text = await p.$eval("#text", (el) => el.value);
    assert.ok((await shownBanner(p)).equals(cli(cliWords({ width: columns }), text).out));
    assert.equal(await hashOf(p), "", "fit is the default here");
    await typeText(p, "an-nyeong-ha-se-yo sa-rang");
    assert.ok(await p.$eval("#banner", (el) => el.scrollWidth <= el.parentElement.clientWidth));
    assert.deepEqual(await axeViolations(p), [], "axe-core on a phone");
    // A typed width takes over.
    await p.click("#fit");
    await replaceValue(p, "#width", "80");
    assert.ok((await shownBanner(p)).equals(cli(cliWords({ width: 80 }), "an-nyeong-ha-se-yo sa-rang").out));
    // A link that names no width means 80 on every device.
    assert.doesNotMatch(await addressOf(p), /width=/);
    const again = await openPage(await hashOf(p), { width: 375, height: 740, isMobile: true, hasTouch: true });
    assert.equal(await again.$eval("#width", (el) => el.value), "80");
    await again.close();
    await p.close();
  });

  test("a banner of any length is drawn in every form, and its downloads too", async () => {
    const p = await openPage();
    // Past 2 MiB of SVG: 120 lines of 91 characters at width 80.
    const text = ("안녕하세요 한글 ".repeat(10) + "안\n").repeat(120);
    await p.$eval("#text", (el, v) => {
      el.value = v;
      el.dispatchEvent(new Event("input"));
    }, text);
    for (const format of ["svg", "text", "braille"]) {
      await applySettings(p, { format });
      assert.equal(await p.$eval("#message", (el) => el.textContent), "", `${format}: no message`);
      if (format === "svg") {
        const svg = await p.evaluate(() => window.muntalPage.svg());
        const want = cli(cliSvgWords({ format, ink: "@" }), text).out;
        assert.ok(want.length > 2 << 20, "more than 2 MiB");
        assert.ok(svg !== null && Buffer.from(svg).equals(want), "the program's SVG");
        assert.equal(await p.$eval("#banner-svg", (el) => el.hidden), false, "the SVG shown");
        const downloaded = await download(p, "#download-svg", "muntal.svg");
        assert.ok(downloaded.equals(want), "the .svg download");
        const [, , columns, rows] = want.toString("utf8").match(/viewBox="([^"]*)"/)[1].split(" ").map(Number);
        // Taller than 16,000 dots: one pixel a dot.
        assert.ok(rows > 16000, `${rows} rows of dots`);
        const png = readPng(await download(p, "#download-png", "muntal.png"));
        assert.deepEqual([png.width, png.height], [columns, rows], "the .png download, 1 px a dot");
      } else {
        assert.ok((await shownBanner(p)).equals(cli(cliWords({ format, ink: "@" }), text).out), format);
      }
    }
    await p.close();
  });

  test("a banner too large for the browser's memory is said in words, and the last one stays", async () => {
    const p = await openPage();
    await typeText(p, "sa-rang");
    const before = await shownBanner(p);
    // The module fails as it does when its memory cannot grow.
    for (const failure of ["RuntimeError", "RangeError"]) {
      await p.evaluate((failure) => {
        const program = window.muntalPage.program();
        program.realRun ??= program.run;
        program.run = () => {
          throw failure === "RangeError" ? new RangeError("Array buffer allocation failed")
            : new WebAssembly.RuntimeError("Aborted(OOM)");
        };
      }, failure);
      await p.keyboard.type(" i");
      const message = await p.$eval("#message", (el) => el.textContent);
      assert.match(message, /too large for the memory this browser gives the page/, failure);
      assert.match(message, /OOM|allocation failed/);
      assert.ok((await shownBanner(p)).equals(before), "the last banner stays");
      assert.deepEqual(await p.$$eval(".actions button", (els) => els.filter((b) => !b.disabled).map((b) => b.id)),
        ["copy-link"]);
      await p.evaluate(() => {
        const program = window.muntalPage.program();
        program.run = program.realRun;
      });
      await typeText(p, "sa-rang");
    }
    assert.equal(await p.$eval("#message", (el) => el.textContent), "");
    assert.ok((await shownBanner(p)).equals(before));
    assert.ok(await p.$eval("#copy", (el) => !el.disabled));
    await p.close();
  });

  test("a banner too large for one picture says so instead of a PNG", async () => {
    const p = await openPage();
    // 2,400 rows of blocks: more than 32,767 dots high.
    await p.$eval("#text", (el, v) => {
      el.value = v;
      el.dispatchEvent(new Event("input"));
    }, "가\n".repeat(2400));
    await p.click("#download-png");
    await p.waitForFunction(() => /too large for one picture/.test(document.getElementById("message").textContent),
      { timeout: kWait });
    await p.close();
  });

  test("fit the window fits the banner's box in every form", async () => {
    for (const viewport of [{ width: 375, height: 740, isMobile: true, hasTouch: true }, { width: 1200, height: 900 }]) {
      const p = await openPage("", viewport);
      await p.click("#fit").catch(() => {});
      if (!(await p.$eval("#fit", (el) => el.checked))) await p.click("#fit");
      await typeText(p, "안녕하세요 한글 사랑 an-nyeong-ha-se-yo sa-rang mu-ji-gae 무지개 바다");
      const forms = await p.evaluate(() => window.muntalPage.forms());
      for (const format of ["text", "half", "braille", "quadrant", "svg"].filter((f) => forms.includes(f))) {
        await p.click(`#format-${format}`);
        await nextFrame(p);
        const got = await p.evaluate(() => {
          const figure = document.getElementById("figure");
          const svg = document.querySelector("#banner-svg svg");
          const banner = document.getElementById("banner");
          return {
            box: figure.clientWidth,
            width: (svg && !document.getElementById("banner-svg").hidden)
              ? document.getElementById("banner-svg").scrollWidth : banner.scrollWidth,
            scrolls: figure.scrollWidth > figure.clientWidth,
            columns: Number(document.getElementById("width").value),
          };
        });
        const where = `${format} at ${viewport.width} px`;
        assert.ok(!got.scrolls && got.width <= got.box, `${where}: ${got.width} px in a box of ${got.box}`);
        assert.ok(got.columns >= 14 && got.columns < 256, `${where}: ${got.columns} columns`);
        const text = await p.$eval("#text", (el) => el.value);
        if (format === "svg") {
          // As many dots as the text form's columns, each as wide.
          assert.equal(got.columns, await p.evaluate(() => window.muntalPage.fitColumns("text")), where);
          assert.equal(await p.evaluate(() => window.muntalPage.svg()),
            cli(cliSvgWords({ format, ink: "@", width: got.columns }), text).out.toString("utf8"));
        } else {
          assert.ok((await shownBanner(p)).equals(cli(cliWords({ format, ink: "@", width: got.columns }), text).out),
            where);
        }
      }
      await p.close();
    }
  });

  test("the SVG shows its dots as wide as the text form's columns", async () => {
    const p = await openPage();
    await typeText(p, "한글");
    const column = await p.evaluate(() => {
      const banner = document.getElementById("banner");
      const span = document.createElement("span");
      span.textContent = "@".repeat(40);
      banner.append(span);
      const width = span.getBoundingClientRect().width / 40;
      span.remove();
      return width;
    });
    await applySettings(p, { format: "svg" });
    const dot = await p.evaluate(() => {
      const svg = document.querySelector("#banner-svg svg");
      return svg.getBoundingClientRect().width / Number(svg.getAttribute("viewBox").split(" ")[2]);
    });
    assert.ok(Math.abs(dot - column) < 0.05, `a dot ${dot} px, a column ${column} px`);
    await p.close();
  });

  test("a link keeps its width on every device", async () => {
    const phoneView = { width: 375, height: 740, isMobile: true, hasTouch: true };
    const phone = await openPage("", phoneView);
    await phone.browserContext().overridePermissions(origin, ["clipboard-read", "clipboard-write",
      "clipboard-sanitized-write"]);
    await typeText(phone, "sa-rang");
    const columns = await phone.$eval("#width", (el) => el.value);
    // The address keeps "fit" for this device; the copied link, the columns drawn.
    assert.equal(new URLSearchParams((await hashOf(phone)).slice(1)).get("width"), "fit");
    await phone.click("#copy-link");
    await phone.waitForFunction(() => /Copied/.test(document.getElementById("message").textContent));
    const copied = await phone.evaluate(() => navigator.clipboard.readText());
    assert.equal(new URL(copied).hash.includes(`width=${columns}`), true, copied);
    const desk = await openPage(new URL(copied).hash);
    assert.equal(await desk.$eval("#width", (el) => el.value), columns);
    assert.ok((await shownBanner(desk)).equals(await shownBanner(phone)), "the same banner");
    // A desktop's link without a width opens at 80 on a phone too.
    const back = await openPage("#text=sa-rang", phoneView);
    assert.equal(await back.$eval("#fit", (el) => el.checked), false);
    assert.equal(await back.$eval("#width", (el) => el.value), "80");
    for (const q of [phone, desk, back]) await q.close();
  });

  test("on a phone the banner stays in sight while the settings change, its buttons in two rows", async () => {
    const p = await openPage("", { width: 375, height: 740, isMobile: true, hasTouch: true });
    const rows = await p.$$eval(".actions button", (els) => new Set(els.map((b) => Math.round(b.getBoundingClientRect().top))).size);
    assert.ok(rows <= 2, `${rows} rows of buttons`);
    for (const id of ["color", "align", "border", "vertical", "crop", "reset"]) {
      await p.$eval(`#${id}`, (el) => el.scrollIntoView({ block: "end" }));
      const seen = await p.evaluate((id) => {
        const figure = document.getElementById("figure").getBoundingClientRect();
        const control = document.getElementById(id).getBoundingClientRect();
        return { top: figure.top, bottom: figure.bottom, control: control.top, height: innerHeight };
      }, id);
      assert.ok(seen.top >= 0 && seen.bottom <= seen.height && seen.bottom < seen.control,
        `${id}: the banner at ${seen.top}-${seen.bottom}, the control at ${seen.control} of ${seen.height}`);
    }
    await p.close();
  });

  // Keystroke to the end of the frame that shows the banner, in every form and
  // colour, at the end of a text of 200 and 2,000 characters, and at the start
  // of the long one (where every row moves).
  const redrawForms = ["text", "half", "braille", "quadrant", "svg"];
  const redrawColours = ["", "red", "rainbow"];
  // A gradient is coloured dot by dot: in the full-height and braille forms.
  const kGradient = { color: "red", gradient: "diagonal", to: "#0000ee" };
  const redrawGradient = ["text", "braille"];
  const goals = { 200: 1000 / 60, 2000: 2000 / 60 };
  const figures = [];
  for (const length of [200, 2000]) {
    test(`redraw time after a keystroke on a ${length}-character text`, async () => {
      const p = await openPage();
      const forms = await p.evaluate(() => window.muntalPage.forms());
      const words = "han-geul sa-rang an-nyeong-ha-se-yo Seoul 2026 한글 사랑 ";
      const start = [...words.repeat(Math.ceil(length / 20))].slice(0, length).join("");
      for (const format of redrawForms.filter((f) => forms.includes(f))) {
        for (const color of [...redrawColours, ...(redrawGradient.includes(format) ? ["gradient"] : [])]) {
          const colours = color === "gradient" ? kGradient : { color };
          await applySettings(p, { format, ...colours });
          for (const where of length === 2000 ? ["end", "start"] : ["end"]) {
            await p.$eval("#text", (el, v) => {
              el.value = v;
              el.dispatchEvent(new Event("input"));
            }, start);
            await nextFrame(p);
            await p.focus("#text");
            await p.keyboard.press(where === "end" ? "End" : "Home");
            if (where === "start") {
              await p.keyboard.down("Control");
              await p.keyboard.press("Home");
              await p.keyboard.up("Control");
            }
            const keys = "abcdefghij";
            for (const k of keys) {
              await p.keyboard.type(k);
              await p.keyboard.press("Backspace");
              await nextFrame(p);
            }
            await new Promise((ok) => setTimeout(ok, 50));
            const text = await p.$eval("#text", (el) => el.value);
            assert.equal([...text].length, length);
            const all = { format, ...colours, ink: "@" };
            if (format === "svg") {
              const svg = await p.evaluate(() => window.muntalPage.svg());
              assert.equal(svg, cli(cliSvgWords(all), text).out.toString("utf8"));
            } else {
              assert.ok((await shownBanner(p)).equals(cli(cliWords(all), text).out));
            }
            const timings = (await p.evaluate(() => window.muntalPage.timings())).slice(-2 * keys.length);
            const sorted = (key) => timings.map((t) => t[key]).filter((x) => x !== null).sort((a, b) => a - b);
            const [frame, work] = [sorted("frame"), sorted("work")];
            figures.push({ length, format, color: color || "none", where, median: frame[frame.length >> 1],
              max: frame.at(-1), work: work[work.length >> 1], workMax: work.at(-1) });
          }
        }
      }
      const mine = figures.filter((f) => f.length === length);
      // The page's work (redraw, then the frame's style, layout and paint)
      // decides whether the banner makes the next frame; the time to the
      // end of that frame adds the wait for it to begin (up to one frame).
      console.log(`redraw on a ${length}-character text, goal ${goals[length].toFixed(1)} ms ` +
        `(${length === 200 ? "one frame" : "two frames"}), medians of 20 keystrokes: the page's work ` +
        "(redraw + the frame's style, layout and paint), and keystroke to the end of the next frame:");
      for (const f of mine) {
        console.log(`  ${f.format.padEnd(8)} ${f.color.padEnd(8)} at the ${f.where.padEnd(5)} ` +
          `work ${f.work.toFixed(1).padStart(5)} ms (max ${f.workMax.toFixed(1).padStart(5)})  ` +
          `to the end of the frame ${f.median.toFixed(1).padStart(5)} ms (max ${f.max.toFixed(1).padStart(5)})  ` +
          `${f.work <= goals[length] ? "within the goal" : "OVER THE GOAL"}`);
      }
      await p.close();
    });
  }

  test("screenshots at desktop and phone widths", async () => {
    const fragment = "#" + new URLSearchParams({
      text: "안녕하세요\nhan-geul 한글",
      align: "center",
      color: "rainbow",
      border: "rounded",
      shadow: "1,1",
    });
    const p = await openPage(fragment);
    await nextFrame(p);
    await nextFrame(p);
    await p.screenshot({ path: screenshotPath, fullPage: true });
    await p.close();
    // A phone fits the window (a link naming no width would mean 80 columns).
    const phone = await openPage(`${fragment}&width=fit`, { width: 375, height: 740, isMobile: true, hasTouch: true });
    await nextFrame(phone);
    await nextFrame(phone);
    await phone.screenshot({ path: phoneScreenshotPath });
    await phone.close();
    assert.ok(statSync(screenshotPath).size > 0);
    assert.ok(statSync(phoneScreenshotPath).size > 0);
  });

  test("the SVG shown keeps only the elements and attributes the program writes", async () => {
    // The program's own SVG, in colour, with a text line: all of it stays.
    const own = cli(cliSvgWords({ format: "svg", color: "rainbow", ink: "@" }), "han [x]").out.toString("utf8");
    const kept = await page.evaluate((svg) => {
      const box = document.createElement("div");
      window.muntalPage.showSvgIn(box, svg);
      return box.innerHTML;
    }, own);
    assert.deepEqual(await drawingOf(page, kept), await drawingOf(page, own));
    assert.ok(kept.includes('fill="url(#rainbow)"') && kept.includes("<stop "), kept);
    // What the program never writes goes, however it got there.
    const hostile = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 2" onload="void 0">
<set attributeName="fill" to="red" begin="0s"/>
<animate attributeName="d" values="M0 0h1v1h-1z" dur="1s"/>
<g fill="url(other.svg#a)" shape-rendering="crispEdges" style="color:red">
<path d="M0 0h1v1h-1z" onclick="void 0" filter="url(#f)"><animate attributeName="d" to="M0 0"/></path>
<a href="other.html"><path d="M1 0h1v1h-1z"/></a>
<use href="#p"/><foreignObject><p>x</p></foreignObject>
<animateTransform attributeName="transform" type="scale"/><animateMotion path="M0 0"/>
<filter id="f"/><style>*{}</style><script>void 0</script>
</g>
<text x="0" y="1.82" textLength="3" lengthAdjust="spacingAndGlyphs" mask="url(#m)">x<tspan>y</tspan></text>
</svg><p>after</p>`;
    // (Parsed in a box of no document, so that nothing is fetched or drawn;
    // the page's security policy still says so of the inline style.)
    const before = pageErrors.length;
    const cleaned = await page.evaluate((svg) => {
      const box = document.createElement("div");
      const shown = window.muntalPage.showSvgIn(box, svg);
      const elements = [...box.querySelectorAll("*")];
      return {
        shown,
        children: box.children.length,
        names: elements.map((e) => e.localName),
        attributes: elements.flatMap((e) => [...e.attributes].map((a) => `${e.localName} ${a.name}`)),
      };
    }, hostile);
    pageErrors.push(...pageErrors.splice(before).filter((e) => !/Content Security Policy|inline style/.test(e)));
    assert.ok(cleaned.shown);
    assert.equal(cleaned.children, 1);
    assert.deepEqual(cleaned.names, ["svg", "g", "path", "text"]);
    assert.deepEqual(cleaned.attributes, ["svg xmlns", "svg viewBox", "svg aria-hidden", "g shape-rendering",
      "path d", "text x", "text y", "text textLength", "text lengthAdjust"]);
  });

  test("no request left the machine and the page logged no error", () => {
    assert.deepEqual(offsite, []);
    assert.deepEqual(pageErrors, []);
  });
});
