// The kept game against a network that misbehaves, in Debian's Chromium: after one good
// visit, a captive portal (200 and its own page for every path) must not replace the kept
// files, a server that accepts and never answers must still open the kept game, and a new
// build on the server loads at once and becomes the kept one. One server on 127.0.0.1 plays
// every part, so the page keeps one origin.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { handler, listen } from '../../scripts/serve-web.mjs';
import { launch, waitInPage } from './browser.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const PAGE = path.join(ROOT, 'build/web');
const PORTAL = '<!doctype html><title>Sign in</title><p>PORTAL: sign in to use this network</p>';
const MARK = 'window.mirethulNextBuild = true;\n';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

// A copy of the build with host.js changed, its list and worker rewritten to match: what the
// server holds after the next release.
function nextBuild(folder) {
  fs.cpSync(PAGE, folder, { recursive: true });
  for (const name of fs.readdirSync(folder, { recursive: true })) {
    if (name.endsWith('.gz')) fs.rmSync(path.join(folder, name));
  }
  const host = Buffer.concat([fs.readFileSync(path.join(folder, 'host.js')), Buffer.from(MARK)]);
  fs.writeFileSync(path.join(folder, 'host.js'), host);
  const listing = JSON.parse(fs.readFileSync(path.join(folder, 'files.json'), 'utf8'));
  listing.version = 'next' + listing.version.slice(4);
  listing.sizes['host.js'] = host.length;
  const listingBytes = Buffer.from(JSON.stringify(listing, null, 1));
  fs.writeFileSync(path.join(folder, 'files.json'), listingBytes);
  const worker = fs.readFileSync(path.join(folder, 'sw.js'), 'utf8');
  const line = worker.match(/^const BUILD = (\{.*\});$/m);
  const build = JSON.parse(line[1]);
  build.version = listing.version;
  build.files['host.js'] = sha256(host);
  build.files['files.json'] = sha256(listingBytes);
  fs.writeFileSync(path.join(folder, 'sw.js'),
                   worker.replace(line[0], `const BUILD = ${JSON.stringify(build)};`));
  return listing.version;
}

// The kept caches and, for each, whether any kept file is the portal's page.
function cacheReport(page) {
  return page.evaluate(async (portal) => {
    const report = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      const keys = await cache.keys();
      let portalKept = false;
      for (const request of keys) {
        const text = await (await cache.match(request)).text();
        if (text.includes(portal)) portalKept = true;
      }
      report[name] = { files: keys.length, portalKept };
    }
    return report;
  }, 'PORTAL:');
}

// What the page's workers and caches are, and how often the next build's worker was asked for:
// what a failed wait needs to say.
async function workerReport(page, asked) {
  const state = await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const worker = (w) => (w ? w.state : 'none');
    return {
      caches: await caches.keys(),
      installing: worker(registration && registration.installing),
      waiting: worker(registration && registration.waiting),
      active: worker(registration && registration.active),
    };
  }).catch((err) => err.message);
  const workerAsked = asked.filter((line) => line === 'next /sw.js').length;
  return `the page has ${JSON.stringify(state)}; the server gave the new sw.js ${workerAsked} times`;
}

async function opened(page, url, ms) {
  const start = Date.now();
  await page.goto(url, { timeout: ms });
  await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                             null, { timeout: ms });
  const screen = JSON.parse(await page.evaluate(() => window.mirethul.state())).screen;
  return { screen, ms: Date.now() - start };
}

// Right after a worker takes over, Chromium now and then leaves a navigation unanswered (seen
// with the network up as well as down): the link is opened again, as a player would.
async function openedAgain(page, url, hung) {
  let last = null;
  for (let attempt = 0; attempt < 3; ++attempt) {
    try {
      return await opened(page, url, 20000);
    } catch (err) {
      last = err;
      for (const res of hung) res.destroy();
    }
  }
  throw last;
}

test('the kept game through a captive portal, on a hanging network, and a new build',
     { timeout: 300000 }, async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'mirethul-next-'));
  const nextVersion = nextBuild(folder);
  const serveBuild = { good: handler(PAGE), next: handler(folder) };
  let mode = 'good';
  const hung = new Set();
  const asked = [];
  const server = await listen(http.createServer((req, res) => {
    asked.push(`${mode} ${req.url}`);
    if (mode === 'portal') {
      res.writeHead(200, { 'Content-Type': 'text/html', 'Cache-Control': 'no-store' }).end(PORTAL);
    } else if (mode === 'hang') {
      hung.add(res);  // accepted, never answered
      res.on('close', () => hung.delete(res));
    } else {
      serveBuild[mode](req, res);
    }
  }));
  const browser = await launch();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    const files = JSON.parse(fs.readFileSync(path.join(PAGE, 'files.json'), 'utf8'));
    const kept = 'mirethul-' + files.version;
    assert.equal((await opened(page, server.url, 60000)).screen, 'title');
    const count = Object.keys(JSON.parse(fs.readFileSync(path.join(PAGE, 'sw.js'), 'utf8')
      .match(/^const BUILD = (\{.*\});$/m)[1]).files).length;
    await waitInPage(page, async ([name, n]) => {
      const registration = await navigator.serviceWorker.getRegistration();
      return !!(registration && registration.active && navigator.serviceWorker.controller &&
                (await caches.has(name)) && (await (await caches.open(name)).keys()).length === n);
    }, [kept, count], { what: 'the first visit kept every file under a worker in charge' });
    // Chromium hands navigations to a worker that has only just taken over the page to the
    // network for a moment.
    await sleep(3000);
    const goodReport = await cacheReport(page);
    assert.deepEqual(Object.keys(goodReport), [kept]);

    // The portal answers everything with its page: the game still starts, the kept files stay.
    mode = 'portal';
    const portal = await opened(page, server.url, 30000);
    assert.equal(portal.screen, 'title', 'no game through the portal');
    assert.deepEqual(await cacheReport(page), goodReport, 'the portal changed the kept files');
    assert.ok(asked.some((line) => line.startsWith('portal ')), 'the portal was never asked');

    // A network that never answers: the kept game after the short wait, not the browser's.
    mode = 'hang';
    const hanging = await opened(page, server.url, 20000);
    assert.equal(hanging.screen, 'title');
    console.log(`opened on a hanging network in ${hanging.ms} ms`);
    assert.deepEqual(await cacheReport(page), goodReport);
    for (const res of hung) res.destroy();

    // The next build on the server: this start already runs it, and it becomes the kept one.
    mode = 'next';
    assert.equal((await opened(page, server.url, 60000)).screen, 'title');
    assert.equal(await page.evaluate(() => window.mirethulNextBuild === true), true,
                 'the new build did not load from the network');
    // Installed while this page runs it: every file of the new build checked and kept.
    const nextKept = 'mirethul-' + nextVersion;
    await waitInPage(page, async ([name, n]) => {
      const registration = await navigator.serviceWorker.getRegistration();
      return !!registration && !registration.installing && (await caches.has(name)) &&
             (await (await caches.open(name)).keys()).length === n;
    }, [nextKept, count], { what: 'the new build installed beside the running one' })
      .catch(async (err) => { throw new Error(`${err.message}; ${await workerReport(page, asked)}`); });
    // Chromium now and then keeps the old worker in charge while a page it served still runs,
    // though the new one asked to skip waiting; once the page is left, the new one takes over.
    await page.goto('about:blank');
    await page.goto(new URL('manifest.webmanifest', server.url).href);
    await waitInPage(page, async ([name, n]) => {
      const names = await caches.keys();
      return names.length === 1 && names[0] === name &&
             (await (await caches.open(name)).keys()).length === n;
    }, [nextKept, count], { what: 'the new build the only kept one once its page was left' })
      .catch(async (err) => { throw new Error(`${err.message}; ${await workerReport(page, asked)}`); });
    // One start under the new worker with the network up, as after the first install.
    assert.equal((await openedAgain(page, server.url, hung)).screen, 'title');
    await sleep(3000);

    // Offline again, the kept game is the new build.
    mode = 'hang';
    assert.equal((await openedAgain(page, server.url, hung)).screen, 'title');
    // What is kept is the new build (the page itself seldom runs a copy Chromium held over).
    const keptNext = await page.evaluate(async (name) => {
      const host = await (await caches.open(name)).match('host.js');
      return !!host && (await host.text()).includes('mirethulNextBuild');
    }, nextKept);
    assert.equal(keptNext, true, 'the kept game is not the new build');
    console.log(`the start offline runs the new build: ${await page.evaluate(() => window.mirethulNextBuild === true)}`);
  } finally {
    for (const res of hung) res.destroy();
    await browser.close();
    await server.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
