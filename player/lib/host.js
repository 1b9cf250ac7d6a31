'use strict';
// The page script that hosts Ruffle wherever Velkaro shows a movie: the editor's preview and
// velkaro-player (Qt WebEngine), `velkaro run` and the tests (headless Chromium), and the page
// that `velkaro html` publishes. Each page passes its settings in a JSON script element placed
// before this script:
//
//   <script type="application/json" id="velkaro-settings">{"renderer": "auto", ...}</script>
//
//   renderer     "auto" (Ruffle's own order: wgpu-webgl, then webgl, then canvas) or one of
//                "wgpu-webgl", "webgl", "canvas"
//   softwareRenderer  with "auto": the renderer to use instead where WebGL runs in software
//                (no graphics processor), or null
//   autoplay     true: a movie plays as soon as it has loaded, without a click
//   networking   "none": the movie may not fetch or open anything; "all": Ruffle's defaults
//   report       where events go: "console" (console.info lines "velkaro:" + JSON, read by the
//                Qt window), "binding" (window.velkaroReport(event), a Playwright binding; events
//                are queued until it exists), "none" (kept in the page)
//   layout       "stage": each player at the movie's frame size at the page's top left;
//                "fit": the stage scaled to the window, keeping its aspect ratio, at most 100 %,
//                centred; "grow": the same, and larger than 100 % in a large window
//   movie        a movie URL to play once the page has loaded (the published page), or null
//   contextMenu  whether Ruffle's own right-click menu is offered
//
// Events: {kind: "ready"}; {kind: "loaded", id, width, height, frameRate, renderer};
// {kind: "failed", id, text}; {kind: "trace", id, text}; {kind: "error", id, text};
// {kind: "warning", id, text}.
//
// Every movie is played by a new player element, put beneath the one showing, which is removed
// only once the new movie has loaded: a movie that fails to load is dropped and the previous one
// plays on. The page's API is window.velkaro: load, play (one movie for a bounded time, for the
// command line), stop, listen, flush.
(function () {
  const settingsElement = document.getElementById('velkaro-settings');
  const settings = {
    renderer: 'auto',
    softwareRenderer: null,
    autoplay: true,
    networking: 'none',
    report: 'none',
    layout: 'stage',
    movie: null,
    contextMenu: false,
    ...(settingsElement ? JSON.parse(settingsElement.textContent) : {}),
  };
  const RENDERERS = ['wgpu-webgl', 'webgl', 'canvas'];
  const networked = settings.networking === 'all';

  window.RufflePlayer = window.RufflePlayer || {};
  window.RufflePlayer.config = {
    publicPath: new URL('ruffle/', document.baseURI).href,
    autoplay: settings.autoplay ? 'on' : 'auto',
    splashScreen: false,
    unmuteOverlay: 'hidden',
    letterbox: 'off',
    // Uncaught AVM1 errors are logged as warnings, player faults as errors.
    logLevel: 'warn',
    preferredRenderer: null, // chosen for each player (rendererFor)
    contextMenu: settings.contextMenu ? 'on' : 'off',
    warnOnUnsupportedContent: false,
    showSwfDownload: false,
    allowScriptAccess: false,
    ...(networked ? {} : { allowNetworking: 'none', openUrlMode: 'deny', upgradeToHttps: false }),
    polyfills: false,
    backgroundColor: null,
  };

  // What draws WebGL here: "none" (it does not start), "software" or "hardware"; found once.
  let graphics = null;
  const SOFTWARE_GL = /SwiftShader|llvmpipe|softpipe|software|Basic Render/i;
  function webglGraphics() {
    if (graphics) return graphics;
    const canvas = document.createElement('canvas');
    const gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
    if (!gl) return (graphics = 'none');
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
    graphics = SOFTWARE_GL.test(name) ? 'software' : 'hardware';
    return graphics;
  }

  // The renderer a new player is asked for: the one named, or for "auto" Ruffle's own order
  // (null), except that where WebGL does not start the canvas renderer is asked for at once
  // (Ruffle would try the WebGL ones first, for every player), and, for the page's own setting,
  // its softwareRenderer where WebGL runs in software.
  function rendererFor(name, pageSetting) {
    if (RENDERERS.includes(name)) return name;
    const gl = webglGraphics();
    if (gl === 'none') return 'canvas';
    if (pageSetting && gl === 'software' && RENDERERS.includes(settings.softwareRenderer)) return settings.softwareRenderer;
    return null;
  }

  // Where events go.
  const listeners = [];
  const queued = [];
  function emit(event) {
    for (const listener of listeners.slice()) listener(event);
  }
  const nativeInfo = console.info.bind(console);
  if (settings.report === 'console') {
    listeners.push((event) => nativeInfo('velkaro:' + JSON.stringify(event)));
  } else if (settings.report === 'binding') {
    listeners.push((event) => {
      if (typeof window.velkaroReport === 'function') window.velkaroReport(event);
      else queued.push(event);
    });
  }

  // The players: each entry holds its element, its Ruffle API, whether it is still loading, the
  // errors logged while it loaded, and the audio contexts made for it.
  const players = new Set();
  let shown = null;
  let newest = 0;
  let lastId = 0;
  let loadingEntry = null;

  // Warnings of the player about itself, which say nothing about the movie: the stand-in fonts
  // it picks for device fonts it does not have.
  const IGNORED_WARNINGS = [/^Unknown device font\b/];

  // Ruffle's log does not say which player wrote it: while a movie loads, its errors are taken
  // to be that movie's and are held until it has loaded (a failed load reports only its failure).
  function reportLog(level, text) {
    if (IGNORED_WARNINGS.some((pattern) => pattern.test(text))) return;
    const kind = level === 'error' || (level === 'warn' && /error|corrupt/i.test(text)) ? 'error' : level === 'warn' ? 'warning' : null;
    if (!kind) return;
    if (loadingEntry) loadingEntry.held.push({ kind, text });
    else emit({ kind, id: shown ? shown.id : 0, text });
  }

  // Ruffle's core logs through console.log as "%cLEVEL%c location%c message" with style arguments;
  // its JavaScript side uses console.error and console.warn with plain text, and console.log for
  // the renderer a new instance draws with.
  const RUST_LOG = /^%c(ERROR|WARN|INFO|DEBUG|TRACE)%c\s*(\S*?)\s*%c\s*([\s\S]*)$/;
  const USED_RENDERER = /Used renderer: ([\w-]+)/;
  function logged(method, args) {
    const first = typeof args[0] === 'string' ? args[0] : '';
    const rust = RUST_LOG.exec(first);
    if (rust) return { level: rust[1].toLowerCase(), text: rust[3].replace(/\s*log\.target = [\s\S]*$/, '').trim() };
    if (method !== 'error' && method !== 'warn') return null;
    const text = args.map((a) => (a instanceof Error ? `${a.name}: ${a.message}` : String(a))).join(' ');
    return { level: method, text: text.replace(/%c/g, '').trim() };
  }
  for (const method of ['error', 'warn', 'log']) {
    const original = console[method].bind(console);
    console[method] = (...args) => {
      const renderer = method === 'log' && typeof args[0] === 'string' && USED_RENDERER.exec(args[0]);
      if (renderer && loadingEntry) loadingEntry.renderer = renderer[1];
      const entry = logged(method, args);
      if (entry) reportLog(entry.level, entry.text);
      original(...args);
    };
  }
  window.addEventListener('error', (event) => {
    reportLog('error', `page error: ${event.message || event.error}`);
  });
  window.addEventListener('unhandledrejection', (event) => {
    const reason = event.reason;
    reportLog('error', `page error: ${reason instanceof Error ? reason.message : reason}`);
  });

  // Ruffle advances its movies from animation-frame callbacks; counting them tells when a movie's
  // first frame has had its turn, however slow the machine.
  let ticks = 0;
  const requestFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) =>
    requestFrame((time) => {
      ticks++;
      callback(time);
    });
  const TICKS_TO_FIRST_FRAME = 3;

  // The error shown on a player's panic screen, or null while there is none.
  function panicText(element) {
    const panic = element.shadowRoot && element.shadowRoot.getElementById('panic');
    if (!panic) return null;
    const details = panic.querySelector('#panic-details-content textarea');
    const info = details ? details.value || details.textContent || '' : '';
    const line = (key) => (info.split('\n').find((l) => l.startsWith(`${key}: `)) || '').slice(key.length + 2);
    const body = panic.querySelector('#panic-body');
    return line('Error message') || line('Error') || (body && body.textContent.trim()) || 'unknown panic';
  }

  // A showing player that panics is reported once.
  setInterval(() => {
    if (shown && !shown.panicked) {
      const panic = panicText(shown.element);
      if (panic) {
        shown.panicked = true;
        emit({ kind: 'error', id: shown.id, text: `Ruffle panic: ${panic}` });
      }
    }
  }, 250);

  // Ruffle does not close a player's audio context when the player is destroyed, and the browser
  // allows only a few open at once, after which new players wait for audio; so contexts are
  // closed here, with their player. A context made while a player loads is taken to be that
  // player's.
  const orphanContexts = [];
  const NativeAudioContext = window.AudioContext;
  if (NativeAudioContext) {
    window.AudioContext = class extends NativeAudioContext {
      constructor(...args) {
        super(...args);
        (loadingEntry ? loadingEntry.contexts : orphanContexts).push(this);
      }

      // Closed here with its player and by Ruffle when the player goes: the second close of a
      // context is refused by the browser, and a refusal nobody waits for would be reported as
      // an error of the page. Every close after the first answers the first one's promise.
      close() {
        if (!this.closing) this.closing = this.state === 'closed' ? Promise.resolve() : super.close().catch(() => {});
        return this.closing;
      }
    };
  }
  function release(entry) {
    players.delete(entry);
    entry.element.remove();
    for (const context of entry.contexts) context.close().catch(() => {});
    entry.contexts = [];
    if (shown === entry) shown = null;
  }

  // The stage: the element that holds the players, made when the page has none.
  function stage() {
    let element = document.getElementById('stage');
    if (!element) {
      element = document.createElement('div');
      element.id = 'stage';
      document.body.appendChild(element);
    }
    return element;
  }

  // Sizes a player: at its frame size, or scaled to the window for "fit" and "grow".
  function place(entry) {
    const { element, width, height } = entry;
    let scale = 1;
    if (settings.layout === 'fit' || settings.layout === 'grow') {
      scale = Math.min(window.innerWidth / width, window.innerHeight / height);
      if (settings.layout === 'fit') scale = Math.min(1, scale);
      if (!(scale > 0)) scale = 1;
    }
    element.style.width = `${Math.max(1, Math.floor(width * scale))}px`;
    element.style.height = `${Math.max(1, Math.floor(height * scale))}px`;
  }
  window.addEventListener('resize', () => {
    for (const entry of players) place(entry);
  });

  const clampSize = (n, fallback) => Math.max(1, Math.min(4096, Math.round(n || fallback)));
  const LOAD_MS = 15000;

  // Plays the movie at `url` in a new player beneath the one showing. Options: id (counting up
  // when left out), width and height until the movie says its own, renderer (in place of the
  // page's: one of RENDERERS or "auto"), maxExecutionDuration (seconds a script may run),
  // loadMs. Answers the id.
  function load(url, options = {}) {
    const id = options.id || lastId + 1;
    lastId = Math.max(lastId, id);
    newest = Math.max(newest, id);
    const element = window.RufflePlayer.newest().createPlayer();
    const entry = {
      id,
      element,
      api: element.ruffle(),
      pending: true,
      panicked: false,
      held: [],
      contexts: [],
      renderer: null,
      width: clampSize(options.width, 800),
      height: clampSize(options.height, 600),
      frameRate: 0,
      fetchAt: 0,
      loadedAt: 0,
      loadedTick: 0,
    };
    place(entry);
    element.style.display = 'block';
    // On a machine whose graphics adapter is the CPU, Ruffle offers advice on hardware
    // acceleration in a box over the movie when the mouse first comes over it; the movie is what
    // is shown here, so the box is taken out.
    const advice = element.shadowRoot && element.shadowRoot.getElementById('hardware-acceleration-modal');
    if (advice) advice.remove();
    const holder = stage();
    holder.insertBefore(element, holder.firstChild);
    players.add(entry);
    loadingEntry = entry;

    let settled = false;
    let watch = null;
    const loadMs = options.loadMs || LOAD_MS;
    const settle = (ok, text) => {
      if (settled) return;
      settled = true;
      clearInterval(watch);
      if (loadingEntry === entry) loadingEntry = null;
      entry.pending = false;
      // A player overtaken by a newer one that already shows is dropped as well.
      if (!ok || (shown && shown.id > id)) {
        release(entry);
        if (!ok) emit({ kind: 'failed', id, text, errors: entry.held.map((message) => message.text) });
        return;
      }
      for (const other of Array.from(players)) if (other !== entry && !other.pending) release(other);
      shown = entry;
      emit({ kind: 'loaded', id, width: entry.width, height: entry.height, frameRate: entry.frameRate, renderer: entry.renderer || rendererOf(element) });
      for (const message of entry.held) emit({ ...message, id });
      entry.held = [];
    };
    const started = performance.now();
    watch = setInterval(() => {
      const panic = panicText(element);
      if (panic) {
        entry.panicked = true;
        settle(false, `Ruffle panic: ${panic}`);
      } else if (performance.now() - started > loadMs) settle(false, `the movie did not load within ${loadMs} ms`);
    }, 20);
    element.addEventListener('loadedmetadata', () => {
      const meta = entry.api.metadata || {};
      entry.width = clampSize(meta.width, entry.width);
      entry.height = clampSize(meta.height, entry.height);
      entry.frameRate = meta.frameRate || 24;
      entry.loadedAt = performance.now();
      entry.loadedTick = ticks;
      place(entry);
      settle(true);
    });
    // Relative URLs in the movie (XML.load('data.xml')) are taken from the movie's folder, as in
    // the Flash Player, not from the page's.
    const config = {
      url,
      base: new URL('.', new URL(url, document.baseURI)).href,
      preferredRenderer: rendererFor(options.renderer || settings.renderer, !options.renderer),
    };
    if (options.maxExecutionDuration) config.maxExecutionDuration = options.maxExecutionDuration;
    entry.api
      .load(config)
      .then(() => {
        entry.fetchAt = performance.now();
        // The observer reaches the player instance only once load() created it. Lines of a player
        // that is neither showing nor the newest asked for are not passed on.
        entry.api.traceObserver = (line) => {
          if (id === newest || (shown === entry && !loading())) emit({ kind: 'trace', id, text: String(line) });
        };
      })
      .catch((e) => settle(false, `cannot load the movie: ${e && e.message ? e.message : e}`));
    return id;
  }

  // True while a player newer than the showing one is still loading.
  function loading() {
    return Array.from(players).some((entry) => entry.pending);
  }

  // The renderer a player draws with, when Ruffle did not say: its canvas renderer draws on a 2D
  // canvas, its WebGL ones on a canvas whose context is WebGL (asking for a 2D one answers null).
  function rendererOf(element) {
    const canvas = element.shadowRoot && element.shadowRoot.querySelector('canvas');
    if (!canvas) return 'none';
    return canvas.getContext('2d') ? 'canvas' : 'webgl';
  }

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  // Plays `url` alone for at most `ms` milliseconds, stopping early once `quietMs` passed without
  // a trace after the first frame ran, but never before that frame ran; a movie whose first
  // frame has not run within `loadMs` is an error. With `exact` the movie plays `ms`
  // milliseconds from its first frame on, however quiet it is. Answers {traces, warnings,
  // errors, panicked, loaded, width, height, renderer}; the player stays on the page (for a
  // screenshot) until `stop`.
  async function play(url, { ms, quietMs, loadMs = LOAD_MS, exact = false, renderer = null }) {
    stop();
    const result = { traces: [], warnings: [], errors: [], panicked: false, loaded: false, width: 0, height: 0, renderer: null };
    const started = performance.now();
    let entry = null;
    let lastActivity = null; // when the first frame had run, or of the latest trace
    let firstFrameAt = null;
    let failed = false;
    const id = lastId + 1;
    const listener = (event) => {
      if (event.id !== id) return;
      if (event.kind === 'trace') {
        result.traces.push(event.text);
        if (lastActivity !== null) lastActivity = performance.now();
      } else if (event.kind === 'error') result.errors.push(event.text);
      else if (event.kind === 'warning') result.warnings.push(event.text);
      else if (event.kind === 'failed') {
        result.errors.push(...event.errors, event.text);
        failed = true;
      } else if (event.kind === 'loaded') {
        result.loaded = true;
        result.width = event.width;
        result.height = event.height;
        result.renderer = event.renderer;
      }
    };
    listeners.push(listener);
    try {
      // A script that runs past the movie's time is stopped by Ruffle (and logged as an error).
      load(url, { id, renderer, loadMs, maxExecutionDuration: Math.max(1, Math.ceil(ms / 1000)) });
      entry = Array.from(players).find((e) => e.id === id);
      // True once the player has ticked a few times and one frame's time has passed since loading.
      const firstFrameRan = (now) =>
        result.loaded && ticks - entry.loadedTick >= TICKS_TO_FIRST_FRAME && now - entry.loadedAt >= 1000 / Math.max(1, entry.frameRate);
      for (;;) {
        if (failed) {
          result.panicked = entry.panicked;
          break;
        }
        // Taken off the page (stop): the run ends here.
        if (!players.has(entry)) break;
        const panic = result.loaded && panicText(entry.element);
        if (panic) {
          result.errors.push(`Ruffle panic: ${panic}`);
          result.panicked = true;
          break;
        }
        const now = performance.now();
        if (lastActivity === null && firstFrameRan(now)) lastActivity = firstFrameAt = now;
        // Never stop before the first frame ran, however slowly the movie loads, up to loadMs.
        if (lastActivity === null) {
          if (now - started >= loadMs) {
            result.errors.push(result.loaded ? `the movie's first frame did not run within ${loadMs} ms` : `the movie did not load within ${loadMs} ms`);
            break;
          }
          await sleep(10);
          continue;
        }
        if (exact ? now - firstFrameAt >= ms : now - entry.fetchAt >= ms || now - lastActivity >= quietMs) break;
        await sleep(Math.min(20, Math.max(1, quietMs / 4)));
      }
    } finally {
      listeners.splice(listeners.indexOf(listener), 1);
    }
    return result;
  }

  // Takes every player off the page.
  function stop() {
    for (const entry of Array.from(players)) release(entry);
    loadingEntry = null;
  }

  // Adds a listener of events; answers a function that takes it away again.
  function listen(listener) {
    listeners.push(listener);
    return () => {
      const at = listeners.indexOf(listener);
      if (at >= 0) listeners.splice(at, 1);
    };
  }

  // Hands the events queued for the binding to it, once it exists.
  function flush() {
    while (queued.length && typeof window.velkaroReport === 'function') window.velkaroReport(queued.shift());
  }

  // The element a player sits in, for a screenshot: the showing one or the one loading.
  function playerBox() {
    const entry = shown || Array.from(players)[0];
    if (!entry) return null;
    const r = entry.element.getBoundingClientRect();
    return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height) };
  }

  window.velkaro = { settings, load, play, stop, listen, flush, playerBox };

  window.addEventListener('load', () => {
    if (settings.movie) load(settings.movie, { width: settings.width, height: settings.height });
    emit({ kind: 'ready' });
  });
})();
