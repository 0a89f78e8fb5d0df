// Types of the muntal package (muntal.js).

/** The options of a drawing: the program's long options, in camelCase or as spelled. */
export interface DrawOptions {
  // BEGIN made by muntal-lists: forms
  /** The output form, one of "text", "half", "ansi", "html", "svg", "braille", "quadrant", "sextant", "irc", "bbcode", "png"; "text" is the default. */
  format?: string;
  // END made by muntal-lists: forms
  /** Ink colour of every form but text and half: a name, "#rrggbb", "rainbow", "default", or a gradient "red:blue". */
  color?: string;
  /** The banner's width in columns. */
  width?: number | string;
  /** "left", "center" or "right". */
  align?: string;
  /** Half-height block characters. */
  half?: boolean;
  /** The ink character of the text form. */
  ink?: string;
  /** An installed font's name or file (not in the WebAssembly build, which has only the classic font). */
  font?: string;
  /** Any other long option: true for one without a value; false, null and undefined leave it out. */
  [option: string]: string | number | boolean | null | undefined;
}

export interface InitOptions {
  /** muntal.wasm where it is not beside muntal.js: a URL, its bytes, a compiled module or a response. */
  wasm?:
    | string
    | URL
    | ArrayBuffer
    | Uint8Array
    | WebAssembly.Module
    | Response
    | Promise<ArrayBuffer | Uint8Array | WebAssembly.Module | Response>;
}

/** One run of the program: its exit status, standard output and standard error. */
export interface RunResult {
  status: number;
  output: Uint8Array;
  errors: string;
}

/** An option or a drawing the program refuses; `message` is the program's. */
export class MuntalError extends Error {
  /** 1: the program refuses it; 2: not an option, or a bad argument; 3: out of memory. */
  readonly status: number;
}

/** Loads the WebAssembly module, once; later calls return at once. */
export function init(options?: InitOptions): Promise<void>;

/**
 * Draws `text` as the program draws its standard input with these options: a string, or the
 * bytes for a form that is not text.
 */
export function draw(text: string | Uint8Array, options: DrawOptions & { format: "png" }): Uint8Array;
export function draw(text: string | Uint8Array, options?: DrawOptions): string;

/** Runs the program as `muntal WORD... < input` runs it, from its classic defaults. */
export function run(words: string[], input?: string | Uint8Array): RunResult;

/** Terminal columns (0, 1 or 2) the program gives a code point. */
export function columns(codePoint: number): number;

/** The version of muntal drawing. */
export function version(): string;
