// The WebAssembly build of muntal (muntal.js and muntal.wasm, made from
// driver/api.h) as one JavaScript call: option words and text in, the bytes the
// command-line program would print, its messages and its exit status out.

/* global createMuntal */

const encoder = new TextEncoder();
const decoder = new TextDecoder("utf-8");

// Loads the module; muntal.js must have been loaded as a script before.
export async function loadMuntal() {
  if (typeof createMuntal !== "function") {
    throw new Error("muntal.js is missing: build the page first (see the README)");
  }
  const m = await createMuntal();

  // Copies `bytes` into the module's memory; the caller frees the pointer.
  function copyIn(bytes) {
    const p = m._malloc(Math.max(bytes.length, 1));
    if (p === 0) throw new Error("out of memory");
    m.HEAPU8.set(bytes, p);
    return p;
  }

  // Runs `muntal WORD... < input` and returns
  // {status, output: Uint8Array, errors: string}. `input` is a string (sent
  // as UTF-8) or a Uint8Array.
  function run(words, input) {
    const wordBytes = encoder.encode(words.map((w) => w + "\0").join(""));
    const inputBytes = typeof input === "string" ? encoder.encode(input) : input;
    const wp = copyIn(wordBytes);
    const ip = copyIn(inputBytes);
    let r = 0;
    try {
      r = m._muntal_run(wp, wordBytes.length, ip, inputBytes.length);
    } finally {
      m._free(wp);
      m._free(ip);
    }
    if (r === 0) throw new Error("out of memory");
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

  // Terminal columns (0, 1 or 2) the program gives a code point.
  function columns(codePoint) {
    return m._muntal_char_columns(codePoint);
  }

  return { run, columns };
}

// The text of UTF-8 bytes; invalid sequences become U+FFFD.
export function decodeText(bytes) {
  return decoder.decode(bytes);
}
