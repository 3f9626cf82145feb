#!/usr/bin/env node
// The characters the menu fonts must hold: every character of every translation file and of
// the mods' sources (their player texts are string literals there), plus whole blocks for the
// scripts of the shipped languages, so names and values typed by players show too.
//
//   node glyphs.mjs OUT --i18n DIR [--sources DIR]...
//
// OUT receives the characters, each once, in code point order (UTF-8).
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { readTranslations } from './translations.mjs';

export const BLOCKS = [
  [0x20, 0x7e], // ASCII
  [0xa0, 0xff], // Latin-1
  [0x100, 0x17f], // Latin Extended-A: Czech, Polish, Turkish, Hungarian, Romanian...
  [0x1a0, 0x1a1], [0x1af, 0x1b0], // Vietnamese horned o and u
  [0x218, 0x21b], // Romanian s and t with comma
  [0x300, 0x303], [0x309, 0x309], [0x323, 0x323], // Vietnamese tone marks, when decomposed
  [0x384, 0x38a], [0x38c, 0x38c], [0x38e, 0x3a1], [0x3a3, 0x3ce], // Greek
  [0x400, 0x45f], [0x490, 0x491], // Cyrillic: Russian, Ukrainian
  [0x1ea0, 0x1ef9], // Vietnamese
  [0x2013, 0x2014], [0x2018, 0x201e], [0x2022, 0x2022], [0x2026, 0x2026], [0x2039, 0x203a],
  [0x20ac, 0x20ac], [0x2190, 0x2193],
];

const SOURCE_EXT = /\.(cpp|h|txt)$/;

function walk(dir, out) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) walk(p, out);
    else if (SOURCE_EXT.test(e.name)) out.push(p);
  }
  return out;
}

export function glyphSet({ i18n, sources = [] }) {
  const codes = new Set();
  const add = (text) => {
    for (const ch of text) {
      const c = ch.codePointAt(0);
      if (c >= 0x20 && c !== 0x7f) codes.add(c);
    }
  };
  for (const [a, b] of BLOCKS) for (let c = a; c <= b; ++c) codes.add(c);
  for (const entries of readTranslations(i18n).values()) for (const v of entries.values()) add(v);
  for (const dir of sources) for (const file of walk(dir, [])) add(fs.readFileSync(file, 'utf8'));
  return [...codes].sort((a, b) => a - b);
}

function main(argv) {
  const out = argv[0];
  const options = { sources: [] };
  for (let i = 1; i < argv.length; i += 2) {
    if (argv[i] === '--i18n') options.i18n = argv[i + 1];
    else if (argv[i] === '--sources') options.sources.push(argv[i + 1]);
    else throw new Error(`glyphs: unknown argument ${argv[i]}`);
  }
  if (!out || !options.i18n) throw new Error('usage: glyphs.mjs OUT --i18n DIR [--sources DIR]...');
  const text = String.fromCodePoint(...glyphSet(options));
  fs.writeFileSync(out, text);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main(process.argv.slice(2));
