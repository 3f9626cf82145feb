// Packs a file into the module's LZ77 stream (mirel-rt/src/sys/unpack.h describes it), for
// embedding:  node pack.mjs <input> <output> [--dictionary <file>]
// With a dictionary, copies may reach back into that file's text, which the module must have
// unpacked before it unpacks this one.
import { readFileSync, writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { fileURLToPath } from "node:url";

const MIN_COPY = 3;
const MAX_COPY = 0x7f + MIN_COPY;
const MAX_LITERALS = 0x80;
const MAX_DISTANCE = 0x8000;
// How many earlier places with the same three bytes are tried; the files are small, so a
// thorough search costs nothing that matters.
const MAX_TRIES = 4096;

export function pack(input, dictionary = Buffer.alloc(0)) {
  const text = Buffer.concat([dictionary, input]);
  const start = dictionary.length;
  const heads = new Map();
  const previous = new Int32Array(text.length).fill(-1);
  const key = (at) => text[at] | (text[at + 1] << 8) | (text[at + 2] << 16);
  const insert = (at) => {
    if (at + MIN_COPY > text.length) return;
    const k = key(at);
    const head = heads.get(k);
    previous[at] = head === undefined ? -1 : head;
    heads.set(k, at);
  };
  const longest = (at) => {
    let best = { length: 0, distance: 0 };
    if (at + MIN_COPY > text.length) return best;
    const limit = Math.min(MAX_COPY, text.length - at);
    let tries = 0;
    for (let from = heads.get(key(at)) ?? -1; from >= 0 && tries < MAX_TRIES; from = previous[from], ++tries) {
      const distance = at - from;
      if (distance > MAX_DISTANCE) break;
      let length = 0;
      while (length < limit && text[from + length] === text[at + length]) ++length;
      // A nearer copy of the same length costs no more and sometimes one byte less.
      if (length > best.length) best = { length, distance };
      if (length === limit) break;
    }
    return best;
  };

  for (let at = 0; at < start; ++at) insert(at);
  const out = [];
  let literals = [];
  const flush = () => {
    for (let i = 0; i < literals.length; i += MAX_LITERALS) {
      const run = literals.slice(i, i + MAX_LITERALS);
      out.push(run.length - 1, ...run);
    }
    literals = [];
  };
  const copy = (match) => {
    flush();
    const d = match.distance - 1;
    out.push(0x80 | (match.length - MIN_COPY));
    if (d < 0x80) out.push(d);
    else out.push(0x80 | (d >> 8), d & 0xff);
  };

  let at = start;
  let pending = null;
  while (at < text.length) {
    const match = pending ?? longest(at);
    pending = null;
    insert(at);
    if (match.length >= MIN_COPY) {
      // One step of lazy matching: a longer copy from the next byte is worth a literal.
      if (at + 1 < text.length) {
        const next = longest(at + 1);
        if (next.length > match.length) {
          literals.push(text[at]);
          at += 1;
          pending = next;
          continue;
        }
      }
      copy(match);
      for (let i = 1; i < match.length; ++i) insert(at + i);
      at += match.length;
      continue;
    }
    literals.push(text[at]);
    at += 1;
  }
  flush();
  return Buffer.from(out);
}

// Run as a program (the build), not imported.
if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const at = args.indexOf("--dictionary");
  const dictionary = at >= 0 ? readFileSync(args.splice(at, 2)[1]) : Buffer.alloc(0);
  const [input, output] = args;
  if (!input || !output) {
    console.error("usage: node pack.mjs <input> <output> [--dictionary <file>]");
    process.exit(2);
  }
  writeFileSync(output, pack(readFileSync(input), dictionary));
}
