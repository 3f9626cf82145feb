// The speech movie's suite: frames as the speech host sends them (bubbles near and far, covered
// and fading, two subtitles, long lines wrapped and cut), each checked for its return value,
// for what the movie says it drew and for pixels on the screen; every shipped language's
// glyphs; and the widths the movie draws sample texts at, which the runtime's width estimate is
// tested against (tests/native/speech_widths.tsv; --write-widths refreshes that file).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { advanceTable, tableText } from '../movie/advances.mjs';
import { readTranslations } from '../movie/translations.mjs';
import { HEIGHT, WIDTH } from './harness.mjs';

export const READY = 'speech_frame';

const ELLIPSIS = '\u2026';
const FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
// What the runtime draws with (mirel/src/speech/char_width.h and the renderer's layout).
const FONT_PX = 24;
const LINE_PITCH = 1.25;
const SCALE = HEIGHT / 1080;

// The stand-in scene: a street with a wall, and peds whose heads the bubbles point at.
const PEDS = {
  near: { x: 380, head: 430, r: 30, colour: '#8a4b2a' },
  mid: { x: 690, head: 405, r: 19, colour: '#2f5d8a' },
  far: { x: 960, head: 372, r: 11, colour: '#6b3a78' },
  covered: { x: 1150, head: 420, r: 24, colour: '#4a7a3a' },
};
const tip = (ped) => [ped.x, Math.round(ped.head - ped.r * 2.2)];

function scene() {
  const ped = ({ x, head, r, colour }) => `
    <rect x="${x - r * 0.9}" y="${head + r}" width="${r * 1.8}" height="${r * 3.2}" rx="${r * 0.5}" fill="${colour}"/>
    <rect x="${x - r * 0.75}" y="${head + r * 4}" width="${r * 0.6}" height="${r * 2.6}" fill="#2b2b33"/>
    <rect x="${x + r * 0.15}" y="${head + r * 4}" width="${r * 0.6}" height="${r * 2.6}" fill="#2b2b33"/>
    <circle cx="${x}" cy="${head}" r="${r}" fill="#e0b48c"/>`;
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}">
    <defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#5e8fd6"/><stop offset="1" stop-color="#f3c98b"/></linearGradient></defs>
    <rect width="${WIDTH}" height="${HEIGHT}" fill="url(#sky)"/>
    <rect x="40" y="150" width="180" height="260" fill="#6d7486"/><rect x="250" y="90" width="140" height="320" fill="#7d8597"/>
    <rect x="520" y="180" width="220" height="230" fill="#5f6678"/><rect x="800" y="120" width="160" height="290" fill="#737b8d"/>
    <rect x="1000" y="200" width="240" height="210" fill="#666d80"/>
    <rect y="410" width="${WIDTH}" height="40" fill="#b9b2a4"/><rect y="450" width="${WIDTH}" height="${HEIGHT - 450}" fill="#46484f"/>
    <rect y="575" width="${WIDTH}" height="8" fill="#e8d36a"/>
    ${ped(PEDS.far)}${ped(PEDS.mid)}${ped(PEDS.near)}${ped(PEDS.covered)}
    <rect x="1080" y="395" width="200" height="325" fill="#9a6b4f"/><rect x="1080" y="395" width="200" height="10" fill="#7d553e"/>
  </svg>`;
  // Inside the page's style attribute: no double quotes, and single ones escaped.
  return `#46484f url('data:image/svg+xml;utf8,${encodeURIComponent(svg).replace(/'/g, '%27')}') no-repeat`;
}
export const BACKGROUND = scene();

// The runtime's layout, for the frames of this suite: white space runs become one space, words
// fill lines of `width - 20` pixels at the size, the last line allowed ends with "…" when text
// remains. Widths come from the same table as the runtime's estimate.
const SYMBOLS = new URL('../../mirel/resources/movies/speech/symbols.txt', import.meta.url).pathname;
const TABLE_FILE = new URL('../../mirel/src/speech/char_width_table.inc', import.meta.url).pathname;
const table = advanceTable(FONT, SYMBOLS);
function textWidth(s, size) {
  let em = 0;
  for (const ch of s) {
    const c = ch.codePointAt(0);
    const r = table.ranges.find((r) => c >= r.first && c <= r.last);
    em += r ? table.steps[r.start + c - r.first] / 128 : 0.62;
  }
  return (em * FONT_PX * size) / 100;
}

function layOut(text, size, width, maxLines) {
  const room = width - 20;
  const words = text.split(/\s+/u).filter((w) => w !== '');
  const lines = [];
  let i = 0;
  while (i < words.length && lines.length < maxLines) {
    let line = words[i++];
    while (i < words.length && textWidth(`${line} ${words[i]}`, size) <= room) line += ` ${words[i++]}`;
    lines.push(line);
  }
  if (i < words.length) {
    let last = lines.pop();
    while (last.length > 1 && textWidth(last + ELLIPSIS, size) > room) last = [...last].slice(0, -1).join('');
    lines.push(last.trimEnd() + ELLIPSIS);
  }
  return lines;
}

const textSize = (band = 1) => Math.min(400, Math.max(25, Math.round(SCALE * band * 20) * 5));

// One item of a frame; `lines` overrides the layout (a text sent in one piece).
function item({ kind = 'b', at, size = textSize(), opacity = 100, colour = 0xf2b632, text, label = '', lines, raw }) {
  const [width, maxLines] = kind === 'b' ? [360, 4] : [900, 2];
  const laid = lines ?? layOut(text, size, width, maxLines);
  const widest = Math.max(...laid.map((l) => textWidth(l, size)));
  const height = laid.length * LINE_PITCH * FONT_PX * (size / 100);
  const fields = [kind, at[0], at[1], size, opacity, colour, Math.ceil(widest), Math.ceil(height), laid.length,
    raw ?? laid.join('\r'), label];
  return { kind, at, size, opacity, lines: laid, label, line: fields.join('\t') };
}
const frame = (...items) => items.map((i) => i.line).join('\n');

// Two subtitles stacked upwards from 82 % of the screen, as the renderer places them.
function subtitles(specs) {
  let y = 0.82 * HEIGHT;
  return specs.map((s, i) => {
    const first = item({ ...s, kind: 's', at: [WIDTH / 2, 0] });
    if (i > 0) y -= first.lines.length * LINE_PITCH * FONT_PX * (first.size / 100) + 6 * SCALE;
    return item({ ...s, kind: 's', at: [WIDTH / 2, Math.round(y)] });
  });
}

const NEAR = item({ at: tip(PEDS.near), label: '\u2605 Guard', text: 'Hey! You can\'t park there, that spot is for the delivery vans.' });
const FAR = item({ at: tip(PEDS.far), size: textSize(0.75), colour: 0x7fd1ff, label: 'Cabbie', text: 'Taxi! Over here!' });
const FADING = item({ at: tip(PEDS.mid), size: textSize(0.875), opacity: 45, colour: 0x9be28a, label: 'Vendor', text: 'Fresh lemonade, two for one.' });
const COVERED = item({ at: tip(PEDS.covered), opacity: 18, colour: 0xff7a7a, label: 'Lookout', text: 'Did you hear that?' });
const SUBTITLES = subtitles([
  { label: 'Dispatcher', colour: 0x4c8dff, text: 'All units, the suspect is heading north on the coast road in a grey van.' },
  { label: 'Mara', colour: 0xf2b632, text: 'Keep your head down and follow me, we are almost there.' },
]);
const LONG_TEXT = 'This is a rather long line that a talkative ped says, far more than a bubble can hold, ' +
  'so the layout wraps it over the lines it has and cuts the rest with an ellipsis at the very end of it all.';

// The texts the runtime's width estimate is held to, in the shipped scripts, at three sizes.
const SAMPLES = [
  'Hey! You can\'t park there.', 'iiiill!!..,,', 'WWW MMM @@@ %%%', 'Zażółć gęślą jaźń, šťastný kůň',
  'Привет! Как дела у тебя сегодня?', 'Γειά σου, τι κάνεις σήμερα;', 'Xin chào, bạn có khỏe không?',
  'Größe, Öl und Straße', 'Ça façade où l\u2019été…', 'Ünlü şoför İzmir\u2019de', 'Добрий вечір, ґанок',
  '\u2605 Guard \u2665 \u266a \u2714 \u26a0',
];
const SAMPLE_SIZES = [50, 100, 160];

const close = (a, b, tolerance = 24) => a.every((c, i) => Math.abs(c - b[i]) <= tolerance);

// How many of a grid of points inside `box` differ from the empty screen.
function changedIn(shot, empty, [x, y, w, h]) {
  let changed = 0, total = 0;
  for (let gx = 0; gx < 8; ++gx)
    for (let gy = 0; gy < 6; ++gy) {
      const px = Math.round(x + ((gx + 0.5) * w) / 8), py = Math.round(y + ((gy + 0.5) * h) / 6);
      if (px < 0 || py < 0 || px >= WIDTH || py >= HEIGHT) continue;
      total++;
      if (!close(shot.rgb(px, py), empty.rgb(px, py), 12)) changed++;
    }
  return total ? changed / total : 0;
}

async function draw(movie, text) {
  const drawn = await movie.call('speech_frame', text);
  const layout = await movie.call('speech_check_layout');
  return { drawn, layout };
}

// The frame was drawn as sent: the count, each item's kind, lines, tip and opacity.
function assertDrawn({ drawn, layout }, items) {
  assert.equal(drawn, items.length, 'lines drawn');
  assert.equal(layout.items.length, items.length, 'items on screen');
  items.forEach((sent, i) => {
    const got = layout.items[i];
    assert.equal(got.kind, sent.kind, `item ${i} kind`);
    assert.deepEqual(got.lines, sent.lines, `item ${i} is not drawn with the lines sent`);
    assert.deepEqual(got.tip, sent.at, `item ${i} position`);
    assert.ok(Math.abs(got.alpha - sent.opacity / 100) < 0.01, `item ${i} opacity ${got.alpha}`);
    assert.equal(got.onScreen, true);
  });
}

export async function run(movie, { check, out, i18n, widths, ...options }) {
  fs.mkdirSync(out, { recursive: true });
  const emptyShot = await movie.screenshot();

  await check('stage set up', async () => {
    const stage = await movie.call('speech_stage');
    assert.match(stage, new RegExp(`^stage ${WIDTH}x${HEIGHT}, font DejaVu Sans, 24 px at 100 %$`));
  });

  await check('empty frame', async () => {
    await draw(movie, frame(NEAR));
    const r = await draw(movie, '');
    assert.equal(r.drawn, 0);
    assert.equal(r.layout.items.length, 0);
    const shot = await movie.screenshot();
    const [x, y] = NEAR.at;
    assert.ok(close(shot.rgb(x, y - 40), emptyShot.rgb(x, y - 40), 8), 'the last bubble is still on screen');
  });

  // Each frame: what it sends, what must hold of the drawing, and the picture it leaves.
  const frames = [
    { name: 'bubbles near and far', items: [NEAR, FAR],
      also: ({ layout }) => {
        const [near, far] = layout.items;
        assert.ok(far.box[3] < near.box[3] && far.box[2] < near.box[2], 'the far bubble is not smaller');
        for (const b of [near, far])
          assert.ok(b.box[1] + b.box[3] < b.tip[1], 'a bubble covers the head it points at');
      } },
    { name: 'covered and fading bubbles', items: [FADING, COVERED],
      also: ({ layout }, shot, base) => {
        // The fainter bubble changes the scene less.
        const [fading, covered] = layout.items.map((b) => b.box);
        const change = (box) => {
          let sum = 0;
          for (let k = 0; k < 20; ++k) {
            const px = Math.round(box[0] + (box[2] * (k + 0.5)) / 20), py = Math.round(box[1] + box[3] / 2);
            sum += shot.rgb(px, py).reduce((a, c, i) => a + Math.abs(c - base.rgb(px, py)[i]), 0);
          }
          return sum;
        };
        assert.ok(change(covered) < change(fading), 'an 18 % bubble is as strong as a 45 % one');
      } },
    { name: 'two subtitles', items: SUBTITLES, picture: 'speech-subtitles.png',
      also: ({ layout }) => {
        const [lower, upper] = layout.items.map((s) => s.box);
        assert.equal(lower[1], Math.round(0.82 * HEIGHT), 'the first subtitle hangs from 82 % of the screen');
        assert.ok(upper[1] + upper[3] <= lower[1], 'the subtitles overlap');
        for (const b of [lower, upper]) assert.ok(Math.abs(b[0] + b[2] / 2 - WIDTH / 2) < 1, 'a subtitle is not centred');
        // The label comes first on a subtitle's first line, the rows under it without one.
        const first = layout.items[0];
        assert.ok(first.rowWidths[0] > textWidth(first.lines[0], SUBTITLES[0].size), 'no label before the first line');
      } },
    { name: 'a long line wrapped and cut', items: [item({ at: [640, 330], text: LONG_TEXT, label: 'Talker' })],
      also: ({ layout }) => {
        const [b] = layout.items;
        assert.equal(b.lines.length, 4);
        assert.ok(b.lines[3].endsWith(ELLIPSIS), `the last line is not cut: ${b.lines[3]}`);
        // Every text row (after the label's) fits into the bubble's 340 px of text.
        b.rowWidths.slice(1).forEach((w, i) => assert.ok(w <= 340 * 1.02, `row ${i} is ${w} px wide`));
      } },
    { name: 'a long subtitle wrapped and cut', items: [item({ kind: 's', at: [640, 560], text: LONG_TEXT + ' ' + LONG_TEXT })],
      also: ({ layout }) => {
        const [s] = layout.items;
        assert.equal(s.lines.length, 2);
        assert.ok(s.lines[1].endsWith(ELLIPSIS));
        s.rowWidths.forEach((w, i) => assert.ok(w <= 880 * 1.02, `row ${i} is ${w} px wide`));
      } },
    { name: 'bubbles over the scene', items: [NEAR, FADING, FAR, COVERED], picture: 'speech-bubbles.png' },
  ];
  for (const f of frames) {
    await check(f.name, async () => {
      const r = await draw(movie, frame(...f.items));
      assertDrawn(r, f.items);
      const shot = await movie.screenshot(path.join(out, f.picture ?? `speech-${f.name.replace(/\W+/g, '-')}.png`));
      r.layout.items.forEach((it, i) => {
        if (f.items[i].opacity >= 40)
          assert.ok(changedIn(shot, emptyShot, it.box) > 0.5, `item ${i} draws nothing where it says it is`);
      });
      if (f.also) f.also(r, shot, emptyShot);
    });
  }

  await check('a text sent in one piece is wrapped by the movie', async () => {
    const sent = item({ at: [640, 330], text: LONG_TEXT });
    const whole = item({ at: [640, 330], lines: sent.lines, raw: LONG_TEXT });
    const { drawn, layout } = await draw(movie, frame(whole));
    assert.equal(drawn, 1);
    const [b] = layout.items;
    assert.equal(b.lines.length, 4);
    assert.ok(b.lines[3].endsWith(ELLIPSIS));
    assert.ok(b.lines.slice(0, 3).join(' ').startsWith(sent.lines.slice(0, 2).join(' ')), 'wrapped out of order');
  });

  await check('a bad frame line fails the frame and names the line', async () => {
    const bad = [NEAR.line, 'b\t10\t20\t100', FAR.line.replace(/^b\t(\d+)/, 'b\tleft'), 'x' + FAR.line.slice(1)];
    const { drawn, layout } = await draw(movie, bad.join('\n'));
    assert.equal(drawn, -1);
    assert.equal(layout.items.length, 1, 'the good line is drawn');
    const error = await movie.call('speech_error');
    assert.match(error, /^line 2: 4 fields, not 11; line 3: x "left" is not a whole number; line 4: kind "x" is neither b nor s$/);
    assert.equal(await movie.call('speech_frame', frame(NEAR)), 1);
    assert.equal(await movie.call('speech_error'), '', 'a good frame keeps the old error');
  });

  await check('the same frame twice', async () => {
    const text = frame(NEAR, FAR);
    const once = await draw(movie, text);
    const twice = await draw(movie, text);
    assert.deepEqual(twice, once);
    // A moved bubble keeps its text and moves with its tip.
    const moved = await draw(movie, frame({ ...NEAR, line: NEAR.line.replace(/^b\t\d+/, `b\t${NEAR.at[0] + 100}`) }, FAR));
    assert.ok(Math.abs(moved.layout.items[0].box[0] - once.layout.items[0].box[0] - 100) < 0.01);
  });

  // The game calls the functions on the movie's root by name.
  await check('root functions', async () => {
    assert.equal(await movie.call('speech_check_root', 'speech_frame', [frame(FAR)]), 1);
    assert.equal((await movie.call('speech_check_layout')).items.length, 1);
    assert.match(await movie.call('speech_check_root', 'speech_stage', []), /^stage /);
    assert.equal(await movie.call('speech_check_root', 'speech_error', []), '');
    assert.equal(await movie.call('speech_check_root', 'speech_frame', ['']), 0);
  });

  const languages = readTranslations(i18n);
  await check('every translation has its glyphs', async () => {
    const missing = [];
    for (const [code, entries] of languages)
      for (const [key, text] of entries) {
        const lacking = await movie.call('speech_check_glyphs', text);
        if (lacking !== '') missing.push(`${code} ${key}: ${[...lacking].map((c) => `U+${c.codePointAt(0).toString(16).toUpperCase()}`).join(' ')}`);
      }
    const shown = [...frames.flatMap((f) => f.items.flatMap((i) => [...i.lines, i.label])), ...SAMPLES].join('');
    const lacking = await movie.call('speech_check_glyphs', shown);
    if (lacking !== '') missing.push(`suite texts: ${lacking}`);
    assert.deepEqual(missing, []);
  });

  // Each language's longest text as a bubble and a subtitle.
  for (const [code, entries] of languages) {
    await check(`lines in ${code}`, async () => {
      const longest = [...entries.values()].sort((a, b) => b.length - a.length)[0];
      const items = [item({ at: [640, 300], text: longest, label: entries.get('pad.picker_title') }),
        item({ kind: 's', at: [640, 590], text: longest })];
      const r = await draw(movie, frame(...items));
      assertDrawn(r, items);
      const shot = await movie.screenshot(code === 'vi' || code === 'ru' ? path.join(out, `speech-${code}.png`) : undefined);
      for (const it of r.layout.items) assert.ok(changedIn(shot, emptyShot, it.box) > 0.5, `${code}: nothing drawn`);
    });
  }

  // The runtime's table holds the advances of the characters the font holds now.
  await check('the runtime\'s advance table is the font\'s', async () => {
    assert.ok(fs.readFileSync(TABLE_FILE, 'utf8') === tableText(FONT, SYMBOLS),
      `${TABLE_FILE} is out of date: node tools/movie/advances.mjs ${FONT} ${TABLE_FILE} --symbols ${SYMBOLS}`);
  });

  // The measured widths: compared with the file the runtime's unit test reads, or written to it.
  await check('text widths', async () => {
    const rows = [];
    for (const size of SAMPLE_SIZES)
      for (const text of SAMPLES) rows.push({ size, text, px: await movie.call('speech_check_measure', text, size) });
    for (const r of rows) assert.ok(r.px > 0, `nothing measured for ${r.text}`);
    if (!widths) return;
    const write = options['write-widths'] === 'yes';
    const body = rows.map((r) => `${r.size}\t${r.px.toFixed(2)}\t${r.text}`).join('\n');
    if (write) {
      fs.writeFileSync(widths, `# size %\tpixels the speech movie draws the text at\ttext (written by the movie check)\n${body}\n`);
      return;
    }
    const stored = fs.readFileSync(widths, 'utf8').split('\n').filter((l) => l && !l.startsWith('#')).map((l) => {
      const [size, px, ...text] = l.split('\t');
      return { size: Number(size), px: Number(px), text: text.join('\t') };
    });
    assert.deepEqual(stored.map((s) => [s.size, s.text]), rows.map((r) => [r.size, r.text]),
      `${widths} holds other samples: refresh it with make speech-widths`);
    rows.forEach((r, i) => assert.ok(Math.abs(r.px / stored[i].px - 1) < 0.005,
      `"${r.text}" at ${r.size} %: the movie draws ${r.px} px, ${widths} says ${stored[i].px}: refresh it with make speech-widths`));
  });
}
