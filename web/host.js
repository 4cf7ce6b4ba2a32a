// The page's side of the web back end: canvases, images, text, music, storage and input.
// The game (mirethul.wasm) calls the methods below through src/platform/web/web_library.js;
// input goes the other way, through the game's exported functions.
'use strict';

(function () {
  const VIEW_W = 1152;
  const VIEW_H = 608;
  // A small touch screen gets thumb-sized buttons (CSS px): where the usual 48-pixel buttons
  // would show under 44, the canvas grows a column left of the view for the direction pad,
  // which also covers the dungeon's two outer wall columns.
  const USUAL_BUTTON = 48;
  const SMALLEST_USUAL = 44;
  const TOUCH_BUTTON = 52;
  const TOUCH_GAP = 10;
  const TOUCH_MARGIN = 8;
  const WALL_COLUMNS = 64;
  const TOUCH_SMALLEST = 48;
  const TOUCH_SMALLEST_GAP = 8;
  // The sidebar's statistics end at row 10 (view px).
  const STATISTICS_BOTTOM = 320;
  // Upright, the canvas shows the message row and the dungeon (the view's left 896 px) at the
  // window's width, the sidebar's statistics in a band under them, and under that an area for
  // every button; the title and overlays show the view's centred column (x 256 to 896). The
  // game composes both (WebComposition); the page sizes the canvas for each.
  const DUNGEON_W = 896;
  const STATISTICS_BAND = 128;
  const COLUMN_W = 640;
  const COMPOSED = { VIEW: 0, BOARD: 1, COLUMN: 2 };
  // Upright there is height to spare for the buttons: the largest that fit the width.
  const UPRIGHT_SIZES = [[60, 10], [56, 10], [TOUCH_BUTTON, TOUCH_GAP], [TOUCH_SMALLEST, TOUCH_SMALLEST_GAP]];
  const FONT_FAMILY = 'MirethulGame';
  // Kept tinted copies of images (enemy shades, flashes); the oldest go first.
  const MAX_TINTS = 128;
  // A painted picture goes a row at a time for this long a task, then lets the page run: a
  // phone four times slower than this budget's machine still keeps each task short.
  const PAINT_BUDGET_MS = 4;
  // Every button of the standard gamepad layout; the game's one pad table decides what each does.
  const PAD_BUTTONS = [...Array(16).keys()];
  const POINTER = { MOUSE_DOWN: 0, MOUSE_UP: 1, MOUSE_MOVE: 2, FINGER_DOWN: 3, FINGER_UP: 4,
                    FINGER_MOVE: 5, WHEEL: 6, FINGER_CANCEL: 7 };
  // Keys whose browser meaning (scrolling, find, ...) would fight the game's.
  const GAME_KEYS = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space', 'Enter',
                             'NumpadEnter', 'Escape', 'F11', 'PageUp', 'PageDown', 'Home', 'End']);

  function clamp01(v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
  function css(r, g, b, a) {
    return 'rgba(' + Math.round(clamp01(r) * 255) + ',' + Math.round(clamp01(g) * 255) + ',' +
           Math.round(clamp01(b) * 255) + ',' + clamp01(a) + ')';
  }
  // Runs `work` as a task of its own soon, without the clamp nested timers get.
  const yieldChannel = new MessageChannel();
  const yielded = [];
  yieldChannel.port1.onmessage = () => yielded.shift()();
  function yieldThen(work) {
    yielded.push(work);
    yieldChannel.port2.postMessage(null);
  }
  function makeCanvas(w, h) {
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    return c;
  }
  function context(canvas, opaque) {
    const ctx = canvas.getContext('2d', { alpha: !opaque });
    ctx.imageSmoothingEnabled = false;
    return ctx;
  }

  // The DOM's name of a key as the game's bindings know it.
  function keyName(e) {
    if (e.code && e.code.startsWith('Numpad')) return e.code;
    if (e.key === ' ' || e.code === 'Space') return 'Space';
    if (e.key && e.key.length === 1) return e.key.toLowerCase();
    return e.key || '';
  }

  class Host {
    // `files`: the build's files.json; `images`: path -> {source, w, h} as the loader made them.
    constructor(canvas, files, images) {
      this.canvas = canvas;
      this.files = files;
      this.targets = [{ canvas, ctx: context(canvas, true), transparent: false, clipped: false }];
      this.target = this.targets[0];
      this.ctx = this.target.ctx;
      // Frames drawn inside a clip (only what changed), and the pixels they covered.
      this.clips = 0;
      this.clipArea = 0;
      this.rotation = 0;
      this.images = [];
      this.imageIds = new Map();
      for (const [path, image] of images) {
        this.imageIds.set(path, this.images.length);
        this.images.push(image);
      }
      this.tints = new Map();
      this.fontSize = 0;
      this.lineHeights = new Map();
      this.measure = context(makeCanvas(1, 1), false);
      this.fillStyle = '';
      this.tracks = [];
      this.musicGain = 1;  // the player's level over every track
      this.buffers = new Map();
      this.musicData = new Map();
      this.audio = null;
      this.padsSeen = false;
      this.pad = { buttons: new Map(), x: 0, y: 0 };
      this.pointers = new Map();
      this.fingers = new Set();  // the touches down, by pointer id
      this.drawn = new Set();
      this.firstFrameMs = null;
      this.onFirstFrame = null;
      this.module = null;
      this.layout = { button: 0, gap: 0, margin: 0, left: 0, below: 0, belowWidth: 0 };
      this.composed = { kind: COMPOSED.VIEW, width: VIEW_W, height: VIEW_H };
      this.room = null;
      this.layoutStage();
    }

    // ---- the stage -----------------------------------------------------------------------
    // Sizes the canvas for the window: the usual letterboxed view, or the touch layout.
    layoutStage() {
      // The room the safe-area insets leave (the stage's padding holds them).
      const stage = this.canvas.parentElement;
      const pad = { top: 0, right: 0, bottom: 0, left: 0 };
      if (stage && window.getComputedStyle) {
        const cs = window.getComputedStyle(stage);
        for (const side of Object.keys(pad)) {
          const v = parseFloat(cs['padding-' + side] || cs.getPropertyValue('padding-' + side));
          if (v > 0) pad[side] = v;
        }
      }
      const w = window.innerWidth - pad.left - pad.right;
      const h = window.innerHeight - pad.top - pad.bottom;
      const coarse = !!(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
      const usual = Math.min(w / VIEW_W, h / VIEW_H);
      let next = { button: 0, gap: 0, margin: 0, left: 0, below: 0, belowWidth: 0 };
      let scale = 0;
      let button = TOUCH_BUTTON;
      if (coarse && w < h && USUAL_BUTTON * usual < SMALLEST_USUAL) {
        const upright = this._uprightLayout(pad, w, h);
        if (upright) return this._takeUpright(upright);
      }
      if (coarse && w >= h && USUAL_BUTTON * usual < SMALLEST_USUAL) {
        // The roomier buttons where they fit, else the smallest that still reach 48.
        for (const [size, gap] of [[TOUCH_BUTTON, TOUCH_GAP], [TOUCH_SMALLEST, TOUCH_SMALLEST_GAP]]) {
          const column = 3 * size + 2 * gap + 2 * TOUCH_MARGIN;
          const s = Math.min(h / VIEW_H, (w - column) / (VIEW_W - WALL_COLUMNS));
          // The column holds the menu above the pad, and the sidebar ACT and SPELLS below
          // its statistics.
          const fits = (4 * size + 3 * gap + 2 * TOUCH_MARGIN) / s <= VIEW_H &&
                       (2 * size + gap + TOUCH_MARGIN) / s <= VIEW_H - STATISTICS_BOTTOM;
          if (s > 0 && fits) {
            scale = s;
            button = size;
            next = { button: size / s, gap: gap / s, margin: TOUCH_MARGIN / s,
                     left: Math.max(0, column / s - WALL_COLUMNS), below: 0, belowWidth: 0 };
            break;
          }
        }
      }
      const touch = scale > 0;
      const width = Math.round(VIEW_W + next.left);
      const changed = width !== this.canvas.width || this.canvas.height !== VIEW_H;
      this.layout = next;
      this.room = null;
      this.canvas.style.marginTop = '';
      if (changed) {
        this.canvas.width = width;
        this.canvas.height = VIEW_H;
        // A resized canvas forgets its settings.
        const ctx = this.targets[0].ctx;
        ctx.imageSmoothingEnabled = false;
        ctx.mirethulFont = undefined;
        this.fillStyle = '';
      }
      if (touch) {
        this.canvas.style.width = width * scale + 'px';
        this.canvas.style.height = VIEW_H * scale + 'px';
      } else {
        this.canvas.style.width = '';
        this.canvas.style.height = '';
      }
      const root = document.documentElement;
      root.classList.toggle('touch-layout', touch);
      if (touch) {
        // The page's full-screen button joins the column's top row, beside the menu button.
        const left = pad.left + (w - width * scale) / 2;
        const top = pad.top + (h - VIEW_H * scale) / 2;
        root.style.setProperty('--touch-fullscreen-left', left + TOUCH_MARGIN + button + TOUCH_GAP + 'px');
        root.style.setProperty('--touch-fullscreen-top', top + TOUCH_MARGIN + 'px');
        root.style.setProperty('--touch-button', button + 'px');
      }
      // A resized canvas has lost its picture.
      if (changed && this.module) this.module._mirethul_repaint();
    }
    // Upright: the touch layout for the board when the board, its buttons and the title's
    // column all fit under the portrait hint, else null (the usual layout).
    _uprightLayout(pad, w, h) {
      const hint = document.getElementById('turn');
      let reserved = 0;
      if (hint && window.getComputedStyle(hint).display !== 'none')
        reserved = Math.max(0, hint.getBoundingClientRect().bottom - pad.top);
      const s = w / DUNGEON_W;
      for (const [size, gap] of UPRIGHT_SIZES) {
        const below = Math.floor((h - reserved) / s - VIEW_H - STATISTICS_BAND);
        const pad3 = 3 * size + 2 * gap + 2 * TOUCH_MARGIN;
        // The column of ACT, SPELLS and the menu beside the pad holds the menu and the
        // full-screen button side by side; the title's column leaves room for the latter.
        const fits = below * s >= pad3 && w >= pad3 + 2 * gap + 2 * size + gap &&
                     VIEW_H * w / COLUMN_W <= h - reserved - size - 2 * TOUCH_MARGIN;
        if (fits) {
          return { pad, w, h, reserved, size, gap,
                   layout: { button: size / s, gap: gap / s, margin: TOUCH_MARGIN / s, left: 0,
                             below, belowWidth: DUNGEON_W } };
        }
      }
      return null;
    }
    _takeUpright(room) {
      const before = this.layout;
      this.layout = room.layout;
      this.room = room;
      document.documentElement.classList.add('touch-layout');
      this.canvas.style.marginTop = room.reserved + 'px';
      if (this.composed.kind !== COMPOSED.VIEW) this._placeComposed();
      const same = Object.keys(before).every((k) => before[k] === room.layout[k]);
      // The game picks the new layout up at its next frame, and composes for it.
      if (!same && this.module) this.module._mirethul_repaint();
    }
    // The game's composition of the view on the canvas: sized here, upright only.
    compose(kind, width, height) {
      this.composed = { kind, width, height };
      if (kind !== COMPOSED.VIEW) this._placeComposed();
    }
    _placeComposed() {
      const room = this.room;
      const c = this.composed;
      if (!room || !(c.width > 0) || !(c.height > 0)) return;
      const width = Math.round(c.width);
      const height = Math.round(c.height);
      if (width !== this.canvas.width || height !== this.canvas.height) {
        this.canvas.width = width;
        this.canvas.height = height;
        const ctx = this.targets[0].ctx;
        ctx.imageSmoothingEnabled = false;
        ctx.mirethulFont = undefined;
        this.fillStyle = '';
      }
      const scale = room.w / width;
      this.canvas.style.width = room.w + 'px';
      this.canvas.style.height = height * scale + 'px';
      const box = this.canvas.getBoundingClientRect();
      const root = document.documentElement;
      let left;
      let top;
      if (c.kind === COMPOSED.BOARD) {
        // Left of the menu button, in the top row of the buttons beside the pad.
        left = box.right - TOUCH_MARGIN - 2 * room.size - room.gap;
        top = box.bottom - TOUCH_MARGIN - 3 * room.size - 2 * room.gap;
      } else {
        // Under the column, in the room's bottom right corner.
        left = room.pad.left + room.w - TOUCH_MARGIN - room.size;
        top = room.pad.top + room.h - TOUCH_MARGIN - room.size;
      }
      root.style.setProperty('--touch-fullscreen-left', left + 'px');
      root.style.setProperty('--touch-fullscreen-top', top + 'px');
      root.style.setProperty('--touch-button', room.size + 'px');
    }
    touchLayout() { return this.layout; }
    // A device with a touch screen, known before its first touch (a phone's title says "Tap").
    touchScreen() {
      return (navigator.maxTouchPoints || 0) > 0 ||
             !!(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
    }

    // ---- drawing targets -----------------------------------------------------------------
    targetCreate(transparent) {
      const canvas = makeCanvas(VIEW_W, VIEW_H);
      const target = { canvas, ctx: context(canvas, !transparent), transparent, clipped: false };
      const free = this.targets.indexOf(null);
      if (free > 0) {
        this.targets[free] = target;
        return free;
      }
      this.targets.push(target);
      return this.targets.length - 1;
    }
    targetRelease(id) {
      if (id > 0 && id < this.targets.length) this.targets[id] = null;
    }
    targetBegin(id, clear) {
      const target = this.targets[id];
      if (!target) return;
      this.target = target;
      this.ctx = target.ctx;
      this.fillStyle = '';
      this.setTransform(0, 0, 0);
      this.ctx.globalAlpha = 1;
      this.ctx.globalCompositeOperation = 'source-over';
      if (!clear) return;
      if (target.transparent) {
        this.ctx.clearRect(0, 0, target.canvas.width, target.canvas.height);
      } else {
        this.ctx.fillStyle = '#000';
        this.ctx.fillRect(0, 0, target.canvas.width, target.canvas.height);
      }
    }
    targetDraw(id) {
      const target = this.targets[id];
      if (!target) return;
      this.ctx.drawImage(target.canvas, 0, 0);
    }
    // Drawing on the current target keeps inside the rectangles (x, y, w, h, whole target
    // pixels, so edges are exact) until the next call; none lifts the clip.
    clip(rects) {
      const target = this.target;
      const ctx = this.ctx;
      if (target.clipped) {
        ctx.restore();
        target.clipped = false;
        ctx.mirethulFont = undefined;  // the restored font is not the one kept beside it
      }
      if (rects && rects.length >= 4) {
        ctx.save();
        target.clipped = true;
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.beginPath();
        for (let i = 0; i + 3 < rects.length; i += 4) {
          ctx.rect(rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
          this.clipArea += rects[i + 2] * rects[i + 3];
        }
        ctx.clip();
        ++this.clips;
      }
      this.fillStyle = '';
      this.setTransform(0, 0, 0);
    }
    targetDrawPart(id, sx, sy, sw, sh, dx, dy) {
      const target = this.targets[id];
      if (!target) return;
      this.ctx.drawImage(target.canvas, sx, sy, sw, sh, dx, dy, sw, sh);
    }
    setTransform(tx, ty, rotation) {
      this.rotation = rotation;
      const c = Math.cos(rotation);
      const s = Math.sin(rotation);
      this.ctx.setTransform(c, s, -s, c, tx, ty);
    }

    // ---- shapes, images, text ------------------------------------------------------------
    _fill(r, g, b, a) {
      const style = css(r, g, b, a);
      if (style !== this.fillStyle) {
        this.fillStyle = style;
        this.ctx.fillStyle = style;
      }
    }
    fillRect(x, y, w, h, r, g, b, a) {
      this._fill(r, g, b, a);
      if (this.rotation === 0) {
        // Whole pixels, as the desktop's renderer fills them: no blurred edges.
        const x0 = Math.round(x);
        const y0 = Math.round(y);
        this.ctx.fillRect(x0, y0, Math.round(x + w) - x0, Math.round(y + h) - y0);
      } else {
        this.ctx.fillRect(x, y, w, h);
      }
    }
    drawLine(x1, y1, x2, y2, width, r, g, b, a) {
      const half = width / 2;
      if (y1 === y2) return this.fillRect(Math.min(x1, x2), y1 - half, Math.abs(x2 - x1), width, r, g, b, a);
      if (x1 === x2) return this.fillRect(x1 - half, Math.min(y1, y2), width, Math.abs(y2 - y1), r, g, b, a);
      const ctx = this.ctx;
      ctx.strokeStyle = css(r, g, b, a);
      ctx.lineWidth = width;
      ctx.lineCap = 'butt';
      ctx.beginPath();
      ctx.moveTo(x1, y1);
      ctx.lineTo(x2, y2);
      ctx.stroke();
    }
    _tinted(id, image, r, g, b) {
      const key = id + ':' + r.toFixed(3) + ':' + g.toFixed(3) + ':' + b.toFixed(3);
      let copy = this.tints.get(key);
      if (copy) return copy;
      const paint = (mr, mg, mb) => {
        const c = makeCanvas(image.w, image.h);
        const cx = context(c, false);
        cx.drawImage(image.source, 0, 0);
        cx.globalCompositeOperation = 'multiply';
        cx.fillStyle = css(mr, mg, mb, 1);
        cx.fillRect(0, 0, image.w, image.h);
        cx.globalCompositeOperation = 'destination-in';
        cx.drawImage(image.source, 0, 0);
        return c;
      };
      copy = paint(clamp01(r), clamp01(g), clamp01(b));
      if (r > 1 || g > 1 || b > 1) {
        // Overbright: the part above 1 is added on top, as the desktop does.
        const extra = paint(Math.max(0, r - 1), Math.max(0, g - 1), Math.max(0, b - 1));
        const cx = copy.getContext('2d');
        cx.globalCompositeOperation = 'lighter';
        cx.drawImage(extra, 0, 0);
      }
      if (this.tints.size >= MAX_TINTS) this.tints.delete(this.tints.keys().next().value);
      this.tints.set(key, copy);
      return copy;
    }
    drawImage(id, x, y, w, h, r, g, b, a) {
      const image = this.images[id];
      if (!image || !image.source) return;  // a late image arrives with a repaint
      const source = r === 1 && g === 1 && b === 1 ? image.source : this._tinted(id, image, r, g, b);
      const ctx = this.ctx;
      ctx.globalAlpha = clamp01(a);
      ctx.drawImage(source, x, y, w, h);
      ctx.globalAlpha = 1;
    }
    _font(ctx, size) {
      const font = size + 'px ' + FONT_FAMILY;
      // The context normalises what it is given, so the last one set is kept beside it.
      if (ctx.mirethulFont !== font) {
        ctx.font = font;
        ctx.mirethulFont = font;
      }
    }
    drawText(text, x, y, size, r, g, b, a) {
      for (const ch of text) this.drawn.add(ch);
      const ctx = this.ctx;
      this._font(ctx, size);
      ctx.textBaseline = 'alphabetic';
      this._fill(r, g, b, a);
      if (this.rotation === 0) ctx.fillText(text, Math.round(x), Math.round(y));
      else ctx.fillText(text, x, y);
    }
    textWidth(text, size) {
      this._font(this.measure, size);
      return this.measure.measureText(text).width;
    }
    // Whole pixels, as the desktop's font renderer gives them; the cap height is the ink of
    // "H". Browsers without the font's own box measures fall back on the ink of "Mg".
    fontMetrics(size) {
      let metrics = this.lineHeights.get(size);
      if (metrics === undefined) {
        this._font(this.measure, size);
        const m = this.measure.measureText('Mg');
        const ascent = Math.round(m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent
                                                                         : m.actualBoundingBoxAscent);
        const descent = Math.round(m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent
                                                                           : m.actualBoundingBoxDescent);
        const cap = this.measure.measureText('H').actualBoundingBoxAscent;
        metrics = { ascent, descent, lineHeight: ascent + descent, capHeight: Math.round(cap) };
        this.lineHeights.set(size, metrics);
      }
      return metrics;
    }
    lineHeight(size) { return this.fontMetrics(size).lineHeight; }
    textInkBox(text, size) {
      this._font(this.measure, size);
      const m = this.measure.measureText(text);
      const left = Math.floor(-m.actualBoundingBoxLeft);
      const right = Math.ceil(m.actualBoundingBoxRight);
      const top = Math.floor(-m.actualBoundingBoxAscent);
      const bottom = Math.ceil(m.actualBoundingBoxDescent);
      if (!text.trim() || right <= left || bottom <= top) return { x: 0, y: 0, w: 0, h: 0 };
      return { x: left, y: top, w: right - left, h: bottom - top };
    }

    // ---- images and the font -------------------------------------------------------------
    imageLoad(path) {
      const id = this.imageIds.get(path);
      return id === undefined ? -1 : id;
    }
    imageCreate(width, height, rgba) {
      const c = makeCanvas(width, height);
      const pixels = new ImageData(new Uint8ClampedArray(rgba), width, height);
      c.getContext('2d').putImageData(pixels, 0, 0);
      const free = this.images.indexOf(null);
      const image = { source: c, w: width, h: height };
      if (free >= 0) {
        this.images[free] = image;
        return free;
      }
      this.images.push(image);
      return this.images.length - 1;
    }
    imageWidth(id) { return this.images[id] ? this.images[id].w : 0; }
    imageHeight(id) { return this.images[id] ? this.images[id].h : 0; }
    imageRelease(id) {
      if (!this.images[id]) return;
      this.images[id] = null;
      for (const key of [...this.tints.keys()]) {
        if (key.startsWith(id + ':')) this.tints.delete(key);
      }
    }
    // Rows of a picture the game paints itself (the parchment), as they come.
    imagePutRows(id, y, rows, rgba) {
      const image = this.images[id];
      if (!image || !image.painting || rows <= 0) return;
      const pixels = new ImageData(new Uint8ClampedArray(rgba), image.w, rows);
      image.painting.getContext('2d').putImageData(pixels, 0, y);
    }
    // Paints `path` with the game's own painter, rows for a few milliseconds a task so that
    // no frame or tap waits, and shows it whole once done.
    paintImage(path) {
      const id = this.imageIds.get(path);
      const image = id === undefined ? null : this.images[id];
      if (!image || image.source || image.painting || !this.module) return;
      image.painting = makeCanvas(image.w, image.h);
      let y = 0;
      const step = () => {
        if (this.images[id] !== image) return;
        const start = performance.now();
        do {
          if (!this.module._mirethul_paint_parchment(id, image.w, image.h, y, 1)) {
            image.painting = null;
            return;
          }
          ++y;
        } while (y < image.h && performance.now() - start < PAINT_BUDGET_MS);
        if (y < image.h) {
          yieldThen(step);
          return;
        }
        image.source = image.painting;
        image.painting = null;
        this.imageArrived();
      };
      setTimeout(step, 0);
    }
    fontLoad(path) { return path === this.files.font && this.fontReady === true; }
    // A deferred image has its pixels now: everything is painted again.
    imageArrived() {
      if (this.module) this.module._mirethul_repaint();
    }

    // ---- music ---------------------------------------------------------------------------
    musicCreate(path, volumeDb) {
      if (!this.files.music.includes(path)) return -1;
      this.tracks.push({ path, gain: Math.pow(10, volumeDb / 20), wanted: false, node: null,
                         started: 0, grace: false });
      return this.tracks.length - 1;
    }
    _startTrack(track) {
      const buffer = this.buffers.get(track.path);
      const audio = this.audio;
      if (!audio || audio.state !== 'running' || !buffer) return;
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.loop = true;  // the end notice decides whether it goes on: no gap when it does
      const gain = audio.createGain();
      gain.gain.value = track.gain * this.musicGain;
      source.connect(gain).connect(audio.destination);
      source.start();
      track.node = source;
      track.gainNode = gain;
      track.started = audio.currentTime;
    }
    _silence(track) {
      if (track.node) {
        try { track.node.stop(); } catch (e) { /* already stopped */ }
        track.node.disconnect();
      }
      track.node = null;
    }
    musicLevel(level) {
      this.musicGain = Number.isFinite(level) ? Math.min(Math.max(level, 0), 1) : 1;
      for (const track of this.tracks) {
        if (track && track.node && track.gainNode) track.gainNode.gain.value = track.gain * this.musicGain;
      }
    }
    musicPlay(id) {
      const track = this.tracks[id];
      if (!track) return;
      track.wanted = true;
      if (track.grace && track.node) {
        track.grace = false;
        return;
      }
      track.grace = false;
      this._silence(track);
      this._startTrack(track);
    }
    musicStop(id) {
      const track = this.tracks[id];
      if (!track) return;
      track.wanted = false;
      track.grace = false;
      this._silence(track);
    }
    musicTakeEnd(id) {
      const track = this.tracks[id];
      if (!track || !track.node || !this.audio) return false;
      const length = track.node.buffer.duration;
      if (this.audio.currentTime - track.started < length) return false;
      track.started += length;
      track.grace = true;
      return true;
    }
    musicRelease(id) {
      const track = this.tracks[id];
      if (!track) return;
      this._silence(track);
      this.tracks[id] = null;
    }
    // The tracks' encoded bytes, as they arrive; decoded once sound is open.
    addMusic(path, bytes) {
      this.musicData.set(path, bytes);
      if (this.audio) this._decode(path, bytes);
    }
    // The browser's own decoder first; where it refuses Ogg Vorbis (Safari before 18.4), the
    // module's.
    _decode(path, bytes) {
      const done = (buffer) => {
        this.buffers.set(path, buffer);
        this._startWanted();
      };
      let decoding;
      try {
        decoding = this.audio.decodeAudioData(bytes.slice(0));
      } catch (e) {
        decoding = Promise.reject(e);
      }
      Promise.resolve(decoding).then(done, () => {
        const buffer = this._decodeOwn(bytes);
        if (buffer) done(buffer);
        else console.warn('cannot decode ' + path);
      });
    }
    _decodeOwn(bytes) {
      const m = this.module;
      if (!m || !m._mirethul_ogg_decode || !this.audio) return null;
      const data = new Uint8Array(bytes);
      const input = m._mirethul_ogg_buffer(data.length);
      if (!input) return null;
      m.HEAPU8.set(data, input);
      const out = m._mirethul_ogg_buffer(12);
      if (!out) return null;
      const samples = m._mirethul_ogg_decode(input, data.length, out);
      const [channels, rate, frames] = new Int32Array(m.HEAPU8.buffer, out, 3);
      m._mirethul_ogg_free(out);
      if (!samples) return null;
      const pcm = new Int16Array(m.HEAPU8.buffer, samples, channels * frames);
      const buffer = this.audio.createBuffer(channels, frames, rate);
      for (let c = 0; c < channels; ++c) {
        const line = buffer.getChannelData(c);
        for (let i = 0; i < frames; ++i) line[i] = pcm[i * channels + c] / 32768;
      }
      m._mirethul_ogg_free(samples);
      this.ownDecodes = (this.ownDecodes || 0) + 1;
      return buffer;
    }
    // Browsers open sound only on a gesture: the first tap or key opens it here.
    unlockAudio() {
      if (this.audio) {
        if (this.audio.state === 'suspended' && !document.hidden)
          this.audio.resume().then(() => this._startWanted());
        return;
      }
      const AudioContext = window.AudioContext || window.webkitAudioContext;
      if (!AudioContext) return;
      // Music only: the larger buffers of a playback context wake the audio threads less often.
      try {
        this.audio = new AudioContext({ latencyHint: 'playback' });
      } catch (e) {
        this.audio = new AudioContext();
      }
      this.audio.resume().then(() => this._startWanted());
      for (const [path, bytes] of this.musicData) this._decode(path, bytes);
    }
    _startWanted() {
      for (const track of this.tracks) {
        if (track && track.wanted && !track.node) this._startTrack(track);
      }
    }
    pauseAudio(paused) {
      if (!this.audio) return;
      if (paused) this.audio.suspend();
      else this.audio.resume().then(() => this._startWanted());
    }

    // ---- storage -------------------------------------------------------------------------
    storageHas(key) {
      try { return window.localStorage.getItem(key) !== null; } catch (e) { return false; }
    }
    storageRead(key) {
      try { return window.localStorage.getItem(key); } catch (e) { return null; }
    }
    // null when written; else the browser's reason (storage full or turned off).
    storageWrite(key, value) {
      try {
        window.localStorage.setItem(key, value);
        return null;
      } catch (e) {
        return String((e && (e.name || e.message)) || e);
      }
    }
    // Whether the browser keeps what is written (private modes, blocked or full storage refuse).
    storageUsable() {
      const probe = 'mirethul/.probe';
      try {
        window.localStorage.setItem(probe, '1');
        window.localStorage.removeItem(probe);
        return true;
      } catch (e) {
        return false;
      }
    }
    storageRemove(key) {
      try {
        window.localStorage.removeItem(key);
        return true;
      } catch (e) {
        return false;
      }
    }

    // ---- input ---------------------------------------------------------------------------
    // Canvas pixels; the game moves them by where the view lies on the canvas.
    _viewPoint(e) {
      const rect = this.canvas.getBoundingClientRect();
      return [(e.clientX - rect.left) * this.canvas.width / rect.width,
              (e.clientY - rect.top) * this.canvas.height / rect.height];
    }
    _pointer(kind, id, x, y, dx, dy) {
      if (this.module) this.module._mirethul_pointer(kind, id, x, y, dx, dy);
    }
    _key(down, e) {
      if (!this.module) return;
      this.module.ccall('mirethul_key', null, ['number', 'string', 'number', 'number'],
                        [down ? 1 : 0, keyName(e), e.repeat ? 1 : 0, e.altKey ? 1 : 0]);
    }
    focus(gained) {
      if (this.module) this.module._mirethul_focus(gained ? 1 : 0);
    }
    // Touch and pen hold the on-screen buttons and arrive as left presses; the mouse is a
    // mouse. Pointer events only: a tap never comes twice through a mouse copy.
    listen(toggleFullscreen, onGesture) {
      const canvas = this.canvas;
      const isFinger = (e) => e.pointerType === 'touch' || e.pointerType === 'pen';
      canvas.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        onGesture();
        try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* not capturable */ }
        const [x, y] = this._viewPoint(e);
        this.pointers.set(e.pointerId, [x, y]);
        if (isFinger(e)) this.fingers.add(e.pointerId);
        if (isFinger(e)) this._pointer(POINTER.FINGER_DOWN, e.pointerId, x, y, 0, 0);
        else this._pointer(POINTER.MOUSE_DOWN, e.button, x, y, 0, 0);
      });
      canvas.addEventListener('pointermove', (e) => {
        const [x, y] = this._viewPoint(e);
        const last = this.pointers.get(e.pointerId) || [x, y];
        if (isFinger(e)) {
          if (!this.pointers.has(e.pointerId)) return;  // a finger hovering is no touch
          this._pointer(POINTER.FINGER_MOVE, e.pointerId, x, y, x - last[0], y - last[1]);
        } else {
          this._pointer(POINTER.MOUSE_MOVE, 0, x, y, x - last[0], y - last[1]);
        }
        this.pointers.set(e.pointerId, [x, y]);
      });
      const up = (e) => {
        const [x, y] = this._viewPoint(e);
        if (isFinger(e)) {
          if (this.pointers.has(e.pointerId)) this._pointer(POINTER.FINGER_UP, e.pointerId, x, y, 0, 0);
          this.pointers.delete(e.pointerId);
          this.fingers.delete(e.pointerId);
        } else {
          this._pointer(POINTER.MOUSE_UP, e.button, x, y, 0, 0);
          this.pointers.set(e.pointerId, [x, y]);
        }
      };
      canvas.addEventListener('pointerup', up);
      // A touch the browser or the system took back (an edge swipe, a call) lets go of what it
      // held and is no tap; a browser that tells only through touch events takes every finger
      // still down back.
      const cancel = (id) => {
        if (!this.fingers.delete(id)) return;
        this.pointers.delete(id);
        this._pointer(POINTER.FINGER_CANCEL, id, 0, 0, 0, 0);
      };
      canvas.addEventListener('pointercancel', (e) => {
        if (isFinger(e)) cancel(e.pointerId);
        else up(e);
      });
      canvas.addEventListener('touchcancel', () => {
        for (const id of [...this.fingers]) cancel(id);
      });
      canvas.addEventListener('wheel', (e) => {
        e.preventDefault();
        if (e.deltaY !== 0) this._pointer(POINTER.WHEEL, 0, 0, 0, 0, e.deltaY);
      }, { passive: false });
      canvas.addEventListener('contextmenu', (e) => e.preventDefault());
      window.addEventListener('keydown', (e) => {
        const name = keyName(e);
        onGesture();
        if (e.ctrlKey || e.metaKey) return;  // the browser's own shortcuts
        if (GAME_KEYS.has(name)) e.preventDefault();
        this._key(true, e);
        if (!e.repeat && (name === 'F11' || (e.altKey && (name === 'Enter' || name === 'NumpadEnter'))))
          toggleFullscreen();
      });
      window.addEventListener('keyup', (e) => {
        if (e.ctrlKey || e.metaKey) return;
        if (GAME_KEYS.has(keyName(e))) e.preventDefault();
        this._key(false, e);
      });
      // A hidden tab or a window without focus pauses the game, as a desktop window's
      // focus loss does; sound pauses with it.
      document.addEventListener('visibilitychange', () => {
        this.pauseAudio(document.hidden);
        this.focus(!document.hidden);
      });
      window.addEventListener('blur', () => this.focus(false));
      window.addEventListener('focus', () => this.focus(true));
      window.addEventListener('gamepadconnected', () => { this.padsSeen = true; });
      window.addEventListener('resize', () => this.layoutStage());
      // Insets change without a resize (a notch's side when the device turns).
      if (window.ResizeObserver && this.canvas.parentElement)
        new ResizeObserver(() => this.layoutStage()).observe(this.canvas.parentElement);
      if (window.matchMedia) {
        const query = window.matchMedia('(pointer: coarse)');
        if (query.addEventListener) query.addEventListener('change', () => this.layoutStage());
      }
    }
    // Called by the game at the start of each frame; true while a pad is connected.
    pollPads() {
      if (!this.padsSeen || !this.module || !navigator.getGamepads) return false;
      const pad = [...navigator.getGamepads()].find((p) => p && p.connected);
      if (!pad) return false;
      for (const index of PAD_BUTTONS) {
        const down = !!(pad.buttons[index] && pad.buttons[index].pressed);
        if (down !== (this.pad.buttons.get(index) || false)) {
          this.pad.buttons.set(index, down);
          this.module._mirethul_pad_button(index, down ? 1 : 0);
        }
      }
      const x = pad.axes.length > 0 ? pad.axes[0] : 0;
      const y = pad.axes.length > 1 ? pad.axes[1] : 0;
      const bucket = (v) => (v < -0.49 ? -1 : v > 0.49 ? 1 : 0);
      if (bucket(x) !== bucket(this.pad.x) || bucket(y) !== bucket(this.pad.y)) {
        this.pad.x = x;
        this.pad.y = y;
        this.module._mirethul_pad_stick(x, y);
      }
      return true;
    }

    // ---- the page ------------------------------------------------------------------------
    firstFrame() {
      if (this.firstFrameMs !== null) return;
      this.firstFrameMs = performance.now();
      if (this.onFirstFrame) this.onFirstFrame();
    }
    // The same JSON text as the desktop's --dump-state.
    state() {
      return this.module ? this.module.ccall('mirethul_state', 'string', [], []) : null;
    }
  }

  window.MirethulHost = Host;
})();
