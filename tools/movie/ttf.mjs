// Reads what the tools need from a TrueType file: units per em, the character map and the
// advance width of each glyph.
import fs from 'node:fs';

export function readFont(file) {
  const b = fs.readFileSync(file);
  const tables = new Map();
  const count = b.readUInt16BE(4);
  for (let i = 0; i < count; ++i) {
    const at = 12 + 16 * i;
    tables.set(b.toString('latin1', at, at + 4), b.readUInt32BE(at + 8));
  }
  const need = (tag) => {
    if (!tables.has(tag)) throw new Error(`ttf: ${file} has no ${tag} table`);
    return tables.get(tag);
  };
  const unitsPerEm = b.readUInt16BE(need('head') + 18);
  const metrics = b.readUInt16BE(need('hhea') + 34);
  const hmtx = need('hmtx');
  const advanceOf = (glyph) => b.readUInt16BE(hmtx + 4 * Math.min(glyph, metrics - 1));

  // The Unicode map: format 12 (full range) where the font has one, else format 4 (BMP).
  const cmap = need('cmap');
  let format4 = -1, format12 = -1;
  for (let i = 0, n = b.readUInt16BE(cmap + 2); i < n; ++i) {
    const platform = b.readUInt16BE(cmap + 4 + 8 * i);
    const encoding = b.readUInt16BE(cmap + 6 + 8 * i);
    const at = cmap + b.readUInt32BE(cmap + 8 + 8 * i);
    const format = b.readUInt16BE(at);
    const unicode = platform === 0 || (platform === 3 && (encoding === 1 || encoding === 10));
    if (!unicode) continue;
    if (format === 12) format12 = at;
    else if (format === 4) format4 = at;
  }
  const glyphs = new Map();
  if (format12 >= 0) {
    for (let i = 0, n = b.readUInt32BE(format12 + 12); i < n; ++i) {
      const at = format12 + 16 + 12 * i;
      const first = b.readUInt32BE(at), last = b.readUInt32BE(at + 4), glyph = b.readUInt32BE(at + 8);
      for (let c = first; c <= last; ++c) glyphs.set(c, glyph + c - first);
    }
  } else if (format4 >= 0) {
    const segments = b.readUInt16BE(format4 + 6) / 2;
    const ends = format4 + 14, starts = ends + 2 * segments + 2;
    const deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
    for (let s = 0; s < segments; ++s) {
      const end = b.readUInt16BE(ends + 2 * s), start = b.readUInt16BE(starts + 2 * s);
      const delta = b.readInt16BE(deltas + 2 * s), offset = b.readUInt16BE(offsets + 2 * s);
      for (let c = start; c <= end && c !== 0xffff; ++c) {
        let glyph;
        if (offset === 0) glyph = (c + delta) & 0xffff;
        else {
          glyph = b.readUInt16BE(offsets + 2 * s + offset + 2 * (c - start));
          if (glyph !== 0) glyph = (glyph + delta) & 0xffff;
        }
        if (glyph !== 0) glyphs.set(c, glyph);
      }
    }
  } else throw new Error(`ttf: ${file} has no Unicode character map`);

  return {
    unitsPerEm,
    has: (code) => glyphs.has(code),
    // The advance of a character in ems, or undefined when the font lacks it.
    advance: (code) => (glyphs.has(code) ? advanceOf(glyphs.get(code)) / unitsPerEm : undefined),
  };
}
