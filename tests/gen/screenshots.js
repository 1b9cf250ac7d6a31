#!/usr/bin/env node
'use strict';
// Plays movies in the headless player and takes screenshots of the stage while they play.
//
//   screenshots.js LIST.json
//
// LIST is a JSON array of {"movie": path, "shots": [{"file": png, "after": ms}...],
// "pixels": [[x, y]...]}. Each movie plays in a page of one browser (a few at a time); the
// first shot is taken `after` ms once the movie has traced its first line (or, for a movie
// that traces nothing, once its first frame ran), each later one `after` ms after the one
// before. Prints one JSON line per movie, in list order:
//   {"movie", "traces", "errors", "shots": [{"file", "width", "height", "pixels": ["RRGGBB"...],
//    "colours": distinct colour count, "top": share of the commonest colour,
//    "changed": share of pixels that differ from the shot before (0 for the first)}]}
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const PLAYER = path.join(__dirname, '..', '..', 'player', 'lib', 'player.js');
const { LOAD_MS } = require(path.join(__dirname, '..', '..', 'player', 'lib', 'defaults.js'));

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The RGB pixels of an 8-bit RGB or RGBA PNG, as Chromium writes screenshots.
function decodePng(buffer) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8];
      const colourType = body[9];
      if (depth !== 8 || (colourType !== 2 && colourType !== 6) || body[12] !== 0) {
        throw new Error(`unsupported PNG (depth ${depth}, colour type ${colourType}, interlace ${body[12]})`);
      }
      channels = colourType === 6 ? 4 : 3;
    } else if (type === 'IDAT') data.push(body);
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; x++) line.copy(rgb, (y * width + x) * 3, x * channels, x * channels + 3);
    previous = line;
  }
  return { width, height, rgb };
}

function measure(image, before, points) {
  const counts = new Map();
  let top = 0;
  for (let i = 0; i < image.rgb.length; i += 3) {
    const key = image.rgb.readUIntBE(i, 3);
    const n = (counts.get(key) || 0) + 1;
    counts.set(key, n);
    if (n > top) top = n;
  }
  let changed = 0;
  if (before && before.rgb.length === image.rgb.length) {
    for (let i = 0; i < image.rgb.length; i += 3) {
      if (image.rgb.readUIntBE(i, 3) !== before.rgb.readUIntBE(i, 3)) changed++;
    }
  }
  const total = image.width * image.height;
  const pixels = points.map(([x, y]) =>
    x < image.width && y < image.height
      ? image.rgb.readUIntBE((y * image.width + x) * 3, 3).toString(16).toUpperCase().padStart(6, '0')
      : null,
  );
  return { width: image.width, height: image.height, pixels, colours: counts.size, top: top / total, changed: changed / total };
}

async function shoot(player, entry) {
  const record = { movie: entry.movie, traces: [], errors: [], shots: [] };
  const page = await player.acquirePage();
  const { id, url } = player.server.addMovie(entry.movie);
  let reusable = false;
  try {
    let started;
    const first = new Promise((resolve) => {
      started = resolve;
    });
    page.onTrace = (line) => {
      record.traces.push(line);
      started();
    };
    const wait = entry.shots.reduce((sum, shot) => sum + shot.after, 0);
    const ms = wait + 1500;
    const run = page.page.evaluate((options) => window.velkaro.play(options.url, options), { url, ms, quietMs: ms, loadMs: LOAD_MS });
    // A movie that traces nothing starts its shots once the player has run for a moment.
    await Promise.race([first, run, sleep(LOAD_MS)]);
    let before = null;
    for (const shot of entry.shots) {
      await sleep(shot.after);
      const box = await page.page.evaluate(() => window.velkaro.playerBox());
      if (!box) {
        record.errors.push('no player on the page to take a screenshot of');
        break;
      }
      const png = await page.page.screenshot({ type: 'png', clip: box });
      fs.writeFileSync(shot.file, png);
      const image = decodePng(png);
      record.shots.push({ file: shot.file, ...measure(image, before, entry.pixels || []) });
      before = image;
    }
    const result = await run;
    record.errors.push(...result.errors.map((text) => text.split(url).join(entry.movie)));
    reusable = !page.crashed && !result.panicked;
    await page.page.evaluate(() => window.velkaro.stop());
  } catch (e) {
    record.errors.push(e.message.split('\n')[0]);
  } finally {
    page.onTrace = null;
    player.server.forget(id);
    await player.releasePage(page, reusable);
  }
  return record;
}

async function main() {
  const list = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
  const { Player } = require(PLAYER);
  const player = await Player.launch({ jobs: Math.min(4, list.length) });
  try {
    const records = await Promise.all(list.map((entry) => shoot(player, entry)));
    for (const record of records) process.stdout.write(`${JSON.stringify(record)}\n`);
    return records.some((r) => r.errors.length) ? 1 : 0;
  } finally {
    await player.close();
  }
}

main().then(
  (status) => {
    process.exitCode = status;
  },
  (e) => {
    process.stderr.write(`screenshots.js: error: ${e.stack || e}\n`);
    process.exitCode = 2;
  },
);
