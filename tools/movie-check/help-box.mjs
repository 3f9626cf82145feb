#!/usr/bin/env node
// Draws the stand-in game's help-text box as a scenario left it after each of its steps, over
// the stand-in scene, into one PNG: the README's picture of a menu drawn as text.
//
//   node help-box.mjs --sim MIREL_SIM --scenario FILE --out PNG [--chromium PATH]
//
// The scenario runs in a game without the UI movie store (--no-movie-store); every text the
// box showed after a step becomes one panel, captioned with that step.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { SCENE } from './harness.mjs';

const options = { chromium: process.env.CHROMIUM || '/usr/bin/chromium' };
const args = process.argv.slice(2);
for (let i = 0; i < args.length; i += 2) options[args[i].replace(/^--/, '')] = args[i + 1];
if (!options.sim || !options.scenario || !options.out) {
  console.error('usage: help-box.mjs --sim MIREL_SIM --scenario FILE --out PNG [--chromium PATH]');
  process.exit(2);
}

// "[   0.480 s] tap F10" starts a step; "  help box: TEXT" is news of the box after it.
function panels(output) {
  const shown = [];
  let step = '';
  for (const line of output.split('\n')) {
    const started = /^\[\s*[\d.]+ s\] (.*)$/.exec(line);
    if (started) {
      step = started[1];
      continue;
    }
    const news = /^ {2}help box: (.*)$/.exec(line);
    if (!news || news[1] === 'cleared' || news[1] === 'empty') continue;
    if (shown.length && shown[shown.length - 1].text === news[1]) continue;
    shown.push({ step, text: news[1] });
  }
  return shown;
}

const escape = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

const PANEL_WIDTH = 640;
const PANEL_HEIGHT = 180;

function page(shown) {
  const boxes = shown
    .map(
      ({ step, text }) => `<div class="panel">
  <div class="box">${escape(text)}</div>
  <div class="step">after <code>${escape(step)}</code></div>
</div>`,
    )
    .join('\n');
  return `<!doctype html><html><head><meta charset="utf-8"><style>
body { margin: 0; display: grid; grid-template-columns: repeat(2, ${PANEL_WIDTH}px); gap: 4px;
       background: #202020; font-family: "DejaVu Sans", sans-serif; }
.panel { position: relative; width: ${PANEL_WIDTH}px; height: ${PANEL_HEIGHT}px; background: ${SCENE}; }
.box { position: absolute; left: 24px; top: 24px; max-width: 420px; padding: 12px 14px;
       background: rgba(0, 0, 0, .78); color: #f4f4f4; font-size: 17px; line-height: 1.35;
       white-space: pre-wrap; border-radius: 3px; }
.step { position: absolute; left: 0; right: 0; bottom: 0; padding: 6px 12px; font-size: 14px;
        color: #fff; background: rgba(0, 0, 0, .55); }
code { font-family: "DejaVu Sans Mono", monospace; }
</style></head><body>
${boxes}
</body></html>`;
}

const output = execFileSync(options.sim, ['--no-movie-store', '--script', options.scenario], {
  encoding: 'utf8',
});
const shown = panels(output);
if (shown.length === 0) {
  console.error(`the scenario ${options.scenario} showed nothing in the help box`);
  process.exit(1);
}
const browser = await chromium.launch({ executablePath: options.chromium });
try {
  const rows = Math.ceil(shown.length / 2);
  const tab = await browser.newPage({
    viewport: { width: 2 * PANEL_WIDTH + 4, height: rows * PANEL_HEIGHT + (rows - 1) * 4 },
  });
  await tab.setContent(page(shown));
  await tab.screenshot({ path: path.resolve(options.out) });
  console.log(`${options.out}: ${shown.length} help box texts`);
} finally {
  await browser.close();
}
