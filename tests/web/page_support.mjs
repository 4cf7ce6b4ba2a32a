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
