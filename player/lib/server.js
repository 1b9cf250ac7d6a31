'use strict';
// A small http server on 127.0.0.1 for the page that hosts Ruffle. Ruffle fetches its WebAssembly,
// which file URLs cannot serve, so the page, Ruffle's files and the movies are all served here under
// a random path prefix that no other local process can guess.
//
// A movie is served as movie/ID/NAME.swf, and the files of its folder beside it, read-only, as
// movie/ID/PATH: a movie's XML.load('data.xml') reads the data.xml beside it, as in the Flash
// Player's local sandbox. Nothing outside that folder is served: no "..", no hidden files, no link
// that leads out of it. Unless the network is allowed, the page's Content-Security-Policy lets
// it reach this server only.
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const RUFFLE_DIR = path.dirname(require.resolve('@ruffle-rs/ruffle/package.json'));

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.map': 'application/json',
  '.wasm': 'application/wasm',
  '.swf': 'application/x-shockwave-flash',
};

// The page that hosts the players: host.js with its settings, then Ruffle.
function hostPage(settings) {
  const json = JSON.stringify(settings).replace(/</g, '\\u003c');
  return `<!doctype html>
<html><head><meta charset="utf-8"><title>velkaro player</title>
<style>html,body{margin:0;padding:0;background:#000;overflow:hidden}#stage{position:absolute;left:0;top:0}
#stage>*{position:absolute;left:0;top:0;display:block}</style>
<script type="application/json" id="velkaro-settings">${json}</script>
<script src="host.js"></script>
<script src="ruffle/ruffle.js"></script>
</head><body><div id="stage"></div></body></html>
`;
}

// The page reaches its own server only: the movies' loads go nowhere else.
const CONTENT_SECURITY_POLICY = [
  "default-src 'self'",
  "script-src 'self' 'wasm-unsafe-eval'",
  "style-src 'self' 'unsafe-inline'",
  "img-src 'self' data: blob:",
  "media-src 'self' data: blob:",
  "connect-src 'self' data: blob:",
  "font-src 'self' data:",
  "worker-src 'self' blob:",
  "object-src 'none'",
  "frame-src 'none'",
  "form-action 'none'",
  "base-uri 'self'",
].join('; ');

const MAX_FILE_BYTES = 256 * 1024 * 1024; // as the compiler reads

// The file at the path `rest` (percent-encoded segments) inside `folder`, or null when the path
// leaves the folder, names a hidden file or is no regular file.
function fileInFolder(folder, rest) {
  const segments = [];
  for (const raw of rest.split('/')) {
    let segment;
    try {
      segment = decodeURIComponent(raw);
    } catch {
      return null;
    }
    if (!segment || segment.startsWith('.') || /[\\/\0]/.test(segment)) return null;
    segments.push(segment);
  }
  try {
    const root = fs.realpathSync(folder);
    const file = fs.realpathSync(path.join(root, ...segments));
    if (!file.startsWith(root + path.sep)) return null;
    const stat = fs.statSync(file);
    return stat.isFile() && stat.size <= MAX_FILE_BYTES ? file : null;
  } catch {
    return null;
  }
}

class MovieServer {
  // `settings`: the host's settings for the page (see host.js); `allowNetwork`: whether the page
  // may reach other servers.
  constructor(settings, { allowNetwork = false } = {}) {
    this.page = hostPage(settings);
    this.pageHeaders = allowNetwork ? {} : { 'Content-Security-Policy': CONTENT_SECURITY_POLICY };
    this.prefix = `/${crypto.randomBytes(18).toString('hex')}/`;
    this.movies = new Map(); // movie id -> file path
    this.hostScript = fs.readFileSync(path.join(__dirname, 'host.js'));
    this.server = http.createServer((req, res) => this.answer(req, res));
  }

  async listen() {
    await new Promise((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(0, '127.0.0.1', resolve);
    });
    this.origin = `http://127.0.0.1:${this.server.address().port}`;
    return this;
  }

  get pageUrl() {
    return `${this.origin}${this.prefix}index.html`;
  }

  // Makes the file at `file` reachable; answers its URL. `forget` takes it back.
  addMovie(file) {
    const id = crypto.randomBytes(9).toString('hex');
    this.movies.set(id, file);
    return { id, url: `${this.origin}${this.prefix}movie/${id}/${encodeURIComponent(path.basename(file))}` };
  }

  forget(id) {
    this.movies.delete(id);
  }

  async close() {
    this.server.closeAllConnections();
    await new Promise((resolve) => this.server.close(resolve));
  }

  answer(req, res) {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (req.method !== 'GET' || !url.pathname.startsWith(this.prefix)) return notFound(res);
    const rest = url.pathname.slice(this.prefix.length);
    if (rest === 'index.html') return send(res, 200, CONTENT_TYPES['.html'], this.page, 'no-store', this.pageHeaders);
    if (rest === 'host.js') return send(res, 200, CONTENT_TYPES['.js'], this.hostScript, 'no-store');
    const ruffle = /^ruffle\/([A-Za-z0-9_.-]+)$/.exec(rest);
    if (ruffle && !ruffle[1].startsWith('.')) return sendFile(res, path.join(RUFFLE_DIR, ruffle[1]), 'max-age=86400, immutable');
    const movie = /^movie\/([0-9a-f]+)\/(.+)$/.exec(rest);
    if (movie && this.movies.has(movie[1])) {
      const file = this.movies.get(movie[1]);
      if (movie[2] === encodeURIComponent(path.basename(file))) return sendFile(res, file, 'no-store', CONTENT_TYPES['.swf']);
      const beside = fileInFolder(path.dirname(file), movie[2]);
      if (beside) return sendFile(res, beside, 'no-store');
    }
    return notFound(res);
  }
}

function send(res, status, type, body, cache, headers = {}) {
  res.writeHead(status, { 'Content-Type': type, 'Content-Length': Buffer.byteLength(body), 'Cache-Control': cache, ...headers });
  res.end(body);
}

function notFound(res) {
  send(res, 404, 'text/plain', 'not found\n', 'no-store');
}

function sendFile(res, file, cache, type) {
  fs.readFile(file, (err, data) => {
    if (err) return notFound(res);
    type = type || CONTENT_TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream';
    send(res, 200, type, data, cache);
  });
}

module.exports = { MovieServer };
