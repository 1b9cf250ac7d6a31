#!/usr/bin/env node
'use strict';
// Opens a folder written by `velkaro html` as a web site would serve it and reads what the
// movie traces.
//
//   html_page.js FOLDER
//
// Serves FOLDER from a static http server on 127.0.0.1 (a free port), opens index.html in
// Debian's headless Chromium (started as the player starts it) with nothing but a click-free
// page load, waits until the movie has traced a few lines, and prints one JSON line:
//   {"traces": [...], "errors": [...], "width": w, "height": h, "centre": "RRGGBB",
//    "overlay": text of any splash, play button or panic shown over the movie, or ""}
// The traces are read through the Ruffle player's trace observer, set from outside the page
// once the page has made the player; the movie traces on a timer so that lines keep coming.
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const PLAYER = path.join(__dirname, '..', '..', 'player', 'lib', 'player.js');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.swf': 'application/x-shockwave-flash' };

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

async function main() {
  const server = await serve(process.argv[2]);
  const { Player } = require(PLAYER);
  const player = await Player.launch({ jobs: 1 });
  const result = { traces: [], errors: [], width: 0, height: 0, centre: null, overlay: '' };
  try {
    const context = await player.browser.newContext({ viewport: { width: 800, height: 600 } });
    const page = await context.newPage();
    page.on('pageerror', (e) => result.errors.push(`page error: ${e.message}`));
    page.on('response', (r) => {
      if (r.status() >= 400 && !r.url().endsWith('/favicon.ico')) result.errors.push(`${r.status()} for ${r.url()}`);
    });
    await page.exposeBinding('htmlTestTrace', (_source, line) => result.traces.push(line));
    await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
    // The observer reaches the movie only once the page's load() has made the player instance,
    // so it is set again until lines arrive.
    const started = Date.now();
    while (result.traces.filter((l) => l.startsWith('tick')).length < 3 && Date.now() - started < 30000) {
      await page.evaluate(() => {
        const element = document.querySelector('ruffle-player, ruffle-object, ruffle-embed');
        const api = element && typeof element.ruffle === 'function' ? element.ruffle() : null;
        if (api && !window.htmlTestObserved) {
          api.traceObserver = (line) => {
            window.htmlTestObserved = true;
            window.htmlTestTrace(String(line));
          };
        }
      });
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    const box = await page.evaluate(() => {
      const element = document.querySelector('ruffle-player, ruffle-object, ruffle-embed');
      const r = element.getBoundingClientRect();
      const shadow = element.shadowRoot;
      const shown = (selector) => {
        const node = shadow && shadow.querySelector(selector);
        if (!node) return '';
        const style = getComputedStyle(node);
        return style.display !== 'none' && style.visibility !== 'hidden' ? selector : '';
      };
      const overlay = ['#splash-screen', '#play-button', '#panic', '#unmute-overlay']
        .map(shown)
        .filter(Boolean)
        .join(' ');
      return { x: r.x, y: r.y, width: r.width, height: r.height, overlay };
    });
    result.width = Math.round(box.width);
    result.height = Math.round(box.height);
    result.overlay = box.overlay;
    const png = await page.screenshot({
      type: 'png',
      clip: { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2), width: 1, height: 1 },
    });
    result.centre = await page.evaluate(async (data) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = 1;
      canvas.height = 1;
      const g = canvas.getContext('2d');
      g.drawImage(image, 0, 0);
      const [r, gr, b] = g.getImageData(0, 0, 1, 1).data;
      return ((r << 16) | (gr << 8) | b).toString(16).toUpperCase().padStart(6, '0');
    }, png.toString('base64'));
    await context.close();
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
