// What the page tests share, whichever browser drives the page: the build served for the file's
// tests, and reading the game's state until it shows what a test waits for.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../scripts/serve-web.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const PAGE = path.join(ROOT, 'build/web');
export const SHOTS = path.join(ROOT, 'build/web-test');

// Serves build/web for the tests of the calling file; `url` is set once the server listens.
export function servedPage() {
  const served = { url: null };
  let server;
  before(async () => {
    assert.ok(fs.existsSync(path.join(PAGE, 'index.html')), 'build/web is missing: run make web');
    fs.mkdirSync(SHOTS, { recursive: true });
    server = await serve(PAGE);
    served.url = server.url;
  });
  after(async () => {
    if (server) await server.close();
  });
  return served;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function state(page) {
  return JSON.parse(await page.evaluate(() => window.mirethul.state()));
}

// Polls the state until `check` holds; fails with the last state after `ms`.
export async function waitFor(page, what, check, ms = 10000) {
  const end = Date.now() + ms;
  let last = null;
  while (Date.now() < end) {
    last = await state(page);
    if (check(last)) return last;
    await sleep(50);
  }
  assert.fail(`timed out waiting for ${what}; last state: ${JSON.stringify(last).slice(0, 400)}`);
}

// How view pixels land on a Playwright page: the canvas's box and pixels, and where each piece
// of the view lies in it (upright, the board's dungeon, statistics and buttons are separate
// pieces, each [view x, view y, w, h, canvas x, canvas y]).
export async function viewGeometry(page) {
  const box = await page.locator('#view').boundingBox();
  const [width, height, offset, composition] = await page.evaluate(() => {
    const canvas = document.getElementById('view');
    const s = JSON.parse(window.mirethul.state());
    return [canvas.width, canvas.height, s.view_offset || 0, s.composition];
  });
  const parts = composition ? composition.parts : [[-offset, 0, width, height, 0, 0]];
  return { box, scale: box.width / width, offset, parts, composition: composition ? composition.name : 'view',
           width, height };
}

// A rectangle [x, y, w, h] of view pixels as CSS px on the page, through the piece holding it.
export function viewToCss(g, [x, y, w, h]) {
  const part = g.parts.find(([px, py, pw, ph]) => x >= px && x < px + pw && y >= py && y < py + ph) ||
               g.parts[0];
  return { x: g.box.x + (x - part[0] + part[4]) * g.scale, y: g.box.y + (y - part[1] + part[5]) * g.scale,
           w: w * g.scale, h: h * g.scale };
}

// Rectangles {x, y, w, h}: whether two overlap, and the room between them.
export function overlaps(a, b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
export function gap(a, b) {
  const dx = Math.max(0, b.x - (a.x + a.w), a.x - (b.x + b.w));
  const dy = Math.max(0, b.y - (a.y + a.h), a.y - (b.y + b.h));
  return Math.max(dx, dy);
}
