// Debian's Chromium under Playwright (no browser download), with the flags that work on a
// closed network, and a fresh profile per launch.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export function chromiumPath() {
  const configured = process.env.CHROMIUM;
  if (configured) return configured;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      const found = execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
      if (found) return fs.realpathSync(found);
    } catch (err) {
      // not this one
    }
  }
  throw new Error('Chromium not found on PATH; set CHROMIUM to its executable');
}

// `options` may set another viewport or device scale.
export async function launch(options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mirethul-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args,
    viewport: { width: 844, height: 390 },
    deviceScaleFactor: 2,
    isMobile: true,
    hasTouch: true,
    timeout: 60000,
    ...options,
  });
  return {
    context,
    profile,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Polls `check(arg)` in the page until it gives true, and fails with `what` after `timeout` ms.
// An async check needs this: page.waitForFunction takes the promise it returns for true. A
// navigation in between polls only costs that poll.
export async function waitInPage(page, check, arg, { what, timeout = 60000 } = {}) {
  const deadline = Date.now() + timeout;
  let problem = null;
  for (;;) {
    try {
      if ((await page.evaluate(check, arg)) === true) return;
      problem = null;
    } catch (err) {
      problem = err;
    }
    if (Date.now() >= deadline) {
      throw new Error(`${what || 'the page'}: still not so after ${timeout} ms` +
                      (problem ? ` (last check: ${problem.message.split('\n')[0]})` : ''));
    }
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}
