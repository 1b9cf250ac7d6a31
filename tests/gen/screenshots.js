#!/usr/bin/env node
'use strict';
// Plays movies in the headless player and takes screenshots of the stage while they play.
//
//   screenshots.js LIST.json
//
// LIST is a JSON array of {"movie": path, "shots": [{"file": png, "after": ms}...],
// "pixels": [[x, y]...]}, or of {"movie": path, "steps": [...]} where each step waits `after`
// ms and then takes a shot ({"shot": png, "pixels": [[x, y]...]}, taken again for up to
// "within" ms until the pixels show the colours of "expect", within "tolerance"), sends input to the movie
// ({"click"|"move"|"down"|"up": [x, y]}, {"type": text}, {"press": key}, {"hold": key, "ms": n},
// keys as Playwright names them), or plays the movie again in the same page ({"restart": true}).
// A step with "trace": text first waits (up to 10 s) for a trace line holding that text, traced
// since the step before, so that its `after` counts from when the movie answered the input.
// Each movie plays in a page of one browser (a few at a time); the first step waits from when
// the movie has traced its first line (or, for a movie that traces nothing, its first frame
// ran). Prints one JSON line per movie, in list order:
//   {"movie", "traces", "errors", "shots": [{"file", "width", "height", "pixels": ["RRGGBB"...],
//    "colours": distinct colour count, "top": share of the commonest colour,
//    "changed": share of pixels that differ from the shot before (0 for the first)}]}
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { readPng, pixel } = require('./png');

const PLAYER = path.join(__dirname, '..', '..', 'player', 'lib', 'player.js');
const { LOAD_MS } = require(path.join(__dirname, '..', '..', 'player', 'lib', 'defaults.js'));

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function measure(image, before, points) {
  const colours = (picture) => {
    const all = new Uint32Array(picture.width * picture.height);
    for (let y = 0, i = 0; y < picture.height; y++) {
      for (let x = 0; x < picture.width; x++, i++) {
        const [r, g, b] = picture.pixel(x, y);
        all[i] = (r << 16) | (g << 8) | b;
      }
    }
    return all;
  };
  const these = colours(image);
  const counts = new Map();
  let top = 0;
  for (const key of these) {
    const n = (counts.get(key) || 0) + 1;
    counts.set(key, n);
    if (n > top) top = n;
  }
  let changed = 0;
  if (before && before.width === image.width && before.height === image.height) {
    const those = colours(before);
    for (let i = 0; i < these.length; i++) if (these[i] !== those[i]) changed++;
  }
  const total = image.width * image.height;
  const pixels = points.map(([x, y]) => pixel(image, x, y));
  return { width: image.width, height: image.height, pixels, colours: counts.size, top: top / total, changed: changed / total };
}

// Sends one input step to the page: the stage is at the page's top left at its own size, so
// stage and page coordinates are the same.
async function send(page, step) {
  const mouse = page.page.mouse;
  if (step.move) await mouse.move(step.move[0], step.move[1], { steps: 4 });
  if (step.down) {
    await mouse.move(step.down[0], step.down[1], { steps: 4 });
    await mouse.down();
  }
  if (step.up) {
    await mouse.move(step.up[0], step.up[1], { steps: 4 });
    await mouse.up();
  }
  if (step.click) {
    await mouse.move(step.click[0], step.click[1], { steps: 4 });
    await mouse.down();
    await sleep(40);
    await mouse.up();
  }
  if (step.type) await page.page.keyboard.type(step.type, { delay: 30 });
  if (step.press) await page.page.keyboard.press(step.press, { delay: 40 });
  if (step.hold) {
    await page.page.keyboard.down(step.hold);
    await sleep(step.ms || 300);
    await page.page.keyboard.up(step.hold);
  }
}

// The steps of an entry split into runs of the movie: a "restart" step plays it again in the
// same page (what it saved in a shared object is still there).
function runsOf(entry) {
  const steps = entry.steps || entry.shots.map((shot) => ({ after: shot.after, shot: shot.file }));
  const runs = [[]];
  for (const step of steps) {
    if (step.restart) runs.push([]);
    else runs[runs.length - 1].push(step);
  }
  return runs;
}

// Whether each point of the image is within `tolerance` of its colour in `expect`.
function matches(image, points, expect, tolerance) {
  return points.every(([x, y], i) => {
    const got = pixel(image, x, y);
    if (got === null || got === undefined) return false;
    const g = parseInt(got, 16);
    return [16, 8, 0].every((s) => Math.abs(((g >> s) & 255) - ((expect[i] >> s) & 255)) <= tolerance);
  });
}

// A screenshot of the player. A step with `expect` (a colour for each point) and `within` ms
// is taken again until its points show those colours or the time is out: on a busy machine a
// frame may be drawn a little later than the step's wait allowed for. The last one is kept.
async function screenshot(page, step, points) {
  const deadline = Date.now() + (step.within || 0);
  for (;;) {
    const box = await page.page.evaluate(() => window.velkaro.playerBox());
    if (!box) return null;
    const png = await page.page.screenshot({ type: 'png', clip: box });
    const image = readPng(png);
    if (!step.expect || Date.now() >= deadline || matches(image, points, step.expect, step.tolerance || 0)) return { png, image };
    await sleep(40);
  }
}

async function shoot(player, entry) {
  const record = { movie: entry.movie, traces: [], errors: [], shots: [] };
  const page = await player.acquirePage();
  const { id, url } = player.server.addMovie(entry.movie);
  let reusable = true;
  try {
    let before = null;
    for (const steps of runsOf(entry)) {
      let started;
      const first = new Promise((resolve) => {
        started = resolve;
      });
      page.onTrace = (line) => {
        record.traces.push(line);
        started();
      };
      const ms = steps.reduce((sum, step) => sum + (step.after || 0) + (step.ms || 0) + (step.within || 0), 0) + 1500;
      const run = page.page.evaluate((options) => window.velkaro.play(options.url, options), { url, ms, quietMs: ms, loadMs: LOAD_MS });
      // A movie that traces nothing starts its steps once the player has run for a moment.
      await Promise.race([first, run, sleep(LOAD_MS)]);
      let traced = record.traces.length; // the lines before the step
      for (const step of steps) {
        if (step.trace) {
          const since = traced;
          const seen = () => record.traces.slice(since).some((line) => line.includes(step.trace));
          for (const bound = Date.now() + 10000; !seen() && Date.now() < bound; ) await sleep(10);
        }
        traced = record.traces.length;
        await sleep(step.after || 0);
        if (!step.shot) {
          await send(page, step);
          continue;
        }
        const taken = await screenshot(page, step, step.pixels || entry.pixels || []);
        if (!taken) {
          record.errors.push('no player on the page to take a screenshot of');
          break;
        }
        fs.writeFileSync(step.shot, taken.png);
        record.shots.push({ file: step.shot, ...measure(taken.image, before, step.pixels || entry.pixels || []) });
        before = taken.image;
      }
      // The movie is taken off the page, which ends its run.
      await page.page.evaluate(() => window.velkaro.stop());
      const result = await run;
      record.errors.push(...result.errors.map((text) => text.split(url).join(entry.movie)));
      reusable = reusable && !page.crashed && !result.panicked;
    }
  } catch (e) {
    record.errors.push(e.message.split('\n')[0]);
    reusable = false;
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
  // A page for each core, four at most: on a small machine more pages at once only slow each
  // other's frames and screenshots down.
  const cores = typeof os.availableParallelism === 'function' ? os.availableParallelism() : os.cpus().length;
  const player = await Player.launch({ jobs: Math.max(1, Math.min(4, cores, list.length)) });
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
