// muntal for JavaScript: Korean banner letters drawn by the muntal program's
// own code compiled to WebAssembly (muntal.mjs, muntal.wasm), with the
// program's options, bytes and messages. For Node.js 18 and later and for
// browsers:
//
//     import { init, draw } from "muntal";
//     await init();
//     console.log(draw("한글", { format: "half" }));
//
// init() finds muntal.wasm beside this file (import.meta.url) unless it is
// handed in; draw() is synchronous after it.

import createMuntal from "./muntal.mjs";

const encoder = new TextEncoder();
const decoder = new TextDecoder("utf-8");

// The forms whose bytes are not UTF-8 text.
const kBinaryForms = new Set(["png"]);
// Settings handles kept by their options, so that a drawing with the same
// options as one before sets nothing again; the oldest goes past this many.
const kCachedSettings = 64;

const kOk = 0;
const kNoMemory = 3;

let module = null;
let starting = null;
const cache = new Map();

/** An option or a drawing the program refuses; the message is the program's. */
export class MuntalError extends Error {
  constructor(message, status) {
    super(message.replace(/\n+$/, ""));
    this.name = "MuntalError";
    this.status = status;
  }
}

// The bytes of muntal.wasm, or what WebAssembly.instantiate takes, from
// `wasm`: a URL or its text, bytes, a WebAssembly.Module, a Response or a
// promise of one of them; by default the file beside this module.
async function wasmSource(wasm) {
  wasm = await wasm;
  if (wasm === undefined || wasm === null) wasm = new URL("./muntal.wasm", import.meta.url);
  if (typeof wasm === "string") wasm = new URL(wasm, import.meta.url);
  if (wasm instanceof URL) {
    if (wasm.protocol === "file:") {
      const { readFile } = await import("node:fs/promises");
      return readFile(wasm);
    }
    wasm = await fetch(wasm);
  }
  if (typeof Response !== "undefined" && wasm instanceof Response) {
    if (!wasm.ok) throw new Error(`muntal.wasm did not load: ${wasm.status} ${wasm.statusText}`.trim());
    return wasm.arrayBuffer();
  }
  return wasm;
}

/**
 * Loads the WebAssembly module, once; later calls return at once. `options.wasm`
 * hands in muntal.wasm (URL, bytes, WebAssembly.Module or Response) where it
 * is not beside this file.
 */
export function init(options = {}) {
  if (module !== null) return Promise.resolve();
  starting ??= start(options.wasm).catch((e) => {
    starting = null;
    throw e;
  });
  return starting;
}

async function start(wasm) {
  const source = await wasmSource(wasm);
  // The loader waits for instantiateWasm's callback; a failure is raced in.
  let refuse;
  const refused = new Promise((_, reject) => (refuse = reject));
  const made = createMuntal({
    instantiateWasm(imports, done) {
      const instantiated =
        source instanceof WebAssembly.Module
          ? WebAssembly.instantiate(source, imports).then((instance) => ({ instance, module: source }))
          : WebAssembly.instantiate(source, imports);
      instantiated.then(({ instance, module: compiled }) => done(instance, compiled), refuse);
      return {};
    },
  });
  module = await Promise.race([made, refused]);
}

function loaded() {
  if (module === null) throw new Error("muntal: call and await init() before drawing");
  return module;
}

// Copies `bytes` into the module's memory; the caller frees the pointer.
function copyIn(m, bytes) {
  const p = m._malloc(Math.max(bytes.length, 1));
  if (p === 0) throw new MuntalError("muntal: out of memory", kNoMemory);
  m.HEAPU8.set(bytes, p);
  return p;
}

function cString(m, text) {
  return copyIn(m, encoder.encode(text + "\0"));
}

function readString(m, p) {
  let end = p;
  while (m.HEAPU8[end] !== 0) ++end;
  return decoder.decode(m.HEAPU8.subarray(p, end));
}

// {status, output: Uint8Array, errors: string} of a result, which is freed.
function take(m, r) {
  if (r === 0) throw new MuntalError("muntal: out of memory", kNoMemory);
  try {
    // HEAPU8 is read afresh: the memory may have grown during the run.
    const op = m._muntal_result_output(r);
    const output = m.HEAPU8.slice(op, op + m._muntal_result_output_size(r));
    const ep = m._muntal_result_errors(r);
    const errors = decoder.decode(m.HEAPU8.subarray(ep, ep + m._muntal_result_errors_size(r)));
    return { status: m._muntal_result_status(r), output, errors };
  } finally {
    m._muntal_result_free(r);
  }
}

// "noOptionLines" and "no_option_lines" are the option "no-option-lines".
function optionName(key) {
  return key.replace(/_/g, "-").replace(/[A-Z]/g, (c) => "-" + c.toLowerCase());
}

// The options that are set, as [name, value] with null for an option
// without a value; false, null and undefined leave an option out.
function optionList(options) {
  const list = [];
  for (const [key, value] of Object.entries(options ?? {})) {
    if (value === false || value === null || value === undefined) continue;
    list.push([optionName(key), value === true ? null : String(value)]);
  }
  return list;
}

// A settings handle for `list`, made once.
function settingsFor(m, list) {
  const key = JSON.stringify(list);
  const kept = cache.get(key);
  if (kept !== undefined) {
    // The most recently used last.
    cache.delete(key);
    cache.set(key, kept);
    return kept;
  }
  const s = m._muntal_settings_new();
  if (s === 0) throw new MuntalError("muntal: out of memory", kNoMemory);
  try {
    for (const [name, value] of list) {
      const np = cString(m, name);
      const vp = value === null ? 0 : cString(m, value);
      let status;
      try {
        status = m._muntal_set(s, np, vp);
      } finally {
        m._free(np);
        if (vp !== 0) m._free(vp);
      }
      if (status !== kOk) throw new MuntalError(readString(m, m._muntal_settings_error(s)), status);
    }
  } catch (e) {
    m._muntal_settings_free(s);
    throw e;
  }
  cache.set(key, s);
  if (cache.size > kCachedSettings) {
    const [oldest, handle] = cache.entries().next().value;
    cache.delete(oldest);
    m._muntal_settings_free(handle);
  }
  return s;
}

/**
 * Draws `text` (a string, or bytes as the program reads them) as the program
 * draws its standard input with these options (the long options' names, in
 * camelCase or as spelled: format, color, width, align, half, ink, font,
 * latin, noOptionLines...). Returns the drawing as a string, or its bytes for
 * a form that is not text; throws MuntalError with the program's message.
 */
export function draw(text, options = {}) {
  const m = loaded();
  if (typeof text !== "string" && !(text instanceof Uint8Array)) {
    throw new TypeError("muntal: the text must be a string or a Uint8Array");
  }
  const list = optionList(options);
  const s = settingsFor(m, list);
  const bytes = typeof text === "string" ? encoder.encode(text) : text;
  const tp = copyIn(m, bytes);
  const rp = m._malloc(4);
  let r;
  try {
    m._muntal_draw(s, tp, bytes.length, rp);
    r = m.HEAPU32[rp >> 2];
  } finally {
    m._free(tp);
    m._free(rp);
  }
  const { status, output, errors } = take(m, r);
  if (status !== kOk) throw new MuntalError(errors, status);
  const format = list.findLast(([name]) => name === "format")?.[1]?.toLowerCase();
  return kBinaryForms.has(format) ? output : decoder.decode(output);
}

/**
 * Runs the program as `muntal WORD... < input` runs it, from its classic
 * defaults: {status, output: Uint8Array, errors: string}. `input` is a
 * string (sent as UTF-8) or bytes.
 */
export function run(words, input = "") {
  const m = loaded();
  const wordBytes = encoder.encode(words.map((w) => w + "\0").join(""));
  const inputBytes = typeof input === "string" ? encoder.encode(input) : input;
  const wp = copyIn(m, wordBytes);
  const ip = copyIn(m, inputBytes);
  let r = 0;
  try {
    r = m._muntal_run(wp, wordBytes.length, ip, inputBytes.length);
  } finally {
    m._free(wp);
    m._free(ip);
  }
  return take(m, r);
}

/** Terminal columns (0, 1 or 2) the program gives a code point. */
export function columns(codePoint) {
  return loaded()._muntal_char_columns(codePoint);
}

/** The version of muntal drawing, "1.0.0". */
export function version() {
  const m = loaded();
  return readString(m, m._muntal_version());
}
