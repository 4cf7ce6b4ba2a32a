// Painting only what changed, checked against painting everything: on the page's own clock,
// stopped, a frame where only the title's pulse or the temple's glow moved is drawn inside a
// small clip; a full repaint of the same moment must give the canvas the same pixels.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './browser.mjs';
import { servedPage, sleep, state, waitFor } from './page_support.mjs';

const TEST_TIMEOUT = 180000;
const STEP_MS = 50;  // the animation's pace
const server = servedPage();

// The page's clock moves only when the test moves it: frames come as usual, time does not.
function stoppedClock() {
  const clock = { now: 1000 };
  window.__clock = clock;
  performance.now = () => clock.now;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request(() => callback(clock.now));
}

async function open(browser, query) {
  const page = browser.context.pages()[0] || (await browser.context.newPage());
  const errors = [];
  page.on('pageerror', (err) => errors.push(err.message));
  await page.addInitScript(stoppedClock);
  await page.goto(server.url + query, { timeout: 60000 });
  await page.waitForFunction(() => window.mirethul && window.mirethul.firstFrameMs !== null &&
                             window.mirethul.module, null, { timeout: 60000 });
  // The images that follow the first frame repaint everything when they come: all of them
  // first, so that none arrives between the two pictures compared.
  await page.waitForFunction(() => window.mirethul.images.every((image) => !image || image.source),
                             null, { timeout: 60000 });
  return { page, errors };
}

// Moves the clock by one step and waits until a frame has run on it. The frame count is read
// as the clock moves, in one go: a frame between the two would be taken for the step's.
async function step(page, ms = STEP_MS) {
  const before = await page.evaluate((by) => {
    const frame = JSON.parse(window.mirethul.state()).frame;
    window.__clock.now += by;
    return frame;
  }, ms);
  await waitFor(page, 'a frame', (s) => s.frame > before);
}

// The canvas's pixels, kept in the page under `name`.
const keep = (page, name) => page.evaluate((key) => {
  const canvas = document.getElementById('view');
  window[key] = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
}, name);

// Pixels that differ between two kept pictures, and how many there are in all.
const differ = (page, a, b) => page.evaluate(([x, y]) => {
  const one = window[x];
  const two = window[y];
  const width = document.getElementById('view').width;
  let off = 0;
  const box = [Infinity, Infinity, -1, -1];
  for (let i = 0; i < one.length; i += 4) {
    if (one[i] === two[i] && one[i + 1] === two[i + 1] && one[i + 2] === two[i + 2]) continue;
    ++off;
    const px = (i / 4) % width;
    const py = Math.floor(i / 4 / width);
    box[0] = Math.min(box[0], px);
    box[1] = Math.min(box[1], py);
    box[2] = Math.max(box[2], px);
    box[3] = Math.max(box[3], py);
  }
  return { off, box, pixels: one.length / 4, same: one.length === two.length };
}, [a, b]);

const clips = (page) => page.evaluate(() => [window.mirethul.clips, window.mirethul.clipArea]);

// Steps the clock until the animation has drawn a clipped frame; then the canvas is kept as
// "damaged", everything is painted again at the same moment and kept as "full".
async function compareWithFullRepaint(page, what) {
  const [clipsBefore, areaBefore] = await clips(page);
  await step(page);
  await step(page);
  const [clipsAfter, areaAfter] = await clips(page);
  assert.ok(clipsAfter > clipsBefore, `${what}: no frame was drawn inside a clip`);
  const perClip = (areaAfter - areaBefore) / (clipsAfter - clipsBefore);
  await keep(page, 'damaged');
  const presents = await page.evaluate(() => {
    window.mirethul.module._mirethul_repaint();
    return JSON.parse(window.mirethul.state()).display.presents;
  });
  await waitFor(page, 'the full repaint', (s) => s.display.presents > presents);
  await sleep(100);  // nothing else moves: the clock stands still
  await keep(page, 'full');
  const diff = await differ(page, 'damaged', 'full');
  assert.ok(diff.same, `${what}: the canvas changed size`);
  assert.equal(diff.off, 0, `${what}: ${diff.off} pixels differ from a full repaint, ` +
                            `within ${diff.box} (canvas pixels)`);
  return { perClip, pixels: diff.pixels };
}

test('the title\'s pulse and the temple\'s glow, drawn inside their damage, equal a full repaint',
     { timeout: TEST_TIMEOUT }, async () => {
  const browser = await launch();
  try {
    // The title: its name and the chosen button's border pulse.
    let { page, errors } = await open(browser, '?seed=7');
    assert.equal((await state(page)).screen, 'title');
    for (let i = 0; i < 5; ++i) await step(page);
    const title = await compareWithFullRepaint(page, 'title');
    // Its name and a border, not the view: under a tenth of the canvas.
    assert.ok(title.perClip < title.pixels / 10, `the title's damage: ${title.perClip} pixels`);
    // Both again, some way into the pulse.
    for (let i = 0; i < 7; ++i) await step(page);
    await compareWithFullRepaint(page, 'title, later');
    assert.deepEqual(errors, []);

    // The temple beside the start (seed 33): the fog settles, then only the glow moves.
    ({ page, errors } = await open(browser, '?seed=33'));
    await page.keyboard.press('Enter');
    for (let i = 0; i < 10; ++i) await step(page);
    await waitFor(page, 'the game screen', (s) => s.screen === 'game');
    for (let i = 0; i < 60; ++i) await step(page);
    const s = await state(page);
    assert.ok(s.game.floor.temple_pos, 'a temple on the floor');
    const temple = await compareWithFullRepaint(page, 'temple');
    assert.ok(temple.perClip < temple.pixels / 50, `the glow's damage: ${temple.perClip} pixels`);
    for (let i = 0; i < 3; ++i) await step(page);
    await compareWithFullRepaint(page, 'temple, later');
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});
