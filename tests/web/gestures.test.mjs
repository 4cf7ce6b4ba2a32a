// The page leaves zoom to the browser's own settings (the viewport allows it, as screen readers
// and zoom-for-everyone settings expect), yet the game's own gestures never zoom, scroll or open
// a menu: `touch-action: none` keeps every touch on the page for the game. Checked with real
// touch points from the DevTools protocol on a phone-sized touch screen, on the title and the
// game screen, beside a plain page where the same pinch does zoom (so the pinch is a real one).
// A long press opens the browser's menu through a contextmenu event, which the protocol's touch
// points do not raise in a headless browser: a right click raises the same event.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch } from './browser.mjs';
import { PAGE, servedPage, sleep, state, waitFor } from './page_support.mjs';

const TEST_TIMEOUT = 180000;
const server = servedPage();

async function pinch(cdp, [x, y]) {
  const fingers = (d) => [{ x: x - d, y, id: 1 }, { x: x + d, y, id: 2 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(20) });
  for (let d = 30; d <= 160; d += 10) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(d) });
    await sleep(16);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function doubleTap(cdp, [x, y]) {
  for (let i = 0; i < 2; ++i) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await sleep(80);
  }
}

async function longPress(cdp, [x, y]) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await sleep(1200);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function drag(cdp, [x, y], dx, dy) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  for (let i = 1; i <= 10; ++i) {
    await cdp.send('Input.dispatchTouchEvent',
                   { type: 'touchMove', touchPoints: [{ x: x + (dx * i) / 10, y: y + (dy * i) / 10 }] });
    await sleep(16);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// The page's zoom and scroll, and the context menus the browser would have opened.
const view = (page) => page.evaluate(() => ({
  scale: window.visualViewport.scale,
  scroll: [window.scrollX, window.scrollY, window.visualViewport.offsetLeft, window.visualViewport.offsetTop],
  menus: window.openedMenus || 0,
}));

// Counts the context menus no handler on the page refused.
const countMenus = () => window.addEventListener('contextmenu', (e) => {
  if (!e.defaultPrevented) window.openedMenus = (window.openedMenus || 0) + 1;
});

test('the viewport allows zoom, and no gesture on the page zooms, scrolls or opens a menu',
     { timeout: TEST_TIMEOUT }, async () => {
  const meta = fs.readFileSync(path.join(PAGE, 'index.html'), 'utf8')
    .match(/<meta name="viewport" content="([^"]*)"/)[1];
  assert.match(meta, /width=device-width/);
  assert.doesNotMatch(meta, /user-scalable\s*=\s*(no|0)/, 'the viewport forbids zoom');
  const most = meta.match(/maximum-scale\s*=\s*([\d.]+)/);
  assert.ok(!most || Number(most[1]) >= 5, `the viewport caps zoom at ${most && most[1]}`);

  const browser = await launch();
  try {
    // The same viewport on a plain page: the pinch zooms it, and a right click opens a menu.
    const plain = await browser.context.newPage();
    await plain.setContent(`<!doctype html><meta name="viewport" content="${meta}">` +
                           '<p style="font-size: 40px">Some text to zoom into.</p>');
    await plain.evaluate(countMenus);
    const plainCdp = await browser.context.newCDPSession(plain);
    await pinch(plainCdp, [420, 200]);
    await sleep(500);
    assert.ok((await view(plain)).scale > 1.5, 'the pinch did not zoom a plain page');
    await plain.mouse.click(20, 20, { button: 'right' });
    assert.equal((await view(plain)).menus, 1, 'no menu counted on a plain page');
    await plain.close();

    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.addInitScript(countMenus);
    await page.goto(server.url + '?seed=7', { timeout: 60000 });
    await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null,
                               null, { timeout: 60000 });
    const cdp = await browser.context.newCDPSession(page);
    const box = await page.locator('#view').boundingBox();
    const centre = [box.x + box.width / 2, box.y + box.height / 2];
    const still = { scale: 1, scroll: [0, 0, 0, 0], menus: 0 };
    for (const screen of ['title', 'game']) {
      if (screen === 'game') {
        await page.keyboard.press('Enter');
        await waitFor(page, 'the game screen', (t) => t.screen === 'game');
      }
      for (const [name, gesture] of [['pinch', () => pinch(cdp, centre)],
                                     ['double tap', () => doubleTap(cdp, [box.x + 40, box.y + 40])],
                                     ['drag', () => drag(cdp, centre, -150, -150)],
                                     ['long press', () => longPress(cdp, centre)],
                                     ['right click', () => page.mouse.click(...centre, { button: 'right' })]]) {
        await gesture();
        await sleep(500);
        assert.deepEqual(await view(page), still, `a ${name} on the ${screen} screen`);
      }
    }
    assert.equal((await state(page)).screen, 'game');
  } finally {
    await browser.close();
  }
});
