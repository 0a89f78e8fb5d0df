// The page: reads the text box and the settings, turns the settings into the
// program's own option words, runs muntal (WebAssembly) on every change and
// shows what it printed; copies and downloads the result; keeps text and
// settings in the address after "#", so that a link restores the banner.

import { decodeText, loadMuntal } from "./muntal_api.js";
import { htmlRuns, paintDots, svgDots } from "./dots.js";

const $ = (id) => document.getElementById(id);

// Every output form of `muntal --format` (a test holds this list against the
// program's table) and where the page shows it: "banner" forms in the banner
// view, "image" forms in the image view; the others are no choice of their
// own here (half height is the Half height box, and the banner view takes its
// colour from the html form, which needs no ansi).
const FORMS = {
  text: "banner",
  half: "",
  ansi: "",
  html: "",
  svg: "image",
  braille: "banner",
  quadrant: "banner",
};

const defaults = {
  text: "안녕 an-nyeong",
  width: "80",
  ink: "@",
  half: false,
  latin: false,
  align: "left",
  color: "",
  format: "text",
};

const controls = {
  text: $("text"),
  width: $("width"),
  ink: $("ink"),
  half: $("half"),
  latin: $("latin"),
  align: $("align"),
  color: $("color"),
  format: $("format"),
};

let muntal = null;
// The last run: the text form, its words, the SVG form (when shown or
// downloaded, for the same settings) and its dots.
const state = { text: "", words: [], svg: null, svgKey: null, grid: null };
// Figures of the last redraws, for the browser test and the curious.
const timings = [];

function readSettings() {
  const s = {};
  for (const [key, el] of Object.entries(controls)) {
    s[key] = el.type === "checkbox" ? el.checked : el.value;
  }
  return s;
}

function writeSettings(s) {
  for (const [key, el] of Object.entries(controls)) {
    if (el.type === "checkbox") el.checked = Boolean(s[key]);
    else el.value = s[key];
  }
}

// The words of the text form, as `muntal` takes them on the command line.
function textWords(s) {
  const words = ["--encoding=utf8", `--width=${s.width}`];
  if (s.ink !== "") words.push(`--ink=${s.ink}`);
  if (s.half) words.push("--half");
  if (FORMS[s.format] === "banner" && s.format !== "text") words.push(`--format=${s.format}`);
  if (s.latin) words.push("--latin");
  if (s.align !== "left") words.push(`--align=${s.align}`);
  return words;
}

// The words of the SVG form; the colour is its ink.
function svgWords(s) {
  const words = [...textWords(s), "--format=svg"];
  if (s.color !== "") words.push(`--color=${s.color}`);
  return words;
}

// The words of the text form in colour: the program's HTML form, only its
// <pre> block. (A colour alone would ask for the ANSI form.)
function colouredWords(s) {
  return [...textWords(s), "--format=html", "--fragment", `--color=${s.color}`];
}

// Text and settings after "#": only what differs from the defaults, and the
// text always.
function fragmentOf(s) {
  const params = new URLSearchParams();
  params.set("text", s.text);
  for (const key of Object.keys(defaults)) {
    if (key === "text" || s[key] === defaults[key]) continue;
    params.set(key, typeof s[key] === "boolean" ? "1" : s[key]);
  }
  return "#" + params.toString();
}

function settingsOfFragment(hash) {
  const params = new URLSearchParams(hash.replace(/^#/, ""));
  const s = { ...defaults };
  for (const key of Object.keys(defaults)) {
    if (!params.has(key)) continue;
    s[key] = typeof defaults[key] === "boolean" ? params.get(key) === "1" : params.get(key);
  }
  // A choice the page does not offer falls back to the default.
  for (const key of ["align", "color", "format"]) {
    if (![...controls[key].options].some((o) => o.value === s[key])) s[key] = defaults[key];
  }
  return s;
}

function showMessage(text, isError) {
  const m = $("message");
  m.textContent = text;
  m.classList.toggle("error", isError);
}

// Puts the program's HTML form into `pre`: its text, and its coloured runs as
// spans coloured through their style objects (the page's security policy
// refuses style attributes in markup).
function showColoured(pre, html) {
  const nodes = htmlRuns(html).map(([color, text]) => {
    if (color === "") return document.createTextNode(text);
    const span = document.createElement("span");
    span.style.color = color;
    span.textContent = text;
    return span;
  });
  pre.replaceChildren(...nodes);
}

// The SVG form of the current text and settings (null after an error), from
// the last run when it was of the same.
function svgOf(s) {
  const key = [...svgWords(s), "", s.text].join("\0");
  if (state.svgKey !== key) {
    const run = muntal.run(svgWords(s), s.text);
    state.svg = run.status === 0 ? decodeText(run.output) : null;
    state.svgKey = key;
  }
  return state.svg;
}

function redraw() {
  const s = readSettings();
  const words = textWords(s);
  const run = muntal.run(words, s.text);
  state.text = decodeText(run.output);
  state.words = words;
  state.svg = null;
  state.svgKey = null;
  state.grid = null;
  const ok = run.status === 0;
  const banner = $("banner");
  const coloured = ok && s.color !== "" && s.format === "text";
  if (coloured) showColoured(banner, decodeText(muntal.run(colouredWords(s), s.text).output));
  else banner.textContent = state.text;
  $("figure").classList.toggle("paper", coloured);
  banner.setAttribute("aria-label", `Banner of the text: ${s.text.slice(0, 200)}`);

  const svgImage = $("banner-svg");
  if (svgImage.src) URL.revokeObjectURL(svgImage.src);
  svgImage.removeAttribute("src");
  const showSvg = ok && s.format === "svg" && svgOf(s) !== null;
  if (showSvg) {
    svgImage.src = URL.createObjectURL(new Blob([state.svg], { type: "image/svg+xml" }));
    svgImage.alt = banner.getAttribute("aria-label");
  }
  banner.hidden = showSvg;
  svgImage.hidden = !showSvg;

  showMessage(run.errors.trim() || (ok ? "" : "muntal failed"), !ok);
  for (const id of ["copy", "download-txt", "download-svg", "download-png"]) $(id).disabled = !ok;

  history.replaceState(null, "", fragmentOf(s));
}

// Redraws and notes how long it took from the event to the banner in place.
function redrawTimed(event) {
  const start = performance.now();
  redraw();
  const end = performance.now();
  const entry = { run: end - start, fromEvent: event ? end - event.timeStamp : null, frame: null };
  timings.push(entry);
  if (timings.length > 200) timings.shift();
  requestAnimationFrame(() => {
    if (event) entry.frame = performance.now() - event.timeStamp;
  });
}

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
      showMessage(`Could not copy the ${what}.`, true);
      return;
    }
  }
  showMessage(`Copied the ${what}.`, false);
}

function pngBlob() {
  const canvas = document.createElement("canvas");
  paintDots(canvas, dotsOfBanner());
  return new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
}

function wire() {
  for (const el of Object.values(controls)) {
    el.addEventListener(el.tagName === "SELECT" || el.type === "checkbox" ? "change" : "input",
      redrawTimed);
  }
  $("settings").addEventListener("submit", (e) => e.preventDefault());
  $("copy").addEventListener("click", () => copyText(state.text, "banner text"));
  $("copy-link").addEventListener("click", () => copyText(location.href, "link"));
  $("download-txt").addEventListener("click", () =>
    download("muntal.txt", new Blob([state.text], { type: "text/plain;charset=utf-8" })));
  $("download-svg").addEventListener("click", () => {
    const svg = svgOf(readSettings());
    if (svg !== null) download("muntal.svg", new Blob([svg], { type: "image/svg+xml" }));
  });
  $("download-png").addEventListener("click", async () => {
    download("muntal.png", await pngBlob());
  });
  window.addEventListener("hashchange", () => {
    writeSettings(settingsOfFragment(location.hash));
    redraw();
  });
}

async function start() {
  try {
    muntal = await loadMuntal();
  } catch (e) {
    showMessage(`muntal could not start: ${e.message}. Serve this folder over HTTP ` +
      "(python3 -m http.server) after building it.", true);
    return;
  }
  writeSettings(location.hash ? settingsOfFragment(location.hash) : defaults);
  wire();
  redraw();
  document.documentElement.dataset.ready = "1";
}

// For the browser test: the program's words for the current settings (text
// and SVG form), the redraw figures and the dots of the shown banner.
window.muntalPage = {
  words: () => state.words,
  svgWords: () => svgWords(readSettings()),
  svg: () => state.svg,
  timings: () => timings.slice(),
  dots: () => dotsOfBanner(),
};

start();
