'use strict';
// Runs inside the page, before Ruffle: configures Ruffle for unattended playing and offers
// `velkaroPlay`, which plays one movie in a fresh player element and reports what happened.
(function () {
  window.RufflePlayer = window.RufflePlayer || {};
  window.RufflePlayer.config = {
    publicPath: new URL('ruffle/', document.baseURI).href,
    autoplay: 'on',
    splashScreen: false,
    unmuteOverlay: 'hidden',
    letterbox: 'off',
    // Uncaught AVM1 errors are logged as warnings, player faults as errors.
    logLevel: 'warn',
    // The software renderer starts in a few milliseconds, where the WebGL one compiles shaders for
    // every new player, and it draws the same on every machine.
    preferredRenderer: 'canvas',
    contextMenu: 'off',
    warnOnUnsupportedContent: false,
    showSwfDownload: false,
    allowNetworking: 'none',
    openUrlMode: 'deny',
    upgradeToHttps: false,
    polyfills: false,
    backgroundColor: null,
  };

  // Ruffle's core logs through console.log as "%cLEVEL%c location%c message" with style arguments;
  // its JavaScript side uses console.error and console.warn with plain text. The current movie's
  // session collects what is logged while it plays.
  let session = null;
  const RUST_LOG = /^%c(ERROR|WARN|INFO|DEBUG|TRACE)%c\s*(\S*?)\s*%c\s*([\s\S]*)$/;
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
      const entry = session && logged(method, args);
      if (entry) session.log(entry.level, entry.text);
      original(...args);
    };
  }
  window.addEventListener('error', (event) => {
    if (session) session.fail(`page error: ${event.message || event.error}`);
  });
  window.addEventListener('unhandledrejection', (event) => {
    const reason = event.reason;
    if (session) session.fail(`page error: ${reason instanceof Error ? reason.message : reason}`);
  });

  // Warnings of the player about itself, which say nothing about the movie: the stand-in fonts
  // it picks for device fonts it does not have.
  const IGNORED_WARNINGS = [/^Unknown device font\b/];

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  // Ruffle advances its movies from animation-frame callbacks; counting them tells when the first
  // frame has had its turn, however slow the machine.
  let ticks = 0;
  const requestFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) =>
    requestFrame((time) => {
      ticks++;
      callback(time);
    });
  const TICKS_TO_FIRST_FRAME = 3;

  // The error shown on Ruffle's panic screen, or null while there is none.
  function panicText(element) {
    const panic = element.shadowRoot && element.shadowRoot.getElementById('panic');
    if (!panic) return null;
    const details = panic.querySelector('#panic-details-content textarea');
    const info = details ? details.value || details.textContent || '' : '';
    const line = (key) => (info.split('\n').find((l) => l.startsWith(`${key}: `)) || '').slice(key.length + 2);
    const body = panic.querySelector('#panic-body');
    return line('Error message') || line('Error') || (body && body.textContent.trim()) || 'unknown panic';
  }

  // Plays `url` for at most `ms` milliseconds, stopping early once `quietMs` passed without a trace
  // after the first frame ran, but never before that frame ran; a movie whose first frame has not
  // run within `loadMs` is an error. With `exact` the movie plays `ms` milliseconds from its first
  // frame on, however quiet it is. Answers {traces, warnings, errors, panicked, loaded, width,
  // height}; the player element stays on the page (for a screenshot) until `velkaroStop`.
  // `renderer`, when given, replaces the configured renderer for this movie.
  window.velkaroPlay = async function (url, ms, quietMs, loadMs, renderer, exact) {
    const traces = [];
    const warnings = [];
    const errors = [];
    const started = performance.now();
    let lastActivity = null; // when the first frame had run, or of the latest trace
    let firstFrameAt = null;
    let loaded = null;
    let panicked = false;
    session = {
      // Errors are faults; of the warnings, those about AVM errors or a corrupt movie are too.
      log(level, text) {
        if (IGNORED_WARNINGS.some((pattern) => pattern.test(text))) return;
        if (level === 'error' || (level === 'warn' && /error|corrupt/i.test(text))) errors.push(text);
        else if (level === 'warn') warnings.push(text);
      },
      fail(text) {
        errors.push(text);
      },
    };
    const stage = document.getElementById('stage');
    stage.textContent = '';
    const element = window.RufflePlayer.newest().createPlayer();
    element.style.width = '800px';
    element.style.height = '600px';
    element.style.display = 'block';
    stage.appendChild(element);
    element.addEventListener('loadedmetadata', () => {
      const meta = element.ruffle().metadata || {};
      const width = Math.max(1, Math.min(4096, Math.round(meta.width || 800)));
      const height = Math.max(1, Math.min(4096, Math.round(meta.height || 600)));
      element.style.width = `${width}px`;
      element.style.height = `${height}px`;
      loaded = { width, height, frameRate: meta.frameRate || 24, at: performance.now(), tick: ticks };
    });
    // True once the player has ticked a few times and one frame's time has passed since loading.
    const firstFrameRan = (now) =>
      loaded !== null &&
      ticks - loaded.tick >= TICKS_TO_FIRST_FRAME &&
      now - loaded.at >= 1000 / Math.max(1, loaded.frameRate);
    let clock = null; // the movie's time runs from when the player has begun fetching it
    try {
      const player = element.ruffle();
      // A script that runs past the movie's time is stopped by Ruffle (and logged as an error).
      const options = { url, maxExecutionDuration: Math.max(1, Math.ceil(ms / 1000)) };
      if (renderer) options.preferredRenderer = renderer;
      await player.load(options);
      clock = performance.now();
      // The observer reaches the player instance only once load() created it.
      player.traceObserver = (line) => {
        traces.push(String(line));
        if (lastActivity !== null) lastActivity = performance.now();
        if (typeof window.velkaroTrace === 'function') window.velkaroTrace(String(line));
      };
    } catch (e) {
      errors.push(`cannot load movie: ${e && e.message ? e.message : e}`);
    }
    while (clock !== null) {
      const panic = panicText(element);
      if (panic) {
        errors.push(`Ruffle panic: ${panic}`);
        panicked = true;
        break;
      }
      const now = performance.now();
      if (lastActivity === null && firstFrameRan(now)) lastActivity = firstFrameAt = now;
      // Never stop before the first frame ran, however slowly the movie loads, up to loadMs.
      if (lastActivity === null) {
        if (now - started >= loadMs) {
          errors.push(loaded ? `the movie's first frame did not run within ${loadMs} ms` : `the movie did not load within ${loadMs} ms`);
          break;
        }
        await sleep(10);
        continue;
      }
      if (exact ? now - firstFrameAt >= ms : now - clock >= ms || now - lastActivity >= quietMs) {
        break;
      }
      await sleep(Math.min(20, Math.max(1, quietMs / 4)));
    }
    session = null;
    return { traces, warnings, errors, panicked, loaded: !!loaded, width: loaded ? loaded.width : 0, height: loaded ? loaded.height : 0 };
  };

  window.velkaroStop = function () {
    document.getElementById('stage').textContent = '';
  };
})();
