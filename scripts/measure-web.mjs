#!/usr/bin/env node
// Figures of the browser build (bench/RESULTS.md keeps them): the download size of the page's
// files raw and gzipped, the load to the title's first frame in headless Chromium (cold
// profile each time), and the page's CPU while idle on the game screen, from the DevTools
// protocol's Performance.getMetrics TaskDuration over 10 s; and the bytes a first visit moves,
// counted at the server (so the service worker's own requests are in), until the worker has
// kept every file.
// And the page's whole cost by process, as a phone's battery pays it: the CPU time of the
// browser's renderer, GPU and other processes from /proc over a stretch of each animated state,
// beside the web floor (an empty page running only a requestAnimationFrame loop), interleaved.
// Each animated state must really animate (about 20 presents a second) to be reported. With
// COMPARE_WITH set to another build's folder, the by-process figures are measured for both
// builds, interleaved round by round, beside the same floor.
//   node scripts/measure-web.mjs [BUILD_WEB_DIR] [LOADS] [SECONDS] [ROUNDS]
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { serve, handler, listen } from './serve-web.mjs';
import { launch, waitInPage } from '../tests/web/browser.mjs';

const root = path.resolve(process.argv[2] || 'build/web');
const loads = Number(process.argv[3] || 7);
const IDLE_SECONDS = 10;
const STATE_SECONDS = Number(process.argv[4] || 10);
const ROUNDS = Number(process.argv[5] || 2);
const TICKS = 100;  // USER_HZ of /proc/PID/stat on Linux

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
    await waitInPage(page, async ([name, n]) => {
      const registration = await navigator.serviceWorker.getRegistration();
      return !!(registration && registration.active && (await caches.has(name)) &&
                (await (await caches.open(name)).keys()).length === n);
    }, ['mirethul-' + build.version, Object.keys(build.files).length],
    { what: 'the worker kept every file' });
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

// Every process under the browser that uses `profile`: pid -> its --type (browser for the
// main one), its CPU ticks (user + system) so far, and those of its gamepad polling thread,
// which runs while a page listens for gamepads.
function processTicks(profile) {
  const table = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      // Chromium's children write their arguments back as one line: read it as words.
      const cmdline = fs.readFileSync(`/proc/${name}/cmdline`, 'utf8').split(/[\0 ]/);
      table.set(Number(name), { ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]), cmdline });
    } catch (err) {
      // gone meanwhile
    }
  }
  const root = [...table].find(([, p]) => p.cmdline.some((a) => a === `--user-data-dir=${profile}`) &&
                                         !p.cmdline.some((a) => a.startsWith('--type=')));
  const out = new Map();
  if (!root) return out;
  const walk = (pid) => {
    const p = table.get(pid);
    const type = (p.cmdline.find((a) => a.startsWith('--type=')) || '--type=browser').slice(7);
    out.set(pid, { type, ticks: p.ticks, gamepad: gamepadTicks(pid) });
    for (const [child, c] of table) if (c.ppid === pid) walk(child);
  };
  walk(root[0]);
  return out;
}

function gamepadTicks(pid) {
  let ticks = 0;
  try {
    for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
      const stat = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
      if (!stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')).startsWith('Gamepad')) continue;
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    }
  } catch (err) {
    // gone meanwhile
  }
  return ticks;
}

// Percent of one core per process type over `seconds`, and the gamepad polling's share.
async function costOver(profile, seconds) {
  const before = processTicks(profile);
  const start = Date.now();
  await sleep(seconds * 1000);
  const after = processTicks(profile);
  const elapsed = (Date.now() - start) / 1000;
  const byType = {};
  let gamepad = 0;
  for (const [pid, p] of after) {
    const was = before.get(pid);
    const used = p.ticks - (was ? was.ticks : 0);
    byType[p.type] = (byType[p.type] || 0) + (100 * used) / TICKS / elapsed;
    gamepad += (100 * (p.gamepad - (was ? was.gamepad : 0))) / TICKS / elapsed;
  }
  const total = Object.values(byType).reduce((a, b) => a + b, 0);
  return { total, byType, gamepad };
}

const FLOOR_PAGE = '<!doctype html><canvas width="1152" height="608"></canvas><script>' +
  'let n = 0; const loop = () => { ++n; requestAnimationFrame(loop); }; requestAnimationFrame(loop);</script>';

// The states to weigh, each reached in a fresh profile; the floor is measured in its own.
const STATES = [
  { name: 'web floor', open: async (page) => { await page.setContent(FLOOR_PAGE); } },
  { name: 'title (its pulse)', open: async (page, url) => { await openGame(page, url + '?seed=7'); } },
  { name: 'in game, nothing moving', open: async (page, url) => {
    await openGame(page, url + '?seed=7');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => JSON.parse(window.mirethul.state()).screen === 'game');
  } },
  { name: 'temple glowing (seed 33)', open: async (page, url) => {
    await openGame(page, url + '?seed=33');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => JSON.parse(window.mirethul.state()).screen === 'game');
  } },
];

async function openGame(page, url) {
  await page.goto(url, { timeout: 60000 });
  await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                             null, { timeout: 60000 });
}

const presents = (page) => page.evaluate(() => JSON.parse(window.mirethul.state()).display.presents);

// Each build's states (the floor once a round), interleaved round by round.
async function byProcess(builds) {
  const results = new Map();
  const runs = [];
  for (const state of STATES) {
    for (const build of state.name === 'web floor' ? [builds[0]] : builds) {
      const key = state.name === 'web floor' ? state.name : `${build.label}: ${state.name}`;
      results.set(key, []);
      runs.push({ key, state, url: build.url });
    }
  }
  for (let round = 0; round < ROUNDS; ++round) {
    for (const run of runs) {
      const browser = await launch();
      try {
        const page = browser.context.pages()[0] || (await browser.context.newPage());
        await run.state.open(page, run.url);
        await sleep(3000);  // the loading, the fog and the late images have settled
        const game = run.state.name !== 'web floor';
        const shown = game ? await presents(page) : 0;
        const cost = await costOver(browser.profile, STATE_SECONDS);
        cost.presents = game ? ((await presents(page)) - shown) / STATE_SECONDS : null;
        results.get(run.key).push(cost);
      } finally {
        await browser.close();
      }
    }
  }
  return results;
}

const { raw, gzip, rows } = sizes();
console.log(`download: ${kib(raw)} raw, ${kib(gzip)} as sent gzipped (${rows.length} files)`);
for (const row of rows.slice(0, 6)) console.log(`  ${row.name}: ${kib(row.raw)} raw, ${kib(row.gzip)} as sent`);
const visit = await firstVisit();
console.log(`first visit, the worker's install included: ${kib(visit.bytes)} sent by the server ` +
            `(${(visit.bytes / gzip).toFixed(2)} x the download; answers ${JSON.stringify(visit.statuses)})`);

const server = await serve(root);
let other = null;
try {
  const times = [];
  for (let i = 0; i < loads; ++i) times.push(await firstFrame(server.url));
  console.log(`load to the title's first frame: median ${median(times).toFixed(0)} ms, ` +
              `min ${Math.min(...times).toFixed(0)} ms, max ${Math.max(...times).toFixed(0)} ms ` +
              `(${loads} cold loads)`);
  const idle = await idleCpu(server.url);
  console.log(`idle game screen: ${idle.percent.toFixed(2)} % of a core (TaskDuration over ` +
              `${idle.seconds.toFixed(1)} s, ${idle.frames} frames run)`);
  const builds = [{ label: 'this build', url: server.url }];
  if (process.env.COMPARE_WITH) {
    other = await serve(path.resolve(process.env.COMPARE_WITH));
    builds.push({ label: 'compared build', url: other.url });
  }
  const costs = await byProcess(builds);
  const floor = median(costs.get('web floor').map((c) => c.total));
  console.log(`cost by process (renderer, GPU and the rest from /proc; median of ${ROUNDS} ` +
              `interleaved rounds of ${STATE_SECONDS} s, headless Chromium without a GPU; load ` +
              `average ${os.loadavg()[0].toFixed(1)} at the end):`);
  for (const [name, runs] of costs) {
    const total = median(runs.map((c) => c.total));
    const gamepad = median(runs.map((c) => c.gamepad));
    const types = {};
    for (const run of runs) {
      for (const [type, v] of Object.entries(run.byType)) (types[type] = types[type] || []).push(v);
    }
    const parts = Object.entries(types).map(([t, v]) => `${t} ${median(v).toFixed(1)}`).join(', ');
    let line = `  ${name}: ${total.toFixed(1)} % of a core, ${(total / floor).toFixed(2)} x the floor ` +
               `(${parts}; of which the gamepad polling ${gamepad.toFixed(1)}, without it ` +
               `${((total - gamepad) / floor).toFixed(2)} x)`;
    if (runs[0].presents !== null) {
      const rate = median(runs.map((c) => c.presents));
      line += `, ${rate.toFixed(1)} presents/s`;
      // An animated state that stopped animating would report an idle figure.
      if (!name.includes('nothing moving') && !(rate >= 15 && rate <= 25))
        line += ' -- NOT ANIMATING, the figure is not the animated state\'s';
    }
    console.log(line);
  }
} finally {
  await server.close();
  if (other) await other.close();
}
