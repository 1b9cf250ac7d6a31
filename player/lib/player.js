'use strict';
// Plays SWF movies in Ruffle inside Debian's headless Chromium, driven through playwright-core.
// One browser serves many movies: each page plays one movie at a time and is reused for the next.
const fs = require('node:fs');
const { DEFAULT_MS, DEFAULT_QUIET_MS, LOAD_MS, RENDERER } = require('./defaults');
const { MovieServer } = require('./server');
const { codeOnlyInFirstFrame } = require('./first_frame');
const { requireCached } = require('./code_cache');

const DEFAULT_CHROMIUM = '/usr/bin/chromium';
// Beyond the time to load and play a movie, how long a page may take to answer before it counts
// as hung.
const HANG_MARGIN_MS = 15000;
// How long a movie whose code all runs in its first frame is waited for once that frame ran.
const FIRST_FRAME_QUIET_MS = 50;

const CHROMIUM_ARGS = [
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--autoplay-policy=no-user-gesture-required',
  '--mute-audio',
  // Ruffle's WebAssembly starts in V8's baseline code, which, while functions may still be
  // moved up to optimised code, counts their calls and loops and sends the hot ones to the
  // optimising compiler. Sent early (V8's own budget), a new player spends about a quarter
  // more time building its renderer and running its first frame (hello: 560 ms to its first
  // trace instead of 440 ms, 800 instead of 550 on two cores); a budget a few hundred times
  // V8's still moves a long-running script up within its first half second.
  '--js-flags=--wasm-tiering-budget=1000000000',
];

// The host's settings in the player's page: the movie plays at once, may reach nothing outside
// (no fetches, no links opened) unless the network is allowed, and reports through the page's
// binding.
function hostSettings(renderer, allowNetwork) {
  return { renderer, autoplay: true, networking: allowNetwork ? 'all' : 'none', report: 'binding', layout: 'stage', movie: null, contextMenu: false };
}

class PlayerError extends Error {
  get name() {
    return 'PlayerError';
  }
}

function chromiumPath() {
  const file = process.env.CHROMIUM || DEFAULT_CHROMIUM;
  try {
    fs.accessSync(file, fs.constants.X_OK);
  } catch {
    throw new PlayerError(
      `Chromium not found at ${file}; install Debian's chromium (apt-get install -y chromium) or set CHROMIUM`,
    );
  }
  return file;
}

function withTimeout(promise, ms, message) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new PlayerError(message)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// A page with the player host loaded; `onTrace` receives the current movie's trace lines as
// the page reports them.
class PlayerPage {
  // `origin`: the only server the page may reach, or null when it may reach any.
  static async open(browser, pageUrl, origin) {
    const self = new PlayerPage();
    self.context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    // Every request of the page, the movie's loads included, goes to the page's own server or
    // is refused before it leaves the browser (the page's Content-Security-Policy says the same).
    // The route and the page's binding are in place before the page goes anywhere; they are set
    // while the page is made.
    const routed = origin
      ? self.context.route('**/*', (route) => {
          let allowed = false;
          try {
            allowed = new URL(route.request().url()).origin === origin;
          } catch {}
          return allowed ? route.continue() : route.abort('blockedbyclient');
        })
      : null;
    self.onTrace = null;
    const bound = self.context.exposeBinding('velkaroReport', (_source, event) => {
      if (event && event.kind === 'trace' && self.onTrace) self.onTrace(event.text);
    });
    [self.page] = await Promise.all([self.context.newPage(), routed, bound]);
    self.crashed = false;
    self.page.on('crash', () => {
      self.crashed = true;
    });
    await self.page.goto(pageUrl, { waitUntil: 'load' });
    // The page's scripts have run once it has loaded; they are waited for only if not.
    const ready = () => !!(window.velkaro && window.RufflePlayer && typeof window.RufflePlayer.newest === 'function');
    if (!(await self.page.evaluate(ready))) await self.page.waitForFunction(ready);
    return self;
  }

  // Plays one movie in the page (see `velkaro.play` in host.js); the result's traces are all the
  // movie traced, including any the binding had not yet handed over.
  // The player is taken off the page in the same call unless a screenshot is still to be taken.
  async play(url, { ms, quietMs, exact, firstFrameOnly, screenshot, renderer, onTrace }) {
    this.onTrace = onTrace || null;
    try {
      const limit = LOAD_MS + ms + HANG_MARGIN_MS;
      const result = await withTimeout(
        this.page.evaluate(
          async (options) => {
            const played = await window.velkaro.play(options.url, options);
            if (!options.keep) window.velkaro.stop();
            return played;
          },
          {
            url,
            ms,
            quietMs,
            loadMs: LOAD_MS,
            renderer: renderer || null,
            exact: !!exact,
            firstFrameOnly: !!firstFrameOnly,
            keep: !!screenshot,
          },
        ),
        limit,
        `the player did not answer within ${limit} ms`,
      );
      if (screenshot && !result.loaded) result.errors.push('no screenshot taken: the movie did not load');
      else if (screenshot) {
        await this.screenshot(result, screenshot).catch((e) => {
          result.errors.push(`cannot save the screenshot ${screenshot}: ${e.message.split('\n')[0]}`);
        });
      }
      if (screenshot) await this.page.evaluate(() => window.velkaro.stop());
      return result;
    } finally {
      this.onTrace = null;
    }
  }

  async screenshot(result, file) {
    const size = this.page.viewportSize();
    if (size.width < result.width || size.height < result.height) {
      await this.page.setViewportSize({ width: Math.max(size.width, result.width), height: Math.max(size.height, result.height) });
    }
    await this.page.screenshot({ path: file, type: 'png', clip: { x: 0, y: 0, width: result.width, height: result.height } });
  }

  async close() {
    await this.context.close().catch(() => {});
  }
}

class Player {
  // Starts Chromium and the movie server. `jobs` is how many movies may play at once;
  // `allowNetwork` lets the movies reach other servers than the player's own.
  static async launch({ jobs = 1, renderer = RENDERER, allowNetwork = false } = {}) {
    const self = new Player();
    self.jobs = Math.max(1, jobs);
    self.allowNetwork = allowNetwork;
    self.server = await new MovieServer(hostSettings(renderer, allowNetwork), { allowNetwork }).listen();
    try {
      // Loaded here so that a run that only reports a usage error starts quickly.
      self.playwright = requireCached('playwright-core');
      self.browser = await self.playwright.exports.chromium.launch({
        executablePath: chromiumPath(),
        headless: true,
        args: CHROMIUM_ARGS,
        // Playwright passes --no-sandbox unless asked for the sandbox, which root cannot have.
        chromiumSandbox: typeof process.getuid === 'function' && process.getuid() !== 0,
        timeout: 60000,
      });
    } catch (e) {
      await self.server.close();
      throw e instanceof PlayerError ? e : new PlayerError(`cannot start Chromium: ${e.message.split('\n')[0]}`);
    }
    self.idle = [];
    self.pageCount = 0;
    self.waiters = [];
    return self;
  }

  async acquirePage() {
    if (this.idle.length) return this.idle.pop();
    if (this.pageCount < this.jobs) {
      this.pageCount++;
      try {
        return await PlayerPage.open(this.browser, this.server.pageUrl, this.allowNetwork ? null : this.server.origin);
      } catch (e) {
        this.pageCount--;
        throw new PlayerError(`cannot open the player page: ${e.message.split('\n')[0]}`);
      }
    }
    return new Promise((resolve) => this.waiters.push(resolve)).then(() => this.acquirePage());
  }

  // A page that played cleanly goes back to the pool; one whose player failed is replaced,
  // since a Ruffle panic can leave the page unusable for later movies.
  async releasePage(page, reusable) {
    if (reusable) this.idle.push(page);
    else {
      this.pageCount--;
      await page.close();
    }
    const waiter = this.waiters.shift();
    if (waiter) waiter();
  }

  // Plays one movie file. Answers {movie, traces, errors, warnings}; never throws for a fault of
  // the movie itself (those are in `errors`). With `exact` it plays `ms` from the first frame on.
  async play(file, { ms = DEFAULT_MS, quietMs = DEFAULT_QUIET_MS, exact = false, screenshot = null, renderer = null, onTrace = null } = {}) {
    const record = { movie: file, traces: [], errors: [], warnings: [] };
    try {
      fs.accessSync(file, fs.constants.R_OK);
      if (!fs.statSync(file).isFile()) throw new Error('not a file');
    } catch (e) {
      record.errors.push(`cannot read movie ${file}: ${e.code || e.message}`);
      return record;
    }
    // A movie that can trace nothing after its first frame is not waited for to be quiet: it
    // ends with its first trace, or 50 ms after that frame ran when it traces nothing.
    let firstFrameOnly = false;
    if (!exact) {
      let bytes = null;
      try {
        bytes = fs.readFileSync(file);
      } catch {}
      firstFrameOnly = !!bytes && codeOnlyInFirstFrame(bytes);
      if (firstFrameOnly) quietMs = Math.min(quietMs, FIRST_FRAME_QUIET_MS);
    }
    const page = await this.acquirePage();
    const { id, url } = this.server.addMovie(file);
    let reusable = false;
    try {
      const result = await page.play(url, { ms, quietMs, exact, firstFrameOnly, screenshot, renderer, onTrace });
      // Messages name the movie by its file, not by the URL it was served under.
      const named = (text) => text.split(url).join(file);
      record.traces = result.traces;
      record.errors = result.errors.map(named);
      record.warnings = result.warnings.map(named);
      reusable = !page.crashed && !result.panicked;
    } catch (e) {
      record.errors.push(page.crashed ? 'the browser page crashed' : e.message.split('\n')[0]);
    } finally {
      this.server.forget(id);
      await this.releasePage(page, reusable);
    }
    return record;
  }

  // Plays every {movie, ms} entry, `jobs` at a time; `onRecord` gets each record in list order.
  async playAll(entries, { quietMs = DEFAULT_QUIET_MS, onRecord = () => {} } = {}) {
    const records = new Array(entries.length);
    let next = 0;
    let emitted = 0;
    const flush = () => {
      while (emitted < records.length && records[emitted]) onRecord(records[emitted++]);
    };
    const worker = async () => {
      while (next < entries.length) {
        const index = next++;
        const entry = entries[index];
        records[index] = await this.play(entry.movie, { ms: entry.ms ?? DEFAULT_MS, quietMs });
        flush();
      }
    };
    await Promise.all(Array.from({ length: Math.min(this.jobs, entries.length) }, worker));
    return records;
  }

  // Ends the browser and the server. With `exiting`, the process ends next, and Playwright's
  // exit handler kills the browser and removes its profile at once; closing it page by page
  // first would only make the process wait.
  async close({ exiting = false } = {}) {
    // V8's code for playwright-core, kept for the next run if it was not yet (see code_cache.js).
    this.playwright.save();
    if (!exiting) {
      for (const page of this.idle) await page.close();
      this.idle = [];
      await this.browser.close().catch(() => {});
    }
    await this.server.close();
  }
}

module.exports = { Player, PlayerError };
