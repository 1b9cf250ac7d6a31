#!/usr/bin/env node
'use strict';
// Benchmarks of playing movies in headless Chromium (`make bench`):
//   - a new Ruffle player per renderer: from asking the page to play a movie to its first trace,
//     for the first player of a page and for later ones;
//   - playing hello step by step as `velkaro run` does (Node, playwright-core, Chromium, the
//     page, the movie to its first trace, the rest to the answer);
//   - `velkaro run` of every example, wall time of the whole command (compile, Node, Chromium,
//     the movie until it has been quiet for half a second or, for one whose code all runs in its
//     first frame, until that frame ran, the exit), and of hello with each renderer through the
//     player script.
//
//   player_bench.js VELKARO [--rounds N]
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const SOURCE = path.join(__dirname, '..', '..');
const { Player } = require(path.join(SOURCE, 'player', 'lib', 'player.js'));
const RENDERERS = ['wgpu-webgl', 'webgl', 'canvas'];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const ms = (value) => `${value.toFixed(0)} ms`;

// From play() to the first trace, for `rounds` movies in one page.
async function newPlayers(movie, renderer, rounds) {
  const player = await Player.launch({ jobs: 1, renderer });
  const times = [];
  let used = '';
  try {
    for (let i = 0; i < rounds; i++) {
      const started = process.hrtime.bigint();
      let first = null;
      const record = await player.play(movie, {
        ms: 300,
        quietMs: 50,
        onTrace: () => {
          if (first === null) first = Number(process.hrtime.bigint() - started) / 1e6;
        },
      });
      if (record.errors.length) throw new Error(`${renderer}: ${record.errors[0]}`);
      times.push(first);
    }
    used = renderer;
  } finally {
    await player.close();
  }
  return { used, first: times[0], later: median(times.slice(1)), min: Math.min(...times.slice(1)) };
}

// The steps of playing one movie as velkaro run does, in milliseconds: Node's start and
// playwright-core's load (in a process of its own), Chromium's launch with the server, the
// page with the host, from play to the first trace, from there to the answer.
async function steps(movie) {
  const nodeAlone = wall(process.execPath, ['-e', '0']) * 1000;
  // playwright-core as the player loads it: through V8's code cache (the earlier rounds made it).
  const loadPlaywright = `require(${JSON.stringify(path.join(SOURCE, 'player', 'lib', 'code_cache.js'))}).requireCached('playwright-core').save()`;
  const withPlaywright = wall(process.execPath, ['-e', loadPlaywright]) * 1000;
  let at = process.hrtime.bigint();
  const lap = () => {
    const now = process.hrtime.bigint();
    const spent = Number(now - at) / 1e6;
    at = now;
    return spent;
  };
  const player = await Player.launch({ jobs: 1 });
  const result = { node: nodeAlone, playwright: withPlaywright - nodeAlone, launch: lap() };
  try {
    const page = await player.acquirePage();
    await player.releasePage(page, true);
    result.page = lap();
    let first = null;
    await player.play(movie, { onTrace: () => first === null && (first = lap()) });
    result.firstTrace = first;
    result.answer = lap();
  } finally {
    await player.close();
  }
  return result;
}

function wall(command, args) {
  const started = process.hrtime.bigint();
  const run = spawnSync(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  if (run.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${run.stderr}`);
  return seconds;
}

async function main() {
  const velkaro = path.resolve(process.argv[2]);
  const roundsAt = process.argv.indexOf('--rounds');
  const rounds = roundsAt > 0 ? Number(process.argv[roundsAt + 1]) : 5;
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'velkaro-player-bench-'));
  try {
    const hello = path.join(work, 'hello.swf');
    execFileSync(velkaro, ['compile', path.join(SOURCE, 'examples', 'hello', 'hello.pas'), '-o', hello]);

    console.log('\n== playing movies (headless Chromium)');
    console.log('\nA new player, from asking the page to play hello to its first trace (12 movies a page):');
    console.log('| renderer | first player of a page | later players (median) | later (min) |');
    console.log('|---|---|---|---|');
    for (const renderer of RENDERERS) {
      const r = await newPlayers(hello, renderer, 12);
      console.log(`| ${renderer} | ${ms(r.first)} | ${ms(r.later)} | ${ms(r.min)} |`);
    }

    console.log(`\nPlaying hello as velkaro run does, step by step (median of ${rounds}):`);
    const laps = [];
    for (let round = 0; round < rounds; round++) laps.push(await steps(hello));
    console.log('| Node | load playwright-core (code cache) | Chromium and server | page and host | play to first trace | to the answer |');
    console.log('|---|---|---|---|---|---|');
    const keys = ['node', 'playwright', 'launch', 'page', 'firstTrace', 'answer'];
    console.log(`| ${keys.map((key) => ms(median(laps.map((l) => l[key])))).join(' | ')} |`);

    console.log(`\nWall time of the whole command, best and median of ${rounds} (the commands take turns):`);
    const commands = [];
    for (const renderer of ['auto', ...RENDERERS]) {
      commands.push({
        what: `play.js --renderer ${renderer} hello.swf`,
        command: process.execPath,
        args: [path.join(SOURCE, 'player', 'play.js'), '--renderer', renderer, hello],
      });
    }
    const examples = fs
      .readdirSync(path.join(SOURCE, 'examples'))
      .filter((name) => fs.existsSync(path.join(SOURCE, 'examples', name, `${name}.pas`)))
      .sort();
    for (const name of examples) {
      commands.push({
        what: `velkaro run examples/${name}`,
        command: velkaro,
        args: ['run', path.join(SOURCE, 'examples', name, `${name}.pas`), '-o', path.join(work, `${name}.swf`)],
      });
    }
    const times = commands.map(() => []);
    for (let round = 0; round < rounds; round++) {
      commands.forEach((c, i) => times[i].push(wall(c.command, c.args)));
    }
    console.log('| command | best | median |');
    console.log('|---|---|---|');
    commands.forEach((c, i) => {
      console.log(`| ${c.what} | ${Math.min(...times[i]).toFixed(2)} s | ${median(times[i]).toFixed(2)} s |`);
    });
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  process.stderr.write(`player_bench.js: error: ${e.stack || e}\n`);
  process.exitCode = 1;
});
