// The real page in Debian's Chromium on a phone-sized touch screen (landscape): the title,
// NEW GAME by a tap, the direction pad, the menu button, a drag on the instructions page, a
// save in browser storage that survives a reload and CONTINUE; then the same by keyboard.
// The game's state comes from the page's export, the same JSON as the desktop's --dump-state.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../scripts/serve-web.mjs';
import { launch, waitInPage } from './browser.mjs';
import { PAGE, SHOTS, servedPage, sleep, state, waitFor } from './page_support.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const GLYPHS = path.join(ROOT, 'build/web-glyphs.json');
const SAVE_KEY = 'mirethul/savegame_1.json';
const TEST_TIMEOUT = 180000;

// View pixels of what the tests touch (the view is 1152 x 608).
const SLOT_BUTTON = [576, 250];
const PAD = [
  { name: 'up', offset: [0, -1], key: 'ArrowUp' },
  { name: 'down', offset: [0, 1], key: 'ArrowDown' },
  { name: 'left', offset: [-1, 0], key: 'ArrowLeft' },
  { name: 'right', offset: [1, 0], key: 'ArrowRight' },
];

const server = servedPage();

async function open(context, query = '?seed=7') {
  const page = context.pages()[0] || (await context.newPage());
  const errors = [];
  page.on('pageerror', (err) => errors.push(err.message));
  await page.goto(server.url + query, { timeout: 60000 });
  await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                             null, { timeout: 60000 });
  return { page, errors };
}

async function reload(page) {
  await page.reload({ timeout: 60000 });
  await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                             null, { timeout: 60000 });
}

// Page coordinates of a view pixel, wherever the letterboxed canvas lies (on a small touch
// screen the canvas also holds a column for the buttons, and the view lies beside it).
async function toPage(page, [x, y]) {
  const box = await page.locator('#view').boundingBox();
  const [width, height, offset] = await page.evaluate(() => {
    const canvas = document.getElementById('view');
    return [canvas.width, canvas.height, JSON.parse(window.mirethul.state()).view_offset || 0];
  });
  return [box.x + ((x + offset) * box.width) / width, box.y + (y * box.height) / height];
}

// The centre of a touch button as the game placed it.
// A tap target's centre, as the screen lists it in the state dump (it moves with the layout).
function targetCentre(s, name) {
  const t = s.targets.find((x) => x.name === name);
  assert.ok(t, `no target ${name} among ${s.targets.map((x) => x.name).join(', ')}`);
  return [t.x + t.w / 2, t.y + t.h / 2];
}

function buttonCentre(s, name) {
  const [x, y, w, h] = s.game.overlays.touch_controls.buttons[name];
  return [x + w / 2, y + h / 2];
}

async function tap(page, point) {
  const [x, y] = await toPage(page, point);
  await page.touchscreen.tap(x, y);
}

// A finger held on the point for `ms`, then lifted: the real touch events of the device.
async function hold(page, cdp, point, ms) {
  const [x, y] = await toPage(page, point);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await sleep(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function drag(page, cdp, from, dy) {
  const [x, y] = await toPage(page, from);
  const [, y2] = await toPage(page, [from[0], from[1] + dy]);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  for (let i = 1; i <= 8; ++i) {
    await cdp.send('Input.dispatchTouchEvent',
                   { type: 'touchMove', touchPoints: [{ x, y: y + ((y2 - y) * i) / 8 }] });
    await sleep(16);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

const hero = (s) => [s.game.player.pos_x, s.game.player.pos_y];
const heroLevel = (s) => s.game.player.level;
const inFight = (s) => s.game.combat !== undefined && s.game.combat !== null;
const pauseOpen = (s) => s.game.overlays.pause_menu.open;

function isFree(s, [x, y]) {
  const walkable = s.game.floor.walkable_tiles.some(([tx, ty]) => tx === x && ty === y);
  const monster = (s.game.floor.enemies || []).some((e) => e.is_alive !== false &&
                                                          e.pos_x === x && e.pos_y === y);
  return walkable && !monster;
}

// Each free way from the hero's cell: one step there and one back, by `press`.
async function walkEachWay(page, press) {
  let s = await state(page);
  let walked = 0;
  for (const go of PAD) {
    const from = hero(s);
    const to = [from[0] + go.offset[0], from[1] + go.offset[1]];
    if (!isFree(s, to)) continue;
    const back = PAD.find((b) => b.offset[0] === -go.offset[0] && b.offset[1] === -go.offset[1]);
    await press(go);
    let there = await waitFor(page, `a step ${go.name}`, (t) => hero(t)[0] !== from[0] || hero(t)[1] !== from[1]);
    await sleep(500);
    there = await state(page);
    assert.ok(!inFight(there), 'a fight started');
    assert.deepEqual(hero(there), to, `one step ${go.name}`);
    assert.equal(heroLevel(there), heroLevel(s));
    await press(back);
    await waitFor(page, `a step back from ${go.name}`, (t) => hero(t)[0] === from[0] && hero(t)[1] === from[1]);
    await sleep(500);
    s = await state(page);
    assert.deepEqual(hero(s), from, `one step back from ${go.name}`);
    ++walked;
  }
  assert.ok(walked >= 1, 'no free way from the start');
  return s;
}

// A save whose hero stands on the temple of its floor, as the desktop's tests plant it; the
// fields are the save format's (version 1).
async function plantHeroOnTemple(page) {
  const s = await state(page);
  const player = { ...s.game.player };
  for (const flag of ['is_shielded', 'is_invisible', 'is_regenerating', 'has_light', 'has_drift'])
    delete player[flag];
  player.pos_x = s.game.floor.temple_pos[0];
  player.pos_y = s.game.floor.temple_pos[1];
  const document = {
    version: 1, timestamp: Date.now() / 1000, player, dungeon_seed: s.game.dungeon_seed,
    revealed_tiles: [], chests: [], enemies: [], sword_level: s.game.sword_level, gold_piles: [],
  };
  await page.evaluate(([key, text]) => window.localStorage.setItem(key, text),
                      [SAVE_KEY, JSON.stringify(document)]);
  return player;
}

const saved = (page) => page.evaluate((key) => window.localStorage.getItem(key), SAVE_KEY);

async function checkDrawnGlyphs(page) {
  const held = new Set(JSON.parse(fs.readFileSync(GLYPHS, 'utf8')));
  const drawn = await page.evaluate(() => [...window.mirethul.drawn]);
  assert.ok(drawn.length > 20, 'hardly any text was drawn');
  const missing = drawn.filter((ch) => !held.has(ch.codePointAt(0)));
  assert.deepEqual(missing, [], 'drawn characters missing from the font subset');
}

test('by touch: title, NEW GAME, the pad, the menu button, a drag, a save kept over a reload',
     { timeout: TEST_TIMEOUT }, async () => {
  const browser = await launch();
  try {
    const { page, errors } = await open(browser.context);
    const cdp = await browser.context.newCDPSession(page);
    let s = await state(page);
    assert.equal(s.screen, 'title');
    assert.equal(s.title.buttons[0].text, 'NEW GAME');
    assert.equal(s.title.hint, 'Tap a slot to play', 'a touch screen is known before its first touch');
    assert.equal(await page.evaluate(() => window.mirethul.audio), null, 'sound before a gesture');
    await page.screenshot({ path: path.join(SHOTS, 'touch-title.png') });

    // A drag scrolls the instructions page; a tap on its bottom closes it again.
    await tap(page, targetCentre(await state(page), 'instructions'));
    await waitFor(page, 'the instructions page', (t) => t.title.instructions.open);
    await drag(page, cdp, [576, 450], -300);
    s = await waitFor(page, 'a scroll', (t) => t.title.instructions.scroll_offset > 0);
    await page.screenshot({ path: path.join(SHOTS, 'touch-instructions.png') });
    await page.keyboard.press('Escape');
    await waitFor(page, 'the title again', (t) => !t.title.instructions.open);

    await tap(page, SLOT_BUTTON);
    s = await waitFor(page, 'the game screen', (t) => t.screen === 'game');
    assert.ok(s.game.overlays.touch_controls.visible);
    // The first tap opened the sound; the dungeon theme plays once decoded.
    await page.waitForFunction(() => {
      const host = window.mirethul;
      return host.audio && host.audio.state === 'running' &&
             host.tracks.some((t) => t && t.path === 'assets/dungeon.ogg' && t.node);
    }, null, { timeout: 30000 });
    await walkEachWay(page, async (go) => hold(page, cdp, buttonCentre(await state(page), go.name), 200));
    await page.screenshot({ path: path.join(SHOTS, 'touch-walk.png') });

    // A frame with nothing to redraw draws nothing (when nothing moved meanwhile).
    const still = (t) => JSON.stringify([hero(t), t.game.floor.enemies, t.game.message.text]);
    const calm = await state(page);
    const draws = await page.evaluate(async () => {
      const host = window.mirethul;
      let n = 0;
      const begin = host.targetBegin.bind(host);
      host.targetBegin = (...args) => { ++n; return begin(...args); };
      await new Promise((resolve) => setTimeout(resolve, 1500));
      host.targetBegin = begin;
      return n;
    });
    if (still(calm) === still(await state(page))) assert.equal(draws, 0, 'an idle frame drew');

    // One tap, one toggle: a second event for the same tap would close the menu again.
    await tap(page, buttonCentre(await state(page), 'menu'));
    await waitFor(page, 'the pause menu', pauseOpen);
    await sleep(1000);
    assert.ok(pauseOpen(await state(page)), 'the pause menu closed by itself');
    await page.screenshot({ path: path.join(SHOTS, 'touch-menu.png') });
    await tap(page, targetCentre(await state(page), 'resume'));
    await waitFor(page, 'the menu closing', (t) => !pauseOpen(t));

    // A save on the temple through the menu, kept over a reload, and CONTINUE restores it.
    const planted = await plantHeroOnTemple(page);
    await reload(page);
    s = await state(page);
    assert.equal(s.screen, 'title');
    assert.equal(s.title.buttons[0].is_new_game, false, 'no CONTINUE after the reload');
    await tap(page, SLOT_BUTTON);
    s = await waitFor(page, 'the continued game', (t) => t.screen === 'game');
    assert.deepEqual(hero(s), [planted.pos_x, planted.pos_y]);
    const before = await saved(page);
    await tap(page, buttonCentre(s, 'menu'));
    await waitFor(page, 'the pause menu', pauseOpen);
    await page.screenshot({ path: path.join(SHOTS, 'touch-save-menu.png') });
    await tap(page, targetCentre(await state(page), 'save_game'));
    const deadline = Date.now() + 10000;
    while ((await saved(page)) === before && Date.now() < deadline) await sleep(50);
    const text = await saved(page);
    assert.notEqual(text, before, 'the menu did not save');
    const document = JSON.parse(text);
    assert.deepEqual([document.player.pos_x, document.player.pos_y], [planted.pos_x, planted.pos_y]);

    await reload(page);
    await tap(page, SLOT_BUTTON);
    s = await waitFor(page, 'the game after the reload', (t) => t.screen === 'game');
    assert.deepEqual(hero(s), [planted.pos_x, planted.pos_y]);
    assert.equal(heroLevel(s), planted.level);
    assert.equal(s.game.player.dungeon_level, planted.dungeon_level);
    await page.screenshot({ path: path.join(SHOTS, 'touch-continued.png') });

    // A hidden tab pauses the game as a lost focus does.
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await waitFor(page, 'the pause on a hidden tab', pauseOpen);
    await page.waitForFunction(() => window.mirethul.audio.state === 'suspended', null, { timeout: 10000 });

    await checkDrawnGlyphs(page);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('by keyboard: NEW GAME, walking, the pause menu, a save kept over a reload',
     { timeout: TEST_TIMEOUT }, async () => {
  const browser = await launch();
  try {
    const { page, errors } = await open(browser.context, '?seed=11');
    const keys = page.keyboard;
    assert.equal((await state(page)).screen, 'title');
    await keys.press('Enter');
    await waitFor(page, 'the game screen', (t) => t.screen === 'game');
    await walkEachWay(page, async (go) => {
      await keys.down(go.key);
      await sleep(200);
      await keys.up(go.key);
    });
    await keys.press('Escape');
    await waitFor(page, 'the pause menu', pauseOpen);
    await keys.press('Escape');
    await waitFor(page, 'the menu closing', (t) => !pauseOpen(t));
    await page.screenshot({ path: path.join(SHOTS, 'keys-walk.png') });

    const planted = await plantHeroOnTemple(page);
    await reload(page);
    await keys.press('Enter');
    await waitFor(page, 'the continued game', (t) => t.screen === 'game');
    const before = await saved(page);
    await keys.press('Escape');
    await waitFor(page, 'the pause menu', pauseOpen);
    await keys.press('ArrowDown');
    await keys.press('Enter');
    const deadline = Date.now() + 10000;
    while ((await saved(page)) === before && Date.now() < deadline) await sleep(50);
    assert.notEqual(await saved(page), before, 'the menu did not save');
    await waitFor(page, 'the menu closing', (t) => !pauseOpen(t));

    // Storage that refuses (full, or turned off): the save says so, the old one stays whole.
    const good = await saved(page);
    const logged = [];
    page.on('console', (m) => logged.push(m.text()));
    await page.evaluate(() => {
      Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
    });
    await keys.press('Escape');
    await waitFor(page, 'the pause menu', pauseOpen);
    await keys.press('ArrowDown');
    await keys.press('Enter');
    const end = Date.now() + 10000;
    while (!logged.some((line) => line.includes('QuotaExceededError')) && Date.now() < end) await sleep(50);
    assert.ok(logged.some((line) => /Failed to write save file: write: QuotaExceededError/.test(line)),
              logged.join('\n'));
    assert.equal(await saved(page), good);
    assert.equal((await state(page)).screen, 'game');
    // The message row says why.
    await waitFor(page, 'the reason on the message row',
                  (t) => t.game.message.text === 'Not saved: the browser\'s storage is full');

    await reload(page);
    await keys.press('Enter');
    const s = await waitFor(page, 'the game after the reload', (t) => t.screen === 'game');
    assert.deepEqual(hero(s), [planted.pos_x, planted.pos_y]);
    assert.equal(heroLevel(s), planted.level);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('the page: offline from its service worker, a portrait hint, a message without WebAssembly',
     { timeout: TEST_TIMEOUT }, async () => {
  const own = await serve(PAGE);
  const browser = await launch();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.goto(own.url, { timeout: 60000 });
    await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                               null, { timeout: 60000 });
    // The worker keeps every file of the page, in the cache of this build's version.
    const files = JSON.parse(fs.readFileSync(path.join(PAGE, 'files.json'), 'utf8'));
    await waitInPage(page, async (names) => {
      const registration = await navigator.serviceWorker.getRegistration();
      if (!registration || !registration.active || !navigator.serviceWorker.controller) return false;
      const cache = await caches.open(names.cache);
      for (const name of names.files) {
        if (!(await cache.match(name))) return false;
      }
      return true;
    }, { cache: 'mirethul-' + files.version, files: Object.keys(files.sizes) },
    { what: 'every file kept under a worker in charge' });
    // The link opened again with the server gone. Chromium hands navigations to a worker
    // that has only just taken over the page to the network for a moment, so it waits.
    await sleep(3000);
    await own.close();
    let opened = null;
    for (let attempt = 0; attempt < 5 && !opened; ++attempt) {
      try {
        await page.goto(own.url, { timeout: 60000 });
        opened = true;
      } catch (err) {
        await sleep(1000);
      }
    }
    assert.ok(opened, 'the page did not open offline');
    await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                               null, { timeout: 60000 });
    assert.equal((await state(page)).screen, 'title', 'no title without the server');

    // Upright, the view still plays at the window's width and says to turn the device; a
    // touch screen shows the title's centred column (640 view px wide) on a canvas as tall
    // as the room under the hint, unstretched.
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForFunction(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
    await waitFor(page, 'the title in the column', (t) => t.composition.name === 'column');
    const box = await page.locator('#view').boundingBox();
    const canvasSize = await page.evaluate(() => [document.getElementById('view').width,
                                                  document.getElementById('view').height]);
    assert.equal(canvasSize[0], 640);
    assert.ok(canvasSize[1] >= 608, `canvas ${canvasSize}`);
    assert.ok(Math.abs(box.width - 390) < 1, `view width ${box.width}`);
    assert.ok(Math.abs(box.width / box.height - canvasSize[0] / canvasSize[1]) < 0.01);
    assert.ok(box.y + box.height <= 844 + 0.5, `the canvas runs off the window: ${JSON.stringify(box)}`);
    const scrolls = await page.evaluate(() => [document.documentElement.scrollHeight > innerHeight,
                                                getComputedStyle(document.getElementById('view')).touchAction]);
    assert.deepEqual(scrolls, [false, 'none']);
    await page.screenshot({ path: path.join(SHOTS, 'portrait.png') });
  } finally {
    await browser.close();
    await own.close();
  }

  const bare = await launch();
  try {
    const page = bare.context.pages()[0] || (await bare.context.newPage());
    await page.addInitScript(() => { delete window.WebAssembly; });
    await page.goto(server.url, { timeout: 60000 });
    await page.locator('#problem').waitFor({ state: 'visible', timeout: 30000 });
    assert.match(await page.locator('#problem').textContent(), /WebAssembly/);
  } finally {
    await bare.close();
  }
});

test('the page paints the parchment the desktop loads from assets/parchment.png',
     { timeout: TEST_TIMEOUT }, async () => {
  const browser = await launch();
  try {
    const { page, errors } = await open(browser.context);
    const png = fs.readFileSync(path.join(ROOT, 'assets/parchment.png')).toString('base64');
    await page.waitForFunction(() => {
      const host = window.mirethul;
      return !!host.images[host.imageIds.get('assets/parchment.png')].source;
    }, null, { timeout: 60000 });
    const compared = await page.evaluate(async (data) => {
      const host = window.mirethul;
      const painted = host.images[host.imageIds.get('assets/parchment.png')].source;
      const w = painted.width;
      const h = painted.height;
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                             { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const file = document.createElement('canvas');
      file.width = bitmap.width;
      file.height = bitmap.height;
      file.getContext('2d').drawImage(bitmap, 0, 0);
      const a = painted.getContext('2d').getImageData(0, 0, w, h).data;
      const b = file.getContext('2d').getImageData(0, 0, bitmap.width, bitmap.height).data;
      let off = 0;
      let worst = 0;
      for (let i = 0; i < a.length; ++i) {
        const d = Math.abs(a[i] - b[i]);
        if (d > 0) ++off;
        worst = Math.max(worst, d);
      }
      return { size: [w, h], fileSize: [bitmap.width, bitmap.height], off, worst };
    }, png);
    assert.deepEqual(compared.size, compared.fileSize);
    // The same painter compiled for the browser; its maths library may round a hair apart.
    console.log(`painted parchment against the file: ${JSON.stringify(compared)}`);
    assert.ok(compared.worst <= 1 && compared.off < 1000, JSON.stringify(compared));
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('the view, the full-screen button and the portrait hint keep out of safe-area insets',
     { timeout: TEST_TIMEOUT }, async () => {
  const browser = await launch();
  try {
    const { page, errors } = await open(browser.context);
    const cdp = await browser.context.newCDPSession(page);
    const table = [
      { name: 'landscape', size: [844, 390], insets: { top: 0, right: 47, bottom: 21, left: 47 } },
      { name: 'landscape-wide-notch', size: [740, 360], insets: { top: 0, right: 0, bottom: 21, left: 120 } },
      { name: 'portrait', size: [390, 844], insets: { top: 47, right: 0, bottom: 34, left: 0 } },
    ];
    for (const { name, size: [w, h], insets } of table) {
      await page.setViewportSize({ width: w, height: h });
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
      await sleep(300);
      const boxes = await page.evaluate(() => {
        const box = (el) => {
          if (!el || getComputedStyle(el).display === 'none' || el.hidden) return null;
          const r = el.getBoundingClientRect();
          return { x: r.left, y: r.top, right: r.right, bottom: r.bottom };
        };
        const hint = document.getElementById('turn');
        let text = null;
        if (getComputedStyle(hint).display !== 'none') {
          const range = document.createRange();
          range.selectNodeContents(hint);
          const r = range.getBoundingClientRect();
          text = { x: r.left, y: r.top, right: r.right, bottom: r.bottom };
        }
        return { view: box(document.getElementById('view')),
                 fullscreen: box(document.getElementById('fullscreen')), text };
      });
      const inside = (what, b) => {
        assert.ok(b.x >= insets.left - 0.5 && b.y >= insets.top - 0.5 &&
                  b.right <= w - insets.right + 0.5 && b.bottom <= h - insets.bottom + 0.5,
                  `${name}: the ${what} ${JSON.stringify(b)} reaches into ${JSON.stringify(insets)}`);
      };
      inside('view', boxes.view);
      if (boxes.fullscreen) inside('full-screen button', boxes.fullscreen);
      if (name === 'portrait') {
        assert.ok(boxes.text, 'no portrait hint');
        inside('portrait hint', boxes.text);
      }
      // The view still takes all the room the insets leave on one side.
      const roomW = w - insets.left - insets.right;
      const roomH = h - insets.top - insets.bottom;
      const viewW = boxes.view.right - boxes.view.x;
      const viewH = boxes.view.bottom - boxes.view.y;
      assert.ok(Math.abs(viewW - roomW) < 1 || Math.abs(viewH - roomH) < 1, `${name}: view ${viewW} x ${viewH}`);
      await page.screenshot({ path: path.join(SHOTS, `insets-${name}.png`) });
    }
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

// The real touch events of a touch the system takes back: start, then cancel.
async function cancelled(page, cdp, point, ms) {
  const [x, y] = await toPage(page, point);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await sleep(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
}

test('a touch the system takes back lets go of what it held and is no tap',
     { timeout: TEST_TIMEOUT }, async () => {
  const browser = await launch();
  try {
    const { page, errors } = await open(browser.context);
    const cdp = await browser.context.newCDPSession(page);
    await tap(page, SLOT_BUTTON);
    let s = await waitFor(page, 'the game screen', (t) => t.screen === 'game');
    const spellOpen = (t) => t.game.overlays.spell_menu.open;

    // On SPELLS and on the menu button: nothing stays open.
    for (const [name, point] of [['SPELLS', buttonCentre(s, 'spells')], ['menu', buttonCentre(s, 'menu')]]) {
      await cancelled(page, cdp, point, 150);
      await sleep(500);
      s = await state(page);
      assert.ok(!spellOpen(s) && !pauseOpen(s), `a cancelled touch on ${name} opened a menu`);
    }
    // A tap on SPELLS still opens the spell menu.
    await tap(page, buttonCentre(s, 'spells'));
    await waitFor(page, 'the spell menu', spellOpen);
    await tap(page, buttonCentre(s, 'spells'));
    await waitFor(page, 'the spell menu closing', (t) => !spellOpen(t));

    // A direction held, then taken back: the hero stops as if it were lifted.
    s = await state(page);
    const go = PAD.find((g) => isFree(s, [hero(s)[0] + g.offset[0], hero(s)[1] + g.offset[1]]));
    assert.ok(go, 'no free way from the start');
    await cancelled(page, cdp, buttonCentre(s, go.name), 150);
    await sleep(800);
    const stopped = hero(await state(page));
    await sleep(1000);
    assert.deepEqual(hero(await state(page)), stopped, 'the hero walks on after the cancel');
    assert.equal(await page.evaluate(() => window.mirethul.fingers.size), 0);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('a flick on the instructions page glides on and a touch stops it', { timeout: TEST_TIMEOUT },
     async () => {
  const browser = await launch();
  try {
    const { page, errors } = await open(browser.context);
    const cdp = await browser.context.newCDPSession(page);
    await tap(page, targetCentre(await state(page), 'instructions'));
    await waitFor(page, 'the instructions page', (t) => t.title.instructions.open);
    await drag(page, cdp, [576, 450], -240);
    const lifted = (await state(page)).title.instructions.scroll_offset;
    await waitFor(page, 'the page gliding on',
                                  (t) => t.title.instructions.scroll_offset > lifted + 100);
    // A finger on the page holds it where it is.
    const [x, y] = await toPage(page, [576, 300]);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await sleep(100);
    const held = (await state(page)).title.instructions.scroll_offset;
    await sleep(400);
    const s = await state(page);
    assert.equal(s.title.instructions.scroll_offset, held, 'the page moved under a still finger');
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.screenshot({ path: path.join(SHOTS, 'touch-flick.png') });
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('a browser that keeps no storage: the title says so', { timeout: TEST_TIMEOUT }, async () => {
  const browser = await launch();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.addInitScript(() => {
      Storage.prototype.setItem = () => { throw new DOMException('blocked', 'SecurityError'); };
    });
    const errors = [];
    page.on('pageerror', (err) => errors.push(err.message));
    await page.goto(server.url + '?seed=7', { timeout: 60000 });
    await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                               null, { timeout: 60000 });
    const s = await state(page);
    assert.equal(s.title.notice, 'This browser is not keeping saves');
    await page.screenshot({ path: path.join(SHOTS, 'no-storage-title.png') });
    // The game still starts and plays.
    await tap(page, SLOT_BUTTON);
    await waitFor(page, 'the game screen', (t) => t.screen === 'game');
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }

  // With storage, no such notice.
  const usual = await launch();
  try {
    const { page } = await open(usual.context);
    assert.equal((await state(page)).title.notice, '');
  } finally {
    await usual.close();
  }
});

test('the music keys work on the page, the level is kept over a reload, the dump has the desktop\'s keys',
     { timeout: TEST_TIMEOUT }, async () => {
  const browser = await launch();
  try {
    const { page, errors } = await open(browser.context);
    const keys = page.keyboard;
    let s = await state(page);
    assert.deepEqual(s.music, { volume: 100, muted: false });
    assert.equal(typeof s.display.compositions, 'number');
    assert.equal(typeof s.display.presents, 'number');
    assert.ok(s.display.presents > 0, 'the first frame was presented');
    assert.equal(typeof s.display.focused, 'boolean');
    // -, the keypad's -, = and the keypad's + step the volume; M mutes.
    const steps = [['-', 90], ['NumpadSubtract', 80], ['-', 70], ['=', 80], ['NumpadAdd', 90],
                   ['-', 80], ['-', 70]];
    for (const [key, volume] of steps) {
      await keys.press(key);
      await waitFor(page, `${key} to give ${volume}`, (t) => t.music.volume === volume);
    }
    await keys.press('m');
    await waitFor(page, 'M to mute', (t) => t.music.muted === true);
    const kept = await page.evaluate(() => window.localStorage.getItem('mirethul/settings.ini'));
    assert.match(kept, /^music_volume = 70$/m);
    assert.match(kept, /^muted = yes$/m);
    await reload(page);
    s = await state(page);
    assert.deepEqual(s.music, { volume: 70, muted: true }, 'kept over the reload');
    // A kept value the desktop's parser refuses gives the default, as there.
    await page.evaluate(() => window.localStorage.setItem('mirethul/settings.ini',
                                                          'music_volume = 500\nmuted = maybe\n'));
    await reload(page);
    assert.deepEqual((await state(page)).music, { volume: 100, muted: false });
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

test('a browser that cannot decode Ogg Vorbis plays the music by the page\'s own decoder',
     { timeout: TEST_TIMEOUT }, async () => {
  const browser = await launch();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.addInitScript(() => {
      const refuse = () => Promise.reject(new DOMException('Ogg Vorbis is not supported', 'EncodingError'));
      window.AudioContext.prototype.decodeAudioData = refuse;
      if (window.webkitAudioContext) window.webkitAudioContext.prototype.decodeAudioData = refuse;
    });
    const errors = [];
    page.on('pageerror', (err) => errors.push(err.message));
    await page.goto(server.url + '?seed=7', { timeout: 60000 });
    await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                               null, { timeout: 60000 });
    await tap(page, SLOT_BUTTON);
    await waitFor(page, 'the game screen', (t) => t.screen === 'game');
    await page.waitForFunction(() => {
      const host = window.mirethul;
      return host.audio && host.audio.state === 'running' && host.ownDecodes >= 1 &&
             host.tracks.some((t) => t && t.path === 'assets/dungeon.ogg' && t.node);
    }, null, { timeout: 60000 });
    const track = await page.evaluate(() => {
      const buffer = window.mirethul.buffers.get('assets/dungeon.ogg');
      const line = buffer.getChannelData(0);
      let loud = 0;
      for (let i = 0; i < line.length; i += 97) loud = Math.max(loud, Math.abs(line[i]));
      return { seconds: buffer.duration, channels: buffer.numberOfChannels, loud };
    });
    assert.ok(track.seconds > 5 && track.loud > 0.01, JSON.stringify(track));
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});
