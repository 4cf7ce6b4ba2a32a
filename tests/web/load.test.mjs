// Loading moves nothing on screen: the canvas takes its size for the game's composition at the
// first frame, under the loading screen, so the layout shifts the browser counts over the load
// stay far below what reads as a jump (0.1). On phone screens upright and sideways, with the
// module arriving late, as on a phone's network, so the page paints before the game starts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './browser.mjs';
import { servedPage, sleep } from './page_support.mjs';

const server = servedPage();

test('the load shifts nothing on screen, upright or sideways', { timeout: 120000 }, async () => {
  const browser = await launch();
  try {
    for (const [width, height] of [[412, 823], [844, 390]]) {
      const page = await browser.context.newPage();
      await page.setViewportSize({ width, height });
      await page.route('**/mirethul.wasm', async (route) => {
        await sleep(1000);
        await route.continue();
      });
      await page.addInitScript(() => {
        window.shifted = [];
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) {
            if (!entry.hadRecentInput) window.shifted.push(entry.value);
          }
        }).observe({ type: 'layout-shift', buffered: true });
      });
      await page.goto(server.url + '?seed=7', { timeout: 60000 });
      await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                                 null, { timeout: 60000 });
      await sleep(1500);  // the late images and the parchment arrive
      const shifts = await page.evaluate(() => window.shifted);
      const total = shifts.reduce((sum, value) => sum + value, 0);
      assert.ok(total < 0.05, `${width}x${height}: layout shifts ${shifts.join(', ')}`);
      await page.close();
    }
  } finally {
    await browser.close();
  }
});
