// The committed npm files name no download host: the lock file keeps names, versions and
// integrity hashes only, and .npmrc keeps it that way for every later install.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const read = (name) => fs.readFileSync(path.join(ROOT, name), 'utf8');

test('the lock file has no resolved addresses and names no host', () => {
  const lock = JSON.parse(read('package-lock.json'));
  const packages = Object.entries(lock.packages || {});
  assert.ok(packages.length > 1, 'the lock file lists no packages');
  for (const [name, entry] of packages) {
    assert.equal(entry.resolved, undefined, `${name} has a download address`);
    if (name) assert.match(entry.integrity || '', /^sha512-/, `${name} has no integrity hash`);
  }
  const text = read('package-lock.json');
  assert.doesNotMatch(text, /https?:\/\//, 'an address in the lock file');
  assert.doesNotMatch(text, /\bregistry\b/i, 'a registry named in the lock file');
});

test('playwright-core and puppeteer-core are each pinned to one version', () => {
  for (const name of ['playwright-core', 'puppeteer-core']) {
    const pinned = JSON.parse(read('package.json')).devDependencies[name];
    assert.match(pinned, /^\d+\.\d+\.\d+$/, name);
    assert.equal(JSON.parse(read('package-lock.json')).packages[`node_modules/${name}`].version,
                 pinned, name);
  }
});

test('.npmrc keeps download addresses out of the lock file', () => {
  const settings = read('.npmrc').split('\n').map((line) => line.trim());
  assert.ok(settings.includes('omit-lockfile-registry-resolved=true'));
  assert.doesNotMatch(read('.npmrc'), /https?:\/\//);
});
