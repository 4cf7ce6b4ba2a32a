// On a phone every screen the player reads or taps is made for a thumb: the title, its pages,
// the pause menu, the message log, the leave question and the spell menu each list their tap
// targets in the state dump; measured on the page in CSS px, each is at least 48 square with
// at least 8 between two (the page's full-screen button among them), and the text the screens
// draw (24 view px or more in this layout) reads at 12 CSS px or more. Each target's own tap
// does what it says.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { launch } from './browser.mjs';
import { SHOTS, gap, overlaps, servedPage, sleep, state, viewGeometry, viewToCss, waitFor } from './page_support.mjs';

const TEST_TIMEOUT = 240000;
const SAVE_KEY = 'mirethul/savegame_1.json';
const SMALLEST = 48;
const SMALLEST_GAP = 8;
const SMALLEST_TEXT = 12;
// The least text size the screens draw in the touch layout, in view px.
const TOUCH_TEXT = 24;
// The phones held sideways, and one upright (the screens in the view's centred column across
// its width); more sizes can join the table.
const SIZES = [
  { width: 844, height: 390 },
  { width: 740, height: 360 },
  { width: 390, height: 844 },
];
const STEPS = [
  { key: 'ArrowUp', offset: [0, -1] },
  { key: 'ArrowDown', offset: [0, 1] },
  { key: 'ArrowLeft', offset: [-1, 0] },
  { key: 'ArrowRight', offset: [1, 0] },
];

const server = servedPage();

const geometry = viewGeometry;
const toCss = (g, { x, y, w, h }) => viewToCss(g, [x, y, w, h]);

// The dump's targets and the page's full-screen button, in CSS px.
async function measured(page, s) {
  const g = await geometry(page);
  const list = s.targets.map((t) => ({ name: t.name, ...toCss(g, t) }));
  const full = page.locator('#fullscreen');
  if (await full.isVisible()) {
    const b = await full.boundingBox();
    list.push({ name: 'fullscreen', x: b.x, y: b.y, w: b.width, h: b.height });
  }
  return { g, list };
}

async function check(page, s, where, name, figures) {
  const { g, list } = await measured(page, s);
  assert.ok(s.targets.length > 0, `${where}: the dump lists no targets`);
  for (const t of list) {
    assert.ok(t.w >= SMALLEST - 0.01 && t.h >= SMALLEST - 0.01,
              `${where}: ${t.name} is ${t.w.toFixed(1)} x ${t.h.toFixed(1)} CSS px`);
    assert.ok(t.x >= -0.5 && t.y >= -0.5 && t.x + t.w <= page.viewportSize().width + 0.5 &&
              t.y + t.h <= page.viewportSize().height + 0.5, `${where}: ${t.name} is off the screen`);
  }
  for (let i = 0; i < list.length; ++i) {
    for (let j = i + 1; j < list.length; ++j) {
      const d = gap(list[i], list[j]);
      assert.ok(!overlaps(list[i], list[j]) && d >= SMALLEST_GAP - 0.01,
                `${where}: ${list[i].name} and ${list[j].name} are ${d.toFixed(1)} CSS px apart`);
    }
  }
  const text = TOUCH_TEXT * g.scale;
  assert.ok(text >= SMALLEST_TEXT, `${where}: text ${text.toFixed(1)} CSS px`);
  const own = list.filter((t) => t.name !== 'fullscreen');
  const smallest = Math.min(...own.map((t) => Math.min(t.w, t.h)));
  const gaps = [];
  for (let i = 0; i < list.length; ++i)
    for (let j = i + 1; j < list.length; ++j) gaps.push(gap(list[i], list[j]));
  figures.push(`${where}: smallest target ${smallest.toFixed(1)}, smallest gap ` +
               `${Math.min(...gaps).toFixed(1)}, text ${text.toFixed(1)} CSS px`);
  await page.screenshot({ path: path.join(SHOTS, `targets-${name}-${where.replace(/ /g, '-')}.png`) });
}

async function tapTarget(page, s, targetName) {
  const target = s.targets.find((t) => t.name === targetName);
  assert.ok(target, `no target ${targetName} in ${JSON.stringify(s.targets.map((t) => t.name))}`);
  const g = await geometry(page);
  const r = toCss(g, target);
  await page.touchscreen.tap(r.x + r.w / 2, r.y + r.h / 2);
}

async function tapButton(page, rect) {
  const g = await geometry(page);
  const [x, y, w, h] = rect;
  const r = toCss(g, { x, y, w, h });
  await page.touchscreen.tap(r.x + r.w / 2, r.y + r.h / 2);
}

const hero = (s) => [s.game.player.pos_x, s.game.player.pos_y];

// A save of the running game's floor with the hero changed by `changes`.
async function plant(page, s, changes) {
  const player = { ...s.game.player, ...changes };
  for (const flag of ['is_shielded', 'is_invisible', 'is_regenerating', 'has_light', 'has_drift'])
    delete player[flag];
  const document = {
    version: 1, timestamp: Date.now() / 1000, player, dungeon_seed: s.game.dungeon_seed,
    revealed_tiles: [], chests: [], enemies: [], sword_level: s.game.sword_level, gold_piles: [],
  };
  await page.evaluate(([k, text]) => window.localStorage.setItem(k, text), [SAVE_KEY, JSON.stringify(document)]);
}

async function reload(page) {
  await page.reload({ timeout: 60000 });
  await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                             null, { timeout: 60000 });
  await sleep(200);
  return state(page);
}

for (const size of SIZES) {
  const name = `${size.width}x${size.height}`;
  test(`every screen's targets fit a thumb at ${name}`, { timeout: TEST_TIMEOUT }, async () => {
    const browser = await launch();
    try {
      const page = browser.context.pages()[0] || (await browser.context.newPage());
      const errors = [];
      const figures = [];
      page.on('pageerror', (err) => errors.push(err.message));
      await page.setViewportSize(size);
      await page.goto(server.url + '?seed=7', { timeout: 60000 });
      await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                                 null, { timeout: 60000 });
      await sleep(200);
      let s = await state(page);
      assert.equal(s.screen, 'title');
      await check(page, s, 'title', name, figures);

      // The pages over the title, and back by CLOSE.
      for (const pageName of ['instructions', 'credits']) {
        await tapTarget(page, s, pageName);
        s = await waitFor(page, `the ${pageName} page`, (t) => t.title[pageName].open);
        assert.deepEqual(s.targets.map((t) => t.name), ['close']);
        await check(page, s, pageName, name, figures);
        if (pageName === 'instructions') {
          // Down to the monsters' grid, whose names and words read at the text's size too.
          for (let i = 0; i < 10; ++i) await page.keyboard.press('PageDown');
          s = await waitFor(page, 'the page scrolled', (t) => t.title.instructions.scroll_offset > 3000);
          await check(page, s, 'instructions grid', name, figures);
        }
        await tapTarget(page, s, 'close');
        s = await waitFor(page, `the ${pageName} page closing`, (t) => !t.title[pageName].open);
      }

      await tapTarget(page, s, 'new_game');
      s = await waitFor(page, 'the game screen', (t) => t.screen === 'game' &&
                        t.game.overlays.touch_controls.layout === 'touch');
      await sleep(300);
      s = await state(page);
      assert.deepEqual(s.targets, [], 'the bare game offers only its touch buttons');

      // A step, so that leaving has something to lose and asks first.
      let stepped = false;
      for (const go of STEPS) {
        const from = hero(s);
        const to = [from[0] + go.offset[0], from[1] + go.offset[1]];
        const free = s.game.floor.walkable_tiles.some(([x, y]) => x === to[0] && y === to[1]) &&
                     !(s.game.floor.enemies || []).some((e) => e.pos_x === to[0] && e.pos_y === to[1]);
        if (!free) continue;
        await page.keyboard.press(go.key);
        s = await waitFor(page, `a step ${go.key}`, (t) => hero(t)[0] === to[0] && hero(t)[1] === to[1]);
        stepped = true;
        break;
      }
      assert.ok(stepped, 'no free way for a step');

      const buttons = s.game.overlays.touch_controls.buttons;
      await tapButton(page, buttons.menu);
      s = await waitFor(page, 'the pause menu', (t) => t.game.overlays.pause_menu.open);
      assert.deepEqual(s.targets.map((t) => t.name), ['resume', 'save_game', 'quit_to_title', 'message_log']);
      await check(page, s, 'pause menu', name, figures);

      await tapTarget(page, s, 'message_log');
      s = await waitFor(page, 'the message log', (t) => t.game.overlays.message_log.open);
      await check(page, s, 'message log', name, figures);
      await tapTarget(page, s, 'close');
      s = await waitFor(page, 'the log closing', (t) => !t.game.overlays.message_log.open &&
                        t.game.overlays.pause_menu.open);

      await tapTarget(page, s, 'quit_to_title');
      s = await waitFor(page, 'the leave question', (t) => t.game.overlays.leave_dialog.open);
      assert.deepEqual(s.targets.map((t) => t.name), ['leave', 'stay']);
      await check(page, s, 'leave dialog', name, figures);
      await tapTarget(page, s, 'stay');
      s = await waitFor(page, 'staying', (t) => !t.game.overlays.leave_dialog.open);
      assert.equal(s.screen, 'game');

      await tapTarget(page, s, 'resume');
      s = await waitFor(page, 'the pause menu closing', (t) => !t.game.overlays.pause_menu.open);

      await tapButton(page, buttons.spells);
      s = await waitFor(page, 'the spell menu', (t) => t.game.overlays.spell_menu.open);
      assert.deepEqual(s.targets.map((t) => t.name), ['shield', 'teleport', 'regeneration', 'invisibility']);
      await check(page, s, 'spell menu', name, figures);
      // A window grown past a phone's size while the menu shows: the usual wide buttons; and
      // back to the phone's: the column again.
      await page.setViewportSize({ width: 1280, height: 720 });
      s = await waitFor(page, 'the usual spell menu', (t) => t.targets[0].w > 640);
      assert.deepEqual(s.targets[0], { name: 'shield', x: 100, y: 116.5, w: 952, h: 90 });
      await page.setViewportSize(size);
      s = await waitFor(page, 'the touch spell menu', (t) => t.targets[0].w < 640);
      await check(page, s, 'spell menu again', name, figures);
      await page.keyboard.press('Escape');
      await waitFor(page, 'the spell menu closing', (t) => !t.game.overlays.spell_menu.open);

      console.log(`${name}:\n  ${figures.join('\n  ')}`);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
}

for (const size of SIZES) {
  const name = `${size.width}x${size.height}`;
  test(`a saved slot's preview, its delete button and the title's questions at ${name}`,
       { timeout: TEST_TIMEOUT }, async () => {
    const browser = await launch();
    try {
      const page = browser.context.pages()[0] || (await browser.context.newPage());
      const errors = [];
      const figures = [];
      page.on('pageerror', (err) => errors.push(err.message));
      await page.setViewportSize(size);
      await page.goto(server.url + '?seed=7', { timeout: 60000 });
      await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                                 null, { timeout: 60000 });
      let s = await state(page);
      await tapTarget(page, s, 'new_game');
      s = await waitFor(page, 'the game screen', (t) => t.screen === 'game');

      await plant(page, s, { level: 12, dungeon_level: 14, monsters_slain: 321 });
      s = await reload(page);
      assert.deepEqual(s.targets.map((t) => t.name), ['continue', 'delete_slot', 'instructions', 'credits']);
      await check(page, s, 'saved title', name, figures);
      await tapTarget(page, s, 'delete_slot');
      s = await waitFor(page, 'the delete question', (t) => t.title.confirming_delete);
      assert.deepEqual(s.targets.map((t) => t.name), ['delete', 'cancel']);
      await check(page, s, 'delete question', name, figures);
      await tapTarget(page, s, 'cancel');
      s = await waitFor(page, 'the question gone', (t) => !t.title.confirming_delete);
      assert.equal(s.title.buttons[0].text, 'CONTINUE', 'cancel deleted the save');

      const game = JSON.parse(await page.evaluate((k) => window.localStorage.getItem(k), SAVE_KEY));
      game.player.has_sword_of_korvalen = true;
      await page.evaluate(([k, text]) => window.localStorage.setItem(k, text), [SAVE_KEY, JSON.stringify(game)]);
      s = await reload(page);
      assert.deepEqual(s.title.won_slots, [0]);
      await check(page, s, 'won title', name, figures);
      await tapTarget(page, s, 'new_game');
      s = await waitFor(page, 'the new game question', (t) => t.title.confirming_new_game);
      assert.deepEqual(s.targets.map((t) => t.name), ['new_game', 'cancel']);
      await check(page, s, 'new game question', name, figures);
      await tapTarget(page, s, 'cancel');
      await waitFor(page, 'the question gone', (t) => !t.title.confirming_new_game);

      console.log(`${name}:\n  ${figures.join('\n  ')}`);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
}

const KEYS = { '0,-1': 'ArrowUp', '0,1': 'ArrowDown', '-1,0': 'ArrowLeft', '1,0': 'ArrowRight' };

// A walkable cell beside `cell` and the key that walks from it onto `cell`.
function besideWithKey(s, cell) {
  const walkable = new Set(s.game.floor.walkable_tiles.map(([x, y]) => `${x},${y}`));
  for (const [dx, dy] of [[0, 1], [0, -1], [1, 0], [-1, 0]]) {
    const from = [cell[0] + dx, cell[1] + dy];
    if (walkable.has(`${from[0]},${from[1]}`)) return { from, key: KEYS[`${-dx},${-dy}`] };
  }
  assert.fail(`no walkable cell beside ${cell}`);
}

async function continuePlanted(page) {
  let s = await reload(page);
  await tapTarget(page, s, 'continue');
  s = await waitFor(page, 'the planted game', (t) => t.screen === 'game');
  await sleep(300);
  return state(page);
}

for (const size of SIZES) {
  const name = `${size.width}x${size.height}`;
  test(`the death's choice and the victory fit a thumb at ${name}`, { timeout: TEST_TIMEOUT }, async () => {
    const browser = await launch();
    try {
      const page = browser.context.pages()[0] || (await browser.context.newPage());
      const errors = [];
      const figures = [];
      page.on('pageerror', (err) => errors.push(err.message));
      await page.setViewportSize(size);
      await page.goto(server.url + '?seed=7', { timeout: 60000 });
      await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                                 null, { timeout: 60000 });
      let s = await state(page);
      await tapTarget(page, s, 'new_game');
      s = await waitFor(page, 'the game screen', (t) => t.screen === 'game');

      // A hero of one hit point beside a monster it cannot beat.
      const { from, key } = besideWithKey(s, hero(s));
      const brute = {
        type: 5, pos_x: from[0], pos_y: from[1], hp: 500, max_hp: 500, battle_skill: 60,
        xp_value: 10, gold_drop: 0, is_alive: true, is_aware: true, spawn_level: 1, sight_range: 3,
      };
      const start = hero(s);
      await plant(page, s, { hp: 1 });
      const planted = JSON.parse(await page.evaluate((k) => window.localStorage.getItem(k), SAVE_KEY));
      planted.enemies = [brute];
      planted.player.pos_x = start[0];
      planted.player.pos_y = start[1];
      await page.evaluate(([k, text]) => window.localStorage.setItem(k, text), [SAVE_KEY, JSON.stringify(planted)]);
      s = await continuePlanted(page);
      const toward = { ArrowUp: 'ArrowDown', ArrowDown: 'ArrowUp', ArrowLeft: 'ArrowRight', ArrowRight: 'ArrowLeft' }[key];
      await page.keyboard.press(toward);
      s = await waitFor(page, 'the death choice', (t) => t.game.overlays.death.phase === 2, 30000);
      assert.deepEqual(s.targets.map((t) => t.name), ['try_again', 'quit_to_title']);
      await check(page, s, 'death', name, figures);
      await tapTarget(page, s, 'try_again');
      s = await waitFor(page, 'a new try', (t) => t.game.player.hp > 0);
      // The fight's messages read back, wrapped to the column.
      await sleep(300);
      s = await state(page);
      await tapButton(page, s.game.overlays.touch_controls.buttons.menu);
      s = await waitFor(page, 'the pause menu', (t) => t.game.overlays.pause_menu.open);
      await tapTarget(page, s, 'message_log');
      s = await waitFor(page, 'the message log', (t) => t.game.overlays.message_log.open);
      assert.ok(s.game.overlays.message_log.entries > 2, 'the fight left hardly a message');
      await check(page, s, 'message log after a fight', name, figures);
      await tapTarget(page, s, 'close');
      s = await waitFor(page, 'the log closing', (t) => !t.game.overlays.message_log.open);
      await tapTarget(page, s, 'resume');
      s = await waitFor(page, 'the menu closing', (t) => !t.game.overlays.pause_menu.open);

      // Down to the sword's floor, beside it, and onto it.
      await plant(page, s, { dungeon_level: s.game.sword_level, hp: 50, max_hp: 50 });
      s = await continuePlanted(page);
      const sword = s.game.floor.sword_pos;
      const step = besideWithKey(s, sword);
      const there = JSON.parse(await page.evaluate((k) => window.localStorage.getItem(k), SAVE_KEY));
      there.player.pos_x = step.from[0];
      there.player.pos_y = step.from[1];
      there.enemies = [];
      there.revealed_tiles = s.game.floor.walkable_tiles;
      await page.evaluate(([k, text]) => window.localStorage.setItem(k, text), [SAVE_KEY, JSON.stringify(there)]);
      s = await continuePlanted(page);
      assert.deepEqual(hero(s), step.from);
      await page.keyboard.press(step.key);
      s = await waitFor(page, 'the victory', (t) => t.game.overlays.victory.open, 10000);
      await sleep(300);
      s = await state(page);
      assert.deepEqual(s.targets.map((t) => t.name), ['quit_to_title']);
      await check(page, s, 'victory', name, figures);
      await tapTarget(page, s, 'quit_to_title');
      await waitFor(page, 'the title', (t) => t.screen === 'title');

      console.log(`${name}:\n  ${figures.join('\n  ')}`);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
}
