#!/usr/bin/env node
// Lighthouse's mobile run (its default: a phone's screen, simulated slow 4G and a 4x slower
// processor) against the browser build served on 127.0.0.1 by serve-web.mjs, in Debian's
// Chromium headless (CHROME_PATH or CHROMIUM picks another; nothing is downloaded). Prints the
// four category scores, the timings, and every audit that fails; then what the browser itself
// reads from the manifest: installability, and whether the maskable icon keeps its art inside
// the safe zone (the circle of 40% of its width around the centre).
// Each run's whole report goes to build/lighthouse/run-N.json beside the build folder.
//   node scripts/lighthouse.mjs [BUILD_WEB_DIR] [RUNS]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import lighthouse from 'lighthouse';
import puppeteer from 'puppeteer-core';
import { parseManifest } from 'lighthouse/core/lib/manifest-parser.js';
import { containsMaskableIcon, pngSizedAtLeast } from 'lighthouse/core/lib/icons.js';
import { serve } from './serve-web.mjs';
import { chromiumPath } from '../tests/web/browser.mjs';

const root = path.resolve(process.argv[2] || 'build/web');
const runs = Number(process.argv[3] || 1);
// Below Lighthouse's own pass mark an audit shows as failed in its report.
const PASS = 0.9;
const METRICS = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
                 'cumulative-layout-shift', 'speed-index'];

if (!fs.existsSync(path.join(root, 'index.html'))) {
  console.error(`lighthouse: ${root}/index.html is missing; run make web first`);
  process.exit(1);
}

async function withBrowser(work) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mirethul-lighthouse-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROME_PATH || chromiumPath(),
    headless: true,
    userDataDir: profile,
    defaultViewport: null,  // Lighthouse sets the phone's screen itself
    args,
  });
  try {
    return await work(browser);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The audits that fail, by category, each once (an audit may sit in two categories).
function failures(lhr) {
  const rows = [];
  const seen = new Set();
  for (const category of Object.values(lhr.categories)) {
    for (const ref of category.auditRefs) {
      const audit = lhr.audits[ref.id];
      // The hidden group repeats the shown audits as the newer insights.
      if (ref.group === 'hidden' || seen.has(ref.id) || audit.score === null || audit.score >= PASS) continue;
      if (audit.scoreDisplayMode === 'informative' || audit.scoreDisplayMode === 'manual') continue;
      seen.add(ref.id);
      rows.push({ category: category.title, audit });
    }
  }
  return rows;
}

function describe(audit) {
  const items = audit.details?.items || [];
  const lines = [];
  for (const item of items.slice(0, 5)) {
    const node = item.node || item.subItems?.items?.[0]?.relatedNode;
    const what = node?.snippet || item.url || item.source?.url || item.groupLabel || '';
    const why = node?.explanation || item.reason || '';
    if (what || why) lines.push(`      ${what}${why ? ` (${why.split('\n').join(' ')})` : ''}`);
  }
  if (items.length > 5) lines.push(`      and ${items.length - 5} more`);
  return lines;
}

async function measure(url, browser) {
  const page = await browser.newPage();
  try {
    const result = await lighthouse(url, { logLevel: 'error', output: 'json' }, undefined, page);
    return result.lhr;
  } finally {
    await page.close();
  }
}

// Chromium's own reading of the manifest and Lighthouse's manifest parser over the same file,
// then the maskable icon's pixels outside the safe zone: they must be one opaque background.
async function manifestCheck(url, browser) {
  const page = await browser.newPage();
  try {
    await page.goto(url, { waitUntil: 'load' });
    const session = await page.createCDPSession();
    const app = await session.send('Page.getAppManifest');
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    const parsed = parseManifest(app.data, app.url, url);
    const maskable = parsed.value.icons.value.find((icon) =>
      icon.value.purpose?.value?.includes('maskable'));
    const zone = maskable ? await page.evaluate(async (src) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const { data, width, height } = context.getImageData(0, 0, canvas.width, canvas.height);
      const background = data.slice(0, 4);
      const radius = 0.4 * width;
      let outside = 0;
      let differing = 0;
      for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
          if (Math.hypot(x + 0.5 - width / 2, y + 0.5 - height / 2) <= radius) continue;
          ++outside;
          const i = 4 * (y * width + x);
          if (data[i + 3] !== 255 || Math.abs(data[i] - background[0]) > 8 ||
              Math.abs(data[i + 1] - background[1]) > 8 || Math.abs(data[i + 2] - background[2]) > 8) {
            ++differing;
          }
        }
      }
      return { width, height, outside, differing, background: Array.from(background) };
    }, maskable.value.src.value) : null;
    return { app, installabilityErrors, parsed, maskable, zone };
  } finally {
    await page.close();
  }
}

// The machine's load beside each run: the simulated timings scale what the browser took here.
function report(run, lhr, load) {
  const line = Object.values(lhr.categories)
    .map((category) => `${category.title} ${Math.round(category.score * 100)}`).join(', ');
  console.log(`run ${run} (Lighthouse ${lhr.lighthouseVersion}, ${lhr.configSettings.formFactor}, ` +
              `${lhr.configSettings.throttlingMethod} throttling, load average ${load}): ${line}`);
  console.log('  ' + METRICS.map((id) => `${lhr.audits[id].title} ${lhr.audits[id].displayValue}`)
    .join(', '));
  for (const warning of lhr.runWarnings) console.log(`  warning: ${warning}`);
  const failed = failures(lhr);
  if (failed.length === 0) console.log('  no audit fails');
  for (const { category, audit } of failed) {
    const score = audit.scoreDisplayMode === 'binary' ? 'fails' : `score ${audit.score.toFixed(2)}`;
    console.log(`  ${category}: ${audit.id}: ${audit.title} (${score}` +
                `${audit.displayValue ? `, ${audit.displayValue}` : ''})`);
    for (const detail of describe(audit)) console.log(detail);
  }
  return Object.fromEntries(Object.entries(lhr.categories)
    .map(([id, category]) => [id, Math.round(category.score * 100)]));
}

function reportManifest(check) {
  const errors = check.installabilityErrors.map((e) => e.errorId);
  console.log(`manifest ${new URL(check.app.url).pathname}: ${check.app.errors.length} parse errors; ` +
              `installable: ${errors.length ? 'no (' + errors.join(', ') + ')' : 'yes'}`);
  for (const error of check.app.errors) console.log(`  ${error.message}`);
  const manifest = check.parsed.value;
  const icons = manifest.icons.value.map((icon) =>
    `${new URL(icon.value.src.value).pathname} ${icon.value.sizes.value?.join(' ')} ` +
    `${icon.value.purpose?.value?.join(' ')}`);
  console.log(`  icons: ${icons.join('; ')}`);
  console.log(`  a square PNG icon of 512 px or more: ${pngSizedAtLeast(512, manifest).length ? 'yes' : 'no'}; ` +
              `a maskable icon: ${containsMaskableIcon(manifest) ? 'yes' : 'no'}`);
  if (check.zone) {
    const { width, height, outside, differing, background } = check.zone;
    console.log(`  maskable ${width}x${height}: ${differing} of ${outside} pixels outside the safe zone ` +
                `differ from the opaque background rgb(${background.slice(0, 3).join(', ')})`);
  }
}

const reports = path.join(path.dirname(root), 'lighthouse');
fs.mkdirSync(reports, { recursive: true });
const server = await serve(root);
const scores = [];
try {
  for (let run = 1; run <= runs; ++run) {
    // A fresh browser and profile each run, so no run starts warm from the one before.
    const load = os.loadavg()[0].toFixed(1);
    const lhr = await withBrowser((browser) => measure(server.url, browser));
    fs.writeFileSync(path.join(reports, `run-${run}.json`), JSON.stringify(lhr, null, 1));
    scores.push(report(run, lhr, load));
  }
  reportManifest(await withBrowser((browser) => manifestCheck(server.url, browser)));
} finally {
  await server.close();
}
if (scores.length > 1) {
  const spread = Object.keys(scores[0]).map((id) => {
    const values = scores.map((s) => s[id]);
    return `${id} ${Math.min(...values)}-${Math.max(...values)}`;
  });
  console.log(`spread over ${scores.length} runs: ${spread.join(', ')}`);
}
