// Playing the page by touch alone on a phone held sideways (844 x 390), on a smaller one
// (740 x 360) and on the first held upright (390 x 844): a floor walked to its stairs by taps on
// its cells, a monster looked at by a long press and fled from by ACT, and every menu opened by
// its own button. Each tap is planned from the game's state dump, as a player plans from the
// screen; the floors come from fixed seeds and saves planted in the page's storage, so no run
// depends on the clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { launch } from './browser.mjs';
import { SHOTS, servedPage, sleep, state, waitFor } from './page_support.mjs';

const TEST_TIMEOUT = 240000;
// Phones held sideways, the usual one and a small one, and the usual one upright.
const PHONE = { width: 844, height: 390 };
const SMALL_PHONE = { width: 740, height: 360 };
const UPRIGHT = { width: 390, height: 844 };
const SAVE_KEY = 'mirethul/savegame_1.json';
const TILE = 32;
// The dungeon area's cells that a tap walks to (the message row and the bottom row excluded).
const AREA = { columns: 28, top: 2, bottom: 18 };
// The message row: a tap there opens the message log.
const MESSAGE_ROW = [448, 16];
const LOOK_MS = 800;
const PAD = {
  up: [0, -1], down: [0, 1], left: [-1, 0], right: [1, 0],
  up_left: [-1, -1], up_right: [1, -1], down_left: [-1, 1], down_right: [1, 1],
};
const server = servedPage();

// ---- the page and its geometry ------------------------------------------------------------

async function open(browser, query, size = PHONE) {
  const page = browser.context.pages()[0] || (await browser.context.newPage());
  const errors = [];
  page.on('pageerror', (err) => errors.push(err.message));
  await page.setViewportSize(size);
  await page.goto(server.url + query, { timeout: 60000 });
  await firstFrame(page);
  const cdp = await browser.context.newCDPSession(page);
  return { page, errors, cdp };
}

const firstFrame = (page) =>
  page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null, null,
                       { timeout: 60000 });

// Where each piece of the view lies on the canvas, as [view x, y, w, h, canvas x, y] (held
// upright, the dungeon, the statistics and the buttons are separate pieces).
function pieces(s, canvasSize) {
  if (s.composition) return s.composition.parts;
  return [[-(s.view_offset || 0), 0, canvasSize[0], canvasSize[1], 0, 0]];
}
const pieceAt = (parts, [x, y]) =>
  parts.find(([px, py, pw, ph]) => x >= px && x < px + pw && y >= py && y < py + ph);

// Page coordinates of a view pixel: the canvas's box, its pixels and where the view lies in it.
async function toPage(page, [x, y]) {
  const box = await page.locator('#view').boundingBox();
  const [width, height, s] = await page.evaluate(() => {
    const canvas = document.getElementById('view');
    return [canvas.width, canvas.height, JSON.parse(window.mirethul.state())];
  });
  const part = pieceAt(pieces(s, [width, height]), [x, y]);
  assert.ok(part, `the view's point ${x}, ${y} is not on the page`);
  const cx = x - part[0] + part[4];
  const cy = y - part[1] + part[5];
  return [box.x + (cx * box.width) / width, box.y + (cy * box.height) / height];
}

async function tap(page, point) {
  const [x, y] = await toPage(page, point);
  await page.touchscreen.tap(x, y);
}

// A finger put down on the point; `lift` takes it away again.
async function touchDown(page, cdp, point) {
  const [x, y] = await toPage(page, point);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
}
const lift = (cdp) => cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });

async function hold(page, cdp, point, ms) {
  await touchDown(page, cdp, point);
  await sleep(ms);
  await lift(cdp);
}

// A finger is never quite still: it moves a couple of CSS px while it is down.
async function tremble(page, cdp, point) {
  const [x, y] = await toPage(page, point);
  for (const [dx, dy] of [[2, 1], [-1, 2], [1, -1]]) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: x + dx, y: y + dy }] });
    await sleep(30);
  }
}

async function drag(page, cdp, point, [dx, dy]) {
  const [x, y] = await toPage(page, point);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  for (let i = 1; i <= 8; ++i) {
    await cdp.send('Input.dispatchTouchEvent',
                   { type: 'touchMove', touchPoints: [{ x: x + (dx * i) / 8, y: y + (dy * i) / 8 }] });
    await sleep(16);
  }
  await lift(cdp);
}

const centreOf = ([x, y, w, h]) => [x + w / 2, y + h / 2];
const cellCentre = ([x, y]) => [x * TILE + TILE / 2, y * TILE + TILE / 2];
const button = (s, name) => centreOf(s.game.overlays.touch_controls.buttons[name]);

// The centre of the tap target of one of `names`, as the dump places it.
function target(s, ...names) {
  assert.ok(Array.isArray(s.targets), 'the dump lists no tap targets');
  const found = s.targets.find((t) => names.includes(t.name));
  assert.ok(found, `no ${names.join(' or ')} among ${s.targets.map((t) => t.name).join(', ')}`);
  return [found.x + found.w / 2, found.y + found.h / 2];
}

// A point of the view, shown on the page, that no tap target and no visible touch button comes
// near: the first free one of a few spots at the view's and the centred column's edges.
const SPOTS = [[300, 590], [270, 590], [880, 590], [40, 590], [860, 590], [40, 300], [860, 300]];
function besideEverything(s) {
  const rects = s.targets.map((t) => [t.x, t.y, t.w, t.h]);
  const controls = s.game.overlays.touch_controls;
  if (controls.visible) rects.push(...Object.values(controls.buttons));
  const near = ([px, py], [x, y, w, h]) => px >= x - 8 && px < x + w + 8 && py >= y - 8 && py < y + h + 8;
  const shown = (spot) => !s.composition || pieceAt(s.composition.parts, spot);
  const free = SPOTS.find((spot) => shown(spot) && !rects.some((r) => near(spot, r)));
  assert.ok(free, 'no free spot beside the buttons');
  return free;
}

async function shot(page, name) {
  const { width, height } = page.viewportSize();
  const size = width === PHONE.width && height === PHONE.height ? '' : `-${width}x${height}`;
  await page.screenshot({ path: path.join(SHOTS, `play-${name}${size}.png`) });
}

// ---- the game as the dump tells it ----------------------------------------------------------

const hero = (s) => [s.game.player.pos_x, s.game.player.pos_y];
const same = (a, b) => a[0] === b[0] && a[1] === b[1];
const inFight = (s) => s.game.combat !== null && s.game.combat !== undefined;
const travelling = (s) => s.game.travel.target !== null;
const living = (s) => s.game.floor.enemies.filter((e) => e.is_alive !== false);
const told = (s, text) => s.game.message.text === text || s.game.message.queue.includes(text);
const chebyshev = (a, b) => Math.max(Math.abs(a[0] - b[0]), Math.abs(a[1] - b[1]));

function anyOverlay(s) {
  const open = Object.entries(s.game.overlays)
    .filter(([name, o]) => name !== 'touch_controls' && o && (o.open || o.active || o.visible));
  return open.map(([name]) => name);
}

const key = ([x, y]) => y * 64 + x;
const cellOf = (k) => [k % 64, Math.floor(k / 64)];

// The floor: its walkable cells, what the hero has seen, the monsters, the touch buttons'
// rectangles (a tap there presses the button, not the cell under it).
function floorOf(s) {
  const walkable = new Set(s.game.floor.walkable_tiles.map(key));
  const revealed = new Set(s.game.fog.revealed_tiles.map(key));
  const monsters = new Set(living(s).map((e) => key([e.pos_x, e.pos_y])));
  const controls = s.game.overlays.touch_controls;
  const covered = (cell) => controls.visible && Object.values(controls.buttons).some(([x, y, w, h]) => {
    const [cx, cy] = cellCentre(cell);
    return cx >= x && cx < x + w && cy >= y && cy < y + h;
  });
  const inArea = ([x, y]) => x >= 0 && x < AREA.columns && y >= AREA.top && y < AREA.bottom;
  return { walkable, revealed, monsters, covered, inArea, hero: hero(s), stairs: s.game.floor.stairs_pos };
}

function neighbours([x, y]) {
  const out = [];
  for (const [dx, dy] of Object.values(PAD)) out.push([x + dx, y + dy]);
  return out;
}

// Eight-way steps from `from` over the cells `passable` allows.
function distances(from, passable) {
  const dist = new Map([[key(from), 0]]);
  const open = [from];
  while (open.length > 0) {
    const cell = open.shift();
    for (const next of neighbours(cell)) {
      if (dist.has(key(next)) || !passable(next)) continue;
      dist.set(key(next), dist.get(key(cell)) + 1);
      open.push(next);
    }
  }
  return dist;
}

// Where to tap next on the way to the stairs, as a player who knows only their direction would
// choose: the stairs once seen; else the seen cell at the edge of the dark that keeps the walk
// there plus the straight way on to the stairs shortest. Dead ends send the hero back a long way.
function nextTarget(f) {
  const tappable = (c) => f.inArea(c) && f.walkable.has(key(c)) && f.revealed.has(key(c)) && !f.covered(c);
  if (tappable(f.stairs)) return f.stairs;
  const reach = distances(f.hero, (c) => tappable(c) && !f.monsters.has(key(c)));
  let best = null;
  let bestScore = null;
  for (const [k, walk] of reach) {
    const cell = cellOf(k);
    if (walk === 0) continue;
    if (!neighbours(cell).some((n) => f.inArea(n) && !f.revealed.has(key(n)))) continue;
    const score = [walk + chebyshev(cell, f.stairs), walk];
    if (!bestScore || score[0] < bestScore[0] || (score[0] === bestScore[0] && score[1] < bestScore[1])) {
      best = cell;
      bestScore = score;
    }
  }
  return best;
}

// The next cell of a shortest walk from the hero to `goal` over the floor (monsters aside).
function stepToward(f, goal) {
  const back = distances(goal, (c) => f.walkable.has(key(c)) && (!f.monsters.has(key(c)) || same(c, goal)));
  let best = null;
  for (const n of neighbours(f.hero)) {
    const d = back.get(key(n));
    if (d === undefined || (f.monsters.has(key(n)) && !same(n, goal))) continue;
    if (!best || d < back.get(key(best))) best = n;
  }
  return best;
}

// ---- planted saves -------------------------------------------------------------------------

// A save of the running game's floor (version 1 of the save format) with the hero changed by
// `hero`, and the floor's monsters, chests, gold and seen cells as given.
async function plant(page, s, { hero: changes = {}, enemies, chests = [], revealed = [] }) {
  const player = { ...s.game.player, ...changes };
  for (const flag of ['is_shielded', 'is_invisible', 'is_regenerating', 'has_light', 'has_drift'])
    delete player[flag];
  const records = (enemies ?? s.game.floor.enemies).map((e) => {
    const record = { ...e };
    delete record.name;
    return record;
  });
  const document = {
    version: 1, timestamp: Date.now() / 1000, player, dungeon_seed: s.game.dungeon_seed,
    revealed_tiles: revealed, chests, enemies: records, sword_level: s.game.sword_level,
    gold_piles: s.game.floor.gold_piles,
  };
  await page.evaluate(([k, text]) => window.localStorage.setItem(k, text), [SAVE_KEY, JSON.stringify(document)]);
}

// NEW GAME by a tap on the title.
async function newGame(page) {
  const s = await state(page);
  assert.equal(s.screen, 'title');
  await tap(page, target(s, 'new_game'));
  return waitFor(page, 'the game screen', (t) => t.screen === 'game' &&
                 t.game.overlays.touch_controls.layout === 'touch');
}

// The planted save, reloaded and continued by a tap on CONTINUE.
async function continuePlanted(page) {
  await page.reload({ timeout: 60000 });
  await firstFrame(page);
  const s = await state(page);
  assert.equal(s.screen, 'title');
  assert.equal(s.title.buttons[0].is_new_game, false, 'the planted save is not offered');
  await tap(page, target(s, 'continue'));
  await waitFor(page, 'the continued game', (t) => t.screen === 'game' &&
                t.game.overlays.touch_controls.layout === 'touch');
  // The first frames reveal the hero's surroundings.
  return waitFor(page, 'a settled start', (t) => t.game.fog.reveal_queue.length === 0);
}

// ---- travel --------------------------------------------------------------------------------

// Taps `cell` and follows the walk it starts until it ends. Returns the state then, whether the
// tap started a walk at all and how many steps it took. `picture` names a screenshot taken after
// the walk's first step, its goal marked; with `cdp`, the tapping finger trembles.
async function travelTo(page, cell, ms, { picture = null, cdp = null } = {}) {
  const from = hero(await state(page));
  if (cdp) {
    await touchDown(page, cdp, cellCentre(cell));
    await tremble(page, cdp, cellCentre(cell));
    await lift(cdp);
  } else {
    await tap(page, cellCentre(cell));
  }
  let started = false;
  const begun = Date.now();
  let s;
  let steps = 0;
  let at = from;
  for (;;) {
    s = await state(page);
    if (!same(hero(s), at)) {
      ++steps;
      at = hero(s);
    }
    if (travelling(s)) {
      assert.deepEqual(s.game.travel.target, cell, 'the walk goes elsewhere than the tapped cell');
      started = true;
      if (picture && steps === 1) {
        await shot(page, picture);
        picture = null;
      }
    }
    if (!same(hero(s), from)) started = true;
    if (started && !travelling(s)) break;
    if (!started && Date.now() - begun > 1500) break;
    assert.ok(Date.now() - begun < ms, `the walk to ${cell} did not end`);
    await sleep(40);
  }
  return { s, started, steps };
}

// Until the hero stands still with nothing open, no fight and the fog's reveals done (a fight
// is left to run: the planted hero wins them).
// Taps on ACT, which reads FLEE in a fight, until one gets the hero away.
async function flee(page, s) {
  let tries = 0;
  while (inFight(s)) {
    assert.ok(tries < 12, 'no flight after 12 tries');
    await tap(page, button(s, 'action'));
    ++tries;
    await sleep(250);
    s = await state(page);
    assert.ok(s.game.player.hp > 0, 'the hero died');
  }
  return { s, tries };
}

async function settle(page, what) {
  return waitFor(page, what, (t) => {
    assert.ok(t.game.player.hp > 0, 'the hero died');
    return !travelling(t) && !inFight(t) && t.game.fog.reveal_queue.length === 0 &&
           anyOverlay(t).length === 0;
  }, 30000);
}

for (const size of [PHONE, SMALL_PHONE, UPRIGHT]) {
  test(`at ${size.width} x ${size.height}: a floor walked to its stairs by taps on its cells, and a tap on the hero descends`,
       { timeout: TEST_TIMEOUT }, async () => {
    const browser = await launch();
    const started = Date.now();
    try {
      const { page, errors } = await open(browser, '?seed=8', size);
      let s = await newGame(page);
      // The floor as it was made, its five monsters included; the hero strong enough that the
      // fights on the way never end the walk.
      await plant(page, s, { hero: { hp: 150, max_hp: 150, battle_skill: 30 },
                             chests: s.game.floor.chests });
      s = await continuePlanted(page);
      const start = hero(s);
      const stairs = s.game.floor.stairs_pos;
      const whole = distances(start, (c) => floorOf(s).walkable.has(key(c)));
      console.log(`seed 8: the stairs ${stairs} lie ${whole.get(key(stairs))} steps from ${start}`);
      assert.ok(whole.get(key(stairs)) >= 8, 'the stairs lie too near for a walk');

      const tally = { taps: 0, walks: 0, refused: 0, stops: 0, fights: 0, longest: 0 };
      while (!same(hero(s), stairs)) {
        assert.ok(tally.taps < 150, `no stairs after ${tally.taps} taps: ${JSON.stringify(tally)}`);
        const f = floorOf(s);
        const goal = nextTarget(f);
        assert.ok(goal, `nowhere left to walk from ${f.hero}`);
        const result = await travelTo(page, goal, 30000);
        ++tally.taps;
        if (!result.started) ++tally.refused;
        else ++tally.walks;
        if (inFight(result.s)) ++tally.fights;
        else if (!same(hero(result.s), goal)) ++tally.stops;
        tally.longest = Math.max(tally.longest, result.steps);
        // A walk never opens anything by itself (a chest passed over stays shut).
        assert.deepEqual(anyOverlay(result.s), [], 'a walk opened an overlay');
        assert.equal(result.s.game.player.dungeon_level, 1, 'a walk went down the stairs');
        s = await settle(page, 'the hero standing still');
      }
      console.log(`${size.width} x ${size.height}: walked to the stairs: ${JSON.stringify(tally)} in ${((Date.now() - started) / 1000).toFixed(1)} s`);
      assert.ok(tally.refused <= 2, `taps on seen floor refused: ${JSON.stringify(tally)}`);
      assert.equal(s.game.overlays.touch_controls.action_label, 'DESCEND');
      await shot(page, 'stairs');

      // A tap on the hero's own cell is the act key there: down the stairs.
      await tap(page, cellCentre(hero(s)));
      s = await waitFor(page, 'the next floor', (t) => t.game.player.dungeon_level === 2);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
}

for (const size of [PHONE, SMALL_PHONE, UPRIGHT]) {
  test(`at ${size.width} x ${size.height}: a monster stops a walk, a long press tells it, ACT flees it; every menu opens by its button`,
       { timeout: TEST_TIMEOUT }, async () => {
    const browser = await launch();
    try {
      const { page, errors, cdp } = await open(browser, '?seed=11', size);
      let s = await newGame(page);
      const f0 = floorOf(s);
      const start = hero(s);
      const walk = distances(start, (c) => f0.walkable.has(key(c)));
      // A slime far off (out of sight), too tough to fall in a few rounds and a little weaker than
      // the hero, so a try to flee mostly works; a chest a few steps away on the other side.
      let monster = null;
      for (const [k, d] of walk) {
        const cell = cellOf(k);
        if (d >= 10 && chebyshev(cell, start) > 7 && (!monster || d > walk.get(key(monster)))) monster = cell;
      }
      assert.ok(monster, 'no cell far enough for the monster');
      const fromMonster = distances(monster, (c) => f0.walkable.has(key(c)));
      let chest = null;
      for (const [k, d] of walk) {
        const cell = cellOf(k);
        if (d >= 3 && d <= 5 && !f0.covered(cell) && f0.inArea(cell) &&
            (!chest || fromMonster.get(k) > fromMonster.get(key(chest)))) chest = cell;
      }
      assert.ok(chest, 'no cell for the chest');
      const slime = {
        type: 0, pos_x: monster[0], pos_y: monster[1], hp: 300, max_hp: 300, battle_skill: 10,
        xp_value: 10, gold_drop: 0, is_alive: true, is_aware: false, spawn_level: 1, sight_range: 3,
      };
      await plant(page, s, { hero: { hp: 80, max_hp: 80, battle_skill: 12 }, enemies: [slime],
                             chests: [chest], revealed: s.game.floor.walkable_tiles });
      s = await continuePlanted(page);
      assert.deepEqual(hero(s), start);

      // A drag on the floor walks nowhere.
      await drag(page, cdp, cellCentre(chest), [60, 0]);
      await sleep(800);
      s = await state(page);
      assert.ok(!travelling(s) && same(hero(s), start), 'a drag walked');

      // The chest: a tap on it (the finger trembling a little) walks there, which opens nothing;
      // ACT, which reads OPEN there, asks.
      let result = await travelTo(page, chest, 10000, { picture: 'travel', cdp });
      assert.deepEqual(hero(result.s), chest);
      assert.ok(result.steps >= 3, `the walk to the chest took ${result.steps} steps`);
      s = await settle(page, 'the hero on the chest');
      assert.equal(s.game.overlays.touch_controls.action_label, 'OPEN');
      await tap(page, button(s, 'action'));
      s = await waitFor(page, 'the chest prompt', (t) => t.game.overlays.chest_popup.open);
      await shot(page, 'chest');
      await tap(page, target(s, 'leave_it'));
      s = await waitFor(page, 'the chest left', (t) => !t.game.overlays.chest_popup.open);
      assert.deepEqual(s.game.floor.chests, [chest], 'the chest was opened');

      // The menu button opens the pause menu; its MESSAGE LOG button the log, whose CLOSE closes it.
      const pauseOpen = (t) => t.game.overlays.pause_menu.open;
      const logOpen = (t) => t.game.overlays.message_log.open;
      await tap(page, button(s, 'menu'));
      s = await waitFor(page, 'the pause menu', pauseOpen);
      await shot(page, 'pause');
      await tap(page, target(s, 'message_log'));
      s = await waitFor(page, 'the message log', logOpen);
      await shot(page, 'log');
      await tap(page, target(s, 'close'));
      s = await waitFor(page, 'the log closing', (t) => !logOpen(t));
      // QUIT TO TITLE asks first (the hero walked since the save); STAY keeps the game.
      if (!pauseOpen(s)) {
        await tap(page, button(s, 'menu'));
        s = await waitFor(page, 'the pause menu', pauseOpen);
      }
      await tap(page, target(s, 'quit_to_title'));
      s = await waitFor(page, 'the leave dialog', (t) => t.game.overlays.leave_dialog.open);
      await shot(page, 'leave');
      await tap(page, target(s, 'stay'));
      s = await waitFor(page, 'the leave dialog closing', (t) => !t.game.overlays.leave_dialog.open);
      assert.equal(s.screen, 'game');
      if (pauseOpen(s)) {
        await tap(page, target(s, 'resume'));
        s = await waitFor(page, 'the pause menu closing', (t) => !pauseOpen(t));
      }
      // A tap on the message row opens the log too.
      await tap(page, MESSAGE_ROW);
      s = await waitFor(page, 'the message log from its row', logOpen);
      await tap(page, target(s, 'close'));
      s = await waitFor(page, 'the log closing', (t) => !logOpen(t));
      // SPELLS opens the spell menu; a tap beside its buttons closes it.
      await tap(page, button(s, 'spells'));
      s = await waitFor(page, 'the spell menu', (t) => t.game.overlays.spell_menu.open);
      await shot(page, 'spells');
      await tap(page, besideEverything(s));
      s = await waitFor(page, 'the spell menu closing', (t) => !t.game.overlays.spell_menu.open);
      assert.deepEqual(anyOverlay(s), []);

      // A walk toward the slime stops when it comes into sight, and says so.
      let seen = false;
      for (let tries = 0; tries < 4 && !seen; ++tries) {
        s = await settle(page, 'the hero standing still');
        const f = floorOf(s);
        const m = [living(s)[0].pos_x, living(s)[0].pos_y];
        const reach = distances(f.hero, (c) => f.walkable.has(key(c)) && !f.monsters.has(key(c)) && !f.covered(c));
        let goal = null;
        for (const [k, d] of reach) {
          const cell = cellOf(k);
          if (chebyshev(cell, m) === 1 && (!goal || d < reach.get(key(goal)))) goal = cell;
        }
        assert.ok(goal, 'no way to the slime');
        result = await travelTo(page, goal, 30000);
        seen = told(result.s, 'Slime in sight!');
      }
      assert.ok(seen, 'no walk stopped for the slime');
      assert.ok(!travelling(result.s));

      // A long press on it, the finger still but for a tremble: its name, level and hit points,
      // and no walk. The slime may step off the cell while the finger is down (its turn comes
      // every 10 s even while the hero stands still); then the cell is pressed again.
      const slimeAt = (t) => [living(t)[0].pos_x, living(t)[0].pos_y];
      let looked = null;
      for (let tries = 0, fights = 0; tries < 3 && !looked; ++tries) {
        s = await state(page);
        const before = hero(s);
        const e = living(s)[0];
        const at = slimeAt(s);
        const answer = `${e.name}, level ${e.spawn_level}, HP ${e.hp}/${e.max_hp}`;
        await touchDown(page, cdp, cellCentre(at));
        await tremble(page, cdp, cellCentre(at));
        const told = await waitFor(page, 'the look answer', (t) => t.game.message.text === answer ||
                                   !same(slimeAt(t), at) || inFight(t), LOOK_MS + 2000);
        if (told.game.message.text === answer) {
          looked = told;
          await shot(page, 'look');
        }
        await lift(cdp);
        await sleep(300);
        s = await state(page);
        assert.ok(!travelling(s) && same(hero(s), before), 'the long press walked');
        // Its turn came first and it stepped into the hero: away from it by ACT (it goes back
        // to its cell), and the cell is pressed again.
        if (!looked && inFight(s)) {
          assert.ok(++fights <= 3, 'the slime began a fight before each of four long presses');
          s = (await flee(page, s)).s;
          --tries;
        }
      }
      assert.ok(looked, 'no answer to three long presses on the slime');

      // Into it by the pad, step by step, until the fight begins (it chases the hero now).
      for (let steps = 0; !inFight(s); ++steps) {
        assert.ok(steps < 30, 'no fight with the slime');
        const f = floorOf(s);
        const m = [living(s)[0].pos_x, living(s)[0].pos_y];
        const next = stepToward(f, m);
        assert.ok(next, 'no step toward the slime');
        const way = Object.keys(PAD).find((name) => same(PAD[name], [next[0] - f.hero[0], next[1] - f.hero[1]]));
        await hold(page, cdp, button(s, way), 150);
        const from = hero(s);
        s = await waitFor(page, 'a step or a fight', (t) => inFight(t) || !same(hero(t), from), 3000);
        await sleep(100);
        s = await state(page);
      }

      // In the fight ACT reads FLEE; taps on it try to flee until one works.
      assert.equal(s.game.overlays.touch_controls.action_label, 'FLEE');
      await shot(page, 'flee');
      let tries;
      ({ s, tries } = await flee(page, s));
      assert.ok(told(s, 'You flee from the Slime!') ||
                (await waitFor(page, 'the flight told', (t) => told(t, 'You flee from the Slime!'), 3000)));
      assert.equal(living(s).length, 1, 'the slime fell instead');
      console.log(`fled after ${tries} tap(s) on ACT`);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
}
