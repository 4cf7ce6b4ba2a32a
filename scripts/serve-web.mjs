#!/usr/bin/env node
// Serves the browser build's folder on 127.0.0.1, for trying it in a browser and for the
// browser tests (which import serve()). Only files inside the folder are ever served, and no
// symbolic link leads out of it.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.ttf': 'font/ttf',
  '.ogg': 'audio/ogg',
};

// The file a request path names inside `root`, or null for anything outside it.
export function resolveInside(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch (err) {
    return null;
  }
  if (decoded.includes('\0')) return null;
  if (decoded.endsWith('/')) decoded += 'index.html';
  const full = path.resolve(root, '.' + path.posix.normalize('/' + decoded));
  const base = path.resolve(root);
  if (full !== base && !full.startsWith(base + path.sep)) return null;
  return full;
}

function inside(base, full) {
  return full === base || full.startsWith(base + path.sep);
}

// The real file behind `file` when it lies inside the real `root` (a symbolic link may not
// lead out of the folder), else null.
async function realInside(root, file) {
  try {
    const [base, real] = await Promise.all([fs.promises.realpath(root), fs.promises.realpath(file)]);
    if (!inside(base, real)) return null;
    const stat = await fs.promises.stat(real);
    return stat.isFile() ? { real, stat } : null;
  } catch (err) {
    return null;
  }
}

function acceptsGzip(header) {
  return (header || '').split(',').some((part) => {
    const [coding, ...params] = part.trim().toLowerCase().split(';').map((p) => p.trim());
    if (coding !== 'gzip' && coding !== '*') return false;
    const q = params.find((p) => p.startsWith('q='));
    return !q || Number(q.slice(2)) > 0;
  });
}

// The request handler alone, for servers of the tests that answer differently at times.
// Every answer carries a validator, so a browser asking again for a file it holds gets a
// 304 without the body; files with a NAME.gz beside them go gzipped to browsers that take it.
export function handler(root) {
  return async (req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const file = resolveInside(root, req.url || '/');
    if (!file) {
      res.writeHead(403).end();
      return;
    }
    const found = await realInside(root, file);
    if (!found) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    const packed = acceptsGzip(req.headers['accept-encoding']) ? await realInside(root, file + '.gz') : null;
    const { real, stat } = packed || found;
    const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${packed ? '-gz' : ''}"`;
    const headers = {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      ETag: tag,
      Vary: 'Accept-Encoding',
    };
    const asked = (req.headers['if-none-match'] || '').split(',').map((t) => t.trim().replace(/^W\//, ''));
    if (asked.includes(tag)) {
      res.writeHead(304, headers).end();
      return;
    }
    if (packed) headers['Content-Encoding'] = 'gzip';
    headers['Content-Length'] = stat.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') return res.end();
    const stream = fs.createReadStream(real);
    stream.on('error', () => res.destroy());
    stream.pipe(res);
  };
}

// Resolves to {server, url, close()} once it listens; port 0 takes a free one.
export function serve(root, port = 0) {
  return listen(http.createServer(handler(root)), port);
}

// Starts `server` on 127.0.0.1 and resolves as serve() does.
export function listen(server, port = 0) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const { port: bound } = server.address();
      resolve({
        server,
        url: `http://127.0.0.1:${bound}/`,
        close: () => new Promise((done) => {
          server.closeAllConnections?.();
          server.close(() => done());
        }),
      });
    });
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const root = process.argv[2] || 'build/web';
  const port = Number(process.argv[3] || process.env.PORT || 8080);
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`serve-web: ${root}/index.html is missing; run make web first`);
    process.exit(1);
  }
  serve(root, port).then(({ url }) => console.log(`Serving ${root} at ${url} (Ctrl+C stops)`),
    (err) => {
      console.error(`serve-web: ${err.message}`);
      process.exit(1);
    });
}
