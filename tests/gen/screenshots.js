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

const { decodePng, pixel } = require('./png');

const PLAYER = path.join(__dirname, '..', '..', 'player', 'lib', 'player.js');
const { LOAD_MS } = require(path.join(__dirname, '..', '..', 'player', 'lib', 'defaults.js'));

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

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
  const pixels = points.map(([x, y]) => pixel(image, x, y));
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
