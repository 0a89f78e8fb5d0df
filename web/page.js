// The page: reads the text box and the settings, turns the settings into the
// program's own option words, runs muntal (WebAssembly) on every change and
// shows what it printed; copies and downloads the result; keeps what differs
// from the defaults in the address after "#", so that a link restores the
// banner. Fields are checked in the page's own words; while one is being
// edited the last good banner stays.

import { htmlBody, htmlBodyRuns, paintDots, svgDots } from "./dots.js";
import { kLabels, kMessages, kStatic } from "./i18n.js";
import { kColorNames, kFormTable, kLineLimit as kProgramLineLimit, kPalette, kRainbowLastHue } from "./tables.js";

// The banner program is the npm package's module (web/npm/muntal.js, copied
// beside this page by web/build), imported when the page starts.
const decoder = new TextDecoder("utf-8");
const decodeText = (bytes) => decoder.decode(bytes);

const $ = (id) => document.getElementById(id);

// The output forms the page offers in its strip, by their names in the
// program's table (kFormTable of tables.js, made from it), and how: the words
// that choose it (`image`: shown as a picture; `colour: "ansi"`: a form that
// colours its own cells, whose colours the page reads from its SGR escapes).
// The other forms are no choice of their own here (the text forms take their
// colours from the page, so ansi and html are not offered); a form that the
// WebAssembly build refuses is left out of the strip.
const kOffered = {
  text: { words: [] },
  half: { words: ["--half"] },
  svg: { words: ["--format=svg"], image: true },
  braille: { words: ["--format=braille"], colour: "ansi" },
  quadrant: { words: ["--format=quadrant"], colour: "ansi" },
};

// The forms of the strip, in the table's order.
export const kForms = kFormTable.filter((f) => f.name in kOffered).map((f) => ({ name: f.name, ...kOffered[f.name] }));

// The program's colours (--color=NAME) besides #rrggbb, and its palette for
// them (the xterm one), with which the page paints the text forms: from the
// program's tables (tables.js).
const kColorChoices = ["", ...kColorNames, ...kColorNames.map((n) => `bright-${n}`), "rainbow", "custom"];

// The longest line the program reads (tables.js).
export const kLineLimit = kProgramLineLimit;
// Rows of the text form per element: the elements off screen are not laid
// out, and a keystroke replaces only the elements whose rows changed.
const kChunkRows = 24;
// Milliseconds without a keystroke after which a field's value is taken as
// complete and what is wrong with it is said.
const kSettleMs = 1200;
// The strip's previews show whole syllables of the text's first line, as
// many as the program draws within this many columns.
const kPreviewColumns = 60;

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
  // "": the classic breaks and cells; word, proportional.
  wrap: "",
  spacing: "",
  // Dots more between two characters, blank rows between two lines ("": the
  // program's own).
  letters: "",
  gap: "",
  color: "",
  // A gradient (its way) from the colour to `to`, over the line or each block.
  gradient: "",
  to: "#0000ee",
  per: "line",
  // "": the form's own paper; none; or #rrggbb.
  background: "",
  // The effects on the dots ("" or false: none): the frame's style, the
  // blank dots inside it and its colour; the shadow's offset DX,DY, its
  // character and colour ("": the ink's); the turn in degrees; and the
  // vertical setting (mixed, upright; "": across).
  border: "",
  padding: "",
  borderColor: "",
  shadow: "",
  shadowInk: "",
  shadowColor: "",
  bold: false,
  outline: false,
  flip: false,
  flop: false,
  rotate: "",
  crop: false,
  vertical: "",
};
const kGradients = ["", "horizontal", "vertical", "diagonal"];
const kBorders = ["", "single", "double", "rounded", "heavy", "ascii", "dots"];
const kVerticals = ["", "mixed", "upright"];
// Settings that mean nothing without another: a gradient's last colour and
// span, the frame's padding and colour, the shadow's character and colour.
const kDependent = { to: "gradient", per: "gradient", padding: "border", borderColor: "border",
  shadowInk: "shadow", shadowColor: "shadow" };

let muntal = null;
let loaderLoaded = false;
let language = browserLanguage;
// The last run: the text form, its words, the SVG form (when shown or
// downloaded, for the same settings) and its dots.
const state = { text: "", words: [], svg: null, svgKey: null, grid: null, good: null, chunks: [], ansi: null,
  columns: null };
// Whether the value of a field is complete (its change event came, or no key
// for a while): only then is a fault that more typing could mend reported.
const complete = { width: true, ink: true, "shadow-ink": true };
const settleTimers = {};
// Figures of the last redraws, for the browser test and the curious.
const timings = [];
// When the page began to start, had imported the package, had its module
// ready and showed the first banner (ms from the start of navigation).
const startup = {};
const availableForms = new Set(["text", "half", "svg"]);
const enStatic = {};

const t = () => kMessages[language];
const label = (key) => kLabels[language][key];

// ---- settings ----------------------------------------------------------------

function formRadios() {
  return [...document.querySelectorAll('input[name="format"]')];
}

// A text box holds no lone carriage return (it makes each one a line
// feed), but the program reads one as a character of its line: the text of
// a link that has one is drawn as it is until the box is edited.
let heldText = null;
function boxText() {
  const value = $("text").value;
  return heldText !== null && heldText.shown === value ? heldText.text : value;
}

function readSettings() {
  const chosen = formRadios().find((r) => r.checked);
  return {
    text: boxText(),
    width: $("fit").checked ? "fit" : $("width").value.trim(),
    ink: $("ink").value,
    format: chosen ? chosen.value : "text",
    latin: $("latin").checked,
    modern: $("modern").checked,
    align: $("align").value,
    wrap: $("wrap").value,
    spacing: $("spacing").value,
    letters: $("letter-spacing").value,
    gap: $("line-gap").value,
    color: $("color").value === "custom" ? $("color-pick").value : $("color").value,
    gradient: $("color").value === "rainbow" ? "" : $("gradient").value,
    to: $("gradient-pick").value,
    per: $("gradient-block").checked ? "block" : "line",
    background: $("background").value === "custom" ? $("background-pick").value : $("background").value,
    border: $("border").value,
    padding: $("padding").value,
    borderColor: $("border-color").value === "custom" ? $("border-color-pick").value : "",
    shadow: $("shadow").value,
    shadowInk: $("shadow-ink").value,
    shadowColor: $("shadow-color").value === "custom" ? $("shadow-color-pick").value : "",
    bold: $("bold").checked,
    outline: $("outline").checked,
    flip: $("flip").checked,
    flop: $("flop").checked,
    rotate: $("rotate").value,
    crop: $("crop").checked,
    vertical: $("vertical").value,
  };
}

// The colour controls that mean something with the colour chosen.
function enableColourControls() {
  const rainbow = $("color").value === "rainbow";
  $("gradient").disabled = rainbow;
  const gradient = !rainbow && $("gradient").value !== "";
  $("gradient-pick").disabled = !gradient;
  $("gradient-block").disabled = !gradient;
  const border = $("border").value !== "";
  for (const id of ["padding", "border-color", "border-color-pick"]) $(id).disabled = !border;
  const shadow = $("shadow").value !== "";
  for (const id of ["shadow-ink", "shadow-color", "shadow-color-pick"]) $(id).disabled = !shadow;
}

function writeSettings(s) {
  $("text").value = s.text;
  heldText = s.text.includes("\r") ? { text: s.text, shown: $("text").value } : null;
  $("fit").checked = s.width === "fit";
  if (s.width !== "fit") $("width").value = s.width;
  $("width").disabled = s.width === "fit";
  $("ink").value = s.ink;
  for (const r of formRadios()) r.checked = r.value === s.format;
  $("latin").checked = s.latin;
  $("modern").checked = s.modern;
  $("align").value = s.align;
  $("wrap").value = s.wrap;
  $("spacing").value = s.spacing;
  $("letter-spacing").value = s.letters;
  $("line-gap").value = s.gap;
  if (/^#[0-9a-f]{6}$/.test(s.color)) {
    $("color").value = "custom";
    $("color-pick").value = s.color;
  } else {
    $("color").value = s.color;
  }
  $("gradient").value = s.gradient;
  $("gradient-pick").value = s.to;
  $("gradient-block").checked = s.per === "block";
  if (/^#[0-9a-f]{6}$/.test(s.background)) {
    $("background").value = "custom";
    $("background-pick").value = s.background;
  } else {
    $("background").value = s.background;
  }
  $("border").value = s.border;
  $("padding").value = s.padding;
  $("border-color").value = s.borderColor === "" ? "" : "custom";
  if (s.borderColor !== "") $("border-color-pick").value = s.borderColor;
  $("shadow").value = s.shadow;
  $("shadow-ink").value = s.shadowInk;
  $("shadow-color").value = s.shadowColor === "" ? "" : "custom";
  if (s.shadowColor !== "") $("shadow-color-pick").value = s.shadowColor;
  for (const key of ["bold", "outline", "flip", "flop", "crop"]) $(key).checked = s[key];
  $("rotate").value = s.rotate;
  $("vertical").value = s.vertical;
  enableColourControls();
  complete.width = complete.ink = complete["shadow-ink"] = true;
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

// A character of the dots ("" for the default): one that shows.
const isInkCharacter = (v) => [...v].length <= 1 && !/^[\s\p{Cc}\p{Cf}]$/u.test(v);

function inkProblem(s) {
  const chars = [...s.ink];
  if (chars.length > 1) return { message: t().inkTooMany(s.ink), now: false };
  if (!isInkCharacter(s.ink)) return { message: t().inkControl, now: false };
  return null;
}

// The shadow's character counts only with a shadow.
function shadowInkProblem(s) {
  if (s.shadow === "") return null;
  const chars = [...s.shadowInk];
  if (chars.length > 1) return { message: t().shadowInkTooMany(s.shadowInk), now: false };
  if (!isInkCharacter(s.shadowInk)) return { message: t().shadowInkControl, now: false };
  return null;
}

const kProblems = { width: widthProblem, ink: inkProblem, "shadow-ink": shadowInkProblem };
const anyProblem = (s) => Object.values(kProblems).some((problem) => problem(s) !== null);

// The width of one column of a form in the banner's font, in pixels: of its
// own cells (braille and the block characters may come from a wider font
// than the digits), measured in the banner's box, which is shown whichever
// form is (the text banner is hidden under the SVG).
const kProbeCells = { braille: "\u28ff", quadrant: "\u2599", half: "\u2588" };
// By cell and the banner's font size (which the window's width and the zoom
// set); emptied when the browser has loaded a font.
const cellWidths = new Map();
function cellWidth(format) {
  const cell = kProbeCells[format] ?? "0";
  const key = `${cell}/${getComputedStyle($("banner")).fontSize}`;
  let width = cellWidths.get(key);
  if (width === undefined || width === 0) {
    const probe = document.createElement("span");
    probe.textContent = cell.repeat(50);
    probe.className = "probe";
    $("figure").append(probe);
    width = probe.getBoundingClientRect().width / 50;
    probe.remove();
    cellWidths.set(key, width);
  }
  return width;
}

// The columns of "fit": as many as the banner's box shows without scrolling,
// in the cells of the form shown (the SVG's dots are as wide as the text
// form's columns).
let fitCache = null;
function fitColumns(format = currentFormat()) {
  const figure = $("figure");
  const key = `${figure.clientWidth}/${format}/${getComputedStyle($("banner")).fontSize}`;
  if (fitCache === null || fitCache.key !== key) {
    const style = getComputedStyle($("banner"));
    const inner = figure.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const ch = cellWidth(format === "svg" ? "text" : format);
    fitCache = { key, columns: Math.max(14, Math.min(256, Math.floor(inner / ch))) };
  }
  return fitCache.columns;
}

function currentFormat() {
  return formRadios().find((r) => r.checked)?.value ?? "text";
}

const columnsOf = (s) => (s.width === "fit" ? fitColumns(s.format) : Number(s.width));

// The words common to every form, as `muntal` takes them on the command line.
function baseWords(s) {
  const words = ["--encoding=utf8", `--width=${columnsOf(s)}`];
  if (s.ink !== "") words.push(`--ink=${s.ink}`);
  if (s.latin) words.push("--latin");
  if (s.modern) words.push("--all-syllables");
  if (s.align !== "left") words.push(`--align=${s.align}`);
  if (s.wrap !== "") words.push(`--wrap=${s.wrap}`);
  if (s.spacing !== "") words.push(`--spacing=${s.spacing}`);
  if (s.letters !== "") words.push(`--letter-spacing=${s.letters}`);
  if (s.gap !== "") words.push(`--line-gap=${s.gap}`);
  if (s.vertical !== "") words.push(s.vertical === "mixed" ? "--vertical" : `--vertical=${s.vertical}`);
  return [...words, ...effectWords(s)];
}

// The effects' words, in the order the program applies them: the ink's
// shape, the turns, the crop, then the shadow and the frame round it all.
function effectWords(s) {
  const words = [];
  if (s.bold) words.push("--bold");
  if (s.outline) words.push("--outline");
  if (s.flip) words.push("--flip");
  if (s.flop) words.push("--flop");
  if (s.rotate !== "") words.push(`--rotate=${s.rotate}`);
  if (s.crop) words.push("--crop");
  if (s.shadow !== "") {
    words.push(s.shadow === "1,1" ? "--shadow" : `--shadow=${s.shadow}`);
    if (s.shadowInk !== "") words.push(`--shadow-ink=${s.shadowInk}`);
  }
  if (s.border !== "") {
    words.push(s.border === "single" ? "--border" : `--border=${s.border}`);
    if (s.padding !== "") words.push(`--padding=${s.padding}`);
  }
  return words;
}

// Whether the frame or the shadow has a colour of its own.
const hasEffectColours = (s) => (s.border !== "" && s.borderColor !== "") || (s.shadow !== "" && s.shadowColor !== "");

const formOf = (name) => kForms.find((f) => f.name === name) ?? kForms[0];

// The words of the text that is shown (for the SVG form, the text form).
function textWords(s) {
  const form = formOf(s.format);
  return form.image ? baseWords(s) : [...baseWords(s), ...form.words];
}

// The program's colour of the ink: the colour, or the gradient from it
// (black by default) to `to`; "" for none.
function inkSpec(s) {
  if (s.gradient === "" || s.color === "rainbow") return s.color;
  return `${s.color || "black"}:${s.to}`;
}

const isGradient = (s) => inkSpec(s).includes(":");

// The words of the ink's colour and of the background, for the forms that
// take them.
function colourWords(s) {
  const ink = inkSpec(s);
  const words = ink === "" ? [] : [`--color=${ink}`];
  if (isGradient(s)) {
    if (s.gradient !== "horizontal") words.push(`--gradient=${s.gradient}`);
    if (s.per !== "line") words.push(`--gradient-per=${s.per}`);
  }
  if (s.background !== "") words.push(`--background=${s.background}`);
  if (s.shadow !== "" && s.shadowColor !== "") words.push(`--shadow-color=${s.shadowColor}`);
  if (s.border !== "" && s.borderColor !== "") words.push(`--border-color=${s.borderColor}`);
  return words;
}

// The words of the SVG form; the colour is its ink.
function svgWords(s) {
  return [...baseWords(s), "--format=svg", ...colourWords(s)];
}

// The full-height text form draws a frame given last (as the page gives it)
// in box-drawing characters one column and one row thick, where the HTML
// form draws dots (heavy and double thicker); its dots style is dots in both.
const hasCharacterFrame = (s) => s.format === "text" && s.border !== "" && s.border !== "dots";

// The words of the program's HTML form, its <pre> block only; `cells`: with
// a single frame of dots for a frame of characters, so that its dots stand
// where the text form's characters stand (the frame's colour theirs).
function htmlWords(s, { cells = false } = {}) {
  const words = [...baseWords(cells && hasCharacterFrame(s) ? { ...s, border: "single" } : s)];
  if (s.format === "half") words.push("--half");
  const colours = colourWords(s);
  return [...words, "--format=html", "--fragment", ...(inkSpec(s) === "" ? ["--color=default"] : []), ...colours];
}

// The width a link means when it names none: the program's own, on every
// device (a phone's default is to fit the window, a desktop's 80).
const kLinkWidth = "80";

// Text and settings after "#": only what differs from the defaults, and the
// language when it is not the browser's. The width is written whenever it is
// not the program's 80, so that a link opens at the same width on any
// device; with `columns`, a fitted width is written as the columns drawn
// (the link copied for others shows the banner as it is seen here).
function fragmentOf(s, { columns = false } = {}) {
  const params = new URLSearchParams();
  for (const key of Object.keys(defaults)) {
    if (key === "width" || s[key] === defaults[key]) continue;
    if (key in kDependent && s[kDependent[key]] === defaults[kDependent[key]]) continue;
    params.set(key, typeof s[key] === "boolean" ? "1" : s[key]);
  }
  const width = s.width === "fit" && columns ? String(fitColumns(s.format)) : s.width;
  const others = [...params.keys()].length;
  if ((others > 0 || columns || s.width !== defaults.width) && (width !== kLinkWidth || others === 0)) {
    params.set("width", width);
  }
  if (language !== browserLanguage) params.set("lang", language);
  const text = params.toString();
  return text === "" ? "" : "#" + text;
}

// The settings of a fragment, and what in it the page could not take.
function settingsOfFragment(hash) {
  const params = new URLSearchParams(hash.replace(/^#/, ""));
  // A link with settings but no width means the program's width.
  const s = { ...defaults, ...([...params.keys()].some((k) => k !== "lang") ? { width: kLinkWidth } : {}) };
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
  const choices = (id) => [...$(id).options].map((o) => o.value);
  for (const [key, values] of [["wrap", ["", "word"]], ["spacing", ["", "proportional"]],
    ["letters", choices("letter-spacing")], ["gap", choices("line-gap")]]) {
    if (values.includes(s[key])) continue;
    refused.push(t().linkChoice(key, s[key]));
    s[key] = defaults[key];
  }
  if (!kGradients.includes(s.gradient)) {
    refused.push(t().linkChoice("gradient", s.gradient));
    s.gradient = defaults.gradient;
  }
  if (/^#[0-9a-fA-F]{6}$/.test(s.to)) s.to = s.to.toLowerCase();
  else {
    refused.push(t().linkColor(s.to));
    s.to = defaults.to;
  }
  if (!["line", "block"].includes(s.per)) {
    refused.push(t().linkChoice("per", s.per));
    s.per = defaults.per;
  }
  if (/^#[0-9a-fA-F]{6}$/.test(s.background)) s.background = s.background.toLowerCase();
  else if (!["", "none"].includes(s.background)) {
    refused.push(t().linkColor(s.background));
    s.background = defaults.background;
  }
  for (const [key, values] of [["border", kBorders], ["padding", choices("padding")], ["shadow", choices("shadow")],
    ["rotate", choices("rotate")], ["vertical", kVerticals]]) {
    if (values.includes(s[key])) continue;
    refused.push(t().linkChoice(key, s[key]));
    s[key] = defaults[key];
  }
  for (const key of ["borderColor", "shadowColor"]) {
    if (/^#[0-9a-fA-F]{6}$/.test(s[key])) s[key] = s[key].toLowerCase();
    else if (s[key] !== "") {
      refused.push(t().linkColor(s[key]));
      s[key] = defaults[key];
    }
  }
  if (!isInkCharacter(s.shadowInk)) {
    refused.push(t().linkChoice("shadowInk", s.shadowInk));
    s.shadowInk = defaults.shadowInk;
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
  const hue = (kRainbowLastHue * column) / width / 60;
  const sector = Math.floor(hue);
  const up = Math.floor(255 * (hue - sector) + 0.5);
  const down = 255 - up;
  return [[255, up, 0], [down, 255, 0], [0, 255, up], [0, down, 255], [up, 0, 255]][Math.min(sector, 4)];
}

// The colour of the ink at each column (a list, the last one for every column
// after it), as the program colours it, or null without a colour.
function inkColours(s) {
  if (isGradient(s) || hasEffectColours(s)) return ["", ""];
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
function ownColours(s, escaped) {
  if (s.color === "rainbow" || isGradient(s) || hasEffectColours(s)) return ["", ""];
  for (const m of escaped.matchAll(/\x1b\[([0-9;]*)m/g)) {
    const colour = sgrColour(m[1]);
    if (colour !== "") return [colour];
  }
  return ["#000000"];
}

// The runs of each chunk of `source`, text with markup or escapes whose line
// feeds are those of the text shown (cut as chunksOf cuts it), read by
// `parse` only when the chunk is to be drawn: a keystroke redraws few.
function lazyRuns(source, parse) {
  const pieces = chunksOf(source);
  const read = new Map();
  return (i) => {
    let runs = read.get(i);
    if (runs === undefined) {
      runs = i < pieces.length ? parse(pieces[i], i) : [];
      read.set(i, runs);
    }
    return runs;
  };
}

// The runs of `text` in the colours that `runs` give each character at the
// same place, when both have the same lines of the same lengths; else
// `text` uncoloured.
function retext(runs, text) {
  const out = [];
  const chars = [...text];
  let at = 0;
  for (const [colour, piece] of runs) {
    const length = [...piece].length;
    const mine = chars.slice(at, at + length);
    at += length;
    if (mine.length !== length || [...piece].some((c, i) => (c === "\n") !== (mine[i] === "\n"))) {
      return [["", text]];
    }
    out.push([colour, mine.join("")]);
  }
  return at === chars.length ? out : [["", text]];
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
  const near = runsOf ? chunksInSight() : null;
  for (let i = 0; i < chunks.length; ++i) {
    const key = mode + "\0" + chunks[i];
    if (i < old.length && old[i] === key) continue;
    let el = children[i];
    if (!el) {
      el = document.createElement("span");
      el.className = "chunk";
      banner.append(el);
    }
    if (runsOf) {
      const build = () => el.replaceChildren(...runNodes(runsOf(i), mode.startsWith("spans")));
      if (i >= near.first && i <= near.last) {
        dropWaiting(el);
        build();
      } else {
        // Out of sight: the text now, its colours once it comes near.
        el.textContent = chunks[i];
        whenNear(el, build);
      }
    } else {
      dropWaiting(el);
      el.textContent = chunks[i];
    }
    let rows = 0;
    for (let p = chunks[i].indexOf("\n"); p !== -1; p = chunks[i].indexOf("\n", p + 1)) ++rows;
    el.style.setProperty("--rows", String(Math.max(rows, 1)));
  }
  while (children.length > chunks.length) {
    dropWaiting(banner.lastElementChild);
    banner.lastElementChild.remove();
  }
  state.chunks = chunks.map((c) => mode + "\0" + c);
}

// The chunks in the banner's box or a box's height from it, by their rows
// (a row is as high as the banner's font: its lines touch).
function chunksInSight() {
  const figure = $("figure");
  const chunk = kChunkRows * (parseFloat(getComputedStyle($("banner")).fontSize) || 16);
  const first = Math.floor(figure.scrollTop / chunk) - 1;
  return { first, last: first + Math.ceil(figure.clientHeight / chunk) + 2 };
}

// Chunks whose coloured runs wait until they come near the banner's box, so
// that a keystroke that moves every row builds only the rows in sight.
const waiting = new WeakMap();
let chunkObserver = null;
function whenNear(el, build) {
  chunkObserver ??= new IntersectionObserver((entries) => {
    for (const entry of entries) {
      if (!entry.isIntersecting) continue;
      const job = waiting.get(entry.target);
      dropWaiting(entry.target);
      job?.();
    }
  }, { root: $("figure"), rootMargin: "100% 0px" });
  waiting.set(el, build);
  chunkObserver.observe(el);
}

function dropWaiting(el) {
  if (!waiting.has(el)) return;
  waiting.delete(el);
  chunkObserver.unobserve(el);
}

// Characters of the text forms that are ink, as opposed to plain text.
function inkPattern(s) {
  if (s.format === "half") return /[^ \n▀▄█]/;
  if (s.format === "braille") return /[^ \n\u2800-\u28ff]/;
  if (s.format === "quadrant") return /[^ \n\u2580-\u259f]/;
  const ink = [...(s.ink || "@")][0].replace(/[\\\]^-]/g, "\\$&");
  return new RegExp(`[^ \\n${ink}]`, "u");
}

// Sets a property of an element's style ("" removes it) only when it
// changes: a property set again, even to its value, restyles every row.
function setStyle(el, name, value) {
  if (el.style.getPropertyValue(name) === value) return;
  if (value === "") el.style.removeProperty(name);
  else el.style.setProperty(name, value);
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
    mode = many ? `spans:${colourWords(s).join(" ")}` : "runs";
    runsOf = lazyRuns(state.ansi, many ? (piece) => joinRuns(ansiRuns(piece)) : ansiRuns);
    setStyle(banner, "--ink-fill", many ? "none" : gradientOf(colours));
  } else if (state.columns !== null && ok) {
    // A compact form whose rainbow is one colour per cell column: painted
    // as the text forms' rainbow is, on a gradient of those colours.
    colours = state.columns;
    setStyle(banner, "--ink-fill", gradientOf(colours));
    mode = "ink";
  } else if (colours !== null) {
    // Plain text (characters the font lacks, lines copied as they are) keeps
    // the paper's colour; only the program's HTML form tells it from ink.
    const mayHavePlain = s.text.includes("//") || inkPattern(s).test(state.text);
    // A gradient's colours are the HTML form's, dot by dot.
    const many = wide || isGradient(s) || hasEffectColours(s);
    const html = many || (mayHavePlain && (s.format === "text" || s.format === "half"));
    mode = many ? `spans:${colourWords(s).join(" ")}` : html ? "runs" : "ink";
    if (html && hasCharacterFrame(s)) {
      // The frame's characters take the colours of a single frame of dots.
      const run = muntal.run(htmlWords(s, { cells: true }), s.text);
      const shown = chunksOf(state.text);
      runsOf = lazyRuns(htmlBody(decodeText(run.output)), (piece, i) => retext(htmlBodyRuns(piece), shown[i] ?? ""));
    } else if (html) {
      const run = muntal.run(htmlWords(s), s.text);
      runsOf = lazyRuns(htmlBody(decodeText(run.output)), htmlBodyRuns);
    }
    setStyle(banner, "--ink-fill", many ? "none" : gradientOf(colours));
  }
  showText(state.text, mode, runsOf);
  banner.classList.toggle("coloured", colours !== null && !wide && !mode.startsWith("spans"));
  setStyle(banner, "--chunk-width", `${columnsOf(s)}ch`);
  // The background chosen is the paper; else white paper under colours, dark
  // under one light colour.
  const background = /^#/.test(s.background) ? s.background : null;
  const paper = background !== null ? (isLight(background) ? "light" : "dark")
    : colours === null ? "" : colours.length === 1 && isLight(colours[0]) ? "dark" : "light";
  setStyle(figure, "--paper-colour", background ?? "");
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

const kActions = ["copy", "copy-html", "copy-ansi", "copy-image", "download-txt", "download-svg", "download-png",
  "copy-link"];

// Redraws; a text too long for the browser's memory (the WebAssembly module
// cannot grow further) is said in words, and the last banner stays.
const isMemoryFailure = (e) => e instanceof WebAssembly.RuntimeError || e instanceof RangeError ||
  e?.name === "MuntalError";

function redraw() {
  try {
    redrawNow();
  } catch (e) {
    if (!isMemoryFailure(e)) throw e;
    showMessage(`${t().tooBig}\n${t().programSays(String(e.message ?? e))}`, true);
    for (const id of kActions) $(id).disabled = id !== "copy-link";
  }
}

// Sets the SVG shown to the size of the text form: one dot as wide as one
// of its columns.
function scaleSvg(box) {
  const root = box.firstElementChild;
  const view = (root?.getAttribute("viewBox") ?? "").trim().split(/[\s,]+/).map(Number);
  if (!root || !(view[2] > 0)) return;
  const dot = cellWidth("text");
  root.style.width = `${view[2] * dot}px`;
  root.style.height = `${view[3] * dot}px`;
}

function redrawNow() {
  updateMeter();
  if (muntal === null) return;
  const s = readSettings();
  const problems = Object.entries(kProblems).map(([id, problem]) => fieldProblem(id, problem(s)));
  if (anyProblem(s)) {
    // The last good banner stays while the field is being edited.
    const said = problems.filter((p) => p !== "");
    if (said.length > 0) showMessage([...said, ...(state.good ? [t().keptBanner] : [])].join(" "), true);
    else showMessage("", false);
    return;
  }
  if (s.width === "fit") $("width").value = String(fitColumns(s.format));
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
  if (run === null && form.colour === "ansi" && s.color === "rainbow" && !cellsInText && !hasEffectColours(s)) {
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
  if (run === null && form.colour === "ansi" && (inkSpec(s) !== "" || hasEffectColours(s))) {
    // One run in colour gives both the text and its colours.
    run = muntal.run([...words, ...colourWords(s).filter((w) => !w.startsWith("--background="))], s.text);
    const escaped = decodeText(run.output);
    const scan = s.color === "rainbow" ? columnScan(escaped) : null;
    if (scan !== null) {
      state.columns = scan.colours;
      state.text = scan.text;
    } else {
      // The escaped text; its runs are read chunk by chunk as drawn.
      state.ansi = escaped;
      state.text = escaped.replace(/\x1b\[[0-9;]*m/g, "");
    }
  } else if (run === null || (form.image && run.status !== 0)) {
    run = muntal.run(words, s.text);
    state.text = decodeText(run.output);
  }
  const ok = run.status === 0;
  const banner = $("banner");
  const svgImage = $("banner-svg");
  const showSvg = ok && form.image && showSvgIn(svgImage, state.svg);
  if (showSvg) {
    showText("", "plain", null);
    scaleSvg(svgImage);
  }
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
// The strip shows the first syllables of the first line in every form; it is
// drawn after the frame of the banner, and only when what it shows changed.
let previewSettings = null;
function schedulePreviews(s) {
  previewSettings = s;
  if (previewTimer !== null) return;
  previewTimer = requestAnimationFrame(() => setTimeout(() => {
    previewTimer = null;
    try {
      updatePreviews(previewSettings);
    } catch (e) {
      // Out of memory: the previews stay as they were; the banner says why.
      if (!isMemoryFailure(e)) throw e;
      previewKey = "";
    }
  }, 0));
}

// The text of the previews: the words of the first line that the program
// draws within kPreviewColumns; when the first word alone is wider, it is cut
// after a Hangul syllable or before a "-" of YM-Roman, never inside a
// syllable.
let previewTextCache = { key: "", text: "" };
function previewText(s) {
  const first = s.text.split("\n").find((l) => !l.startsWith("//") && l.trim() !== "") ?? "";
  const line = first.trim().slice(0, 64);
  const words = ["--encoding=utf8", "--width=256", "--ink=@"];
  if (s.latin) words.push("--latin");
  if (s.modern) words.push("--all-syllables");
  const key = [...words, line].join("\0");
  if (previewTextCache.key === key) return previewTextCache.text;
  const fits = (end) => {
    const run = muntal.run(words, line.slice(0, end));
    return run.status === 0 && decodeText(run.output).split("\n").every((l) => l.length <= kPreviewColumns);
  };
  let end = 0;
  for (const word of line.matchAll(/\S+/g)) {
    const wordEnd = word.index + word[0].length;
    if (end > 0 && !fits(wordEnd)) break;
    if (end === 0 && !fits(wordEnd)) {
      // The longest cut of the first word that fits (a longer cut is never
      // narrower), else its shortest.
      const cuts = [];
      for (let i = 1; i < wordEnd; ++i) {
        if (/[\uac00-\ud7a3]/.test(line[i - 1]) || line[i] === "-") cuts.push(i);
      }
      let [low, high] = [0, cuts.length - 1];
      end = cuts[0] ?? wordEnd;
      while (low <= high) {
        const mid = (low + high) >> 1;
        if (fits(cuts[mid])) {
          end = cuts[mid];
          low = mid + 1;
        } else {
          high = mid - 1;
        }
      }
      break;
    }
    end = wordEnd;
  }
  previewTextCache = { key, text: line.slice(0, end) };
  return previewTextCache.text;
}

function updatePreviews(s) {
  if (anyProblem(s)) return;
  const text = previewText(s);
  // Turned or written down, a preview would be a tall column: the strip
  // shows the other effects only.
  const base = [...baseWords({ ...s, width: "256", align: "left", rotate: "", vertical: "" })];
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

// A download's name: the first syllables of the text (as the strip shows
// them), without the characters file systems refuse, else "muntal".
function fileName(extension) {
  const stem = previewText(readSettings()).replace(/[\\/:*?"<>|\p{Cc}\p{Cf}]+/gu, "").trim()
    .replace(/\s+/g, "-").replace(/^[.-]+/, "");
  return `${[...stem].slice(0, 40).join("") || "muntal"}.${extension}`;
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

// The runs [colour, text] of a form that colours its own cells, as HTML in
// the manner of the program's HTML form: a <pre> with a span of each colour.
function htmlOfRuns(runs, paper = "") {
  const escape = (text) => text.replace(/[&<>"']/g, (c) => kEscapes[c]);
  const body = runs.map(([colour, text]) =>
    colour === "" ? escape(text) : `<span style="color:${colour}">${escape(text)}</span>`).join("");
  const style = paper === "" ? "" : ` style="background-color:${paper}"`;
  return `<pre class="muntal"${style}>\n${body}</pre>\n`;
}

// The banner as HTML: the program's HTML form for the text forms it has, the
// SVG for the image; the compact forms in a <pre> of the same kind, in the
// colours of their own escapes.
function bannerHtml() {
  const s = readSettings();
  if (formOf(s.format).image) return svgOf(s) ?? "";
  if (s.format === "text" || s.format === "half") return decodeText(muntal.run(htmlWords(s), s.text).output);
  const paper = /^#/.test(s.background) ? s.background : "";
  if (inkSpec(s) !== "" || hasEffectColours(s)) {
    const words = colourWords(s).filter((w) => !w.startsWith("--background="));
    const run = muntal.run([...textWords(s), ...words], s.text);
    if (run.status === 0) return htmlOfRuns(joinRuns(ansiRuns(decodeText(run.output))), paper);
  }
  return htmlOfRuns([["", textOfBanner()]], paper);
}

// Puts `items` (type: text) on the clipboard from the copy event of a
// "copy" command: the markup goes as it is, not read into the page (where
// the page's policy would refuse each style attribute of it). False when the
// browser ran no such event.
function copyThroughEvent(items) {
  let put = false;
  const onCopy = (event) => {
    for (const [type, text] of Object.entries(items)) event.clipboardData.setData(type, text);
    event.preventDefault();
    put = true;
  };
  document.addEventListener("copy", onCopy);
  try {
    document.execCommand("copy");
  } catch {
    put = false;
  } finally {
    document.removeEventListener("copy", onCopy);
  }
  return put;
}

// The banner for a terminal: the program's ANSI escapes around the ink (the
// compact forms colour their own cells), in the colours the terminal may show.
function bannerAnsi() {
  const s = readSettings();
  const words = [...textWords(s)];
  if (!["braille", "quadrant"].includes(formOf(s.format).name)) words.push("--format=ansi");
  words.push(...colourWords(s), `--color-depth=${$("color-depth").value}`);
  const run = muntal.run(words, s.text);
  return run.status === 0 ? decodeText(run.output) : textOfBanner();
}

async function copyHtml() {
  const html = bannerHtml();
  const plain = textOfBanner();
  if (copyThroughEvent({ "text/html": html, "text/plain": plain })) {
    showMessage(t().copied(t().what.html), false);
    return;
  }
  try {
    await navigator.clipboard.write([new ClipboardItem({
      "text/html": new Blob([html], { type: "text/html" }),
      "text/plain": new Blob([plain], { type: "text/plain" }),
    })]);
    showMessage(t().copied(t().what.html), false);
  } catch {
    await copyText(html, "html");
  }
}

// The most pixels of one picture, within what browsers give a canvas: the
// side for more than one pixel a dot, the longest side at all, the area.
const kCanvasSide = 16000;
const kCanvasMaxSide = 32767;
const kCanvasArea = 2.4e8;

// The PNG of the banner: the program's SVG drawn on a canvas at the pixels
// a dot chosen, fewer for a banner too large for one picture. A browser that
// cannot draw the SVG gets its dots painted square by square. Null for a
// banner too large for one picture even at one pixel a dot.
async function pngBlob() {
  const s = readSettings();
  const svg = svgOf(s);
  const box = /viewBox="([^"]*)"/.exec(svg ?? "")?.[1].trim().split(/[\s,]+/).map(Number);
  const canvas = document.createElement("canvas");
  if (box && box[2] > 0 && box[3] > 0) {
    const [width, height] = [Math.ceil(box[2]), Math.ceil(box[3])];
    if (Math.max(width, height) > kCanvasMaxSide || width * height > kCanvasArea) return null;
    const scale = Math.max(1, Math.min(Number($("png-scale").value) || 8,
      Math.floor(kCanvasSide / Math.max(width, height)), Math.floor(Math.sqrt(kCanvasArea / (width * height)))));
    const url = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
    try {
      const image = new Image();
      image.src = url;
      await image.decode();
      canvas.width = width * scale;
      canvas.height = height * scale;
      canvas.getContext("2d").drawImage(image, 0, 0, canvas.width, canvas.height);
    } catch {
      paintDots(canvas, dotsOfBanner());
    } finally {
      URL.revokeObjectURL(url);
    }
  } else {
    paintDots(canvas, dotsOfBanner());
  }
  return new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
}

async function copyImage() {
  if (typeof ClipboardItem !== "function" || !navigator.clipboard?.write ||
      (ClipboardItem.supports && !ClipboardItem.supports("image/png"))) {
    showMessage(t().noImageClipboard, true);
    return;
  }
  const blob = pngBlob();
  try {
    await navigator.clipboard.write([new ClipboardItem({ "image/png": blob.then((b) => b ?? Promise.reject()) })]);
    showMessage(t().copied(t().what.image), false);
  } catch {
    showMessage((await blob) === null ? t().tooBigPicture : t().noImageClipboard, true);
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
  for (const id of ["text", "width", "ink", "shadow-ink"]) {
    $(id).addEventListener("input", (event) => {
      if (id !== "text") {
        complete[id] = false;
        clearTimeout(settleTimers[id]);
        settleTimers[id] = setTimeout(() => {
          complete[id] = true;
          // Only a fault left to report needs a redraw.
          const s = readSettings();
          if (kProblems[id](s)) redraw();
        }, kSettleMs);
      }
      redrawTimed(event);
    });
  }
  for (const id of ["width", "ink", "shadow-ink"]) {
    $(id).addEventListener("change", () => {
      clearTimeout(settleTimers[id]);
      complete[id] = true;
      redraw();
    });
  }
  for (const id of ["latin", "modern", "align", "wrap", "spacing", "letter-spacing", "line-gap", "color",
    "gradient", "gradient-block", "background", "border", "padding", "border-color", "shadow", "shadow-color",
    "bold", "outline", "flip", "flop", "rotate", "crop", "vertical"]) {
    $(id).addEventListener("change", (event) => {
      enableColourControls();
      redrawTimed(event);
    });
  }
  for (const [pick, select] of [["gradient-pick", null], ["background-pick", "background"],
    ["border-color-pick", "border-color"], ["shadow-color-pick", "shadow-color"]]) {
    $(pick).addEventListener("input", (event) => {
      if (select !== null) $(select).value = "custom";
      redrawTimed(event);
    });
  }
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
  $("copy-ansi").addEventListener("click", () => copyText(bannerAnsi(), "ansi"));
  $("copy-image").addEventListener("click", copyImage);
  $("copy-link").addEventListener("click", () => {
    const base = location.href.replace(/#.*$/, "");
    copyText(base + fragmentOf(readSettings(), { columns: true }), "link");
  });
  $("download-txt").addEventListener("click", () =>
    download(fileName("txt"), new Blob([textOfBanner()], { type: "text/plain;charset=utf-8" })));
  $("download-svg").addEventListener("click", () => {
    const svg = svgOf(readSettings());
    if (svg !== null) download(fileName("svg"), new Blob([svg], { type: "image/svg+xml" }));
  });
  $("download-png").addEventListener("click", async () => {
    const blob = await pngBlob();
    if (blob) download(fileName("png"), blob);
    else showMessage(t().tooBigPicture, true);
  });
  $("reset").addEventListener("click", () => {
    writeSettings({ ...defaults, text: boxText() });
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
    if (muntal === null) return;
    if (!$("fit").checked) {
      if (!$("banner-svg").hidden) scaleSvg($("banner-svg"));
      return;
    }
    const before = fitCache?.columns;
    fitCache = null;
    if (fitColumns() !== before) redraw();
  }).observe($("figure"));
  $("zoom").addEventListener("change", () => {
    setStyle($("figure"), "--zoom", $("zoom").value === "1" ? "" : $("zoom").value);
    fitCache = null;
    redraw();
  });
  // A font loaded later (the braille or block cells' fallback) has cells of
  // its own width.
  document.fonts?.addEventListener?.("loadingdone", () => {
    cellWidths.clear();
    fitCache = null;
    if ($("fit").checked) redraw();
    else if (!$("banner-svg").hidden) scaleSvg($("banner-svg"));
  });
  $("full-screen").addEventListener("click", async () => {
    try {
      if (document.fullscreenElement) await document.exitFullscreen();
      else await $("figure").requestFullscreen();
    } catch {
      showMessage(t().noFullScreen, true);
    }
  });
  $("theme").addEventListener("change", () => {
    applyTheme($("theme").value);
    try {
      if ($("theme").value === "") localStorage.removeItem(kThemeKey);
      else localStorage.setItem(kThemeKey, $("theme").value);
    } catch {
      // No storage here (a private window, a file): the choice lasts for this visit.
    }
  });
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

// The page's colours: the system's, or light or dark as chosen (kept in the
// browser's storage for this page, not in links).
const kThemeKey = "muntal-theme";
function applyTheme(theme) {
  if (theme === "light" || theme === "dark") document.documentElement.dataset.theme = theme;
  else delete document.documentElement.dataset.theme;
  $("theme").value = document.documentElement.dataset.theme ?? "";
}

async function start() {
  try {
    applyTheme(localStorage.getItem(kThemeKey));
  } catch {
    applyTheme("");
  }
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
    startup.script = performance.now();
    const program = await import("./muntal.js");
    loaderLoaded = true;
    startup.imported = performance.now();
    await program.init();
    startup.module = performance.now();
    // The functions the page draws with, in an object of its own (the
    // browser test makes its runs fail as a module out of memory fails).
    muntal = { run: program.run, columns: program.columns };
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
  startup.banner = performance.now();
  document.documentElement.dataset.ready = "1";
}

// For the browser test: the program's words for the current settings (text
// and SVG form), the redraw figures and the dots of the shown banner.
window.muntalPage = {
  words: () => state.words,
  svgWords: () => svgWords(readSettings()),
  htmlWords: () => htmlWords(readSettings()),
  ansi: () => bannerAnsi(),
  svg: () => state.svg,
  html: () => bannerHtml(),
  timings: () => timings.slice(),
  dots: () => dotsOfBanner(),
  forms: () => [...availableForms],
  lineLimit: kLineLimit,
  fitColumns: (format) => fitColumns(format),
  program: () => muntal,
  startup: () => ({ ...startup }),
  fileName: (extension) => fileName(extension),
  showSvgIn: (box, svg) => showSvgIn(box, svg),
};

start();
