// The page: reads the text box and the settings, turns the settings into the
// program's own option words, runs muntal (WebAssembly) on every change and
// shows what it printed; copies and downloads the result; keeps text and
// settings in the address after "#", so that a link restores the banner.

import { decodeText, loadMuntal } from "./muntal_api.js";
import { bannerDots, paintDots } from "./dots.js";

const $ = (id) => document.getElementById(id);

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

// The option words of each setting that the program may not have yet; the
// page asks the program at start which of them it takes.
const probes = {
  align: "--align=center",
  format: "--format=svg",
  color: "--color=red",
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
let supported = { align: false, format: false, color: false };
const state = { text: "", svg: null, grid: null, words: [] };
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
  const words = ["-utf8", `-banw=${s.width}`];
  if (s.ink !== "") words.push(`-banc=${s.ink}`);
  if (s.half) words.push("-banh");
  if (s.latin) words.push("-outym");
  if (supported.align && s.align !== "left") words.push(`--align=${s.align}`);
  return words;
}

function svgWords(s) {
  const words = [...textWords(s), "--format=svg"];
  if (supported.color && s.color !== "") words.push(`--color=${s.color}`);
  return words;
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
  // A choice the program does not offer falls back to the default.
  for (const key of ["align", "color", "format"]) {
    const option = [...controls[key].options].find((o) => o.value === s[key]);
    if (!option || option.disabled || controls[key].disabled) s[key] = defaults[key];
  }
  return s;
}

function showMessage(text, isError) {
  const m = $("message");
  m.textContent = text;
  m.classList.toggle("error", isError);
}

function redraw() {
  const s = readSettings();
  const words = textWords(s);
  const run = muntal.run(words, s.text);
  state.text = decodeText(run.output);
  state.words = words;
  const banner = $("banner");
  banner.textContent = state.text;
  banner.style.setProperty("--banner-ink", s.color === "" ? "" : s.color);
  banner.setAttribute("aria-label", `Banner of the text: ${s.text.slice(0, 200)}`);
  state.grid = null;

  state.svg = null;
  const svgImage = $("banner-svg");
  if (svgImage.src) URL.revokeObjectURL(svgImage.src);
  svgImage.removeAttribute("src");
  const showSvg = s.format === "svg" && supported.format;
  if (showSvg && run.status === 0) {
    const svgRun = muntal.run(svgWords(s), s.text);
    if (svgRun.status === 0) {
      state.svg = svgRun.output;
      svgImage.src = URL.createObjectURL(new Blob([state.svg], { type: "image/svg+xml" }));
      svgImage.alt = banner.getAttribute("aria-label");
    }
  }
  banner.hidden = showSvg && state.svg !== null;
  svgImage.hidden = !banner.hidden;

  if (run.status !== 0) showMessage(run.errors.trim() || "muntal failed", true);
  else showMessage(run.errors.trim(), false);
  $("download-svg").disabled = !supported.format || run.status !== 0;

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

function dotsOfBanner() {
  if (state.grid) return state.grid;
  const s = readSettings();
  const ink = s.ink === "" ? "@" : s.ink;
  state.grid = bannerDots(state.text, { ink: [...ink][0], half: s.half, columns: muntal.columns });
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
  const color = readSettings().color;
  paintDots(canvas, dotsOfBanner(), { ink: color === "" ? "#000000" : color });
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
    const s = readSettings();
    const run = state.svg ? { output: state.svg } : muntal.run(svgWords(s), s.text);
    download("muntal.svg", new Blob([run.output], { type: "image/svg+xml" }));
  });
  $("download-png").addEventListener("click", async () => {
    download("muntal.png", await pngBlob());
  });
  window.addEventListener("hashchange", () => {
    writeSettings(settingsOfFragment(location.hash));
    redraw();
  });
}

// Disables the controls of options the program does not take yet.
function offerSupported() {
  supported = Object.fromEntries(Object.entries(probes).map(([k, w]) => [k, muntal.accepts(w)]));
  controls.align.disabled = !supported.align;
  $("align-help").hidden = supported.align;
  controls.format.querySelector('option[value="svg"]').disabled = !supported.format;
  $("format-help").hidden = supported.format;
}

async function start() {
  try {
    muntal = await loadMuntal();
  } catch (e) {
    showMessage(`muntal could not start: ${e.message}. Serve this folder over HTTP ` +
      "(python3 -m http.server) after building it.", true);
    return;
  }
  offerSupported();
  writeSettings(location.hash ? settingsOfFragment(location.hash) : defaults);
  wire();
  redraw();
  document.documentElement.dataset.ready = "1";
}

// For the browser test: the program's words for the current settings, the
// redraw figures and the dots of the shown banner.
window.muntalPage = {
  words: () => state.words,
  supported: () => ({ ...supported }),
  timings: () => timings.slice(),
  dots: () => dotsOfBanner(),
};

start();
