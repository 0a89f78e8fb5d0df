// The page in Firefox (Debian's firefox-esr, or MUNTAL_FIREFOX), driven by
// puppeteer-core over WebDriver BiDi: the settings come from the address
// after "#", the text is typed, and the banner shown in every form must be,
// byte for byte, what the command-line program prints for the same words;
// "fit the window" must fit, the strip must show the text in every form, no
// request may leave the machine and the page may log no error. The fuller
// test of every control runs in Chromium (browser_test.mjs).
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, dirname, extname, join, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = dirname(fileURLToPath(import.meta.url));
const webDir = resolve(here, "..");
const binary = process.env.MUNTAL_BINARY || join(webDir, "..", "build", "muntal");
const kWait = 30000;

function findFirefox() {
  if (process.env.MUNTAL_FIREFOX) return process.env.MUNTAL_FIREFOX;
  for (const name of ["firefox-esr", "firefox"]) {
    for (const dir of (process.env.PATH || "").split(delimiter)) {
      if (dir && existsSync(join(dir, name))) return join(dir, name);
    }
  }
  return null;
}

function cli(words, text) {
  const r = spawnSync(binary, words, {
    input: Buffer.from(text, "utf8"),
    env: { PATH: process.env.PATH, LC_ALL: "C" },
  });
  if (r.error) throw r.error;
  return r.stdout.toString("utf8");
}

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
};

// Settings as the address names them, and the program's words for them.
const cases = [
  { text: "an-nyeong-ha-se-yo", link: {}, words: [] },
  { text: "안녕하세요\n한글 Seoul 2026", link: { width: "60", ink: "#" }, words: ["--width=60", "--ink=#"] },
  { text: "han-geul 한글", link: { format: "half", color: "red" }, words: ["--half"] },
  {
    text: "무지개 mu-ji-gae",
    link: { format: "braille", color: "rainbow", align: "right" },
    words: ["--align=right", "--format=braille"],
  },
  { text: "sa-rang", link: { format: "quadrant", color: "#0b57d0" }, words: ["--format=quadrant"] },
  {
    text: "an-nyeong-ha-se-yo sa-rang-hae-yo",
    link: { width: "50", wrap: "word", latin: "1" },
    words: ["--width=50", "--latin", "--wrap=word"],
  },
  { text: "바다 ba-da", link: { color: "red", gradient: "diagonal", to: "#0000ee" }, words: [] },
  {
    text: "사랑 sa-rang",
    link: { border: "rounded", padding: "1", shadow: "2,2", shadowInk: ".", bold: "1" },
    words: ["--bold", "--shadow=2,2", "--shadow-ink=.", "--border=rounded", "--padding=1"],
  },
  {
    text: "세로쓰기 Test",
    link: { vertical: "mixed", flop: "1", crop: "1" },
    words: ["--vertical", "--flop", "--crop"],
  },
];

const firefox = findFirefox();

describe("muntal page in Firefox", { skip: firefox === null && "no Firefox (install firefox-esr)" }, () => {
  let server;
  let origin;
  let browser;
  let profile;
  const offsite = [];
  const errors = [];

  before(async () => {
    assert.ok(existsSync(binary), `${binary} is missing: build the program first`);
    server = createServer((req, res) => {
      const file = resolve(webDir, "." + decodeURIComponent(new URL(req.url, "http://localhost").pathname));
      if (!file.startsWith(webDir + sep) || !existsSync(file) || !statSync(file).isFile()) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { "Content-Type": kTypes[extname(file)] || "application/octet-stream" });
      res.end(readFileSync(file));
    });
    await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
    origin = `http://127.0.0.1:${server.address().port}`;
    profile = mkdtempSync(join(tmpdir(), "muntal-firefox-"));
    browser = await puppeteer.launch({
      browser: "firefox",
      executablePath: firefox,
      headless: true,
      userDataDir: profile,
      // Nothing may reach another machine: every request but the loopback
      // ones goes to a closed local port.
      extraPrefsFirefox: {
        "network.proxy.type": 1,
        "network.proxy.http": "127.0.0.1",
        "network.proxy.http_port": 9,
        "network.proxy.ssl": "127.0.0.1",
        "network.proxy.ssl_port": 9,
        "network.proxy.no_proxies_on": "127.0.0.1, localhost",
        "network.proxy.allow_hijacking_localhost": false,
      },
    });
  });

  after(async () => {
    await browser?.close();
    server?.close();
    if (profile) rmSync(profile, { recursive: true, force: true });
  });

  async function openPage(fragment = "", viewport = { width: 1200, height: 900 }) {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    page.on("request", (r) => {
      const url = r.url();
      if (!url.startsWith(origin + "/") && !url.startsWith("blob:") && !url.startsWith("data:")) offsite.push(url);
    });
    page.on("pageerror", (e) => errors.push(String(e)));
    page.on("console", (m) => {
      if (m.type() === "error") errors.push(m.text());
    });
    await page.goto(`${origin}/index.html${fragment}`);
    await page.waitForSelector("html[data-ready]", { timeout: kWait });
    return page;
  }

  // Types `text` into the emptied box, Enter between lines.
  async function typeText(page, text) {
    await page.$eval("#text", (el) => {
      el.value = "";
      el.dispatchEvent(new Event("input"));
    });
    await page.focus("#text");
    const lines = text.split("\n");
    for (let i = 0; i < lines.length; ++i) {
      if (i > 0) await page.keyboard.press("Enter");
      await page.keyboard.type(lines[i]);
    }
    assert.equal(await page.$eval("#text", (el) => el.value), text);
  }

  test("every form shows the program's bytes for the text typed and the settings of the link", async () => {
    for (const c of cases) {
      const p = await openPage("#" + new URLSearchParams(c.link));
      await typeText(p, c.text);
      const words = [
        "--encoding=utf8",
        ...(c.words.some((w) => w.startsWith("--width=")) ? [] : ["--width=80"]),
        ...(c.link.ink ? [] : ["--ink=@"]),
        ...c.words,
      ];
      // The page's order: width, ink, then the rest.
      const page = await p.evaluate(() => window.muntalPage.words());
      assert.deepEqual([...page].sort(), [...words].sort(), JSON.stringify(c.link));
      const shown = await p.$eval("#banner", (el) => el.textContent);
      assert.equal(shown, cli(page, c.text), JSON.stringify(c.link));
      // The same text as the SVG form.
      await p.click("#format-svg");
      const svg = await p.evaluate(() => window.muntalPage.svg());
      assert.equal(svg, cli(await p.evaluate(() => window.muntalPage.svgWords()), c.text), "the SVG");
      assert.equal(await p.$eval("#banner-svg", (el) => el.hidden), false);
      await p.close();
    }
  });

  test("fit the window fits the banner's box; the strip shows the text in every form", async () => {
    const p = await openPage("", { width: 375, height: 740 });
    await typeText(p, "안녕하세요 an-nyeong");
    if (!(await p.$eval("#fit", (el) => el.checked))) await p.click("#fit");
    for (const format of await p.evaluate(() => window.muntalPage.forms())) {
      await p.click(`#format-${format}`);
      await p.evaluate(() => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0))));
      const got = await p.evaluate(() => {
        const figure = document.getElementById("figure");
        return { box: figure.clientWidth, scroll: figure.scrollWidth, width: document.getElementById("width").value };
      });
      assert.ok(got.scroll <= got.box, `${format}: ${got.scroll} px in ${got.box}`);
      if (format !== "svg") {
        assert.equal(
          await p.$eval("#banner", (el) => el.textContent),
          cli(await p.evaluate(() => window.muntalPage.words()), "안녕하세요 an-nyeong"),
          format,
        );
      }
      const preview = await p.$eval(`#format-${format}`, (el) => {
        const shown = el.closest("label").querySelector(".preview");
        return shown.querySelector("svg") ? "svg" : shown.textContent;
      });
      assert.ok(preview === "svg" || preview.trim() !== "", `${format}: a preview`);
    }
    await p.close();
  });

  test("no request left the machine and the page logged no error", () => {
    assert.deepEqual(offsite, []);
    assert.deepEqual(errors, []);
  });
});
