#!/usr/bin/env node
// Speed of the npm package in Node.js: init() (the module's import, reading
// muntal.wasm and instantiating it, measured in fresh processes) and
// draw("한글") after init (the median of many calls, after a warm-up), in
// each form. Goals: init under 50 ms, draw under 0.1 ms.
//
//     node bench/library_speed.mjs [--runs 2000] [--inits 15] [--package DIR]
//
// DIR is the package folder (web/npm, built by web/build) or an installed
// node_modules/muntal.
import { spawnSync } from "node:child_process";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const at = argv.indexOf(name);
  return at >= 0 ? argv[at + 1] : fallback;
};
const runs = Number(option("--runs", 2000));
const inits = Number(option("--inits", 15));
const root = dirname(dirname(fileURLToPath(import.meta.url)));
const packageDir = resolve(option("--package", join(root, "web", "npm")));
const moduleUrl = pathToFileURL(join(packageDir, "muntal.js")).href;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

if (argv.includes("--one-init")) {
  const t0 = performance.now();
  const { init } = await import(moduleUrl);
  await init();
  process.stdout.write(String(performance.now() - t0));
  process.exit(0);
}

const initTimes = [];
for (let i = 0; i < inits; ++i) {
  const r = spawnSync(process.execPath, [fileURLToPath(import.meta.url), "--one-init", "--package", packageDir]);
  initTimes.push(Number(r.stdout.toString()));
}
const { init, draw, version } = await import(moduleUrl);
await init();
console.log(`muntal ${version()} in Node.js ${process.version}; ${packageDir}`);
console.log(`init (import + muntal.wasm + instantiate), median of ${inits} fresh processes: ${median(initTimes).toFixed(2)} ms`);
console.log("| form | draw('한글') median µs | 90th pct µs |");
console.log("|---|---:|---:|");
for (const options of [{}, { format: "half" }, { format: "svg" }, { format: "html" }, { color: "rainbow" }]) {
  for (let i = 0; i < 200; ++i) draw("한글", options);
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const t0 = performance.now();
    draw("한글", options);
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  const label = JSON.stringify(options);
  console.log(`| ${label} | ${(median(times) * 1000).toFixed(1)} | ${(times[Math.floor(runs * 0.9)] * 1000).toFixed(1)} |`);
}
