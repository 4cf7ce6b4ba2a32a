#!/usr/bin/env node
// Figures of the browser build (bench/RESULTS.md keeps them): the download size of the page's
// files raw and gzipped, the load to the title's first frame in headless Chromium (cold
// profile each time), and the page's CPU while idle on the game screen, from the DevTools
// protocol's Performance.getMetrics TaskDuration over 10 s.
//   node scripts/measure-web.mjs [BUILD_WEB_DIR] [LOADS]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { serve } from './serve-web.mjs';
import { launch } from '../tests/web/browser.mjs';

const root = path.resolve(process.argv[2] || 'build/web');
const loads = Number(process.argv[3] || 7);
const IDLE_SECONDS = 10;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const kib = (bytes) => (bytes / 1024).toFixed(1) + ' KiB';
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

function sizes() {
  const files = JSON.parse(fs.readFileSync(path.join(root, 'files.json'), 'utf8'));
  const names = [...Object.keys(files.sizes), 'files.json', 'sw.js'];
  let raw = 0;
  let gzip = 0;
  const rows = [];
  for (const name of names) {
    const data = fs.readFileSync(path.join(root, name));
    const packed = zlib.gzipSync(data, { level: 9 }).length;
    raw += data.length;
    gzip += packed;
    rows.push({ name, raw: data.length, gzip: packed });
  }
  rows.sort((a, b) => b.gzip - a.gzip);
  return { raw, gzip, rows };
}

async function firstFrame(url) {
  const browser = await launch();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.goto(url, { timeout: 60000 });
    await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                               null, { timeout: 60000 });
    return await page.evaluate(() => window.mirethul.firstFrameMs);
  } finally {
    await browser.close();
  }
}

async function idleCpu(url) {
  const browser = await launch();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.goto(url + '?seed=7', { timeout: 60000 });
    await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                               null, { timeout: 60000 });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => JSON.parse(window.mirethul.state()).screen === 'game', null,
                               { timeout: 30000 });
    await sleep(3000);  // the first floor's fog has settled
    const cdp = await browser.context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const taskDuration = async () =>
      (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const composes = () => page.evaluate(() => JSON.parse(window.mirethul.state()).frame);
    const frame0 = await composes();
    const before = await taskDuration();
    const start = Date.now();
    await sleep(IDLE_SECONDS * 1000);
    const after = await taskDuration();
    const seconds = (Date.now() - start) / 1000;
    const frames = (await composes()) - frame0;
    return { percent: (100 * (after - before)) / seconds, frames, seconds };
  } finally {
    await browser.close();
  }
}

const { raw, gzip, rows } = sizes();
console.log(`download: ${kib(raw)} raw, ${kib(gzip)} gzipped (${rows.length} files)`);
for (const row of rows.slice(0, 6)) console.log(`  ${row.name}: ${kib(row.raw)} raw, ${kib(row.gzip)} gzipped`);

const server = await serve(root);
try {
  const times = [];
  for (let i = 0; i < loads; ++i) times.push(await firstFrame(server.url));
  console.log(`load to the title's first frame: median ${median(times).toFixed(0)} ms, ` +
              `min ${Math.min(...times).toFixed(0)} ms, max ${Math.max(...times).toFixed(0)} ms ` +
              `(${loads} cold loads)`);
  const idle = await idleCpu(server.url);
  console.log(`idle game screen: ${idle.percent.toFixed(2)} % of a core (TaskDuration over ` +
              `${idle.seconds.toFixed(1)} s, ${idle.frames} frames run)`);
} finally {
  await server.close();
}
