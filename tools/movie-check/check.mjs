#!/usr/bin/env node
// The movie check: plays a built movie in Ruffle (headless Chromium) and runs its suite.
//
//   node check.mjs SUITE --movie FILE --i18n DIR --out DIR [--chromium PATH]
//
// SUITE names a module beside this file (menu.mjs, speech.mjs) exporting `run(movie, context)`. Screenshots
// go to --out. Exits non-zero when any case fails or the movie logs an error.
import path from 'node:path';
import { openMovie } from './harness.mjs';

const [suiteName, ...rest] = process.argv.slice(2);
const options = { chromium: process.env.CHROMIUM || '/usr/bin/chromium' };
for (let i = 0; i < rest.length; i += 2) options[rest[i].replace(/^--/, '')] = rest[i + 1];
if (!suiteName || !options.movie || !options.out) {
  console.error('usage: check.mjs SUITE --movie FILE --out DIR [--i18n DIR] [--chromium PATH]');
  process.exit(2);
}

const suite = await import(`./${suiteName}.mjs`);
let passed = 0;
const failures = [];
const context = {
  ...options,
  out: path.resolve(options.out),
  // One case: a name and a function that throws when the movie is wrong.
  async check(name, fn) {
    try {
      await fn();
      passed++;
    } catch (e) {
      failures.push(`${name}: ${e.message}`);
    }
  },
};

// A suite may name the callback its movie is ready with and the scene drawn behind it.
const movie = await openMovie({
  movie: options.movie,
  chromiumPath: options.chromium,
  ...(suite.READY ? { ready: suite.READY } : {}),
  ...(suite.BACKGROUND ? { background: suite.BACKGROUND } : {}),
});
try {
  await suite.run(movie, context);
} finally {
  await movie.close();
}
for (const e of movie.errors) failures.push(`the movie logged: ${e}`);
for (const f of failures) console.error(`FAIL ${f}`);
console.log(`${suiteName}: ${passed} passed, ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);
