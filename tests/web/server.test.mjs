// The page's server answers with files of its folder only, whatever the request path says.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { serve, resolveInside } from '../../scripts/serve-web.mjs';

let folder;
let server;
before(async () => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'mirethul-serve-'));
  fs.mkdirSync(path.join(folder, 'page'));
  fs.writeFileSync(path.join(folder, 'page', 'index.html'), '<p>page</p>');
  fs.writeFileSync(path.join(folder, 'page', 'game.wasm'), Buffer.from([0, 97, 115, 109]));
  fs.writeFileSync(path.join(folder, 'page', 'game.js'), 'plain();');
  fs.writeFileSync(path.join(folder, 'page', 'game.js.gz'), zlib.gzipSync('packed();'));
  fs.writeFileSync(path.join(folder, 'secret.txt'), 'outside');
  fs.mkdirSync(path.join(folder, 'elsewhere'));
  fs.writeFileSync(path.join(folder, 'elsewhere', 'other.txt'), 'outside too');
  // Links out of the folder, to a file and to a folder, and one that stays inside.
  fs.symlinkSync(path.join(folder, 'secret.txt'), path.join(folder, 'page', 'linked.txt'));
  fs.symlinkSync(path.join(folder, 'elsewhere'), path.join(folder, 'page', 'out'));
  fs.symlinkSync(path.join(folder, 'secret.txt'), path.join(folder, 'page', 'index.html.gz'));
  fs.symlinkSync('index.html', path.join(folder, 'page', 'start.html'));
  server = await serve(path.join(folder, 'page'));
});
after(async () => {
  await server.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

// A raw request, so that the path reaches the server exactly as written.
function get(rawPath, method = 'GET', headers = {}) {
  const { port } = new URL(server.url);
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: rawPath, method, headers }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => {
        const raw = Buffer.concat(chunks);
        resolve({ status: res.statusCode, type: res.headers['content-type'], headers: res.headers,
                  raw, body: raw.toString() });
      });
    });
    req.on('error', reject);
    req.end();
  });
}

test('serves the page and its files with their types, on 127.0.0.1 only', async () => {
  assert.match(server.url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
  const page = await get('/');
  assert.equal(page.status, 200);
  assert.equal(page.body, '<p>page</p>');
  assert.match(page.type, /^text\/html/);
  assert.equal((await get('/game.wasm')).type, 'application/wasm');
  assert.equal((await get('/game.wasm?v=2')).status, 200);
  assert.equal((await get('/missing.js')).status, 404);
  assert.equal((await get('/', 'POST')).status, 405);
});

test('no request path reaches outside the folder', async () => {
  const table = ['/../secret.txt', '/%2e%2e/secret.txt', '/..%2fsecret.txt', '/%2e%2e%2fsecret.txt',
                 '/sub/../../secret.txt', '/%00index.html', '/%zz', '//etc/passwd'];
  for (const rawPath of table) {
    const answer = await get(rawPath);
    assert.notEqual(answer.status, 200, rawPath);
    assert.notEqual(answer.body, 'outside', rawPath);
  }
  for (const rawPath of table) {
    const file = resolveInside(path.join(folder, 'page'), rawPath);
    assert.ok(file === null || file.startsWith(path.join(folder, 'page') + path.sep), rawPath);
  }
});

test('no symbolic link leads out of the folder', async () => {
  for (const rawPath of ['/linked.txt', '/out/other.txt']) {
    const answer = await get(rawPath);
    assert.equal(answer.status, 404, rawPath);
    assert.doesNotMatch(answer.body, /outside/, rawPath);
  }
  // A link to the outside beside a file is no compressed copy of it.
  const page = await get('/', 'GET', { 'Accept-Encoding': 'gzip' });
  assert.equal(page.status, 200);
  assert.equal(page.headers['content-encoding'], undefined);
  assert.equal(page.body, '<p>page</p>');
  assert.equal((await get('/start.html')).body, '<p>page</p>', 'a link inside the folder');
});

test('the compressed copy to browsers that take it, and a validator on every file', async () => {
  const table = [
    [{}, undefined, 'plain();'],
    [{ 'Accept-Encoding': 'gzip, deflate, br' }, 'gzip', 'packed();'],
    [{ 'Accept-Encoding': 'br;q=1, gzip;q=0' }, undefined, 'plain();'],
    [{ 'Accept-Encoding': 'identity' }, undefined, 'plain();'],
  ];
  for (const [headers, encoding, text] of table) {
    const answer = await get('/game.js', 'GET', headers);
    assert.equal(answer.status, 200);
    assert.equal(answer.headers['content-encoding'], encoding, JSON.stringify(headers));
    assert.equal(answer.headers.vary, 'Accept-Encoding');
    assert.match(answer.type, /^text\/javascript/);
    const body = encoding === 'gzip' ? zlib.gunzipSync(answer.raw).toString() : answer.body;
    assert.equal(body, text, JSON.stringify(headers));
    assert.equal(Number(answer.headers['content-length']), answer.raw.length);
    // Asked again with its validator: not modified, no body.
    const again = await get('/game.js', 'GET', { ...headers, 'If-None-Match': answer.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.raw.length, 0);
  }
  const plainTag = (await get('/game.js')).headers.etag;
  const packedTag = (await get('/game.js', 'GET', { 'Accept-Encoding': 'gzip' })).headers.etag;
  assert.notEqual(plainTag, packedTag, 'the two encodings share a validator');
  assert.equal((await get('/game.js', 'GET', { 'If-None-Match': '"other"' })).status, 200);
});
