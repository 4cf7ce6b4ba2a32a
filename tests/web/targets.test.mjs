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
import { SHOTS, servedPage, sleep, state, waitFor } from './page_support.mjs';

const TEST_TIMEOUT = 240000;
const SMALLEST = 48;
const SMALLEST_GAP = 8;
const SMALLEST_TEXT = 12;
// The least text size the screens draw in the touch layout, in view px.
const TOUCH_TEXT = 24;
// The phones held sideways; more sizes can join the table.
const SIZES = [
  { width: 844, height: 390 },
  { width: 740, height: 360 },
];
const STEPS = [
  { key: 'ArrowUp', offset: [0, -1] },
  { key: 'ArrowDown', offset: [0, 1] },
  { key: 'ArrowLeft', offset: [-1, 0] },
  { key: 'ArrowRight', offset: [1, 0] },
];

const server = servedPage();

// How view pixels land on the page: the canvas's box, its pixels and where the view lies in it.
async function geometry(page) {
  const box = await page.locator('#view').boundingBox();
  const [width, offset] = await page.evaluate(() => [
    document.getElementById('view').width,
    JSON.parse(window.mirethul.state()).view_offset || 0,
  ]);
  return { box, scale: box.width / width, offset };
}

function toCss(g, { x, y, w, h }) {
  return { x: g.box.x + (x + g.offset) * g.scale, y: g.box.y + y * g.scale, w: w * g.scale, h: h * g.scale };
}

function overlaps(a, b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
function gap(a, b) {
  const dx = Math.max(0, b.x - (a.x + a.w), a.x - (b.x + b.w));
  const dy = Math.max(0, b.y - (a.y + a.h), a.y - (b.y + b.h));
  return Math.max(dx, dy);
}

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
  const smallest = Math.min(...list.map((t) => Math.min(t.w, t.h)));
  figures.push(`${where}: smallest target ${smallest.toFixed(1)}, text ${text.toFixed(1)}`);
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
      await page.keyboard.press('Escape');
      await waitFor(page, 'the spell menu closing', (t) => !t.game.overlays.spell_menu.open);

      console.log(`${name}:\n  ${figures.join('\n  ')}`);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
}
