'use strict';
// Loads an npm package through V8's code cache: its scripts are compiled from the code V8 kept
// for them in an earlier run instead of from their source. playwright-core is 7 MB of script,
// whose compilation is most of the time `require` takes; with the cache it is loaded in about
// half the time.
//
// The cache is a folder of the user's own (XDG_CACHE_HOME or ~/.cache, then velkaro/node-code),
// which only the user may write: code read from it runs as the user's. Each of the package's
// files has one cache file there, named by the file's path, holding the key of the source it was
// made from (path, size, change time, inode, Node's version) and V8's data; a cache file whose
// key differs, or whose data V8 refuses, is made anew. Cache files are written whole under
// another name and then renamed, so that runs at the same time each read a whole one. Anything
// that goes wrong with the cache loads the package as plain `require` does.
const crypto = require('node:crypto');
const fs = require('node:fs');
const Module = require('node:module');
const os = require('node:os');
const path = require('node:path');
const vm = require('node:vm');

// The cache folder, made when missing; null when there is none the user alone may write.
function cacheFolder() {
  try {
    const base = path.isAbsolute(process.env.XDG_CACHE_HOME || '') ? process.env.XDG_CACHE_HOME : path.join(os.homedir(), '.cache');
    const folder = path.join(base, 'velkaro', 'node-code');
    fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
    const stat = fs.lstatSync(folder);
    const own = typeof process.getuid !== 'function' || stat.uid === process.getuid();
    return stat.isDirectory() && own && (stat.mode & 0o022) === 0 ? folder : null;
  } catch {
    return null;
  }
}

function sourceKey(file) {
  const stat = fs.statSync(file);
  return [file, stat.size, stat.mtimeMs, stat.ctimeMs, stat.dev, stat.ino, process.version, process.arch].join('\n');
}

// A cache file: the key's length (4 bytes), the key, V8's data.
function readEntry(file, key) {
  try {
    const bytes = fs.readFileSync(file);
    const length = bytes.readUInt32LE(0);
    if (bytes.toString('utf8', 4, 4 + length) !== key) return null;
    return bytes.subarray(4 + length);
  } catch {
    return null;
  }
}

function writeEntry(file, key, data) {
  const keyBytes = Buffer.from(key, 'utf8');
  const length = Buffer.alloc(4);
  length.writeUInt32LE(keyBytes.length);
  const temporary = `${file}.${process.pid}.${crypto.randomBytes(6).toString('hex')}`;
  try {
    fs.writeFileSync(temporary, Buffer.concat([length, keyBytes, data]), { mode: 0o600 });
    fs.renameSync(temporary, file);
  } catch {
    fs.rmSync(temporary, { force: true });
  }
}

// Requires the package `name` (resolved from here) through the cache. Answers {exports, folder,
// cached, save}: `folder` is the cache folder (null when none is used), `cached` how many of the
// package's scripts were compiled from the cache; save() stores V8's code for the others, made at
// that moment so that it holds the functions the run has compiled since the package was loaded.
function requireCached(name) {
  const folder = cacheFolder();
  const importer = vm.constants && vm.constants.USE_MAIN_CONTEXT_DEFAULT_LOADER;
  if (!folder || !importer) return { exports: require(name), folder: null, cached: 0, save() {} };
  const root = path.dirname(require.resolve(`${name}/package.json`)) + path.sep;
  const missing = [];
  let cached = 0;
  const compile = Module.prototype._compile;
  Module.prototype._compile = function (content, filename) {
    if (!filename.startsWith(root)) return compile.call(this, content, filename);
    let key;
    try {
      key = sourceKey(filename);
    } catch {
      return compile.call(this, content, filename);
    }
    const file = path.join(folder, `${crypto.createHash('sha256').update(filename).digest('hex').slice(0, 32)}.bin`);
    const cachedData = readEntry(file, key) || undefined;
    const script = new vm.Script(Module.wrap(content), { filename, cachedData, importModuleDynamically: importer });
    if (!cachedData || script.cachedDataRejected) missing.push({ script, file, key });
    else cached++;
    const wrapper = script.runInThisContext({ displayErrors: true });
    return wrapper.call(this.exports, this.exports, Module.createRequire(filename), this, filename, path.dirname(filename));
  };
  let exports;
  try {
    exports = require(name);
  } finally {
    Module.prototype._compile = compile;
  }
  return {
    exports,
    folder,
    cached,
    save() {
      for (const { script, file, key } of missing.splice(0)) {
        try {
          writeEntry(file, key, script.createCachedData());
        } catch {}
      }
    },
  };
}

module.exports = { requireCached };
