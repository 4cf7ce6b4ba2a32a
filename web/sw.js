// Keeps the page's files for offline play. The build writes its version and each file's
// SHA-256; a new build is a new cache, and the old one goes when the new worker takes over.
//
// Only the build's own bytes are ever kept: the install checks every file against its digest
// (a captive portal's page, an error page or a stale copy never gets in), and nothing the
// network answers later is stored. The page's files come from that cache, all of one build;
// a navigation first asks the server which build it has (at most WAIT_MS), so a new build
// loads from the network at once and a hanging or lying network still starts the kept game.
'use strict';
const BUILD = __BUILD__;
const CACHE = 'mirethul-' + BUILD.version;
const WAIT_MS = 3000;
// The types a server may give each kind of file (static hosts differ on a few).
const TYPES = {
  html: ['text/html'], js: ['text/javascript', 'application/javascript', 'application/x-javascript'],
  css: ['text/css'], json: ['application/json'], wasm: ['application/wasm'], png: ['image/png'],
  webmanifest: ['application/manifest+json', 'application/json'],
  ttf: ['font/ttf', 'font/sfnt', 'application/x-font-ttf', 'application/font-sfnt'],
  ogg: ['audio/ogg', 'application/ogg', 'audio/vorbis'],
};
// Pages that loaded while the server had a newer build: their files come from the network.
const fresh = new Set();

function hex(buffer) {
  return [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// The build's name for a request's URL ('./' for the start page), or null for any other URL.
function buildName(url) {
  const scope = self.registration.scope;
  const plain = url.origin + url.pathname;
  if (url.origin !== self.location.origin || !plain.startsWith(scope)) return null;
  const name = plain.slice(scope.length) || './';
  return Object.prototype.hasOwnProperty.call(BUILD.files, name) ? name : null;
}

function expectedTypes(name) {
  return name === './' ? TYPES.html : TYPES[name.slice(name.lastIndexOf('.') + 1)] || [];
}

// A plain answer of our own origin, not a redirect elsewhere (a portal's login page).
function plain(response) {
  return !!response && response.status === 200 && !response.redirected && response.type === 'basic';
}

// A plain answer with the type the file should have: what the network may give the page.
function plausible(response, name) {
  if (!plain(response)) return false;
  const type = (response.headers.get('Content-Type') || '').split(';')[0].trim().toLowerCase();
  return expectedTypes(name).includes(type);
}

// Its digest decides; the type is left to the host.
async function isBuildFile(response, name) {
  if (!plain(response)) return false;
  const digest = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
  return hex(digest) === BUILD.files[name];
}

// The HTTP cache first (the page has just loaded these, and the server's validators make a
// second transfer a 304); a full reload when what it gave is not this build's.
async function keep(cache, name) {
  for (const mode of ['no-cache', 'reload']) {
    const response = await fetch(name, { cache: mode });
    if (await isBuildFile(response, name)) return cache.put(name, response);
  }
  throw new Error(name + ': the server did not answer with this build\'s file');
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => Promise.all(Object.keys(BUILD.files).map((name) => keep(cache, name))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('mirethul-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The build the server has now, or null when it does not say (offline, a portal's page).
async function serverVersion() {
  try {
    const response = await fetch('files.json', { cache: 'no-store' });
    if (!plausible(response, 'files.json')) return null;
    const listing = await response.json();
    return listing && typeof listing.version === 'string' ? listing.version : null;
  } catch (err) {
    return null;
  }
}

const timeout = (ms) => new Promise((resolve) => setTimeout(() => resolve(null), ms));

async function navigate(event, name) {
  const kept = await (await caches.open(CACHE)).match(name);
  if (!kept) return fetch(event.request);
  const asked = serverVersion();
  // When the server answers late with a new build, it is installed for the next start.
  event.waitUntil(asked.then((version) => {
    if (version !== null && version !== BUILD.version) return self.registration.update();
    return undefined;
  }).catch(() => {}));
  const version = await Promise.race([asked, timeout(WAIT_MS)]);
  if (version === null || version === BUILD.version) return kept;
  const response = await fetch(event.request).catch(() => null);
  if (!plausible(response, name)) return kept;
  for (const id of [...fresh]) {
    if (!(await self.clients.get(id))) fresh.delete(id);
  }
  if (event.resultingClientId) fresh.add(event.resultingClientId);
  return response;
}

async function answer(event, name) {
  const kept = await (await caches.open(CACHE)).match(name);
  if (kept && !fresh.has(event.clientId)) return kept;
  const response = await fetch(event.request).catch(() => null);
  if (plausible(response, name)) return response;
  return kept || response || Response.error();
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const name = buildName(new URL(request.url));
  if (name === null) return;  // not the build's: the network as usual, nothing kept
  event.respondWith(request.mode === 'navigate' ? navigate(event, name) : answer(event, name));
});
