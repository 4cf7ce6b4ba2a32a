// The page's server answers with files of its folder only, whatever the request path says.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { serve, resolveInside } from '../../scripts/serve-web.mjs';

let folder;
let server;
before(async () => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'mirethul-serve-'));
  fs.mkdirSync(path.join(folder, 'page'));
  fs.writeFileSync(path.join(folder, 'page', 'index.html'), '<p>page</p>');
  fs.writeFileSync(path.join(folder, 'page', 'game.wasm'), Buffer.from([0, 97, 115, 109]));
  fs.writeFileSync(path.join(folder, 'secret.txt'), 'outside');
  server = await serve(path.join(folder, 'page'));
});
after(async () => {
  await server.close();
  fs.rmSync(folder, { recursive: true, force: true });
});

// A raw request, so that the path reaches the server exactly as written.
function get(rawPath, method = 'GET') {
  const { port } = new URL(server.url);
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: rawPath, method }, (res) => {
      let body = '';
      res.on('data', (chunk) => { body += chunk; });
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], body }));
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
