#!/usr/bin/env node
'use strict';
// Plays SWF movies headless in Ruffle and prints what they trace.
//
//   play.js [--ms N] [--quiet N] [--exact] [--screenshot OUT.png] [--renderer R] [--] MOVIE.swf
//       Prints each trace line on stdout as the movie traces it. Plays for at most N ms (default
//       2000), and stops earlier once the movie has been quiet for --quiet ms (default 500) after
//       its first frame or its latest trace. With --exact it plays N ms from its first frame on
//       and never stops early. Player errors go to stderr. --renderer draws with that one of
//       Ruffle's renderers (auto: Ruffle's own order) in place of the player's (see README).
//       The movie reaches only the player's own server, which serves the files beside it;
//       --allow-network (here and with --batch) lets it reach any.
//   play.js --batch LIST.json|- [--ms N] [--quiet N] [--jobs N]
//       LIST is a JSON array of {"movie": path, "ms": N} (or plain paths); "-" reads it from stdin.
//       Prints one JSON line per movie, in list order: {"movie":..., "traces":[...], "errors":[...]}.
//
// Exit status: 0 when every movie played without error, 1 when a movie had errors (or could not be
// loaded), 2 when the arguments are wrong or the player itself could not run.
const fs = require('node:fs');
const os = require('node:os');

const { DEFAULT_MS, DEFAULT_QUIET_MS } = require('./lib/defaults');

const MAX_JOBS = 8;

class SetupError extends Error {}

// The player and its npm packages, loaded once the arguments are known to be good.
function loadPlayer() {
  try {
    return require('./lib/player');
  } catch (e) {
    if (e.code !== 'MODULE_NOT_FOUND') throw e;
    throw new SetupError(`the player's npm packages are missing: run "npm ci" in ${__dirname} (make deps does)`);
  }
}

function defaultJobs() {
  const cores = typeof os.availableParallelism === 'function' ? os.availableParallelism() : os.cpus().length;
  return Math.max(1, Math.min(MAX_JOBS, cores));
}

const RENDERERS = ['auto', 'wgpu-webgl', 'webgl', 'canvas'];

const USAGE = `usage: play.js [--ms N] [--quiet N] [--exact] [--screenshot OUT.png] [--renderer auto|wgpu-webgl|webgl|canvas] [--allow-network] [--] MOVIE.swf
       play.js --batch LIST.json|- [--ms N] [--quiet N] [--jobs N] [--allow-network]`;

class UsageError extends Error {}

function parseArgs(argv) {
  const options = { ms: DEFAULT_MS, quietMs: DEFAULT_QUIET_MS, exact: false, jobs: defaultJobs(), screenshot: null, renderer: null, allowNetwork: false };
  let movie = null;
  let batch = null;
  const number = (name, text, what = 'a positive number of milliseconds') => {
    if (!/^\d+$/.test(text) || Number(text) < 1) throw new UsageError(`${name} needs ${what}`);
    return Number(text);
  };
  let positional = false; // after "--", every argument is a movie
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (positional || arg === '--') {
      if (arg === '--' && !positional) {
        positional = true;
        continue;
      }
      if (movie !== null) throw new UsageError(`unexpected argument ${arg}`);
      movie = arg;
      continue;
    }
    const value = () => {
      if (i + 1 >= argv.length) throw new UsageError(`${arg} needs a value`);
      return argv[++i];
    };
    if (arg === '--ms') options.ms = number(arg, value());
    else if (arg === '--quiet') options.quietMs = number(arg, value());
    else if (arg === '--jobs') options.jobs = number(arg, value(), 'a positive count');
    else if (arg === '--screenshot') options.screenshot = value();
    else if (arg === '--exact') options.exact = true;
    else if (arg === '--allow-network') options.allowNetwork = true;
    else if (arg === '--renderer') {
      options.renderer = value();
      if (!RENDERERS.includes(options.renderer)) throw new UsageError(`--renderer needs one of ${RENDERERS.join(', ')}`);
    }
    else if (arg === '--batch') batch = value();
    else if (arg === '-h' || arg === '--help') throw new UsageError('');
    else if (arg.startsWith('--')) throw new UsageError(`unknown option ${arg}`);
    else if (movie === null) movie = arg;
    else throw new UsageError(`unexpected argument ${arg}`);
  }
  if ((movie === null) === (batch === null)) throw new UsageError('name one movie, or a list with --batch');
  if (batch !== null && options.screenshot) throw new UsageError('--screenshot plays one movie only');
  if (batch !== null && options.exact) throw new UsageError('--exact plays one movie only');
  if (batch !== null && options.renderer) throw new UsageError('--renderer plays one movie only');
  return { movie, batch, options };
}

function readList(source, defaultMs) {
  let text;
  try {
    text = fs.readFileSync(source === '-' ? 0 : source, 'utf8');
  } catch (e) {
    throw new UsageError(`cannot read ${source}: ${e.code || e.message}`);
  }
  let list;
  try {
    list = JSON.parse(text);
  } catch (e) {
    throw new UsageError(`${source}: not JSON: ${e.message}`);
  }
  if (!Array.isArray(list)) throw new UsageError(`${source}: expected a JSON array of movies`);
  return list.map((entry, index) => {
    const item = typeof entry === 'string' ? { movie: entry } : entry;
    if (!item || typeof item.movie !== 'string') throw new UsageError(`${source}: entry ${index} names no movie`);
    if (item.ms !== undefined && !(Number.isInteger(item.ms) && item.ms > 0)) {
      throw new UsageError(`${source}: entry ${index} has a bad "ms"`);
    }
    return { movie: item.movie, ms: item.ms ?? defaultMs };
  });
}

async function playOne(movie, options) {
  const { Player } = loadPlayer();
  const player = await Player.launch({ jobs: 1, allowNetwork: options.allowNetwork });
  let printed = 0;
  try {
    const record = await player.play(movie, {
      ms: options.ms,
      quietMs: options.quietMs,
      exact: options.exact,
      screenshot: options.screenshot,
      renderer: options.renderer,
      onTrace: (line) => {
        printed++;
        process.stdout.write(`${line}\n`);
      },
    });
    // Lines the page traced but had not yet handed over when the movie ended.
    for (const line of record.traces.slice(printed)) process.stdout.write(`${line}\n`);
    for (const warning of record.warnings) process.stderr.write(`play.js: warning: ${warning}\n`);
    for (const error of record.errors) process.stderr.write(`play.js: error: ${error}\n`);
    return record.errors.length ? 1 : 0;
  } finally {
    await player.close({ exiting: true });
  }
}

async function playBatch(entries, options) {
  const { Player } = loadPlayer();
  const player = await Player.launch({ jobs: Math.min(options.jobs, Math.max(1, entries.length)), allowNetwork: options.allowNetwork });
  try {
    const records = await player.playAll(entries, {
      quietMs: options.quietMs,
      onRecord: (r) => process.stdout.write(`${JSON.stringify({ movie: r.movie, traces: r.traces, errors: r.errors })}\n`),
    });
    return records.some((r) => r.errors.length) ? 1 : 0;
  } finally {
    await player.close({ exiting: true });
  }
}

async function main(argv) {
  try {
    const { movie, batch, options } = parseArgs(argv);
    if (movie !== null) return await playOne(movie, options);
    const entries = readList(batch, options.ms);
    return await playBatch(entries, options);
  } catch (e) {
    if (e instanceof UsageError) {
      if (e.message) process.stderr.write(`play.js: error: ${e.message}\n`);
      process.stderr.write(`${USAGE}\n`);
      return 2;
    }
    const known = e instanceof SetupError || (e && e.name === 'PlayerError');
    process.stderr.write(`play.js: error: ${known ? e.message : e.stack || e}\n`);
    return 2;
  }
}

process.stdout.on('error', () => {}); // a reader that went away is no fault of the movie
// The process ends as soon as the answer is out (what is written to stdout and stderr before is
// written through: they are files or pipes here); the browser goes with it.
main(process.argv.slice(2)).then((status) => {
  process.exit(status);
});
