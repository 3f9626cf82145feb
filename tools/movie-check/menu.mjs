// The menu movie's suite: the views a mod's menu hands to the movie, each drawn and checked for
// its return value, the highlight on the selected row, cut labels, and the glyphs of every
// translation.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { readTranslations } from '../movie/translations.mjs';

const HIGHLIGHT = [0xf2, 0xb6, 0x32];
const ELLIPSIS = '\u2026';

// One row line as the runtime sends it: kind letter, TAB, label, TAB, value.
const row = (kind, label, value = '') => `${kind}\t${label}\t${value}`;

// The "n/m" position and the ten-row window of a page, as the runtime computes them.
function page(title, rows, selected, { search, help = '', scroll } = {}) {
  const first = scroll ?? Math.min(Math.max(selected - 9, 0), Math.max(rows.length - 10, 0));
  const visible = rows.slice(first, first + 10);
  return {
    title,
    search,
    position: rows.length ? `${selected + 1}/${rows.length}` : '0/0',
    rows: visible.join('\n'),
    selected: rows.length ? selected - first : -1,
    help,
  };
}

// durvik's own rows, as its pages write them.
const GAME_NOW = 'Game now: character attribute #32 rank 80/100.';
const ATTRIBUTES = ['Body: Muscle', 'Body: Weight', 'Strength (melee)', 'Cardio / Stamina', 'Health / Vitality',
  'Focus / Special Ability', 'Lung Capacity', 'Shooting', 'Stealth', 'Flying', 'Driving'];
const APP = new Set([0, 1, 3, 5]);

const ROOT = page('Durvik', [
  row('a', 'Max All Fitness Stats (1-Click)', '100%'),
  row('1', 'Infinite Focus / Special Ability', '100% ACT'),
  row('0', 'Infinite Stamina (Zero Depletion)'),
  row('1', 'Keep Custom Stat Levels Locked'),
  ...ATTRIBUTES.map((a, i) => row('s', a, [
    i === 1 ? 'game' : i === 2 ? `80% applying${ELLIPSIS}` : '100%',
    APP.has(i) ? `app 4/4 100/100` : i === 2 ? '80/100' : '100/100',
  ].join(' | '))),
], 1, { help: 'Continuously fills and unlocks Special Ability / Focus meter' });

const bar = (c) => `[${'|'.repeat(c / 10)}${'.'.repeat(10 - c / 10)}]`;
const PICKER = page('Strength (melee) (80% | Rank 80 | Pts 80)',
  [...Array(11).keys()].map((i) => row('a', `${i * 10}%  ${bar(i * 10)} ${i * 10}%`, i === 8 ? 'selected' : '')), 8,
  { help: `Melee stamina and strength: how long you can fight and how hard you hit. Does not change the body; use Body: Muscle for that. ${GAME_NOW}` });

// The controller picker as the runtime writes it: one row per mod's menu on the bus, its title
// and beside it the mod it belongs to.
const modPicker = (en) => page(en.get('pad.picker_title'), [
  row('s', 'Durvik', 'mirel-durvik'), row('s', 'Paint', 'mirel-paint'), row('s', 'Fast Travel Tool', 'mirel-fast-travel'),
], 1);

const LONG = 'L'.repeat(40) + ' ' + 'long label '.repeat(7) + 'end'.padEnd(3);

function views(en) {
  return [
    { name: 'root page', view: ROOT, picture: 'menu-root.png' },
    { name: 'value picker', view: PICKER, picture: 'menu-value-picker.png' },
    { name: 'mod picker', view: modPicker(en), picture: 'menu-picker.png' },
    { name: 'empty search page', view: page('Find a stat', [], 0, { search: 'zzz' }), empty: true },
    { name: 'search page with a match', view: page('Find a stat', [row('s', 'Cardio / Stamina', '100% | app 4/4 100/100')], 0, { search: 'sta' }) },
    { name: 'one row', view: page('Durvik', [row('a', 'Only row')], 0, { help: 'Help of the only row.' }) },
    { name: 'tab replaced in a label', view: page('Tabs', [row('a', 'Name  with  tab', 'value'), row('0', 'Other')], 0) },
    { name: '120-character label', view: page('Long', [row('a', LONG.slice(0, 120), '100% | 100'), row('a', 'Short')], 0), long: 0 },
    { name: 'last of 15 rows', view: page('Durvik', ROOT.rows.split('\n').concat(ROOT.rows.split('\n')).slice(0, 15), 14) },
  ].map((v) => ({ ...v, searchLabel: en.get('menu.search'), noMatches: en.get('menu.no_matches') }));
}

const close = (a, b, tolerance = 24) => a.every((c, i) => Math.abs(c - b[i]) <= tolerance);

// The selected row's band, and no other row, shows the highlight: sampled in the row's left
// margin, where no text is drawn.
function assertHighlight(shot, layout) {
  const x = layout.panel[0] + 10;
  layout.rows.forEach((r, i) => {
    const at = [r.top + layout.rowHeight / 2, r.top + 8, r.top + layout.rowHeight - 8].map((y) => shot.rgb(x, y));
    const lit = at.filter((p) => close(p, HIGHLIGHT)).length;
    if (i === layout.selected) assert.equal(lit, at.length, `row ${i} is selected but not highlighted: ${JSON.stringify(at)}`);
    else assert.equal(lit, 0, `row ${i} is not selected but highlighted`);
  });
}

async function show(movie, v) {
  const r = await movie.call('mirel_set', v.view.title, v.view.search, v.view.position, v.view.rows,
    v.view.selected, v.view.help, v.searchLabel, v.noMatches);
  assert.equal(r, true, `mirel_set returned ${JSON.stringify(r)}`);
  return movie.call('mirel_check_layout');
}

export async function run(movie, { check, out, i18n }) {
  fs.mkdirSync(out, { recursive: true });
  const languages = readTranslations(i18n);
  const en = languages.get('en');

  for (const v of views(en)) {
    await check(v.name, async () => {
      const layout = await show(movie, v);
      const shot = await movie.screenshot(path.join(out, v.picture ?? `${v.name.replace(/\W+/g, '-')}.png`));
      assert.equal(layout.visible, true);
      const sent = v.view.rows === '' ? [] : v.view.rows.split('\n');
      assert.equal(layout.rows.length, sent.length, 'rows drawn');
      assert.equal(layout.selected, v.view.selected);
      assertHighlight(shot, layout);
      layout.rows.forEach((r, i) => {
        const [, label] = sent[i].split('\t');
        if (i === v.long) {
          assert.ok(r.label.endsWith(ELLIPSIS) && r.label.length < label.length, `long label not cut: ${r.label}`);
          assert.ok(label.startsWith(r.label.slice(0, -1).trimEnd()), `cut label is not the label's start: ${r.label}`);
        } else assert.equal(r.label, label, 'a label that fits is drawn whole');
        if (r.value !== '') assert.ok(r.labelRight <= r.valueLeft, `row ${i}: the label runs into the value`);
      });
    });
  }

  // A text prompt's field: no label goes with it, so it is a text box holding the typed text
  // from its left edge, while a search field keeps its label.
  await check('text prompt field', async () => {
    const prompt = { view: page('Name', [row('a', en.get('prompt.ok'), 'Bob'), row('a', en.get('prompt.cancel'))], 0,
      { search: 'Bob', help: `${en.get('prompt.enter_accepts')}; ${en.get('prompt.delete_clears')}` }),
      searchLabel: '', noMatches: en.get('menu.no_matches') };
    const layout = await show(movie, prompt);
    const shot = await movie.screenshot(path.join(out, 'menu-prompt.png'));
    assert.ok(layout.field, 'no field drawn');
    assert.equal(layout.field.textBox, true);
    assert.equal(layout.field.labelShown, false);
    assert.equal(layout.field.text, 'Bob|');
    assert.ok(layout.field.textLeft <= layout.panel[0] + 40, `the text starts at ${layout.field.textLeft}, not at the box's edge`);
    // The box's outline in the accent colour, on its left edge half-way down.
    const ACCENT = [0x4c, 0x8d, 0xff];
    const edge = [15, 16, 17].map((dx) => shot.rgb(layout.panel[0] + dx, layout.field.top + layout.field.height / 2));
    assert.ok(edge.some((p) => close(p, ACCENT, 40)), `no outline at the box's edge: ${JSON.stringify(edge)}`);
    assertHighlight(shot, layout);

    const search = { ...prompt, searchLabel: en.get('menu.search') };
    const searched = await show(movie, search);
    assert.equal(searched.field.textBox, false);
    assert.equal(searched.field.labelShown, true);
    assert.ok(searched.field.textLeft > layout.field.textLeft, 'the search text does not follow its label');
    const plain = await movie.screenshot();
    const plainEdge = [15, 16, 17].map((dx) => plain.rgb(searched.panel[0] + dx, searched.field.top + searched.field.height / 2));
    assert.ok(!plainEdge.some((p) => close(p, ACCENT, 40)), 'a search field is outlined like a text box');
  });

  await check('every translation has its glyphs', async () => {
    const missing = [];
    for (const [code, entries] of languages)
      for (const [key, text] of entries) {
        const lacking = await movie.call('mirel_check_glyphs', text);
        if (lacking !== '') missing.push(`${code} ${key}: ${[...lacking].map((c) => `U+${c.codePointAt(0).toString(16).toUpperCase()}`).join(' ')}`);
      }
    const shown = [ROOT, PICKER, modPicker(en)].flatMap((p) => [p.title, p.rows, p.help]).join('');
    const lacking = await movie.call('mirel_check_glyphs', shown);
    if (lacking !== '') missing.push(`mod texts: ${lacking}`);
    assert.deepEqual(missing, []);
  });

  // Each language on a page of its own texts, its longest text as the help.
  for (const [code, entries] of languages) {
    await check(`help text in ${code}`, async () => {
      const texts = [...entries.values()];
      const help = entries.get('runtime.menu_unsupported');
      const rows = ['prompt.ok', 'prompt.cancel', 'prompt.enter_accepts', 'prompt.escape_cancels', 'error.not_in_game',
        'error.busy'].map((k, i) => row(i === 1 ? '1' : 'a', entries.get(k), i === 0 ? entries.get('menu.no_matches') : ''));
      const v = { view: page(entries.get('pad.picker_title'), rows, 2, { search: '', help }),
        searchLabel: entries.get('menu.search'), noMatches: entries.get('menu.no_matches') };
      assert.ok(texts.length > 0 && help);
      const layout = await show(movie, v);
      assertHighlight(await movie.screenshot(code === 'vi' || code === 'ru' ? path.join(out, `menu-${code}.png`) : undefined), layout);
    });
  }

  await check('hidden, then shown again', async () => {
    const v = views(en)[0];
    await show(movie, v);
    assert.equal(await movie.call('mirel_hide'), true);
    const hidden = await movie.call('mirel_check_layout');
    assert.equal(hidden.visible, false);
    const shot = await movie.screenshot();
    const x = hidden.panel[0] + 10, y = hidden.rows[hidden.selected].top + hidden.rowHeight / 2;
    assert.ok(!close(shot.rgb(x, y), HIGHLIGHT), 'the hidden panel still shows its highlight');
    const shown = await show(movie, v);
    assertHighlight(await movie.screenshot(), shown);
  });

  // The game calls the functions on the movie's root by name, not through the page.
  await check('root functions', async () => {
    const v = views(en)[1].view;
    const args = [v.title, v.search, v.position, v.rows, v.selected, v.help, 'Search:', 'No matches'];
    assert.equal(await movie.call('mirel_check_root', 'mirel_set', args), true);
    const layout = await movie.call('mirel_check_layout');
    assert.equal(layout.selected, v.selected);
    assertHighlight(await movie.screenshot(), layout);
    assert.equal(await movie.call('mirel_check_root', 'mirel_hide', []), true);
    assert.equal((await movie.call('mirel_check_layout')).visible, false);
    assert.equal(await movie.call('mirel_check_root', 'mirel_images', ['a\t1\t2\t3\t4']), true);
    assert.equal((await movie.call('mirel_check_layout')).images, 1);
    assert.equal(await movie.call('mirel_check_root', 'mirel_images', ['']), true);
  });

  await check('two images', async () => {
    await movie.call('mirel_hide');
    const before = await movie.screenshot();
    const list = ['hud/stamina\t700\t80\t200\t120', 'hud/focus_meter\t940\t260\t160.5\t90'].join('\n');
    assert.equal(await movie.call('mirel_images', list), true);
    const layout = await movie.call('mirel_check_layout');
    assert.equal(layout.images, 2);
    const after = await movie.screenshot(path.join(out, 'images.png'));
    // Inside each frame the scene is darkened; outside nothing changed.
    for (const [x, y] of [[800, 140], [1020, 305]])
      assert.ok(after.rgb(x, y).reduce((a, b) => a + b) < before.rgb(x, y).reduce((a, b) => a + b) - 60, `no frame at ${x},${y}`);
    assert.ok(close(after.rgb(600, 600), before.rgb(600, 600), 4), 'an image area drew outside its frame');
    assert.equal(await movie.call('mirel_images', ''), true);
    assert.equal((await movie.call('mirel_check_layout')).images, 0);
  });
}
