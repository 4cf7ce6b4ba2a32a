// The page on phones held sideways (844 x 390 and 740 x 360 CSS px, touch): the touch buttons
// grow to a thumb's size in a column beside the view and in the sidebar, keep room between
// them, leave the hero's cell free, and still press what they always pressed: a step by the
// pad, the pause menu by the menu button, the spell menu by SPELLS.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { launch } from './browser.mjs';
import { SHOTS, servedPage, sleep, state, waitFor } from './page_support.mjs';

const TEST_TIMEOUT = 180000;
const SLOT_BUTTON = [576, 250];
const SMALLEST = 48;
const SMALLEST_GAP = 8;
const STEPS = [
  { name: 'up', offset: [0, -1] },
  { name: 'down', offset: [0, 1] },
  { name: 'left', offset: [-1, 0] },
  { name: 'right', offset: [1, 0] },
];

const server = servedPage();

// How view pixels land on the page: the canvas's box, its pixels and where the view lies in it.
async function geometry(page) {
  const box = await page.locator('#view').boundingBox();
  const [width, height, offset] = await page.evaluate(() => {
    const canvas = document.getElementById('view');
    return [canvas.width, canvas.height, JSON.parse(window.mirethul.state()).view_offset || 0];
  });
  const scale = box.width / width;
  assert.ok(Math.abs(box.height / height - scale) < 0.01, 'the canvas is stretched');
  return { box, scale, offset };
}

function toCss(g, [x, y, w, h]) {
  return { x: g.box.x + (x + g.offset) * g.scale, y: g.box.y + y * g.scale, w: w * g.scale, h: h * g.scale };
}

async function tap(page, [x, y]) {
  const g = await geometry(page);
  const r = toCss(g, [x, y, 0, 0]);
  await page.touchscreen.tap(r.x, r.y);
}

async function hold(page, cdp, [x, y], ms) {
  const g = await geometry(page);
  const r = toCss(g, [x, y, 0, 0]);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: r.x, y: r.y }] });
  await sleep(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

const centre = ([x, y, w, h]) => [x + w / 2, y + h / 2];
const hero = (s) => [s.game.player.pos_x, s.game.player.pos_y];

function overlaps(a, b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
function gap(a, b) {
  const dx = Math.max(0, b.x - (a.x + a.w), a.x - (b.x + b.w));
  const dy = Math.max(0, b.y - (a.y + a.h), a.y - (b.y + b.h));
  return Math.max(dx, dy);
}

// Every visible touch target of the page, in CSS px: the game's buttons and the page's own.
async function targets(page, s) {
  const list = [];
  if (s && s.screen === 'game' && s.game.overlays.touch_controls.visible) {
    const g = await geometry(page);
    for (const [name, rect] of Object.entries(s.game.overlays.touch_controls.buttons))
      list.push({ name, ...toCss(g, rect) });
  }
  const full = page.locator('#fullscreen');
  if (await full.isVisible()) {
    const b = await full.boundingBox();
    list.push({ name: 'fullscreen', x: b.x, y: b.y, w: b.width, h: b.height });
  }
  return list;
}

function checkTargets(list, where) {
  const found = [];
  for (const t of list) {
    found.push(`${t.name} ${t.w.toFixed(1)} x ${t.h.toFixed(1)}`);
    assert.ok(t.w >= SMALLEST - 0.01 && t.h >= SMALLEST - 0.01,
              `${where}: ${t.name} is ${t.w.toFixed(1)} x ${t.h.toFixed(1)} CSS px`);
  }
  for (let i = 0; i < list.length; ++i) {
    for (let j = i + 1; j < list.length; ++j) {
      const d = gap(list[i], list[j]);
      assert.ok(!overlaps(list[i], list[j]) && d >= SMALLEST_GAP - 0.01,
                `${where}: ${list[i].name} and ${list[j].name} are ${d.toFixed(1)} CSS px apart`);
    }
  }
  return found;
}

for (const size of [{ width: 844, height: 390 }, { width: 740, height: 360 }]) {
  const name = `${size.width}x${size.height}`;
  test(`a phone sideways at ${name}: thumb-sized buttons that work`, { timeout: TEST_TIMEOUT }, async () => {
    const browser = await launch();
    try {
      const page = browser.context.pages()[0] || (await browser.context.newPage());
      const errors = [];
      page.on('pageerror', (err) => errors.push(err.message));
      await page.setViewportSize(size);
      await page.goto(server.url + '?seed=7', { timeout: 60000 });
      await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                                 null, { timeout: 60000 });
      const cdp = await browser.context.newCDPSession(page);
      let s = await state(page);
      assert.equal(s.screen, 'title');
      checkTargets(await targets(page, s), 'the title');
      await page.screenshot({ path: path.join(SHOTS, `phone-${name}-title.png`) });

      await tap(page, SLOT_BUTTON);
      s = await waitFor(page, 'the game screen', (t) => t.screen === 'game' &&
                        t.game.overlays.touch_controls.layout === 'touch' && t.view_offset > 0);
      await sleep(300);
      s = await state(page);
      const found = checkTargets(await targets(page, s), 'the game screen');
      console.log(`${name}: ${found.join(', ')}`);

      // The picture as large as the window allows beside the column, and never stretched.
      const g = await geometry(page);
      assert.ok(g.box.width <= size.width + 0.5 && g.box.height <= size.height + 0.5);
      assert.ok(Math.abs(g.box.width - size.width) < 1 || Math.abs(g.box.height - size.height) < 1,
                `the canvas ${g.box.width} x ${g.box.height} fills neither side`);
      // The sidebar's text (32 view px) reads at 12 CSS px or more.
      assert.ok(32 * g.scale >= 12, `sidebar text ${32 * g.scale} CSS px`);

      // Nothing covers the hero, wherever it walks.
      const heroRect = (t) => toCss(g, [hero(t)[0] * 32, hero(t)[1] * 32, 32, 32]);
      for (const t of await targets(page, s))
        assert.ok(!overlaps(t, heroRect(s)), `${t.name} covers the hero`);
      await page.screenshot({ path: path.join(SHOTS, `phone-${name}-game.png`) });

      // A step by the pad, and back.
      let stepped = false;
      for (const go of STEPS) {
        const from = hero(s);
        const to = [from[0] + go.offset[0], from[1] + go.offset[1]];
        const free = s.game.floor.walkable_tiles.some(([x, y]) => x === to[0] && y === to[1]) &&
                     !(s.game.floor.enemies || []).some((e) => e.pos_x === to[0] && e.pos_y === to[1]);
        if (!free) continue;
        await hold(page, cdp, centre(s.game.overlays.touch_controls.buttons[go.name]), 200);
        s = await waitFor(page, `a step ${go.name}`, (t) => hero(t)[0] === to[0] && hero(t)[1] === to[1]);
        for (const t of await targets(page, s))
          assert.ok(!overlaps(t, heroRect(s)), `${t.name} covers the hero`);
        stepped = true;
        break;
      }
      assert.ok(stepped, 'no free way for a step');

      // The menu button opens the pause menu (the buttons hide under it; Escape closes it).
      const buttons = s.game.overlays.touch_controls.buttons;
      await tap(page, centre(buttons.menu));
      s = await waitFor(page, 'the pause menu', (t) => t.game.overlays.pause_menu.open);
      checkTargets(await targets(page, s), 'the pause menu');
      await page.screenshot({ path: path.join(SHOTS, `phone-${name}-menu.png`) });
      await page.keyboard.press('Escape');
      await waitFor(page, 'the pause menu closing', (t) => !t.game.overlays.pause_menu.open);

      // SPELLS opens the spell menu.
      await tap(page, centre(buttons.spells));
      s = await waitFor(page, 'the spell menu', (t) => t.game.overlays.spell_menu.open);
      checkTargets(await targets(page, s), 'the spell menu');
      await page.screenshot({ path: path.join(SHOTS, `phone-${name}-spells.png`) });
      await page.keyboard.press('Escape');
      await waitFor(page, 'the spell menu closing', (t) => !t.game.overlays.spell_menu.open);

      // Back to a desktop-sized window: the usual layout, as it always was.
      await page.setViewportSize({ width: 1280, height: 720 });
      s = await waitFor(page, 'the usual layout', (t) => t.game.overlays.touch_controls.layout === 'usual' &&
                        t.view_offset === 0);
      assert.deepEqual(s.game.overlays.touch_controls.buttons.menu, [1092, 12, 48, 48]);
      assert.equal(await page.evaluate(() => document.getElementById('view').width), 1152);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
}
