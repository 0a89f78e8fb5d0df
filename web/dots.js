// The dots of a banner in its text form, and a picture of them: the text is
// laid on a grid of terminal columns as the program lays it out; an ink
// character is one dot (two columns wide when the ink is a wide character),
// and in half height the block characters are two dots, one above the other.

const kUpperHalf = "\u2580"; // ▀
const kLowerHalf = "\u2584"; // ▄
const kFullBlock = "\u2588"; // █

// Reads the banner `text` into {width, height, dots, texts}: `dots` holds one
// byte per dot (1 for ink), row after row; `texts` the other characters that
// are not blanks (plain text the font has no glyph for) with their place in
// dots. `ink` is the ink character of the full-height form, `half` tells the
// half-height form, and `columns(codePoint)` gives a character's columns.
export function bannerDots(text, { ink, half, columns }) {
  const lines = text.split("\n");
  if (lines.length > 0 && lines[lines.length - 1] === "") lines.pop();
  const dotColumns = half ? 1 : Math.max(1, columns(ink.codePointAt(0) ?? 32));
  const rowsPerLine = half ? 2 : 1;
  const cells = [];
  const texts = [];
  let width = 0;
  lines.forEach((line, y) => {
    let column = 0;
    for (const ch of line) {
      const x = column / dotColumns;
      const top = y * rowsPerLine;
      if (half && (ch === kUpperHalf || ch === kFullBlock)) cells.push([x, top]);
      if (half && (ch === kLowerHalf || ch === kFullBlock)) cells.push([x, top + 1]);
      if (!half && ch === ink) cells.push([x, top]);
      const isDot = half ? ch === kUpperHalf || ch === kLowerHalf || ch === kFullBlock : ch === ink;
      const w = columns(ch.codePointAt(0));
      if (!isDot && ch !== " ") texts.push({ x, y: top, ch, width: w / dotColumns });
      column += w;
    }
    width = Math.max(width, Math.ceil(column / dotColumns));
  });
  const height = lines.length * rowsPerLine;
  const dots = new Uint8Array(width * height);
  for (const [x, y] of cells) {
    if (Number.isInteger(x)) dots[y * width + x] = 1;
  }
  return { width, height, dots, texts, rowsPerLine };
}

// The pixels of one dot: 8, or fewer for banners too big for a canvas.
export function dotScale(grid) {
  const largest = Math.max(grid.width, grid.height, 1);
  return Math.max(1, Math.min(8, Math.floor(16000 / largest)));
}

// Paints `grid` on `canvas`: square dots of `ink` on `paper`, the plain-text
// characters as text of `textInk` in the system's monospace font. `ink` is a
// colour, or a call (context, pixels per dot) that makes the fill (a
// gradient, say).
export function paintDots(canvas, grid, { ink = "#000000", paper = "#ffffff", textInk = "#000000" } = {}) {
  const scale = dotScale(grid);
  canvas.width = Math.max(1, grid.width * scale);
  canvas.height = Math.max(1, grid.height * scale);
  const ctx = canvas.getContext("2d");
  ctx.fillStyle = paper;
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.fillStyle = typeof ink === "function" ? ink(ctx, scale) : ink;
  for (let y = 0; y < grid.height; ++y) {
    for (let x = 0; x < grid.width; ++x) {
      if (grid.dots[y * grid.width + x]) ctx.fillRect(x * scale, y * scale, scale, scale);
    }
  }
  const textHeight = grid.rowsPerLine * scale;
  ctx.font = `${textHeight}px monospace`;
  ctx.textBaseline = "bottom";
  ctx.fillStyle = textInk;
  for (const t of grid.texts) {
    ctx.fillText(t.ch, t.x * scale, t.y * scale + textHeight, Math.max(1, t.width * scale));
  }
  return scale;
}
