// The page on phones held sideways (844 x 390 and 740 x 360 CSS px, touch): the touch buttons
// grow to a thumb's size in a column beside the view and in the sidebar, keep room between
// them, leave the hero's cell free, and still press what they always pressed: a step by the
// pad, the pause menu by the menu button, the spell menu by SPELLS.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { launch } from './browser.mjs';
import { SHOTS, gap, overlaps, servedPage, sleep, state, viewGeometry, viewToCss, waitFor } from './page_support.mjs';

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

// The page's geometry, whose canvas is never stretched.
async function geometry(page) {
  const g = await viewGeometry(page);
  assert.ok(Math.abs(g.box.height / g.height - g.scale) < 0.01, 'the canvas is stretched');
  return g;
}
const toCss = viewToCss;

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
// Until the page has run two more animation frames: the game's frame takes the input the
// page has had by then.
const nextFrames = (page) =>
  page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
const hero = (s) => [s.game.player.pos_x, s.game.player.pos_y];

// Every visible touch target of the page, in CSS px: the game's buttons, the screen's and
// overlays' own targets where the state names them, and the page's full-screen button.
async function targets(page, s) {
  const list = [];
  const g = await geometry(page);
  if (s && s.screen === 'game' && s.game.overlays.touch_controls.visible) {
    for (const [name, rect] of Object.entries(s.game.overlays.touch_controls.buttons))
      list.push({ name, ...toCss(g, rect) });
  }
  for (const t of (s && s.targets) || [])
    list.push({ name: t.name, ...toCss(g, [t.x, t.y, t.w, t.h]) });
  const full = page.locator('#fullscreen');
  if (await full.isVisible()) {
    const b = await full.boundingBox();
    list.push({ name: 'fullscreen', x: b.x, y: b.y, w: b.width, h: b.height });
  }
  return list;
}

function checkTargets(list, where, smallest = SMALLEST) {
  const found = [];
  for (const t of list) {
    found.push(`${t.name} ${t.w.toFixed(1)} x ${t.h.toFixed(1)}`);
    assert.ok(t.w >= smallest - 0.01 && t.h >= smallest - 0.01,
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

// A revealed floor cell a few steps from the hero by revealed floor, free of monsters and of
// anything that stops or asks (stairs, chests, gold, the temple).
function travelTarget(s) {
  const key = ([x, y]) => `${x},${y}`;
  const revealed = new Set(s.game.fog.revealed_tiles.map(key));
  const floor = new Set(s.game.floor.walkable_tiles.map(key).filter((k) => revealed.has(k)));
  const busy = new Set([...(s.game.floor.enemies || []).map((e) => key([e.pos_x, e.pos_y])),
                        ...s.game.floor.chests.map(key), ...s.game.floor.gold_piles.map((p) => key(p.pos || p)),
                        key(s.game.floor.stairs_pos), key(s.game.floor.temple_pos)]);
  const start = hero(s);
  const seen = new Map([[key(start), 0]]);
  const queue = [start];
  let best = null;
  while (queue.length) {
    const at = queue.shift();
    const d = seen.get(key(at));
    if (d >= 2 && !busy.has(key(at)) && (!best || d > best.d) && d <= 6) best = { at, d };
    for (const [dx, dy] of [[0, -1], [0, 1], [-1, 0], [1, 0]]) {
      const next = [at[0] + dx, at[1] + dy];
      if (floor.has(key(next)) && !busy.has(key(next)) && !seen.has(key(next))) {
        seen.set(key(next), d + 1);
        queue.push(next);
      }
    }
  }
  return best && best.at;
}

// The page's own boxes: the portrait hint's text and the canvas.
async function pageBoxes(page) {
  return page.evaluate(() => {
    const hint = document.getElementById('turn');
    let text = null;
    if (getComputedStyle(hint).display !== 'none') {
      const range = document.createRange();
      range.selectNodeContents(hint);
      const r = range.getBoundingClientRect();
      text = { x: r.left, y: r.top, w: r.width, h: r.height };
    }
    const v = document.getElementById('view').getBoundingClientRect();
    return { hint: text, view: { x: v.left, y: v.top, w: v.width, h: v.height } };
  });
}

// A menu closed: the board comes back (what shows else is in the failure).
async function backToTheBoard(page, menu) {
  const end = Date.now() + 10000;
  let last = null;
  while (Date.now() < end) {
    last = await state(page);
    if (!last.game.overlays[menu].open && last.composition.name === 'board') return last;
    await sleep(50);
  }
  const open = Object.entries(last.game.overlays).filter(([, o]) => o.open || o.active).map(([k]) => k);
  assert.fail(`no board after closing the ${menu}: ${last.composition.name}, open: ${open}, buttons ` +
              `${last.game.overlays.touch_controls.visible ? 'shown' : 'hidden'}, screen ${last.screen}`);
}

// Upright phones keep the hint to turn them, and still play: the board fills the screen under
// the hint (the dungeon at the window's width, the statistics, then the buttons), and every
// menu and the title show the view's centred column across the window.
for (const size of [{ width: 390, height: 844 }, { width: 360, height: 740 }, { width: 768, height: 1024 }]) {
  const name = `${size.width}x${size.height}`;
  test(`a phone upright at ${name}: the board, the column and turning`, { timeout: TEST_TIMEOUT }, async () => {
    const browser = await launch({ viewport: size, deviceScaleFactor: 3 });
    try {
      const page = browser.context.pages()[0] || (await browser.context.newPage());
      const errors = [];
      page.on('pageerror', (err) => errors.push(err.message));
      await page.setViewportSize(size);
      await page.goto(server.url + '?seed=7', { timeout: 60000 });
      await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                                 null, { timeout: 60000 });
      const cdp = await browser.context.newCDPSession(page);
      const report = [];

      // The title: the centred column at the window's width, under the hint.
      let s = await waitFor(page, 'the title in the column', (t) => t.screen === 'title' &&
                            t.composition.name === 'column');
      let g = await geometry(page);
      assert.equal(g.width, 640);
      assert.ok(Math.abs(g.box.width - size.width) < 0.5, `the column is ${g.box.width} wide`);
      let boxes = await pageBoxes(page);
      assert.ok(boxes.hint, 'no portrait hint');
      assert.ok(!overlaps(boxes.hint, boxes.view), 'the hint covers the view');
      let list = await targets(page, s);
      report.push('title: ' + checkTargets(list, 'the title').join(', '));
      for (const t of list) assert.ok(!overlaps(t, boxes.hint), `the hint covers ${t.name}`);
      await page.screenshot({ path: path.join(SHOTS, `phone-${name}-title.png`) });

      await tap(page, SLOT_BUTTON);
      s = await waitFor(page, 'the board', (t) => t.screen === 'game' && t.composition.name === 'board' &&
                        t.game.overlays.touch_controls.visible);
      await sleep(300);
      s = await state(page);
      g = await geometry(page);
      boxes = await pageBoxes(page);
      // All the window's width and the height under the hint, unstretched.
      assert.ok(Math.abs(g.box.width - size.width) < 0.5, `the board is ${g.box.width} wide`);
      assert.ok(g.box.y + g.box.height <= size.height + 0.5, 'the board runs off the window');
      assert.ok(!overlaps(boxes.hint, boxes.view), 'the hint covers the board');
      assert.ok(size.height - (g.box.y + g.box.height) < 4 && g.box.y - (boxes.hint.y + boxes.hint.h) < 24,
                `the board ${JSON.stringify(g.box)} leaves room unused`);
      // The message row, the dungeon and the statistics (32 view px text) read at 12 CSS px or more.
      report.push(`board: text ${(32 * g.scale).toFixed(1)} CSS px, a cell ${(32 * g.scale).toFixed(1)} CSS px`);
      assert.ok(32 * g.scale >= 12, `text ${32 * g.scale} CSS px`);
      list = await targets(page, s);
      report.push('board: ' + checkTargets(list, 'the board').join(', '));
      // Every button lies in the area under the statistics, on the canvas.
      const band = toCss(g, [0, 608, 1, 1]);
      for (const t of list) {
        assert.ok(t.y >= band.y - 0.5 && t.y + t.h <= g.box.y + g.box.height + 0.5 &&
                  t.x >= g.box.x - 0.5 && t.x + t.w <= g.box.x + g.box.width + 0.5, `${t.name} is off its area`);
      }
      // The statistics show, each row where the sidebar's is, in the band under the dungeon.
      const stats = toCss(g, [928, 64, 224, 32]);
      assert.ok(stats.y >= toCss(g, [0, 607, 1, 1]).y && stats.y + stats.h <= band.y + 0.5, 'no statistics band');
      const heroRect = (t) => toCss(g, [hero(t)[0] * 32, hero(t)[1] * 32, 32, 32]);
      for (const t of list) assert.ok(!overlaps(t, heroRect(s)), `${t.name} covers the hero`);
      await page.screenshot({ path: path.join(SHOTS, `phone-${name}-game.png`) });

      // A step by the pad.
      let stepped = false;
      for (const go of STEPS) {
        const from = hero(s);
        const to = [from[0] + go.offset[0], from[1] + go.offset[1]];
        const free = s.game.floor.walkable_tiles.some(([x, y]) => x === to[0] && y === to[1]) &&
                     !(s.game.floor.enemies || []).some((e) => e.pos_x === to[0] && e.pos_y === to[1]);
        if (!free) continue;
        await hold(page, cdp, centre(s.game.overlays.touch_controls.buttons[go.name]), 200);
        s = await waitFor(page, `a step ${go.name}`, (t) => hero(t)[0] === to[0] && hero(t)[1] === to[1]);
        stepped = true;
        break;
      }
      assert.ok(stepped, 'no free way for a step');

      // A tap on a cell walks there (a few more steps by the pad first where too little of
      // the floor shows yet).
      let goal = null;
      for (let tries = 0; tries < 12 && !goal; ++tries) {
        await sleep(300);
        s = await state(page);
        goal = travelTarget(s);
        if (goal) break;
        const go = STEPS[tries % STEPS.length];
        const to = [hero(s)[0] + go.offset[0], hero(s)[1] + go.offset[1]];
        if (s.game.floor.walkable_tiles.some(([x, y]) => x === to[0] && y === to[1]))
          await hold(page, cdp, centre(s.game.overlays.touch_controls.buttons[go.name]), 200);
      }
      assert.ok(goal, 'no cell to walk to');
      await tap(page, [goal[0] * 32 + 16, goal[1] * 32 + 16]);
      s = await waitFor(page, `a walk to ${goal}`, (t) => hero(t)[0] === goal[0] && hero(t)[1] === goal[1] &&
                        t.game.travel.target === null, 15000);
      for (const t of await targets(page, s)) assert.ok(!overlaps(t, heroRect(s)), `${t.name} covers the hero`);

      // The menu button: the pause menu in the column.
      const buttons = s.game.overlays.touch_controls.buttons;
      await tap(page, centre(buttons.menu));
      s = await waitFor(page, 'the pause menu', (t) => t.game.overlays.pause_menu.open && t.composition.name === 'column');
      await sleep(200);
      list = await targets(page, s);
      report.push('pause menu: ' + checkTargets(list, 'the pause menu').join(', '));
      await page.screenshot({ path: path.join(SHOTS, `phone-${name}-menu.png`) });
      // A tap above the column is outside the menu's buttons: it closes the menu.
      g = await geometry(page);
      assert.ok(g.height > 608 && toCss(g, [576, 0, 1, 1]).y - g.box.y > 40, 'no room above the column');
      await page.touchscreen.tap(g.box.x + g.box.width / 2, g.box.y + 20);
      await backToTheBoard(page, 'pause_menu');

      // SPELLS: the spell menu in the column.
      await tap(page, centre(buttons.spells));
      s = await waitFor(page, 'the spell menu', (t) => t.game.overlays.spell_menu.open && t.composition.name === 'column');
      await sleep(200);
      list = await targets(page, s);
      report.push('spell menu: ' + checkTargets(list, 'the spell menu').join(', '));
      await page.screenshot({ path: path.join(SHOTS, `phone-${name}-spells.png`) });
      await page.keyboard.press('Escape');
      await backToTheBoard(page, 'spell_menu');

      // A finger held a moment on a menu's button: the column comes before it lifts, and its
      // release there neither closes the menu again nor picks one of its options.
      for (const [button, menu] of [['menu', 'pause_menu'], ['spells', 'spell_menu']]) {
        await hold(page, cdp, centre(buttons[button]), 150);
        await nextFrames(page);
        s = await state(page);
        assert.ok(s.game.overlays[menu].open && s.composition.name === 'column',
                  `a held press on ${button}: ${s.composition.name}, ${menu} ` +
                  `${s.game.overlays[menu].open ? 'open' : 'closed'}`);
        await page.keyboard.press('Escape');
        await backToTheBoard(page, menu);
      }

      // Turned sideways: the landscape layout as it always was; upright again: the board.
      await page.setViewportSize({ width: size.height, height: size.width });
      s = await waitFor(page, 'the landscape layout', (t) => t.composition.name === 'view' &&
                        t.game.overlays.touch_controls.layout === 'touch' && t.view_offset > 0);
      assert.equal(await page.evaluate(() => document.getElementById('view').height), 608);
      assert.ok(s.game.overlays.touch_controls.buttons.up[0] < 0, 'the pad is not in the column');
      checkTargets(await targets(page, s), 'sideways');
      await page.setViewportSize(size);
      s = await waitFor(page, 'the board after turning back', (t) => t.composition.name === 'board' &&
                        t.game.overlays.touch_controls.buttons.up[1] > 608);
      checkTargets(await targets(page, s), 'upright again');
      const from = hero(s);
      for (const go of STEPS) {
        const to = [from[0] + go.offset[0], from[1] + go.offset[1]];
        const free = s.game.floor.walkable_tiles.some(([x, y]) => x === to[0] && y === to[1]) &&
                     !(s.game.floor.enemies || []).some((e) => e.pos_x === to[0] && e.pos_y === to[1]);
        if (!free) continue;
        await hold(page, cdp, centre(s.game.overlays.touch_controls.buttons[go.name]), 200);
        await waitFor(page, `a step ${go.name} after turning`, (t) => hero(t)[0] === to[0] && hero(t)[1] === to[1]);
        break;
      }
      console.log(`${name}: ${report.join('; ')}`);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
}
