'use strict';
// playwright-core loaded through V8's code cache (lib/code_cache.js), each load in a Node process
// of its own with its own cache folder.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { scratchDir } = require('./helpers/run');

// Loads the package with XDG_CACHE_HOME at `cacheHome`, saves the cache; answers what it saw.
function load(cacheHome) {
  const script = `
    const { requireCached } = require(${JSON.stringify(path.join(__dirname, '..', 'lib', 'code_cache.js'))});
    const loaded = requireCached('playwright-core');
    loaded.save();
    console.log(JSON.stringify({ folder: loaded.folder, cached: loaded.cached, launch: typeof loaded.exports.chromium.launch }));
  `;
  return JSON.parse(execFileSync(process.execPath, ['-e', script], { env: { ...process.env, XDG_CACHE_HOME: cacheHome }, encoding: 'utf8' }));
}

const entries = (folder) => fs.readdirSync(folder).sort();

test('the first load fills the cache, the next is compiled from it, and either works', () => {
  const home = path.join(scratchDir(), 'cache');
  const first = load(home);
  assert.equal(first.folder, path.join(home, 'velkaro', 'node-code'));
  assert.deepEqual([first.cached, first.launch], [0, 'function']);
  const files = entries(first.folder);
  assert.ok(files.length >= 2, files.join(' '));
  assert.equal(fs.statSync(first.folder).mode & 0o777, 0o700);
  const second = load(home);
  assert.deepEqual([second.cached, second.launch], [files.length, 'function']);
  assert.deepEqual(entries(first.folder), files, 'nothing is written when everything came from the cache');
});

test('a cache file that is damaged or made for another source is made anew', () => {
  const home = path.join(scratchDir(), 'cache');
  const { folder } = load(home);
  const files = entries(folder);
  const sizes = files.map((name) => fs.statSync(path.join(folder, name)).size);
  // The largest file's data is overwritten with zeros after its key; the next one's key is changed.
  const largest = sizes.indexOf(Math.max(...sizes));
  const damaged = fs.readFileSync(path.join(folder, files[largest]));
  damaged.fill(0, 4 + damaged.readUInt32LE(0));
  fs.writeFileSync(path.join(folder, files[largest]), damaged);
  const other = (largest + 1) % files.length;
  const stale = fs.readFileSync(path.join(folder, files[other]));
  stale[4] ^= 1;
  fs.writeFileSync(path.join(folder, files[other]), stale);
  const again = load(home);
  assert.deepEqual([again.cached, again.launch], [files.length - 2, 'function']);
  assert.equal(load(home).cached, files.length, 'both were written anew');
});

test('a cache folder that others may write is not used', () => {
  const home = path.join(scratchDir(), 'cache');
  const folder = path.join(home, 'velkaro', 'node-code');
  fs.mkdirSync(folder, { recursive: true });
  fs.chmodSync(folder, 0o777);
  const loaded = load(home);
  assert.deepEqual([loaded.folder, loaded.cached, loaded.launch], [null, 0, 'function']);
  assert.deepEqual(entries(folder), []);
});
