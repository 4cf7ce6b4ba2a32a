// Starts the page: checks what the browser offers, loads the font, the images and the game
// with a loading bar, then runs the game. Music and the large images follow the first frame.
'use strict';

(function () {
  const FONT_FAMILY = 'MirethulGame';
  const bar = document.getElementById('bar-fill');
  const loading = document.getElementById('loading');
  const problem = document.getElementById('problem');
  const canvas = document.getElementById('view');
  // Hidden under the loading screen until the game's first frame: the canvas takes its size
  // for the game's composition then, and a hidden canvas resizing moves nothing on screen.
  canvas.style.visibility = 'hidden';
  const fullscreenButton = document.getElementById('fullscreen');

  function fail(text) {
    loading.hidden = true;
    problem.textContent = text;
    problem.hidden = false;
  }

  function supported() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function')
      return 'This browser cannot run the game: it has no WebAssembly. Try a current Chrome, Firefox, Safari or Edge.';
    // Opaque from the first ask: a context, once made, keeps the options it was made with.
    const ctx = canvas.getContext && canvas.getContext('2d', { alpha: false });
    if (!ctx) return 'This browser cannot draw the game: it has no canvas. Try a current Chrome, Firefox, Safari or Edge.';
    if (!window.FontFace || !document.fonts) return 'This browser cannot load the game\'s font. Try a current browser.';
    return null;
  }

  // Bytes arrived of all the loading bar waits for.
  let expected = 1;
  let arrived = 0;
  function progress(bytes) {
    arrived += bytes;
    bar.style.width = Math.min(100, Math.round(100 * arrived / expected)) + '%';
  }

  async function fetchBytes(path) {
    const response = await fetch(path);
    if (!response.ok) throw new Error(path + ': ' + response.status);
    const bytes = await response.arrayBuffer();
    return bytes;
  }

  function loadImage(path) {
    return new Promise((resolve, reject) => {
      const img = new Image();
      img.onload = () => resolve(img);
      img.onerror = () => reject(new Error('cannot load ' + path));
      img.src = path;
    });
  }

  function toggleFullscreen() {
    const stage = document.documentElement;
    if (document.fullscreenElement || document.webkitFullscreenElement) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else {
      const request = stage.requestFullscreen || stage.webkitRequestFullscreen;
      if (request) {
        const done = request.call(stage, { navigationUI: 'hide' });
        if (done && done.catch) done.catch(() => {});
        if (screen.orientation && screen.orientation.lock)
          screen.orientation.lock('landscape').catch(() => {});
      }
    }
  }

  async function boot() {
    const missing = supported();
    if (missing) return fail(missing);
    const files = await (await fetch('files.json', { cache: 'no-cache' })).json();
    const sizes = files.sizes;
    const first = Object.keys(files.images).filter((p) => !files.images[p][2]);
    expected = sizes['mirethul.wasm'] + sizes['mirethul.js'] + sizes[files.font] +
               first.reduce((sum, p) => sum + sizes[p], 0);

    const font = new FontFace(FONT_FAMILY, 'url(' + files.font + ')');
    const fontLoaded = font.load().then((face) => {
      document.fonts.add(face);
      progress(sizes[files.font]);
    });
    const images = new Map();
    for (const [path, [w, h]] of Object.entries(files.images))
      images.set(path, { source: null, w, h });
    const imagesLoaded = Promise.all(first.map((path) => loadImage(path).then((img) => {
      images.get(path).source = img;
      progress(sizes[path]);
    })));
    const wasm = fetchBytes('mirethul.wasm').then((bytes) => {
      progress(sizes['mirethul.wasm']);
      return bytes;
    });
    await Promise.all([fontLoaded, imagesLoaded]);

    const host = new window.MirethulHost(canvas, files, images);
    host.fontReady = true;
    window.mirethul = host;
    const onGesture = () => {
      if (!host.audio || host.audio.state !== 'running') host.unlockAudio();
    };
    host.listen(toggleFullscreen, onGesture);
    host.onFirstFrame = () => {
      canvas.style.visibility = '';
      loading.hidden = true;
      afterFirstFrame(files, images, host);
    };

    const wasmBinary = await wasm;
    // ?seed=N repeats a run's random choices, as the desktop's --seed does.
    const seed = new URLSearchParams(window.location.search).get('seed');
    window.Module = {
      host,
      wasmBinary,
      arguments: seed !== null && /^[0-9]{1,19}$/.test(seed) ? ['--seed', seed] : [],
      onRuntimeInitialized() { host.module = window.Module; },
      onAbort(what) { fail('The game stopped: ' + what + '. Reload the page to start again.'); },
    };
    const script = document.createElement('script');
    script.src = 'mirethul.js';
    script.onload = () => progress(sizes['mirethul.js']);
    script.onerror = () => fail('The game could not be loaded. Check the connection and reload.');
    document.body.appendChild(script);
  }

  function afterFirstFrame(files, images, host) {
    const painted = files.painted || [];
    for (const path of painted) host.paintImage(path);
    for (const [path, image] of images) {
      if (image.source || painted.includes(path)) continue;
      loadImage(path).then((img) => {
        image.source = img;
        host.imageArrived();
      }, (err) => console.warn(err.message));
    }
    for (const path of files.music) {
      fetchBytes(path).then((bytes) => host.addMusic(path, bytes),
                            (err) => console.warn(err.message));
    }
    if ('serviceWorker' in navigator && window.isSecureContext) {
      navigator.serviceWorker.register('sw.js')
        .then((registration) => keepCurrent(registration, files.version))
        .catch((err) => console.warn('no offline play: ' + err));
    }
  }

  // The worker keeps the build this page runs. A start that ran a build it does not keep (the
  // server had a newer one) asks for the new worker itself, rather than trusting that the
  // worker's own check got through.
  async function keepCurrent(registration, version) {
    if (registration.installing || registration.waiting || !registration.active) return;
    if (!(await caches.has('mirethul-' + version))) await registration.update();
  }

  const canFullscreen = document.fullscreenEnabled || document.webkitFullscreenEnabled;
  if (canFullscreen) {
    fullscreenButton.hidden = false;
    fullscreenButton.addEventListener('click', toggleFullscreen);
  }
  boot().catch((err) => fail('The game could not be loaded (' + err.message + '). Check the connection and reload.'));
})();
