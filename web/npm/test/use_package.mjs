// The npm package as a user meets it, run from a fresh project into which the
// packed tarball was installed: a Node.js script and a page in headless
// Chromium (served from the project, the package imported through an import
// map, as a page without a bundler does) each draw a table of texts and
// options, and each drawing must be byte for byte what the program prints
// (MUNTAL_BINARY, --encoding=utf8, the text on standard input). Errors must
// carry the program's message. puppeteer-core comes from MUNTAL_PUPPETEER
// (web/test's node_modules).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { delimiter, extname, join, resolve, sep } from "node:path";
import { pathToFileURL } from "node:url";
import { MuntalError, draw, init, version } from "muntal";

const binary = process.env.MUNTAL_BINARY;
const cases = [
  ["한글", {}],
  ["한글", { format: "half" }],
  ["한글", { format: "ansi", color: "red" }],
  ["한글", { format: "html" }],
  ["한글", { format: "html", fragment: true }],
  ["한글", { format: "svg" }],
  ["한글", { format: "svg", color: "#336699" }],
  ["한글", { format: "braille" }],
  ["한글", { format: "quadrant" }],
  ["한글", { color: "rainbow" }],
  ["한글", { format: "ansi", color: "red", colorDepth: 256 }],
  ["한글 han-geul", { width: 20, align: "right" }],
  ["한글", { half: true, ink: "#" }],
  ["한글", { ink: "█" }],
  ["USA han-geul", { latin: true }],
  ["가\n//banc=*\n나\n", { noOptionLines: true }],
  ["가\n//banc=*\n나\n", {}],
];

function words(options) {
  const list = ["--encoding=utf8"];
  for (const [key, value] of Object.entries(options)) {
    const name = key.replace(/[A-Z]/g, (c) => "-" + c.toLowerCase());
    list.push(value === true ? `--${name}` : `--${name}=${value}`);
  }
  return list;
}

// The program as the library runs it: under a UTF-8 locale (where, for one,
// lines break between words).
function program(text, options) {
  const r = spawnSync(binary, words(options), { input: Buffer.from(text), env: { LC_ALL: "C.UTF-8" } });
  return { status: r.status, out: r.stdout.toString("utf8"), err: r.stderr.toString("utf8") };
}

// Node.js
await init();
await init(); // once is enough; again does nothing
assert.equal(version(), JSON.parse(readFileSync("node_modules/muntal/package.json", "utf8")).version);
for (const [text, options] of cases) {
  const want = program(text, options);
  assert.equal(want.status, 0, want.err);
  assert.equal(draw(text, options), want.out, `${text} ${JSON.stringify(options)}`);
  assert.equal(draw(new TextEncoder().encode(text), options), want.out);
}
const refused = program("a", { format: "gif" });
assert.throws(
  () => draw("한글", { format: "gif" }),
  (e) => e instanceof MuntalError && e.message === refused.err.replace(/\n+$/, "") && e.status === 1,
);
assert.throws(
  () => draw("한글", { bogus: true }),
  (e) => e instanceof MuntalError && e.status === 2,
);
assert.throws(() => draw(42), TypeError);
console.log(`Node.js: ${cases.length} texts and options, the program's bytes; errors its messages`);

// A browser: the project served on 127.0.0.1.
const root = resolve(".");
const kTypes = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".wasm": "application/wasm",
};
const server = createServer((req, res) => {
  const file = resolve(root, "." + new URL(req.url, "http://x").pathname);
  if (!file.startsWith(root + sep) || !existsSync(file) || !statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { "Content-Type": kTypes[extname(file)] || "application/octet-stream" });
  res.end(readFileSync(file));
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const { default: puppeteer } = await import(
  pathToFileURL(join(process.env.MUNTAL_PUPPETEER, "puppeteer-core", "lib", "esm", "puppeteer", "puppeteer-core.js"))
);
function findChromium() {
  if (process.env.MUNTAL_CHROMIUM) return process.env.MUNTAL_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    for (const dir of (process.env.PATH || "").split(delimiter)) {
      if (dir && existsSync(join(dir, name))) return join(dir, name);
    }
  }
  throw new Error("no Chromium found: install Debian's chromium or set MUNTAL_CHROMIUM");
}
const args = ["--headless", "--disable-gpu", "--no-first-run", "--proxy-server=127.0.0.1:9"];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args });
try {
  const page = await browser.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(String(e)));
  await page.goto(`http://127.0.0.1:${server.address().port}/page.html`);
  await page.waitForFunction(() => window.drawn !== undefined, { timeout: 15000 });
  assert.deepEqual(problems, []);
  const shown = await page.evaluate(async (cases) => window.drawn(cases), cases);
  for (let i = 0; i < cases.length; ++i) {
    assert.equal(shown[i], program(...cases[i]).out, `browser: ${JSON.stringify(cases[i])}`);
  }
  assert.equal(await page.evaluate(() => window.refused()), refused.err.replace(/\n+$/, ""));
  console.log(`Chromium: ${cases.length} texts and options, the program's bytes; errors its messages`);
} finally {
  await browser.close();
  server.close();
}
