// The page: reads the text box and the settings, turns the settings into the
// program's own option words, runs muntal (WebAssembly) on every change and
// shows what it printed; copies and downloads the result; keeps what differs
// from the defaults in the address after "#", so that a link restores the
// banner. Fields are checked in the page's own words; while one is being
// edited the last good banner stays.

import { htmlRuns, paintDots, svgDots } from "./dots.js";
import { kLabels, kMessages, kStatic } from "./i18n.js";

// The banner program is the npm package's module (web/npm/muntal.js, copied
// beside this page by web/build), imported when the page starts.
const decoder = new TextDecoder("utf-8");
const decodeText = (bytes) => decoder.decode(bytes);

const $ = (id) => document.getElementById(id);

// Every output form of `muntal --format`, one line each in the order of the
// program's table (a test holds this list against it), and how the page
// offers it: the words that choose it in the strip of forms (`image`: shown
// as a picture; `colour: "ansi"`: a form that colours its own cells, whose
// colours the page reads from its SGR escapes), or null for a form that is no
// choice of its own here (the
// text forms take their colours from the page, so ansi and html are not
// shown). A new form is one line; one that the WebAssembly build refuses is
// left out of the strip.
const FORMS = {
  text: { words: [] },
  half: { words: ["--half"] },
  ansi: null,
  html: null,
  svg: { words: ["--format=svg"], image: true },
  braille: { words: ["--format=braille"], colour: "ansi" },
  quadrant: { words: ["--format=quadrant"], colour: "ansi" },
};

// The forms of the strip, in the table's order.
export const kForms = Object.entries(FORMS).filter(([, f]) => f !== null).map(([name, f]) => ({ name, ...f }));

// The program's colours (--color=NAME) besides #rrggbb, and its palette for
// them (the xterm one), with which the page paints the text forms.
const kColorNames = ["black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"];
const kPalette = [
  [0, 0, 0], [205, 0, 0], [0, 205, 0], [205, 205, 0], [0, 0, 238], [205, 0, 205], [0, 205, 205],
  [229, 229, 229], [127, 127, 127], [255, 0, 0], [0, 255, 0], [255, 255, 0], [92, 92, 255],
  [255, 0, 255], [0, 255, 255], [255, 255, 255],
];
const kColorChoices = ["", ...kColorNames, ...kColorNames.map((n) => `bright-${n}`), "rainbow", "custom"];

// The longest line the program reads: its line buffer of 8000 bytes holds
// the line, its line feed and a NUL, and a line that fills it is an error.
export const kLineLimit = 7997;
// Rows of the text form per element: the elements off screen are not laid
// out, and a keystroke replaces only the elements whose rows changed.
const kChunkRows = 24;
// Milliseconds without a keystroke after which a field's value is taken as
// complete and what is wrong with it is said.
const kSettleMs = 1200;
const kPreviewChars = 10;

const narrow = window.matchMedia("(max-width: 40rem)").matches;
const browserLanguage = (navigator.language || "en").toLowerCase().startsWith("ko") ? "ko" : "en";

const defaults = {
  text: "안녕 an-nyeong",
  width: narrow ? "fit" : "80",
  ink: "@",
  format: "text",
  latin: false,
  modern: false,
  align: "left",
  color: "",
};

let muntal = null;
let loaderLoaded = false;
let language = browserLanguage;
// The last run: the text form, its words, the SVG form (when shown or
// downloaded, for the same settings) and its dots.
const state = { text: "", words: [], svg: null, svgKey: null, grid: null, good: null, chunks: [], ansi: null,
  columns: null };
// Whether the value of a field is complete (its change event came, or no key
// for a while): only then is a fault that more typing could mend reported.
const complete = { width: true, ink: true };
const settleTimers = {};
// Figures of the last redraws, for the browser test and the curious.
const timings = [];
const availableForms = new Set(["text", "half", "svg"]);
const enStatic = {};

const t = () => kMessages[language];
const label = (key) => kLabels[language][key];

// ---- settings ----------------------------------------------------------------

function formRadios() {
  return [...document.querySelectorAll('input[name="format"]')];
}

function readSettings() {
  const chosen = formRadios().find((r) => r.checked);
  return {
    text: $("text").value,
    width: $("fit").checked ? "fit" : $("width").value.trim(),
    ink: $("ink").value,
    format: chosen ? chosen.value : "text",
    latin: $("latin").checked,
    modern: $("modern").checked,
    align: $("align").value,
    color: $("color").value === "custom" ? $("color-pick").value : $("color").value,
  };
}

function writeSettings(s) {
  $("text").value = s.text;
  $("fit").checked = s.width === "fit";
  if (s.width !== "fit") $("width").value = s.width;
  $("width").disabled = s.width === "fit";
  $("ink").value = s.ink;
  for (const r of formRadios()) r.checked = r.value === s.format;
  $("latin").checked = s.latin;
  $("modern").checked = s.modern;
  $("align").value = s.align;
  if (/^#[0-9a-f]{6}$/.test(s.color)) {
    $("color").value = "custom";
    $("color-pick").value = s.color;
  } else {
    $("color").value = s.color;
  }
  complete.width = complete.ink = true;
}

// What is wrong with a field's value: {message, now} (now: more typing cannot
// mend it), or null.
function widthProblem(s) {
  if (s.width === "fit") return null;
  const v = s.width;
  if (v === "") return { message: t().widthEmpty, now: false };
  if (!/^[0-9]+$/.test(v)) return { message: t().widthNotNumber(v), now: true };
  const n = Number(v);
  if (n < 14) return { message: t().widthSmall(v), now: false };
  if (n > 256) return { message: t().widthLarge(v), now: true };
  return null;
}

function inkProblem(s) {
  const chars = [...s.ink];
  if (chars.length > 1) return { message: t().inkTooMany(s.ink), now: false };
  if (chars.length === 1 && /^[\s\p{Cc}\p{Cf}]$/u.test(s.ink)) return { message: t().inkControl, now: false };
  return null;
}

// The columns of "fit": as many as the banner's box shows without scrolling.
let fitCache = null;
function fitColumns() {
  const figure = $("figure");
  const banner = $("banner");
  if (fitCache === null || fitCache.box !== figure.clientWidth) {
    const probe = document.createElement("span");
    probe.textContent = "0".repeat(50);
    probe.className = "probe";
    banner.append(probe);
    const ch = probe.getBoundingClientRect().width / 50;
    probe.remove();
    const style = getComputedStyle(banner);
    const inner = figure.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    fitCache = { box: figure.clientWidth, columns: Math.max(14, Math.min(256, Math.floor(inner / ch))) };
  }
  return fitCache.columns;
}

const columnsOf = (s) => (s.width === "fit" ? fitColumns() : Number(s.width));

// The words common to every form, as `muntal` takes them on the command line.
function baseWords(s) {
  const words = ["--encoding=utf8", `--width=${columnsOf(s)}`];
  if (s.ink !== "") words.push(`--ink=${s.ink}`);
  if (s.latin) words.push("--latin");
  if (s.modern) words.push("--all-syllables");
  if (s.align !== "left") words.push(`--align=${s.align}`);
  return words;
}

const formOf = (name) => kForms.find((f) => f.name === name) ?? kForms[0];

// The words of the text that is shown (for the SVG form, the text form).
function textWords(s) {
  const form = formOf(s.format);
  return form.image ? baseWords(s) : [...baseWords(s), ...form.words];
}

// The words of the SVG form; the colour is its ink.
function svgWords(s) {
  const words = [...baseWords(s), "--format=svg"];
  if (s.color !== "") words.push(`--color=${s.color}`);
  return words;
}

// The words of the program's HTML form, its <pre> block only.
function htmlWords(s) {
  const words = [...baseWords(s)];
  if (s.format === "half") words.push("--half");
  return [...words, "--format=html", "--fragment", `--color=${s.color || "default"}`];
}

// Text and settings after "#": only what differs from the defaults, and the
// language when it is not the browser's.
function fragmentOf(s) {
  const params = new URLSearchParams();
  for (const key of Object.keys(defaults)) {
    if (s[key] === defaults[key]) continue;
    params.set(key, typeof s[key] === "boolean" ? "1" : s[key]);
  }
  if (language !== browserLanguage) params.set("lang", language);
  const text = params.toString();
  return text === "" ? "" : "#" + text;
}

// The settings of a fragment, and what in it the page could not take.
function settingsOfFragment(hash) {
  const params = new URLSearchParams(hash.replace(/^#/, ""));
  const s = { ...defaults };
  const refused = [];
  for (const key of Object.keys(defaults)) {
    if (!params.has(key)) continue;
    s[key] = typeof defaults[key] === "boolean" ? params.get(key) === "1" : params.get(key);
  }
  // Links of the first page: half height was a box of its own.
  if (params.get("half") === "1" && !params.has("format")) s.format = "half";
  if (params.get("half") === "1" && s.format === "text") s.format = "half";
  if (/^#[0-9a-fA-F]{6}$/.test(s.color)) s.color = s.color.toLowerCase();
  else if (!kColorChoices.includes(s.color) || s.color === "custom") {
    refused.push(t().linkColor(s.color));
    s.color = defaults.color;
  }
  if (!availableForms.has(s.format) && kForms.some((f) => f.name === s.format) && muntal === null) {
    // Kept until the forms of the module are known.
  } else if (!availableForms.has(s.format)) {
    refused.push(t().linkChoice("format", s.format));
    s.format = defaults.format;
  }
  if (!["left", "center", "right"].includes(s.align)) {
    refused.push(t().linkChoice("align", s.align));
    s.align = defaults.align;
  }
  if (params.has("lang") && ["en", "ko"].includes(params.get("lang"))) language = params.get("lang");
  return { settings: s, refused };
}

// ---- colours -----------------------------------------------------------------

const hex = ([r, g, b]) => "#" + [r, g, b].map((v) => v.toString(16).padStart(2, "0")).join("");

// The program's rainbow: hue 0 (red) to 270 (violet) over the banner's width
// and its two columns more.
function rainbowAt(column, width) {
  width = Math.max(1, width);
  column = Math.min(Math.max(0, column), width - 1);
  const hue = (270 * column) / width / 60;
  const sector = Math.floor(hue);
  const up = Math.floor(255 * (hue - sector) + 0.5);
  const down = 255 - up;
  return [[255, up, 0], [down, 255, 0], [0, 255, up], [0, down, 255], [up, 0, 255]][Math.min(sector, 4)];
}

// The colour of the ink at each column (a list, the last one for every column
// after it), as the program colours it, or null without a colour.
function inkColours(s) {
  if (s.color === "") return null;
  if (s.color === "rainbow") {
    const width = columnsOf(s);
    return Array.from({ length: width }, (_, c) => hex(rainbowAt(c, width)));
  }
  if (s.color.startsWith("#")) return [s.color];
  const bright = s.color.startsWith("bright-");
  const index = kColorNames.indexOf(s.color.replace(/^bright-/, ""));
  return [hex(kPalette[index + (bright ? 8 : 0)])];
}

// Light inks are shown on dark paper.
function isLight(colour) {
  const [r, g, b] = [1, 3, 5].map((i) => parseInt(colour.slice(i, i + 2), 16) / 255);
  return 0.2126 * r + 0.7152 * g + 0.0722 * b > 0.6;
}

// The runs [colour, text] of text with SGR colour escapes, as the program
// writes them around ink: 38;2;R;G;B, 30-37 and 90-97 (its palette), 39.
const sgrColours = new Map();
function sgrColour(params) {
  let colour = sgrColours.get(params);
  if (colour === undefined) {
    const p = params.split(";").map(Number);
    colour = p[0] === 38 && p[1] === 2 ? hex(p.slice(2, 5))
      : p[0] >= 30 && p[0] <= 37 ? hex(kPalette[p[0] - 30])
        : p[0] >= 90 && p[0] <= 97 ? hex(kPalette[p[0] - 90 + 8]) : "";
    sgrColours.set(params, colour);
  }
  return colour;
}
function ansiRuns(text) {
  const runs = [];
  let colour = "";
  let last = 0;
  for (let at = text.indexOf("\x1b[", 0); at !== -1; at = text.indexOf("\x1b[", last)) {
    const end = text.indexOf("m", at);
    if (end === -1) break;
    if (at > last) runs.push([colour, text.slice(last, at)]);
    colour = sgrColour(text.slice(at + 2, end));
    last = end + 1;
  }
  if (last < text.length) runs.push([colour, text.slice(last)]);
  return runs;
}

// `runs` with blanks between two runs of one colour given that colour, and
// neighbours of one colour joined.
function joinRuns(runs) {
  const out = [];
  for (let i = 0; i < runs.length; ++i) {
    let [colour, text] = runs[i];
    const before = out[out.length - 1];
    if (colour === "" && /^ +$/.test(text) && before && runs[i + 1]?.[0] === before[0]) colour = before[0];
    if (before && before[0] === colour) before[1] += text;
    else out.push([colour, text]);
  }
  return out;
}

// The colours of a form that colours its own cells: its one colour, or (for
// the rainbow) a list of them, which only says that there are many.
function ownColours(s, runs) {
  if (s.color === "rainbow") return ["", ""];
  return [runs.find(([colour]) => colour !== "")?.[0] ?? "#000000"];
}

// A compact form's text and the colour of each of its cell columns, read
// from its escapes in one pass, when every ink cell in a column has the same
// colour (the program's rainbow is one colour per column), every character is
// one column wide and no plain text is among the cells; otherwise null. A
// column without ink takes its neighbour's colour; a blank cell's colour
// does not show.
const isBlankCell = (code) => code === 0x20 || code === 0x2800;
const isOneColumn = (code) => (code >= 0x20 && code < 0x7f) || code === 0x0a ||
  (code >= 0x2800 && code <= 0x28ff) || (code >= 0x2580 && code <= 0x259f);
function columnScan(escaped) {
  const colours = [];
  const parts = [];
  let colour = "";
  let column = 0;
  let last = 0;
  const take = (to) => {
    for (let i = last; i < to; ++i) {
      const code = escaped.charCodeAt(i);
      if (code === 0x0a) {
        column = 0;
        continue;
      }
      if (!isOneColumn(code)) return false;
      if (!isBlankCell(code)) {
        if (colour === "") return false;
        if (colours[column] === undefined) colours[column] = colour;
        else if (colours[column] !== colour) return false;
      }
      ++column;
    }
    if (to > last) parts.push(escaped.slice(last, to));
    return true;
  };
  for (let at = escaped.indexOf("\x1b[", 0); at !== -1; at = escaped.indexOf("\x1b[", last)) {
    const end = escaped.indexOf("m", at);
    if (end === -1) break;
    if (!take(at)) return null;
    colour = sgrColour(escaped.slice(at + 2, end));
    last = end + 1;
  }
  if (!take(escaped.length)) return null;
  let before = colours.find((c) => c !== undefined);
  if (before === undefined) return null;
  for (let c = 0; c < colours.length; ++c) {
    if (colours[c] === undefined) colours[c] = before;
    before = colours[c];
  }
  return { text: parts.join(""), colours };
}

// A gradient of one hard stop per column, for text clipped to it.
let gradientCache = { key: "", value: "" };
function gradientOf(colours) {
  const key = colours.join();
  if (gradientCache.key !== key) {
    const stops = colours.map((c, i) => `${c} ${i}ch ${i + 1}ch`);
    if (colours.length === 1) stops.push(`${colours[0]} 1ch`);
    gradientCache = { key, value: `linear-gradient(to right, ${stops.join(", ")})` };
  }
  return gradientCache.value;
}

// ---- the banner --------------------------------------------------------------

function showMessage(text, isError) {
  const m = $("message");
  m.textContent = text;
  m.classList.toggle("error", Boolean(isError) && text !== "");
}

// Splits `text` after every kChunkRows line feeds.
function chunksOf(text) {
  const chunks = [];
  let start = 0;
  let count = 0;
  for (let pos = text.indexOf("\n"); pos !== -1; pos = text.indexOf("\n", pos + 1)) {
    if (++count === kChunkRows) {
      chunks.push(text.slice(start, pos + 1));
      start = pos + 1;
      count = 0;
    }
  }
  if (start < text.length) chunks.push(text.slice(start));
  return chunks;
}

// The runs [colour, text] of the program's HTML form, cut at the same line
// feeds as chunksOf.
function runChunks(runs) {
  const out = [[]];
  let count = 0;
  for (const [colour, text] of runs) {
    let start = 0;
    for (let pos = text.indexOf("\n"); pos !== -1; pos = text.indexOf("\n", pos + 1)) {
      if (++count === kChunkRows) {
        out[out.length - 1].push([colour, text.slice(start, pos + 1)]);
        out.push([]);
        start = pos + 1;
        count = 0;
      }
    }
    if (start < text.length) out[out.length - 1].push([colour, text.slice(start)]);
  }
  if (out[out.length - 1].length === 0) out.pop();
  return out;
}

// The nodes of one chunk from its runs: ink as text (coloured by the chunk's
// gradient) and plain text in spans of the paper's text colour; or, with
// `spans`, every coloured run in a span of its colour.
function runNodes(runs, spans) {
  const nodes = [];
  let pending = "";
  const flush = () => {
    if (pending !== "") nodes.push(document.createTextNode(pending));
    pending = "";
  };
  for (const [colour, text] of runs) {
    if (spans && colour !== "") {
      flush();
      const span = document.createElement("span");
      span.style.color = colour;
      span.textContent = text;
      nodes.push(span);
    } else if (!spans && colour === "" && /\S/.test(text)) {
      flush();
      const span = document.createElement("span");
      span.className = "plain";
      span.textContent = text;
      nodes.push(span);
    } else {
      pending += text;
    }
  }
  flush();
  return nodes;
}

// Puts `text` into the banner, chunk by chunk, replacing only the chunks that
// changed. `runsOf` gives a chunk's runs when plain text must be told from
// ink; `mode` says how the chunks are painted, so that a chunk of the same
// text in another mode is replaced.
function showText(text, mode, runsOf) {
  const banner = $("banner");
  const chunks = chunksOf(text);
  const old = state.chunks;
  const children = banner.children;
  for (let i = 0; i < chunks.length; ++i) {
    const key = mode + "\0" + chunks[i];
    if (i < old.length && old[i] === key) continue;
    let el = children[i];
    if (!el) {
      el = document.createElement("span");
      el.className = "chunk";
      banner.append(el);
    }
    if (runsOf) el.replaceChildren(...runNodes(runsOf(i), mode.startsWith("spans")));
    else el.textContent = chunks[i];
    let rows = 0;
    for (let p = chunks[i].indexOf("\n"); p !== -1; p = chunks[i].indexOf("\n", p + 1)) ++rows;
    el.style.setProperty("--rows", String(Math.max(rows, 1)));
  }
  while (children.length > chunks.length) banner.lastElementChild.remove();
  state.chunks = chunks.map((c) => mode + "\0" + c);
}

// Characters of the text forms that are ink, as opposed to plain text.
function inkPattern(s) {
  if (s.format === "half") return /[^ \n▀▄█]/;
  if (s.format === "braille") return /[^ \n\u2800-\u28ff]/;
  if (s.format === "quadrant") return /[^ \n\u2580-\u259f]/;
  const ink = [...(s.ink || "@")][0].replace(/[\\\]^-]/g, "\\$&");
  return new RegExp(`[^ \\n${ink}]`, "u");
}

function showBanner(s, ok) {
  const banner = $("banner");
  const figure = $("figure");
  const own = state.ansi !== null && ok;
  let colours = own ? ownColours(s, state.ansi) : ok && state.columns === null ? inkColours(s) : null;
  const wide = s.format === "text" && s.ink !== "" && muntal.columns(s.ink.codePointAt(0)) === 2;
  let mode = "plain";
  let runsOf = null;
  if (own) {
    // The form's own colours. In one colour: ink as text on the gradient,
    // plain text (no colour) in spans. In the rainbow, with plain text or
    // cells of one column in more than one colour, each run of a colour is
    // a span, the blanks between two runs of one colour joined to them.
    const many = colours.length > 1;
    mode = many ? `spans:${s.color}` : "runs";
    const chunks = runChunks(many ? joinRuns(state.ansi) : state.ansi);
    runsOf = (i) => chunks[i] ?? [];
    banner.style.setProperty("--ink-fill", many ? "none" : gradientOf(colours));
  } else if (state.columns !== null && ok) {
    // A compact form whose rainbow is one colour per cell column: painted
    // as the text forms' rainbow is, on a gradient of those colours.
    colours = state.columns;
    banner.style.setProperty("--ink-fill", gradientOf(colours));
    mode = "ink";
  } else if (colours !== null) {
    // Plain text (characters the font lacks, lines copied as they are) keeps
    // the paper's colour; only the program's HTML form tells it from ink.
    const mayHavePlain = s.text.includes("//") || inkPattern(s).test(state.text);
    const html = wide || (mayHavePlain && (s.format === "text" || s.format === "half"));
    mode = wide ? `spans:${s.color}` : html ? "runs" : "ink";
    if (html) {
      const run = muntal.run(htmlWords(s), s.text);
      const chunks = runChunks(htmlRuns(decodeText(run.output)));
      runsOf = (i) => chunks[i] ?? [];
    }
    banner.style.setProperty("--ink-fill", wide ? "none" : gradientOf(colours));
  }
  showText(state.text, mode, runsOf);
  banner.classList.toggle("coloured", colours !== null && !wide && !mode.startsWith("spans"));
  banner.style.setProperty("--chunk-width", `${columnsOf(s)}ch`);
  const paper = colours === null ? "" : colours.length === 1 && isLight(colours[0]) ? "dark" : "light";
  figure.classList.toggle("paper", paper !== "");
  figure.classList.toggle("dark", paper === "dark");
}

// The SVG form of the current text and settings (null after an error), from
// the last run when it was of the same.
function svgRun(s) {
  const key = [...svgWords(s), "", s.text].join("\0");
  if (state.svgKey !== key) {
    const run = muntal.run(svgWords(s), s.text);
    state.svg = run.status === 0 ? decodeText(run.output) : null;
    state.svgKey = key;
    state.svgRun = run;
  }
  return state.svgRun;
}

function svgOf(s) {
  svgRun(s);
  return state.svg;
}

// The text form of the banner shown (for the SVG form, of the same settings).
function textOfBanner() {
  if (state.text === null) state.text = decodeText(muntal.run(state.words, readSettings().text).output);
  return state.text;
}

// The elements of the program's SVG form and their attributes, as
// banner/render_svg.cc writes them: the cleaning below keeps these alone.
const kSvgElements = new Map([
  ["svg", ["xmlns", "viewBox", "width", "height"]],
  ["defs", []],
  ["linearGradient", ["id", "gradientUnits", "x1", "y1", "x2", "y2"]],
  ["stop", ["offset", "stop-color"]],
  ["rect", ["width", "height", "fill"]],
  ["g", ["fill", "shape-rendering", "font-family", "font-size", "xml:space"]],
  ["path", ["d"]],
  ["text", ["x", "y", "textLength", "lengthAdjust"]],
].map(([name, attributes]) => [name, new Set(attributes)]));

// Puts the program's SVG into `box` as part of the page (an <img> of it would
// be drawn apart from the page, a frame or more later). Only the drawing is
// kept: the elements and attributes the program writes, and no reference but
// to the image's own gradient, so that nothing runs, moves, links out or
// embeds another document whatever the text held.
function showSvgIn(box, svg) {
  const start = svg.indexOf("<svg");
  if (start < 0) return false;
  // The HTML parser reads the SVG into the page's own elements at once; a
  // script put in this way never runs.
  box.innerHTML = svg.slice(start);
  const root = box.firstElementChild;
  if (root?.localName !== "svg") {
    box.replaceChildren();
    return false;
  }
  box.replaceChildren(root);
  const svgNamespace = "http://www.w3.org/2000/svg";
  for (const el of [...root.querySelectorAll("*")]) {
    if (el.namespaceURI !== svgNamespace || !kSvgElements.has(el.localName)) el.remove();
  }
  for (const el of [root, ...root.querySelectorAll("*")]) {
    const allowed = kSvgElements.get(el.localName);
    for (const a of [...el.attributes]) {
      const reference = /url\s*\(/i.test(a.value) && !/^url\(#[\w-]+\)$/.test(a.value);
      if (!allowed.has(a.name) || reference) el.removeAttribute(a.name);
    }
  }
  root.setAttribute("aria-hidden", "true");
  return true;
}

// The UTF-8 length of `text`.
function utf8Length(text) {
  let n = 0;
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    if (c < 0x80) n += 1;
    else if (c < 0x800) n += 2;
    else if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.length) {
      n += 4;
      ++i;
    } else n += 3;
  }
  return n;
}

// The first line over the limit: {line, bytes}, or null.
function longLine(text) {
  let line = 1;
  for (const l of text.split("\n")) {
    if (l.length > kLineLimit / 4) {
      const bytes = utf8Length(l);
      if (bytes > kLineLimit) return { line, bytes };
    }
    ++line;
  }
  return null;
}

// How much of the line limit the line of the caret uses.
function updateMeter() {
  const area = $("text");
  const text = area.value;
  const before = text.lastIndexOf("\n", area.selectionStart - 1) + 1;
  let after = text.indexOf("\n", area.selectionStart);
  if (after === -1) after = text.length;
  const line = text.slice(0, before).split("\n").length;
  const bytes = utf8Length(text.slice(before, after));
  const meter = $("line-meter");
  const over = bytes > kLineLimit;
  meter.textContent = over ? t().meterOver(line, bytes, kLineLimit) : t().meter(line, bytes, kLineLimit);
  meter.classList.toggle("over", over);
  meter.classList.toggle("near", !over && bytes > kLineLimit * 0.9);
}

function fieldProblem(id, problem) {
  const shownProblem = problem && (problem.now || complete[id]) ? problem.message : "";
  $(`${id}-error`).textContent = shownProblem;
  if (shownProblem) $(id).setAttribute("aria-invalid", "true");
  else $(id).removeAttribute("aria-invalid");
  return shownProblem;
}

const kActions = ["copy", "copy-html", "copy-image", "download-txt", "download-svg", "download-png",
  "copy-link"];

function redraw() {
  updateMeter();
  if (muntal === null) return;
  const s = readSettings();
  const problems = [fieldProblem("width", widthProblem(s)), fieldProblem("ink", inkProblem(s))];
  if (widthProblem(s) || inkProblem(s)) {
    // The last good banner stays while the field is being edited.
    const said = problems.filter((p) => p !== "");
    if (said.length > 0) showMessage([...said, ...(state.good ? [t().keptBanner] : [])].join(" "), true);
    else showMessage("", false);
    return;
  }
  if (s.width === "fit") $("width").value = String(fitColumns());
  const words = textWords(s);
  const form = formOf(s.format);
  state.words = words;
  state.svgKey = null;
  state.grid = null;
  state.text = null;
  // The SVG form is drawn alone; its text form only when asked for (copy,
  // download) or when the SVG failed.
  let run = form.image ? svgRun(s) : null;
  state.ansi = null;
  state.columns = null;
  const cellsInText = /\/\/|[\u2580-\u259f\u2800-\u28ff]/.test(s.text);
  if (run === null && form.colour === "ansi" && s.color === "rainbow" && !cellsInText) {
    // The compact forms' rainbow is one colour per cell column, over the
    // banner's width and two columns more: without plain text (whose
    // characters are not the form's cells, unless the text has some), the
    // form without colour and those colours.
    run = muntal.run(words, s.text);
    state.text = decodeText(run.output);
    if (!inkPattern(s).test(state.text)) {
      const width = columnsOf(s) + 2;
      state.columns = Array.from({ length: width }, (_, c) => hex(rainbowAt(c, width)));
    } else {
      run = null;
    }
  }
  if (run === null && form.colour === "ansi" && s.color !== "") {
    // One run in colour gives both the text and its colours.
    run = muntal.run([...words, `--color=${s.color}`], s.text);
    const escaped = decodeText(run.output);
    const scan = s.color === "rainbow" ? columnScan(escaped) : null;
    if (scan !== null) {
      state.columns = scan.colours;
      state.text = scan.text;
    } else {
      state.ansi = ansiRuns(escaped);
      state.text = state.ansi.map(([, text]) => text).join("");
    }
  } else if (run === null || (form.image && run.status !== 0)) {
    run = muntal.run(words, s.text);
    state.text = decodeText(run.output);
  }
  const ok = run.status === 0;
  const banner = $("banner");
  const svgImage = $("banner-svg");
  const showSvg = ok && form.image && showSvgIn(svgImage, state.svg);
  if (showSvg) showText("", "plain", null);
  else showBanner(s, ok);
  banner.setAttribute("aria-label", label("banner-of")(s.text.slice(0, 200)));
  if (showSvg) svgImage.setAttribute("aria-label", banner.getAttribute("aria-label"));
  else svgImage.replaceChildren();
  banner.hidden = showSvg;
  svgImage.hidden = !showSvg;

  if (ok) {
    showMessage("", false);
    state.good = s;
  } else {
    const long = longLine(s.text);
    const said = run.errors.trim();
    const what = long ? t().tooLong(long.line, long.bytes, kLineLimit)
      : said.startsWith("//") || said.includes("line #") ? t().optionLine : t().failed;
    showMessage(said ? `${what}\n${t().programSays(said)}` : what, true);
  }
  for (const id of kActions) $(id).disabled = !ok;
  $("copy-link").disabled = false;

  const fragment = fragmentOf(s);
  if (fragment !== location.hash) history.replaceState(null, "", fragment || location.pathname + location.search);
  schedulePreviews(s);
}

// Redraws and notes how long it took from the event to the banner in place
// and to the end of the frame that shows it.
function redrawTimed(event) {
  const start = performance.now();
  redraw();
  const end = performance.now();
  const entry = { run: end - start, fromEvent: event ? end - event.timeStamp : null, frame: null, work: null };
  timings.push(entry);
  if (timings.length > 400) timings.shift();
  // `frame`: from the keystroke to the end of the next frame, the wait for
  // that frame to begin included; `work`: the page's own share of it, the
  // redraw and the frame's style, layout and paint.
  requestAnimationFrame(() => {
    const begun = performance.now();
    setTimeout(() => {
      const done = performance.now();
      if (event) entry.frame = done - event.timeStamp;
      entry.work = entry.run + (done - begun);
    }, 0);
  });
}

// ---- the strip of forms ------------------------------------------------------

function buildStrip() {
  const strip = $("form-strip");
  strip.replaceChildren();
  for (const form of kForms) {
    if (!availableForms.has(form.name)) continue;
    const choice = document.createElement("label");
    choice.className = "form-choice";
    const radio = document.createElement("input");
    radio.type = "radio";
    radio.name = "format";
    radio.value = form.name;
    radio.id = `format-${form.name}`;
    radio.addEventListener("change", redrawTimed);
    const name = document.createElement("span");
    name.className = "form-name";
    name.dataset.label = `form-${form.name}`;
    name.textContent = label(`form-${form.name}`);
    const preview = document.createElement(form.image ? "div" : "pre");
    preview.className = form.image ? "preview image" : "preview";
    preview.setAttribute("aria-hidden", "true");
    choice.append(radio, name, preview);
    strip.append(choice);
  }
}

let previewKey = "";
let previewTimer = null;
// The strip shows the first characters of the first line in every form; it is
// drawn after the frame of the banner, and only when what it shows changed.
let previewSettings = null;
function schedulePreviews(s) {
  previewSettings = s;
  if (previewTimer !== null) return;
  previewTimer = requestAnimationFrame(() => setTimeout(() => {
    previewTimer = null;
    updatePreviews(previewSettings);
  }, 0));
}

function updatePreviews(s) {
  if (widthProblem(s) || inkProblem(s)) return;
  const first = s.text.split("\n").find((l) => !l.startsWith("//") && l.trim() !== "") ?? "";
  const text = [...first.trim()].slice(0, kPreviewChars).join("");
  const base = [...baseWords({ ...s, width: "256", align: "left" })];
  const key = [...base, text].join("\0");
  if (key === previewKey) return;
  previewKey = key;
  for (const choice of $("form-strip").children) {
    const form = formOf(choice.querySelector("input").value);
    const preview = choice.querySelector(".preview");
    const run = muntal.run([...base, ...form.words], text);
    if (form.image) {
      if (run.status !== 0 || !showSvgIn(preview, decodeText(run.output))) preview.replaceChildren();
    } else {
      preview.textContent = run.status === 0 ? decodeText(run.output).replace(/\n+$/, "") : "";
    }
  }
}

// ---- copies and downloads ----------------------------------------------------

// The dots of the banner, as the program's SVG form places them.
function dotsOfBanner() {
  const s = readSettings();
  const svg = svgOf(s);
  if (state.grid === null || state.grid.svg !== svg) state.grid = { svg, ...svgDots(svg ?? "") };
  return state.grid;
}

function download(name, blob) {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

async function copyText(text, what) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // No clipboard access (not a secure context, or refused): copy through
    // a selection instead.
    const area = document.createElement("textarea");
    area.value = text;
    area.setAttribute("readonly", "");
    area.className = "offscreen";
    document.body.append(area);
    area.select();
    const ok = document.execCommand("copy");
    area.remove();
    if (!ok) {
      showMessage(t().notCopied(t().what[what]), true);
      return;
    }
  }
  showMessage(t().copied(t().what[what]), false);
}

const kEscapes = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

// The banner as HTML: the program's HTML form for the text forms it has, the
// SVG for the image, else the text in a <pre> of the same kind.
function bannerHtml() {
  const s = readSettings();
  if (formOf(s.format).image) return svgOf(s) ?? "";
  if (s.format === "text" || s.format === "half") return decodeText(muntal.run(htmlWords(s), s.text).output);
  return `<pre class="muntal">\n${textOfBanner().replace(/[&<>"']/g, (c) => kEscapes[c])}</pre>\n`;
}

async function copyHtml() {
  const html = bannerHtml();
  try {
    await navigator.clipboard.write([new ClipboardItem({
      "text/html": new Blob([html], { type: "text/html" }),
      "text/plain": new Blob([textOfBanner()], { type: "text/plain" }),
    })]);
    showMessage(t().copied(t().what.html), false);
  } catch {
    await copyText(html, "html");
  }
}

function pngBlob() {
  const canvas = document.createElement("canvas");
  paintDots(canvas, dotsOfBanner());
  return new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
}

async function copyImage() {
  if (typeof ClipboardItem !== "function" || !navigator.clipboard?.write ||
      (ClipboardItem.supports && !ClipboardItem.supports("image/png"))) {
    showMessage(t().noImageClipboard, true);
    return;
  }
  try {
    await navigator.clipboard.write([new ClipboardItem({ "image/png": pngBlob() })]);
    showMessage(t().copied(t().what.image), false);
  } catch {
    showMessage(t().noImageClipboard, true);
  }
}

// ---- language ----------------------------------------------------------------

function applyLanguage() {
  document.documentElement.lang = language;
  for (const el of document.querySelectorAll("[data-t]")) {
    const key = el.dataset.t;
    if (!(key in enStatic)) enStatic[key] = el.innerHTML;
    el.innerHTML = language === "en" ? enStatic[key] : kStatic.ko[key] ?? enStatic[key];
  }
  for (const el of document.querySelectorAll("[data-t-label]")) {
    const key = el.dataset.tLabel;
    if (!(`label:${key}` in enStatic)) enStatic[`label:${key}`] = el.getAttribute("aria-label");
    el.setAttribute("aria-label", language === "en" ? enStatic[`label:${key}`] : kStatic.ko[key]);
  }
  const switcher = $("language");
  switcher.textContent = label("switch");
  switcher.lang = language === "en" ? "ko" : "en";
  for (const el of document.querySelectorAll(".form-name")) el.textContent = label(el.dataset.label);
  const select = $("color");
  const value = select.value;
  select.replaceChildren(...kColorChoices.map((c) => {
    const option = document.createElement("option");
    option.value = c;
    option.textContent = c === "" || c === "rainbow" || c === "custom" ? label(`color-${c}`)
      : c.startsWith("bright-") ? label("bright")(label(c.slice(7))) : label(c);
    return option;
  }));
  select.value = value || "";
  document.title = language === "en" ? "muntal: Korean banner letters" : "muntal: 한글 배너 글자";
}

// ---- start -------------------------------------------------------------------

function wire() {
  for (const id of ["text", "width", "ink"]) {
    $(id).addEventListener("input", (event) => {
      if (id !== "text") {
        complete[id] = false;
        clearTimeout(settleTimers[id]);
        settleTimers[id] = setTimeout(() => {
          complete[id] = true;
          // Only a fault left to report needs a redraw.
          const s = readSettings();
          if ((id === "width" ? widthProblem : inkProblem)(s)) redraw();
        }, kSettleMs);
      }
      redrawTimed(event);
    });
  }
  for (const id of ["width", "ink"]) {
    $(id).addEventListener("change", () => {
      clearTimeout(settleTimers[id]);
      complete[id] = true;
      redraw();
    });
  }
  for (const id of ["latin", "modern", "align", "color"]) $(id).addEventListener("change", redrawTimed);
  $("color-pick").addEventListener("input", (event) => {
    $("color").value = "custom";
    redrawTimed(event);
  });
  $("fit").addEventListener("change", (event) => {
    $("width").disabled = $("fit").checked;
    redrawTimed(event);
  });
  for (const type of ["keyup", "click", "focus"]) $("text").addEventListener(type, updateMeter);
  $("settings").addEventListener("submit", (e) => e.preventDefault());
  $("copy").addEventListener("click", () => copyText(textOfBanner(), "text"));
  $("copy-html").addEventListener("click", copyHtml);
  $("copy-image").addEventListener("click", copyImage);
  $("copy-link").addEventListener("click", () => copyText(location.href, "link"));
  $("download-txt").addEventListener("click", () =>
    download("muntal.txt", new Blob([textOfBanner()], { type: "text/plain;charset=utf-8" })));
  $("download-svg").addEventListener("click", () => {
    const svg = svgOf(readSettings());
    if (svg !== null) download("muntal.svg", new Blob([svg], { type: "image/svg+xml" }));
  });
  $("download-png").addEventListener("click", async () => {
    download("muntal.png", await pngBlob());
  });
  $("reset").addEventListener("click", () => {
    writeSettings({ ...defaults, text: $("text").value });
    redraw();
    showMessage(t().reset, false);
  });
  $("language").addEventListener("click", () => {
    language = language === "en" ? "ko" : "en";
    applyLanguage();
    redraw();
  });
  window.addEventListener("hashchange", () => {
    const { settings, refused } = settingsOfFragment(location.hash);
    applyLanguage();
    writeSettings(settings);
    redraw();
    if (refused.length) showMessage(refused.join(" "), true);
  });
  new ResizeObserver(() => {
    if (!$("fit").checked || muntal === null) return;
    const before = fitCache?.columns;
    fitCache = null;
    if (fitColumns() !== before) redraw();
  }).observe($("figure"));
}

// Why the module did not load, in words for whoever serves the page.
async function startFailure(error) {
  if (!loaderLoaded) return t().startNoScript;
  if (location.protocol === "file:") return t().startFile;
  try {
    const r = await fetch("muntal.wasm", { method: "HEAD", cache: "no-store" });
    if (!r.ok) return t().startWasm(`${r.status} ${r.statusText}`.trim());
    const type = r.headers.get("Content-Type") ?? "";
    if (!type.startsWith("application/wasm")) return t().startWasm(type || "no type");
  } catch {
    return t().startWasm("");
  }
  return t().startOther(String(error?.message ?? error).replace(/\. Build with .*$/s, ""));
}

async function start() {
  // The text and settings of the address are in place at once, even if the
  // program then fails to start.
  buildStrip();
  applyLanguage();
  const first = settingsOfFragment(location.hash);
  applyLanguage();
  writeSettings(first.settings);
  updateMeter();
  showMessage(t().loading, false);
  try {
    const program = await import("./muntal.js");
    loaderLoaded = true;
    await program.init();
    muntal = program;
  } catch (e) {
    showMessage(await startFailure(e), true);
    for (const id of kActions) $(id).disabled = true;
    document.documentElement.dataset.failed = "1";
    return;
  }
  for (const form of kForms) {
    if (muntal.run(["--encoding=utf8", ...form.words], "a").status === 0) availableForms.add(form.name);
  }
  buildStrip();
  applyLanguage();
  const { settings, refused } = settingsOfFragment(location.hash);
  writeSettings(settings);
  wire();
  redraw();
  if (refused.length) showMessage(refused.join(" "), true);
  document.documentElement.dataset.ready = "1";
}

// For the browser test: the program's words for the current settings (text
// and SVG form), the redraw figures and the dots of the shown banner.
window.muntalPage = {
  words: () => state.words,
  svgWords: () => svgWords(readSettings()),
  htmlWords: () => htmlWords(readSettings()),
  svg: () => state.svg,
  html: () => bannerHtml(),
  timings: () => timings.slice(),
  dots: () => dotsOfBanner(),
  forms: () => [...availableForms],
  lineLimit: kLineLimit,
  showSvgIn: (box, svg) => showSvgIn(box, svg),
};

start();
