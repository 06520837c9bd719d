// The page around the game: the canvas, the loading indicator, the command line taken from the
// address, sound on the first touch, the phone's keyboard for the name field, full screen on a
// phone, and what shows when the game stops.
//
// The address may carry, for tests and demos:
//   ?args=--scene+SceneDesert+--frame-stats   the game's command line (split at blanks)
//   &script=<text>                            an automation script (the --script line format)
//   &pixel-ratio=N                            drawing pixels per CSS pixel, at most (default 2)
//   &fullscreen=no                            no full screen at the first tap on a touch screen
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const bar = document.getElementById('loading-bar');
  const loadingText = document.getElementById('loading-text');
  const textEntry = document.getElementById('text-entry');

  // Phones have screens of three and more pixels per CSS pixel; every one of them drawn costs
  // frame rate and battery for little to see in a racing game.
  const maxRatio = Math.max(0.5, Number(params.get('pixel-ratio')) || 2);
  const ratioOwner = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ? window : Window.prototype;
  const ratio = Object.getOwnPropertyDescriptor(ratioOwner, 'devicePixelRatio');
  if (ratio && ratio.get && ratio.configurable) {
    Object.defineProperty(window, 'devicePixelRatio', {
      configurable: true,
      get() { return Math.min(maxRatio, ratio.get.call(window)); },
    });
  }

  const args = (params.get('args') || '').split(/\s+/).filter(Boolean);
  const script = params.get('script');
  if (script !== null) args.push('--script', '/tmp/page-script.txt');

  function showLoading(text, fraction) {
    loadingText.textContent = text;
    if (fraction === undefined) {
      bar.classList.add('busy');
    } else {
      bar.classList.remove('busy');
      bar.style.width = Math.round(100 * Math.min(1, Math.max(0, fraction))) + '%';
    }
  }

  function showStopped(text) {
    loading.classList.add('done');
    document.getElementById('stopped-text').textContent = text;
    document.getElementById('stopped').hidden = false;
  }
  document.getElementById('stopped-again').addEventListener('click', () => location.reload());

  window.Module = {
    canvas: canvas,
    arguments: args,
    preRun: [function () {
      if (script !== null) FS.writeFile('/tmp/page-script.txt', script);
    }],
    print: (text) => console.log(text),
    // The game's diagnostics (stderr) are warnings; its failures say so in their text.
    printErr: (text) => console.warn(text),
    setStatus(text) {
      // "Downloading data... (done/total)" while the data package comes in.
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
      if (m) showLoading('Loading the tracks and cars…', Number(m[1]) / Number(m[2]));
      else if (text) showLoading(text.replace(/\.\.\.$/, '…'));
    },
    monitorRunDependencies(left) {
      if (left === 0) showLoading('Starting…');
    },
    onFirstFrame() {
      window.grFirstFrameMs = performance.now();
      loading.classList.add('done');
      canvas.focus();
    },
    onExit(code) {
      window.grExitCode = code;
      showStopped(code === 0 ? 'Thanks for playing.' : 'The game stopped (code ' + code + ').');
    },
    onAbort(what) {
      window.grExitCode = 'abort';
      showStopped('The game stopped because of an error.\n' + (what || ''));
    },
  };

  if (typeof WebAssembly !== 'object' || !document.createElement('canvas').getContext('webgl2')) {
    showStopped('This browser cannot run the game: it needs WebAssembly and WebGL 2.');
    window.Module.preRun.unshift(() => { throw new Error('no WebGL 2'); });
  } else {
    showLoading('Loading the game…');
  }

  // Browsers let sound start only from a tap, click or key; the game's audio is made before that.
  function resumeSound() {
    const sdl = window.Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  }
  for (const kind of ['pointerup', 'touchend', 'keydown', 'click']) {
    window.addEventListener(kind, resumeSound, {capture: true, passive: true});
  }

  // A phone plays in full screen from the first tap (an installed app already does).
  let askedFullScreen = false;
  window.addEventListener('pointerup', (e) => {
    if (askedFullScreen || e.pointerType !== 'touch' || params.get('fullscreen') === 'no') return;
    askedFullScreen = true;
    const standalone = matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
    const root = document.documentElement;
    if (!standalone && !document.fullscreenElement && root.requestFullscreen) {
      root.requestFullscreen({navigationUI: 'hide'}).catch(() => {});
    }
  }, {capture: true, passive: true});

  // Pinch and double-tap zoom and the long-press menu stay off the game.
  document.addEventListener('gesturestart', (e) => e.preventDefault());
  document.addEventListener('dblclick', (e) => e.preventDefault());
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // The name field on a touch screen: the game asks for text with the field's current text, the
  // hidden input below takes the phone's keyboard, and what changes in it goes to the game as
  // typed text and backspaces. A keyboard without touch types straight into the game.
  let lastPointer = 'mouse';
  window.addEventListener('pointerdown', (e) => { lastPointer = e.pointerType; }, {capture: true, passive: true});
  let mirrored = '';
  window.grTextEntry = function (on, text) {
    if (on && lastPointer === 'touch') {
      mirrored = text;
      textEntry.value = text;
      textEntry.focus({preventScroll: true});
      textEntry.setSelectionRange(text.length, text.length);
    } else if (!on && document.activeElement === textEntry) {
      textEntry.blur();
      canvas.focus();
    }
  };
  function send(text, backspaces) {
    if (backspaces > 0) window.Module.ccall('gr_browser_keys', null, ['number', 'number'], [8, backspaces]);
    if (text) window.Module.ccall('gr_browser_text', null, ['string'], [text]);
  }
  textEntry.addEventListener('input', () => {
    const now = textEntry.value;
    let same = 0;
    while (same < now.length && same < mirrored.length && now[same] === mirrored[same]) ++same;
    send(now.slice(same), [...mirrored.slice(same)].length);
    mirrored = now;
  });
  for (const kind of ['keydown', 'keypress', 'keyup']) {
    textEntry.addEventListener(kind, (e) => {
      // The game's own keyboard handling would count these a second time.
      e.stopPropagation();
      if (kind === 'keydown' && (e.key === 'Enter' || e.key === 'Escape')) {
        e.preventDefault();
        window.Module.ccall('gr_browser_keys', null, ['number', 'number'], [e.key === 'Enter' ? 13 : 27, 1]);
      }
    });
  }
  textEntry.addEventListener('blur', () => {
    if (document.activeElement !== textEntry) window.Module.ccall('gr_browser_keys', null, ['number', 'number'], [13, 1]);
  });
})();
