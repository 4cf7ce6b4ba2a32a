#!/usr/bin/env node
// Figures of the browser build (bench/RESULTS.md keeps them): the download size of the page's
// files raw and gzipped, the load to the title's first frame in headless Chromium (cold
// profile each time), and the page's CPU while idle on the game screen, from the DevTools
// protocol's Performance.getMetrics TaskDuration over 10 s; and the bytes a first visit moves,
// counted at the server (so the service worker's own requests are in), until the worker has
// kept every file.
//   node scripts/measure-web.mjs [BUILD_WEB_DIR] [LOADS]
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { serve, handler, listen } from './serve-web.mjs';
import { launch } from '../tests/web/browser.mjs';

const root = path.resolve(process.argv[2] || 'build/web');
const loads = Number(process.argv[3] || 7);
const IDLE_SECONDS = 10;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const kib = (bytes) => (bytes / 1024).toFixed(1) + ' KiB';
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

// What a browser taking gzip downloads: the published .gz copy where there is one.
function sizes() {
  const files = JSON.parse(fs.readFileSync(path.join(root, 'files.json'), 'utf8'));
  const names = [...Object.keys(files.sizes), 'files.json', 'sw.js'];
  let raw = 0;
  let gzip = 0;
  const rows = [];
  for (const name of names) {
    const data = fs.readFileSync(path.join(root, name));
    const gz = path.join(root, name + '.gz');
    const packed = fs.existsSync(gz) ? fs.statSync(gz).size : data.length;
    raw += data.length;
    gzip += packed;
    rows.push({ name, raw: data.length, gzip: packed });
  }
  rows.sort((a, b) => b.gzip - a.gzip);
  return { raw, gzip, rows };
}

// A fresh profile's first visit, with the worker's install: bytes on the wire (headers too)
// and the answers by status.
async function firstVisit() {
  const sockets = new Set();
  const statuses = {};
  const serveBuild = handler(root);
  const server = await listen(http.createServer((req, res) => {
    res.on('finish', () => { statuses[res.statusCode] = (statuses[res.statusCode] || 0) + 1; });
    serveBuild(req, res);
  }));
  server.server.on('connection', (socket) => sockets.add(socket));
  const worker = fs.readFileSync(path.join(root, 'sw.js'), 'utf8');
  const build = JSON.parse(worker.match(/^const BUILD = (\{.*\});$/m)[1]);
  const browser = await launch();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.goto(server.url, { timeout: 60000 });
    await page.waitForFunction(async ([name, n]) => {
      const registration = await navigator.serviceWorker.getRegistration();
      return !!(registration && registration.active && (await caches.has(name)) &&
                (await (await caches.open(name)).keys()).length === n);
    }, ['mirethul-' + build.version, Object.keys(build.files).length], { timeout: 60000, polling: 200 });
    await sleep(2000);  // anything late (the worker's update check) is counted too
    let bytes = 0;
    for (const socket of sockets) bytes += socket.bytesWritten;
    return { bytes, statuses };
  } finally {
    await browser.close();
    await server.close();
  }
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
console.log(`download: ${kib(raw)} raw, ${kib(gzip)} as sent gzipped (${rows.length} files)`);
for (const row of rows.slice(0, 6)) console.log(`  ${row.name}: ${kib(row.raw)} raw, ${kib(row.gzip)} as sent`);
const visit = await firstVisit();
console.log(`first visit, the worker's install included: ${kib(visit.bytes)} sent by the server ` +
            `(${(visit.bytes / gzip).toFixed(2)} x the download; answers ${JSON.stringify(visit.statuses)})`);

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
