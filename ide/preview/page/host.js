'use strict';
// Runs in the preview page before Ruffle. The page is loaded once; every movie is played by a new
// Ruffle player element, put beneath the one showing, which is removed only once the new movie
// has loaded; a movie that fails to load is dropped and the previous one plays on.
//
// What happens is told to the window through console.info as "velkaro:" followed by JSON:
// {kind: "ready"}, {kind: "loaded", id, width, height}, {kind: "failed", id, text},
// {kind: "trace", id, text}, {kind: "error", id, text}.
(function () {
  const send = (message) => console.info('velkaro:' + JSON.stringify(message));

  window.RufflePlayer = window.RufflePlayer || {};
  window.RufflePlayer.config = {
    publicPath: new URL('ruffle/', document.baseURI).href,
    autoplay: 'on',
    splashScreen: false,
    unmuteOverlay: 'hidden',
    letterbox: 'off',
    logLevel: 'warn',
    // The canvas renderer starts in a few milliseconds; the WebGL one compiles its shaders for
    // every new player (about 220 ms on a software GL, against 55), and Chromium refuses WebGL on
    // software GL by default, so asking for it first only adds a failed try to every load. The
    // canvas renderer's one fault: half-transparent pixels of lossless bitmaps come out too dark.
    preferredRenderer: 'canvas',
    contextMenu: 'off',
    warnOnUnsupportedContent: false,
    showSwfDownload: false,
    allowScriptAccess: false,
    allowNetworking: 'none',
    openUrlMode: 'deny',
    upgradeToHttps: false,
    polyfills: false,
    backgroundColor: null,
  };

  // The player whose movie is showing, the newest one asked for, and the one still loading.
  let shown = null; // {id, element, panicked, errors}
  let newest = 0;
  let loadingEntry = null;

  // Ruffle's log does not say which player wrote it: while a movie loads, its errors are taken
  // to be that movie's and are held until it has loaded (a failed load reports only its failure).
  function reportError(text) {
    if (loadingEntry) loadingEntry.errors.push(text);
    else send({ kind: 'error', id: shown ? shown.id : 0, text });
  }

  // Ruffle's core logs through console.log as "%cLEVEL%c location%c message"; its JavaScript side
  // uses console.error and console.warn. Errors, and warnings about errors or a corrupt movie,
  // reach the window as the showing player's errors.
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
      const entry = logged(method, args);
      if (entry && (entry.level === 'error' || (entry.level === 'warn' && /error|corrupt/i.test(entry.text))))
        reportError(entry.text);
      original(...args);
    };
  }
  window.addEventListener('error', (event) => {
    reportError(`page error: ${event.message || event.error}`);
  });

  // The error on a player's panic screen, or null while there is none.
  function panicText(element) {
    const panic = element.shadowRoot && element.shadowRoot.getElementById('panic');
    if (!panic) return null;
    const details = panic.querySelector('#panic-details-content textarea');
    const info = details ? details.value || details.textContent || '' : '';
    const line = (key) => (info.split('\n').find((l) => l.startsWith(`${key}: `)) || '').slice(key.length + 2);
    const body = panic.querySelector('#panic-body');
    return line('Error message') || line('Error') || (body && body.textContent.trim()) || 'unknown panic';
  }

  // The renderer a player draws with: Ruffle's canvas renderer draws on a 2D canvas, its WebGL
  // one on a canvas whose context is WebGL (asking it for a 2D context answers null).
  function rendererOf(element) {
    const canvas = element.shadowRoot && element.shadowRoot.querySelector('canvas');
    if (!canvas) return 'none';
    return canvas.getContext('2d') ? 'canvas' : 'webgl';
  }

  // A showing player that panics is reported once.
  setInterval(() => {
    if (shown && !shown.panicked) {
      const panic = panicText(shown.element);
      if (panic) {
        shown.panicked = true;
        send({ kind: 'error', id: shown.id, text: `Ruffle panic: ${panic}` });
      }
    }
  }, 250);

  const LOAD_MS = 15000;

  // Every player is an entry: its element and the audio contexts made for it. Ruffle does not
  // close a player's audio context when the player is destroyed, and the browser allows only a
  // few open at once, after which new players wait for audio; so contexts are closed here, with
  // their player. A context made while a player loads is taken to be that player's.
  const players = new Set();
  const orphanContexts = [];
  const NativeAudioContext = window.AudioContext;
  if (NativeAudioContext) {
    window.AudioContext = class extends NativeAudioContext {
      constructor(...args) {
        super(...args);
        (loadingEntry ? loadingEntry.contexts : orphanContexts).push(this);
      }
    };
  }
  function release(entry) {
    players.delete(entry);
    entry.element.remove();
    for (const context of entry.contexts) context.close().catch(() => {});
    entry.contexts = [];
  }

  window.velkaroLoad = function (url, id, width, height) {
    newest = Math.max(newest, id);
    const stage = document.getElementById('stage');
    const element = window.RufflePlayer.newest().createPlayer();
    element.style.width = `${width}px`;
    element.style.height = `${height}px`;
    stage.insertBefore(element, stage.firstChild);
    const entry = { id, element, panicked: false, errors: [], contexts: [], pending: true };
    players.add(entry);
    loadingEntry = entry;
    let settled = false;
    let watch = null;
    const settle = (ok, text) => {
      if (settled) return;
      settled = true;
      clearInterval(watch);
      if (loadingEntry === entry) loadingEntry = null;
      // A player overtaken by a newer one that already shows is dropped as well.
      entry.pending = false;
      if (!ok || (shown && shown.id > id)) {
        release(entry);
        if (!ok) send({ kind: 'failed', id, text });
        return;
      }
      for (const other of Array.from(players)) if (other !== entry && !other.pending) release(other);
      shown = entry;
      send({ kind: 'loaded', id, width, height, renderer: rendererOf(element) });
      for (const text of entry.errors) send({ kind: 'error', id, text });
    };
    const started = performance.now();
    watch = setInterval(() => {
      const panic = panicText(element);
      if (panic) settle(false, `Ruffle panic: ${panic}`);
      else if (performance.now() - started > LOAD_MS) settle(false, `the movie did not load within ${LOAD_MS} ms`);
    }, 20);
    element.addEventListener('loadedmetadata', () => settle(true));
    const player = element.ruffle();
    player
      .load({ url })
      .then(() => {
        // The observer reaches the player instance only once load() created it. Lines of a player
        // that is neither showing nor the newest asked for are not passed on.
        player.traceObserver = (line) => {
          if (id === newest || (shown && shown.id === id && !loading()))
            send({ kind: 'trace', id, text: String(line) });
        };
      })
      .catch((e) => settle(false, `cannot load the movie: ${e && e.message ? e.message : e}`));
  };

  // True while a player newer than the showing one is still loading.
  function loading() {
    return Array.from(players).some((entry) => entry.pending);
  }

  window.addEventListener('load', () => send({ kind: 'ready' }));
})();
