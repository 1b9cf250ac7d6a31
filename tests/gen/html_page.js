#!/usr/bin/env node
'use strict';
// Opens a folder written by `velkaro html` as a web site would serve it, in windows of given
// sizes, and reads what the movie traces and the colours at given points of the window.
//
//   html_page.js FOLDER [WINDOWS.json]
//
// WINDOWS is a JSON array of {"width": w, "height": h, "points": [[x, y]...], "lines": how many
// trace lines to wait for (4 when left out), "file": png to keep};
// without it, one window of 800x600 is opened. Serves FOLDER from a
// static http server on 127.0.0.1 (a free port) and, for each window size, opens index.html in
// Debian's headless Chromium (started as the player starts it) with nothing but a click-free page
// load, waits until the movie has traced the lines asked for, and takes a screenshot of the window.
// Prints one JSON line:
//   {"errors": [...], "windows": [{"width", "height", "traces": [...], "pixels": ["RRGGBB"...],
//    "scrollWidth", "scrollHeight", "overlay": text of any splash, play button or panic shown
//    over the movie, or ""}]}
// The traces are read through the page's host script (window.velkaro), which the test asks for
// its events once the page has loaded; the movie traces on a timer so that lines keep coming.
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const { readPng, pixel } = require('./png');

const PLAYER = path.join(__dirname, '..', '..', 'player', 'lib', 'player.js');

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.swf': 'application/x-shockwave-flash',
  '.svg': 'image/svg+xml',
};

function serve(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.resolve(root, `.${name === '/' ? '/index.html' : name}`);
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(404).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function openWindow(player, origin, size, errors) {
  const window = { width: size.width, height: size.height, traces: [], pixels: [], scrollWidth: 0, scrollHeight: 0, overlay: '' };
  const context = await player.browser.newContext({ viewport: { width: size.width, height: size.height } });
  try {
    const page = await context.newPage();
    page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
    page.on('response', (r) => {
      if (r.status() >= 400) errors.push(`${r.status()} for ${r.url()}`);
    });
    await page.exposeBinding('htmlTestTrace', (_source, line) => window.traces.push(line));
    await page.goto(`${origin}/`, { waitUntil: 'load' });
    await page.evaluate(() =>
      window.velkaro.listen((event) => {
        if (event.kind === 'trace') window.htmlTestTrace(event.text);
        else if (event.kind === 'error' || event.kind === 'failed') window.htmlTestTrace(`error: ${event.text}`);
      }),
    );
    const started = Date.now();
    while (window.traces.length < (size.lines || 4) && Date.now() - started < 30000) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    // A few frames more, for what the frame that traced drew.
    await new Promise((resolve) => setTimeout(resolve, 200));
    const state = await page.evaluate(() => {
      const element = document.querySelector('#stage > *');
      const shadow = element && element.shadowRoot;
      const shown = (selector) => {
        const node = shadow && shadow.querySelector(selector);
        if (!node) return '';
        const style = getComputedStyle(node);
        return style.display !== 'none' && style.visibility !== 'hidden' ? selector : '';
      };
      const overlay = ['#splash-screen', '#play-button', '#panic', '#unmute-overlay'].map(shown).filter(Boolean).join(' ');
      const root = document.documentElement;
      return { overlay, scrollWidth: root.scrollWidth, scrollHeight: root.scrollHeight };
    });
    Object.assign(window, state);
    const png = await page.screenshot({ type: 'png' });
    if (size.file) fs.writeFileSync(size.file, png);
    const image = readPng(png);
    window.pixels = (size.points || []).map(([x, y]) => pixel(image, x, y));
  } finally {
    await context.close();
  }
  return window;
}

async function main() {
  const sizes = process.argv[3] ? JSON.parse(fs.readFileSync(process.argv[3], 'utf8')) : [{ width: 800, height: 600 }];
  const server = await serve(process.argv[2]);
  const { Player } = require(PLAYER);
  const player = await Player.launch({ jobs: 1 });
  const result = { errors: [], windows: [] };
  try {
    const origin = `http://127.0.0.1:${server.address().port}`;
    for (const size of sizes) result.windows.push(await openWindow(player, origin, size, result.errors));
  } catch (e) {
    result.errors.push(e.message.split('\n')[0]);
  } finally {
    await player.close();
    server.close();
  }
  process.stdout.write(`${JSON.stringify(result)}\n`);
}

main().catch((e) => {
  process.stderr.write(`html_page.js: error: ${e.stack || e}\n`);
  process.exitCode = 2;
});
