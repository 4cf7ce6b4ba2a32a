// The laid-out page: every file the loader and the service worker name is there, the icons
// of the manifest have their stated sizes, the worker's list is this build's with each file's
// digest, and the compressed copies hold the same bytes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const PAGE = path.join(ROOT, 'build/web');
const read = (name) => fs.readFileSync(path.join(PAGE, name));

function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString(), 'PNG');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

test('files.json names existing files with their sizes, and the images with theirs', () => {
  const files = JSON.parse(read('files.json'));
  for (const [name, size] of Object.entries(files.sizes))
    assert.equal(fs.statSync(path.join(PAGE, name)).size, size, name);
  for (const [name, [w, h]] of Object.entries(files.images)) {
    if (files.painted.includes(name)) continue;
    assert.deepEqual(pngSize(read(name)), [w, h], name);
  }
  // The page paints the parchment itself: listed with its size, never published.
  assert.deepEqual(files.painted, ['assets/parchment.png']);
  assert.deepEqual(files.images['assets/parchment.png'].slice(0, 2), [1152, 608]);
  assert.ok(!fs.existsSync(path.join(PAGE, 'assets/parchment.png')));
  assert.equal(files.sizes['assets/parchment.png'], undefined);
  assert.ok(files.music.length === 2 && files.music.every((name) => name.endsWith('.ogg')));
  assert.ok(files.sizes[files.font] < 100 * 1024, 'the font is not a subset');
});

test('the manifest starts full screen with home-screen icons of the stated sizes', () => {
  const manifest = JSON.parse(read('manifest.webmanifest'));
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.start_url, './');
  const sizes = manifest.icons.map((icon) => icon.sizes);
  assert.ok(sizes.includes('192x192') && sizes.includes('512x512'));
  for (const icon of manifest.icons) {
    const [w, h] = pngSize(read(icon.src));
    assert.equal(`${w}x${h}`, icon.sizes, icon.src);
  }
});

test('the service worker keeps exactly this build\'s files under its version, by digest', () => {
  const files = JSON.parse(read('files.json'));
  const worker = read('sw.js').toString();
  const build = JSON.parse(worker.match(/^const BUILD = (\{.*\});$/m)[1]);
  assert.equal(build.version, files.version);
  assert.ok(worker.includes("const CACHE = 'mirethul-' + BUILD.version;"));
  const list = Object.keys(build.files);
  for (const name of [...Object.keys(files.sizes), 'files.json', './']) assert.ok(list.includes(name), name);
  for (const [name, digest] of Object.entries(build.files)) {
    const bytes = read(name === './' ? 'index.html' : name);
    assert.equal(crypto.createHash('sha256').update(bytes).digest('hex'), digest, name);
  }
});

test('the wasm and the scripts have gzipped copies beside them, of the same bytes', () => {
  const names = fs.readdirSync(PAGE, { recursive: true }).filter((n) => n.endsWith('.gz'));
  for (const name of ['mirethul.wasm', 'mirethul.js', 'host.js', 'loader.js', 'sw.js', 'index.html'])
    assert.ok(names.includes(name + '.gz'), name);
  for (const name of names) {
    const original = read(name.slice(0, -3));
    assert.ok(zlib.gunzipSync(read(name)).equals(original), name);
  }
});

// Pixels of an 8-bit RGBA PNG without interlacing, as the packager writes them (filter 0).
function pngPixels(bytes) {
  const [w, h] = pngSize(bytes);
  assert.deepEqual([bytes[24], bytes[25], bytes[28]], [8, 6, 0], 'not 8-bit RGBA');
  const parts = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    if (bytes.subarray(at + 4, at + 8).toString() === 'IDAT') parts.push(bytes.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(parts));
  const stride = w * 4 + 1;
  for (let y = 0; y < h; ++y) assert.equal(raw[y * stride], 0, 'a filtered row');
  return { w, h, at: (x, y) => raw.subarray(y * stride + 1 + x * 4, y * stride + 1 + x * 4 + 4) };
}

test('the maskable icon is opaque, with its art inside the circle every launcher keeps', () => {
  const manifest = JSON.parse(read('manifest.webmanifest'));
  const maskable = manifest.icons.filter((icon) => icon.purpose.split(' ').includes('maskable'));
  assert.equal(maskable.length, 1);
  const icon = pngPixels(read(maskable[0].src));
  const background = [...icon.at(0, 0)];
  let art = 0;
  for (let y = 0; y < icon.h; ++y) {
    for (let x = 0; x < icon.w; ++x) {
      const p = icon.at(x, y);
      assert.equal(p[3], 255, `a clear pixel at ${x},${y}`);
      if (p[0] === background[0] && p[1] === background[1] && p[2] === background[2]) continue;
      ++art;
      const dx = x + 0.5 - icon.w / 2;
      const dy = y + 0.5 - icon.h / 2;
      assert.ok(Math.hypot(dx, dy) <= 0.4 * icon.w, `art outside the safe circle at ${x},${y}`);
    }
  }
  assert.ok(art > icon.w * icon.h * 0.1, 'hardly any art');
});

// The viewport leaves zoom to the browser's settings; touch-action keeps gestures from it
// (gestures.test.mjs pinches and taps the page).
test('the page keeps the view unzoomable and untouched by the browser', () => {
  const html = read('index.html').toString();
  assert.match(html, /name="viewport" content="[^"]*width=device-width/);
  assert.match(html, /rel="manifest"/);
  const css = read('page.css').toString();
  for (const rule of ['touch-action: none', 'image-rendering: pixelated', 'user-select: none',
                      '-webkit-touch-callout: none', 'overflow: hidden'])
    assert.ok(css.includes(rule), rule);
});
