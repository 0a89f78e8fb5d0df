// The dots of a banner and a picture of them: read from the program's SVG
// form, where one unit is one dot, the ink is paths of rectangles and plain
// text is <text> stretched over its columns; painted on a canvas square dot
// by square dot. The coloured text form: the runs of the program's HTML form.

// Reads the SVG `svg` into {width, height, dots, texts, ink}: `dots` holds one
// byte per dot (1 for ink), row after row; `texts` the plain texts with the
// dot they start at, the columns they cover and their baseline; `ink` the fill
// of the dots (a colour, or {x1, x2, stops} of the rainbow's gradient).
export function svgDots(svg) {
  const doc = new DOMParser().parseFromString(svg, "image/svg+xml");
  const root = doc.documentElement;
  const box = (root.getAttribute("viewBox") ?? "0 0 1 1")
    .trim()
    .split(/[\s,]+/)
    .map(Number);
  const width = Math.max(1, Math.ceil(box[2]));
  const height = Math.max(1, Math.ceil(box[3]));
  const dots = new Uint8Array(width * height);
  const fill = (x0, y0, x1, y1) => {
    for (let y = Math.max(0, y0); y < Math.min(height, y1); ++y) {
      for (let x = Math.max(0, x0); x < Math.min(width, x1); ++x) dots[y * width + x] = 1;
    }
  };
  const group = root.querySelector("g[shape-rendering]");
  for (const path of group?.querySelectorAll("path") ?? []) {
    // The program writes each run as "Mx yhNv1h-Nz".
    for (const m of path.getAttribute("d").matchAll(/M(\d+) (\d+)h(\d+)v(\d+)/g)) {
      const [x, y, w, h] = m.slice(1).map(Number);
      fill(x, y, x + w, y + h);
    }
  }
  const texts = [...root.querySelectorAll("text")].map((t) => ({
    x: Number(t.getAttribute("x")),
    baseline: Number(t.getAttribute("y")),
    columns: Number(t.getAttribute("textLength")),
    text: t.textContent,
  }));
  let ink = group?.getAttribute("fill") ?? "#000000";
  const gradient = doc.querySelector("linearGradient");
  if (ink.startsWith("url(") && gradient) {
    ink = {
      x1: Number(gradient.getAttribute("x1")),
      x2: Number(gradient.getAttribute("x2")),
      stops: [...gradient.querySelectorAll("stop")].map((stop) => [
        parseFloat(stop.getAttribute("offset")) / 100,
        stop.getAttribute("stop-color"),
      ]),
    };
  }
  return { width, height, dots, texts, ink };
}

// The pixels of one dot: 8, or fewer for banners too big for a canvas.
export function dotScale(grid) {
  const largest = Math.max(grid.width, grid.height, 1);
  return Math.max(1, Math.min(8, Math.floor(16000 / largest)));
}

// Paints `grid` (from svgDots) on `canvas`: square dots of its ink on
// `paper`, the plain texts in `textInk` in the system's monospace font.
export function paintDots(canvas, grid, { paper = "#ffffff", textInk = "#000000" } = {}) {
  const scale = dotScale(grid);
  canvas.width = grid.width * scale;
  canvas.height = grid.height * scale;
  const ctx = canvas.getContext("2d");
  ctx.fillStyle = paper;
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  if (typeof grid.ink === "string") {
    ctx.fillStyle = grid.ink;
  } else {
    const g = ctx.createLinearGradient(grid.ink.x1 * scale, 0, grid.ink.x2 * scale, 0);
    for (const [offset, color] of grid.ink.stops) g.addColorStop(offset, color);
    ctx.fillStyle = g;
  }
  for (let y = 0; y < grid.height; ++y) {
    for (let x = 0; x < grid.width; ++x) {
      if (grid.dots[y * grid.width + x]) ctx.fillRect(x * scale, y * scale, scale, scale);
    }
  }
  ctx.font = `${scale}px monospace`;
  ctx.textBaseline = "alphabetic";
  ctx.fillStyle = textInk;
  for (const t of grid.texts) {
    ctx.fillText(t.text, t.x * scale, t.baseline * scale, Math.max(1, t.columns * scale));
  }
  return scale;
}

const kReferences = { "&amp;": "&", "&lt;": "<", "&gt;": ">", "&quot;": '"', "&#39;": "'" };

function unescapeMarkup(text) {
  return text.replace(/&(amp|lt|gt|quot|#39);/g, (r) => kReferences[r]);
}

// The markup inside the <pre> of the program's HTML form, whose line feeds
// are those of the text.
export function htmlBody(html) {
  const open = html.indexOf("<pre");
  const begin = html.indexOf(">", open) + 1;
  // The line feed right after <pre> is not part of the text.
  const body = html.slice(begin, html.lastIndexOf("</pre>"));
  return body.startsWith("\n") ? body.slice(1) : body;
}

// The runs of a part of that markup made of whole lines (the program opens
// and closes its spans within a line): [colour, text] pairs in order, the
// colour "" for text outside a coloured span.
export function htmlBodyRuns(body) {
  const runs = [];
  for (const m of body.matchAll(/<span style="color:([^"]*)">([^<]*)<\/span>|([^<]+)|<[^>]*>/g)) {
    if (m[2] !== undefined) runs.push([m[1], unescapeMarkup(m[2])]);
    else if (m[3] !== undefined) runs.push(["", unescapeMarkup(m[3])]);
  }
  return runs;
}
