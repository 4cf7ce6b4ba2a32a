// The page in Debian's Firefox ESR, driven by puppeteer-core over WebDriver BiDi (no browser
// download): the title, NEW GAME by a tap, a step by touch and one by key, a save kept in
// browser storage over a reload.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { SHOTS, servedPage, sleep, state, waitFor as waitForState } from './page_support.mjs';

const SAVE_KEY = 'mirethul/savegame_1.json';
const VIEW = { width: 844, height: 390 };
const SLOT_BUTTON = [576, 250];
const MENU_BUTTON = [1116, 36];
const SAVE_OPTION = [576, 304];
const PAD = [
  { name: 'up', centre: [1040, 460], offset: [0, -1], key: 'ArrowUp' },
  { name: 'down', centre: [1040, 564], offset: [0, 1], key: 'ArrowDown' },
  { name: 'left', centre: [988, 512], offset: [-1, 0], key: 'ArrowLeft' },
  { name: 'right', centre: [1092, 512], offset: [1, 0], key: 'ArrowRight' },
];

function firefoxPath() {
  if (process.env.FIREFOX) return process.env.FIREFOX;
  for (const name of ['firefox-esr', 'firefox']) {
    try {
      const found = execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
      if (found) return fs.realpathSync(found);
    } catch (err) {
      // not this one
    }
  }
  throw new Error('Firefox not found on PATH; set FIREFOX to its executable');
}

const server = servedPage();

// Firefox under BiDi answers more slowly than Chromium: a longer wait by default.
const waitFor = (page, what, check, ms = 15000) => waitForState(page, what, check, ms);

async function started(page) {
  await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                             { timeout: 60000, polling: 100 });
}

async function toPage(page, [x, y]) {
  const box = await (await page.$('#view')).boundingBox();
  return [box.x + (x * box.width) / 1152, box.y + (y * box.height) / 608];
}

async function tap(page, point) {
  const [x, y] = await toPage(page, point);
  await page.touchscreen.tap(x, y);
}

async function hold(page, point, ms) {
  const [x, y] = await toPage(page, point);
  await page.touchscreen.touchStart(x, y);
  await sleep(ms);
  await page.touchscreen.touchEnd();
}

const hero = (s) => [s.game.player.pos_x, s.game.player.pos_y];
const pauseOpen = (s) => s.game.overlays.pause_menu.open;

function isFree(s, [x, y]) {
  const walkable = s.game.floor.walkable_tiles.some(([tx, ty]) => tx === x && ty === y);
  const monster = (s.game.floor.enemies || []).some((e) => e.is_alive !== false &&
                                                          e.pos_x === x && e.pos_y === y);
  return walkable && !monster;
}

// One step on a free way from the hero's cell by `press`; the step's direction.
async function oneStep(page, press) {
  const s = await state(page);
  const from = hero(s);
  const go = PAD.find((g) => isFree(s, [from[0] + g.offset[0], from[1] + g.offset[1]]));
  assert.ok(go, 'no free way from the hero');
  await press(go);
  const there = await waitFor(page, `a step ${go.name}`,
                              (t) => hero(t)[0] !== from[0] || hero(t)[1] !== from[1]);
  await sleep(400);
  assert.deepEqual(hero(await state(page)), [from[0] + go.offset[0], from[1] + go.offset[1]],
                   `one step ${go.name} from ${from} (first seen at ${hero(there)})`);
  return go;
}

test('in Firefox: title, NEW GAME, a step by touch and by key, a save kept over a reload',
     { timeout: 240000 }, async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mirethul-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: firefoxPath(),
    headless: true,
    userDataDir: profile,
    defaultViewport: { ...VIEW, hasTouch: true, isMobile: false },
    timeout: 90000,
    extraPrefsFirefox: { 'dom.w3c_touch_events.enabled': 1 },
  });
  try {
    const page = (await browser.pages())[0] || (await browser.newPage());
    const errors = [];
    page.on('pageerror', (err) => errors.push(err.message));
    await page.goto(server.url + '?seed=7', { timeout: 60000 });
    await started(page);
    let s = await state(page);
    assert.equal(s.screen, 'title');
    assert.equal(s.title.buttons[0].text, 'NEW GAME');
    await page.screenshot({ path: path.join(SHOTS, 'firefox-title.png') });

    await tap(page, SLOT_BUTTON);
    s = await waitFor(page, 'the game screen', (t) => t.screen === 'game');
    await oneStep(page, (go) => hold(page, go.centre, 200));
    await oneStep(page, async (go) => {
      await page.keyboard.down(go.key);
      await sleep(200);
      await page.keyboard.up(go.key);
    });
    await page.screenshot({ path: path.join(SHOTS, 'firefox-walk.png') });

    // A save through the pause menu, on the temple (planted as the other page tests do).
    s = await state(page);
    const player = { ...s.game.player };
    for (const flag of ['is_shielded', 'is_invisible', 'is_regenerating', 'has_light', 'has_drift'])
      delete player[flag];
    player.pos_x = s.game.floor.temple_pos[0];
    player.pos_y = s.game.floor.temple_pos[1];
    const planted = {
      version: 1, timestamp: Date.now() / 1000, player, dungeon_seed: s.game.dungeon_seed,
      revealed_tiles: [], chests: [], enemies: [], sword_level: s.game.sword_level, gold_piles: [],
    };
    await page.evaluate((key, text) => window.localStorage.setItem(key, text), SAVE_KEY,
                        JSON.stringify(planted));
    await page.reload({ timeout: 60000 });
    await started(page);
    assert.equal((await state(page)).title.buttons[0].is_new_game, false, 'no CONTINUE');
    await tap(page, SLOT_BUTTON);
    s = await waitFor(page, 'the continued game', (t) => t.screen === 'game');
    assert.deepEqual(hero(s), [player.pos_x, player.pos_y]);
    const before = await page.evaluate((key) => window.localStorage.getItem(key), SAVE_KEY);
    await tap(page, MENU_BUTTON);
    await waitFor(page, 'the pause menu', pauseOpen);
    await tap(page, SAVE_OPTION);
    const end = Date.now() + 10000;
    let text = before;
    while (text === before && Date.now() < end) {
      await sleep(50);
      text = await page.evaluate((key) => window.localStorage.getItem(key), SAVE_KEY);
    }
    assert.notEqual(text, before, 'the menu did not save');

    await page.reload({ timeout: 60000 });
    await started(page);
    await page.keyboard.press('Enter');
    s = await waitFor(page, 'the game after the reload', (t) => t.screen === 'game');
    assert.deepEqual(hero(s), [player.pos_x, player.pos_y]);
    assert.equal(s.game.player.level, player.level);
    await page.screenshot({ path: path.join(SHOTS, 'firefox-continued.png') });
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});
