// Reads the runtime's translation files: sections, quoted values and their escapes, as the
// module reads them, so the movie tools see the same texts the player will.
import fs from 'node:fs';
import path from 'node:path';

function unquote(raw) {
  if (raw.startsWith("'")) {
    const end = raw.indexOf("'", 1);
    return end > 1 ? raw.slice(1, end) : null;
  }
  if (!raw.startsWith('"')) return null;
  let out = '';
  for (let i = 1; i < raw.length; ++i) {
    const c = raw[i];
    if (c === '"') return out === '' ? null : out;
    if (c !== '\\' || i + 1 >= raw.length) { out += c; continue; }
    const e = raw[++i];
    if (e === 'n') out += '\n';
    else if (e === 't') out += '\t';
    else if (e === '"' || e === '\\') out += e;
    else if (e === 'u' || e === 'U') {
      const digits = raw.substr(i + 1, e === 'u' ? 4 : 8);
      const len = e === 'u' ? 4 : 8;
      if (digits.length !== len || !/^[0-9a-fA-F]+$/.test(digits)) return null;
      const code = parseInt(digits, 16);
      if (code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return null;
      out += String.fromCodePoint(code);
      i += len;
    } else out += '\\' + e;
  }
  return null; // unterminated
}

// The entries of one file, key to value, first entry of a key winning.
export function parseTranslation(text) {
  const entries = new Map();
  let prefix = '';
  for (let line of text.split('\n')) {
    line = line.trim();
    if (line === '' || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      const end = line.indexOf(']');
      prefix = (end < 0 ? line.slice(1) : line.slice(1, end)).trim();
      continue;
    }
    const eq = line.indexOf('=');
    if (eq < 0) continue;
    let key = line.slice(0, eq).trim();
    if (key.length >= 2 && key.startsWith('"') && key.endsWith('"')) key = key.slice(1, -1);
    const value = unquote(line.slice(eq + 1).trim());
    if (value === null) continue;
    const full = prefix === '' ? key : `${prefix}.${key}`;
    if (!entries.has(full)) entries.set(full, value);
  }
  return entries;
}

// Every language file of a folder: code to its entries, in code order.
export function readTranslations(dir) {
  const languages = new Map();
  for (const name of fs.readdirSync(dir).filter((n) => n.endsWith('.txt')).sort())
    languages.set(name.slice(0, -4), parseTranslation(fs.readFileSync(path.join(dir, name), 'utf8')));
  return languages;
}
