#!/usr/bin/env node
// Plays the last frame the runtime's speech renderer sent, in a scenario run, in the embedded
// speech movie over a drawn street: the README's picture of lines placed by the renderer itself.
//
//   node speech-renderer.mjs --sim MIREL_SPEAKER_SIM --scenario FILE --movie SPEECH_GFX --out PNG
//                            [--chromium PATH]
//
// The scenario ends with `print speech`; its `camera`, `move`, `spawn ped`, `ped NAME at` and
// `wall` lines place the camera, the peds and the walls drawn behind the movie. The frame is played as printed,
// and the script fails when the movie draws other than the frame says or when a bubble does not
// point where the drawn ped's head is.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { HEIGHT, WIDTH, openMovie } from './harness.mjs';

const options = { chromium: process.env.CHROMIUM || '/usr/bin/chromium' };
const args = process.argv.slice(2);
for (let i = 0; i < args.length; i += 2) options[args[i].replace(/^--/, '')] = args[i + 1];
if (!options.sim || !options.scenario || !options.movie || !options.out) {
  console.error('usage: speech-renderer.mjs --sim SIM --scenario FILE --movie GFX --out PNG [--chromium PATH]');
  process.exit(2);
}

// "    bubble at 640,300 size 85% opacity 100% colour #F2B632 86x26 in 1 line(s): "Hi" label "Bob""
const ITEM = /^ {4}(bubble|subtitle) at (-?\d+),(-?\d+) size (\d+)% opacity (\d+)% colour #([0-9A-F]{6}) (\d+)x(\d+) in (\d+) line\(s\): "((?:[^"\\]|\\.)*)"(?: label "((?:[^"\\]|\\.)*)")?$/;

// Undoes the printed form's escapes (\r, \n, \", \\, \xNN).
const unescape = (s) =>
  s.replace(/\\(x[0-9A-F]{2}|.)/g, (_, e) =>
    e === 'r' ? '\r' : e === 'n' ? '\n' : e[0] === 'x' && e.length === 3 ? String.fromCharCode(parseInt(e.slice(1), 16)) : e,
  );

// The frame text the renderer sent, rebuilt field by field from the printed items.
function lastFrame(output) {
  const printed = output.lastIndexOf('  speech frames taken:');
  if (printed < 0) throw new Error(`the scenario ${options.scenario} does not end with \`print speech\``);
  const items = [];
  for (const line of output.slice(printed).split('\n').slice(1)) {
    const m = ITEM.exec(line);
    if (!m) break;
    const [, kind, x, y, size, opacity, colour, w, h, lines, text, label = ''] = m;
    items.push({
      kind: kind[0], at: [Number(x), Number(y)], opacity: Number(opacity), lines: unescape(text).split('\r'),
      line: [kind[0], x, y, size, opacity, parseInt(colour, 16), w, h, lines, unescape(text), unescape(label)].join('\t'),
    });
  }
  if (items.length === 0) throw new Error(`the scenario ${options.scenario} left no speech drawn`);
  return items;
}

// The scene as the scenario sets it up: the camera, where the player and the spawned peds
// stand, the walls.
function sceneOf(text) {
  const scene = { camera: null, fov: 50, peds: new Map([['player', [0, 0, 0]]]), walls: [] };
  for (const raw of text.split('\n')) {
    const w = raw.trim().split(/\s+/);
    const n = (from, count) => w.slice(from, from + count).map(Number);
    if (w[0] === 'camera') {
      scene.camera = { at: n(1, 3), looking: n(5, 3) };
      if (w[8] === 'fov') scene.fov = Number(w[9]);
    } else if (w[0] === 'move') scene.peds.set('player', n(1, 3));
    else if (w[0] === 'spawn' && w[1] === 'ped') scene.peds.set(w[2], [0, 0, 0]);
    else if (w[0] === 'ped' && w[2] === 'at') scene.peds.set(w[1], n(3, 3));
    else if (w[0] === 'wall') scene.walls.push([n(1, 3), n(4, 3)]);
    else if (w[0] === 'clear-walls') scene.walls = [];
  }
  if (!scene.camera) throw new Error(`the scenario ${options.scenario} sets no camera`);
  return scene;
}

const sub = (a, b) => a.map((v, i) => v - b[i]);
const dot = (a, b) => a.reduce((s, v, i) => s + v * b[i], 0);
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const unit = (a) => a.map((v) => v / Math.hypot(...a));

// A pinhole camera kept upright (z up), the vertical field of view in degrees.
function projector({ camera, fov }) {
  const forward = unit(sub(camera.looking, camera.at));
  const right = unit(cross(forward, [0, 0, 1]));
  const up = cross(right, forward);
  const focal = HEIGHT / 2 / Math.tan((fov * Math.PI) / 360);
  return (p) => {
    const d = sub(p, camera.at);
    const depth = dot(d, forward);
    return [WIDTH / 2 + (dot(d, right) / depth) * focal, HEIGHT / 2 - (dot(d, up) / depth) * focal, depth];
  };
}

// The street behind the movie: each ped and wall in front of the camera, the farthest first.
function background(scene) {
  const project = projector(scene);
  const shapes = [];
  const tips = [];
  for (const [name, [px, py, pz]] of scene.peds) {
    const [hx, hy, depth] = project([px, py, pz + 1.7]);
    if (depth <= 0.5) continue;
    const h = project([px, py, pz])[1] - hy; // from the head's middle down to the feet
    const r = h * 0.12;
    tips.push({ name, depth, at: project([px, py, pz + 1.7 + 0.32]).slice(0, 2) });
    shapes.push({ depth, svg: `
    <rect x="${hx - r * 1.5}" y="${hy + r}" width="${r * 3}" height="${h * 0.45}" rx="${r * 0.6}" fill="#8a4b2a"/>
    <rect x="${hx - r * 1.2}" y="${hy + r + h * 0.42}" width="${r}" height="${h * 0.58 - r}" fill="#2b2b33"/>
    <rect x="${hx + r * 0.2}" y="${hy + r + h * 0.42}" width="${r}" height="${h * 0.58 - r}" fill="#2b2b33"/>
    <circle cx="${hx}" cy="${hy}" r="${r}" fill="#e0b48c"/>` });
  }
  for (const [a, b] of scene.walls) {
    const corners = [];
    for (const x of [a[0], b[0]]) for (const y of [a[1], b[1]]) for (const z of [a[2], b[2]]) corners.push(project([x, y, z]));
    if (corners.some((c) => c[2] <= 0.5)) continue;
    const xs = corners.map((c) => c[0]), ys = corners.map((c) => c[1]);
    const [x0, y0] = [Math.min(...xs), Math.min(...ys)];
    shapes.push({ depth: Math.min(...corners.map((c) => c[2])), svg: `
    <rect x="${x0}" y="${y0}" width="${Math.max(...xs) - x0}" height="${Math.max(...ys) - y0}" fill="#9a6b4f"/>
    <rect x="${x0}" y="${y0}" width="${Math.max(...xs) - x0}" height="6" fill="#7d553e"/>` });
  }
  shapes.sort((p, q) => q.depth - p.depth);
  const horizon = project([scene.camera.at[0], scene.camera.at[1] + 1e5, 0])[1];
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}">
    <defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#5e8fd6"/><stop offset="1" stop-color="#f3c98b"/></linearGradient></defs>
    <rect width="${WIDTH}" height="${HEIGHT}" fill="url(#sky)"/>
    <rect y="${horizon}" width="${WIDTH}" height="${HEIGHT - horizon}" fill="#46484f"/>
    ${shapes.map((s) => s.svg).join('')}
  </svg>`;
  // Inside the page's style attribute: no double quotes, and single ones escaped.
  return { tips, css: `#46484f url('data:image/svg+xml;utf8,${encodeURIComponent(svg).replace(/'/g, '%27')}') no-repeat` };
}

const output = execFileSync(options.sim, ['--quiet', '--script', options.scenario], { encoding: 'utf8' });
const items = lastFrame(output);
const scene = background(sceneOf(fs.readFileSync(options.scenario, 'utf8')));
// Each bubble points just above the head of a drawn ped (a pixel or two of rounding apart).
const off = (it, tip) => Math.hypot(it.at[0] - tip.at[0], it.at[1] - tip.at[1]);
for (const it of items.filter((i) => i.kind === 'b')) {
  const nearest = scene.tips.reduce((best, t) => (best && off(it, best) <= off(it, t) ? best : t), null);
  assert.ok(nearest && off(it, nearest) <= 3,
    `a bubble points at ${it.at}, no drawn ped's head is under it (nearest: ${nearest?.at.map(Math.round)})`);
}

const movie = await openMovie({ movie: options.movie, chromiumPath: options.chromium, background: scene.css, ready: 'speech_frame' });
try {
  await movie.call('speech_stage');
  const drawn = await movie.call('speech_frame', items.map((i) => i.line).join('\n'));
  assert.equal(drawn, items.length, 'the movie did not draw every item of the frame');
  const layout = await movie.call('speech_check_layout');
  items.forEach((sent, i) => {
    assert.equal(layout.items[i].kind, sent.kind, `item ${i} kind`);
    assert.deepEqual(layout.items[i].lines, sent.lines, `item ${i} lines`);
    assert.deepEqual(layout.items[i].tip, sent.at, `item ${i} position`);
  });
  fs.mkdirSync(path.dirname(path.resolve(options.out)), { recursive: true });
  await movie.screenshot(path.resolve(options.out));
  assert.deepEqual(movie.errors, [], 'the movie reported errors');
  console.log(`${options.out}: the renderer's frame of ${items.length} item(s) over ${scene.tips.length} ped(s)`);
} finally {
  await movie.close();
}
