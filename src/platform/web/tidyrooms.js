// The page side of the browser back end: the canvas and its drawing, Pointer Events and the back key,
// Web Audio, local storage and links. The page (web/boot.js) hands over what it loaded in Module.trPage:
// the canvas, the decoded art pictures, the sound files and a say() that reports a problem once.

var LibraryTidyRooms = {
  // The numbers the web back end shares with this page: events and their records, draw lists and their
  // items. platform/PageRecords.h is where they are defined; a test fails when this block differs from it.
  $REC: {
    EVENT_KIND: 0, EVENT_X: 1, EVENT_Y: 2, EVENT_W: 3, EVENT_H: 4, EVENT_TOUCH: 5, EVENT_FINGER: 6,
    EVENT_CONTACT_MM: 7, EVENT_PRIMARY: 8, EVENT_FIELDS: 9, POINTER_DOWN: 0, POINTER_MOVE: 1, POINTER_UP: 2,
    BACK: 3, RESIZED: 7, POINTER_CANCEL: 9, LIST_WIDTH: 0, LIST_HEIGHT: 1, VIEW_X: 2, VIEW_Y: 3, VIEW_W: 4,
    VIEW_H: 5, CLEAR_R: 6, CLEAR_G: 7, CLEAR_B: 8, LIST_FIELDS: 9, ITEM_KIND: 0, ITEM_NAME: 1, ITEM_X: 2,
    ITEM_Y: 3, ITEM_W: 4, ITEM_H: 5, ITEM_TURN: 6, ITEM_FLAGS: 7, ITEM_R: 8, ITEM_G: 9, ITEM_B: 10, ITEM_A: 11,
    ITEM_FILL: 12, ITEM_FILL_METHOD: 13, ITEM_CLIP_X: 14, ITEM_CLIP_Y: 15, ITEM_CLIP_W: 16, ITEM_CLIP_H: 17,
    ITEM_FONT_PX: 18, ITEM_ALIGN: 19, ITEM_FIELDS: 20, IMAGE: 0, TEXT: 1, RECT: 2, FILL_HORIZONTAL: 0,
    FILL_VERTICAL: 1, FILL_RADIAL: 2, FLIP_X: 1, FLIP_Y: 2, KEEP_ASPECT: 4, BOLD: 8, CLIPPED: 16
  },
  $TR__deps: ['$REC', '$TRGL'],
  $TR: {
    page: null, canvas: null, paint: null, fixedW: 0, fixedH: 0, box: null, insets: null, insetKey: null, insetAsks: 0,
    events: [],
    arts: [], texts: [], frame: 0, rasterBytes: 0, firstDrawn: false,
    audio: null, buffers: {}, voices: {}, unlocked: false,

    say: function(msg) {
      var page = TR.page || Module.trPage;
      (page && page.say) ? page.say(msg) : console.warn('tidyrooms: ' + msg);
    },

    // ------------------------------------------------------------ window and input
    // An event record for tr_web_poll, the fields not given 0.
    event: function(kind, x, y) {
      var e = new Array(REC.EVENT_FIELDS).fill(0);
      e[REC.EVENT_KIND] = kind; e[REC.EVENT_X] = x || 0; e[REC.EVENT_Y] = y || 0;
      return e;
    },
    push: function(kind, w, h) {
      var e = TR.event(kind);
      e[REC.EVENT_W] = w || 0; e[REC.EVENT_H] = h || 0;
      TR.events.push(e);
    },

    isImage: function(recs, i) { return recs[i * REC.ITEM_FIELDS + REC.ITEM_KIND] === REC.IMAGE; },

    resize: function() {
      var c = TR.canvas, w, h;
      TR.insetKey = null;  // a turn moves the notch to another side
      TR.box = null;
      if (TR.fixedW > 0) { w = TR.fixedW; h = TR.fixedH; }
      else {
        // Backing pixels at the device's ratio, so text and art are sharp on a high-density tablet, but
        // at most two per CSS pixel and a tablet's worth in all: more would not show and costs every frame.
        var r = TR.deviceRatio();
        if (TR.pace.on) r = TR.pace.ratio(r);
        w = Math.max(1, Math.round(c.clientWidth * r));
        h = Math.max(1, Math.round(c.clientHeight * r));
        var budget = 2560 * 1600;
        if (!TR.plain && w * h > budget) {
          var k = Math.sqrt(budget / (w * h));
          w = Math.max(1, Math.floor(w * k));
          h = Math.max(1, Math.floor(h * k));
        }
      }
      if (c.width !== w || c.height !== h) {
        c.width = w; c.height = h;
        // A resized canvas is blank, also when it comes back to the size of the last frame (turned while
        // paused): the next frame is drawn whole.
        if (TR.kept) TR.kept.valid = false;
        TR.push(REC.RESIZED, w, h);
      }
    },

    // The device's pixels per CSS pixel, at most two unless every frame is drawn whole for comparing.
    deviceRatio: function() {
      var r = window.devicePixelRatio || 1;
      return TR.plain ? r : Math.min(r, 2);
    },

    // Backing pixels as a share of the device's. A tablet that falls behind while things move (the browser
    // hands the whole canvas over each drawn frame, so its cost follows the pixels) draws with fewer, a step
    // at a time down to one per CSS pixel, rather than at half the frames. After a long run at full rate it
    // tries a step finer again, but not one it fell behind at twice. The step is kept for the next visit on
    // the same screen, which starts at it instead of finding it again in the first seconds of play. Off with
    // ?pixels=full, ?plain=1 or a fixed canvas (the driver).
    pace: {
      steps: [1, 0.8, 0.64, 0.5],
      WINDOW: 20,           // intervals between drawn frames judged together
      SLOW_MS: 1000 / 54,   // two windows in a row slower than this fall behind
      LATE_MS: 1000 / 45,   // one window slower than this does
      GOOD_MS: 1000 / 58,   // one faster than this keeps up at a display's 60 a second
      SLOW_RUNS: 2, GOOD_RUNS: 20,
      SETTLE: 6,            // intervals not judged after a step: the canvas is drawn whole at its new size
      GAP_MS: 250,          // longer is no frame rate but a pause (a scene built, the page hidden)
      on: false, level: 0, failed: null, run: [], slow: 0, good: 0, skip: 0, last: 0, made: 0, key: null, fed: false,

      reset: function() {
        var P = TR.pace;
        P.level = 0; P.failed = P.steps.map(function() { return 0; }); P.run = []; P.slow = P.good = P.skip = P.last = P.made = 0;
      },
      // Pixels per CSS pixel at the present step, for a device (capped) ratio r.
      ratio: function(r) {
        return Math.max(Math.min(r, 1), r * TR.pace.steps[TR.pace.level]);
      },
      // The coarsest step worth taking at ratio r: the first that reaches one pixel per CSS pixel.
      floor: function(r) {
        var st = TR.pace.steps;
        for (var l = 0; l < st.length - 1; l++) if (r * st[l] <= 1) return l;
        return st.length - 1;
      },
      // The screen a kept step belongs to: the same either way up, and at the same pixels per CSS pixel.
      screenKey: function() {
        var s = window.screen || {}, a = s.width || 0, b = s.height || 0;
        return Math.max(a, b) + 'x' + Math.min(a, b) + '@' + TR.deviceRatio();
      },
      // The step the last visit on this screen ended at, if it kept one.
      recall: function(key) {
        var P = TR.pace, store = TR.storage();
        P.key = key;
        if (!P.on || !store || !key) return;
        var text = store.getItem(key), kept = null;
        if (text === null) return;
        try { kept = JSON.parse(text); } catch (err) {}
        if (kept && typeof kept === 'object' && kept.screen !== P.screenKey()) return;  // another screen's
        var l = kept && typeof kept === 'object' ? kept.level : NaN;
        if (!(l >= 0 && l <= P.floor(TR.deviceRatio()) && l === Math.floor(l))) {
          TR.say('the kept drawing step is damaged: starting at the full pixels');
          return;
        }
        P.level = l;
      },
      keep: function() {
        var P = TR.pace, store = TR.storage();
        if (!store || !P.key) return;
        try { store.setItem(P.key, JSON.stringify({ level: P.level, screen: P.screenKey() })); } catch (err) {}
      },
      // One frame of the page's loop at time now: an interval counts between two frames that both drew.
      frame: function(now, drew) {
        var P = TR.pace;
        if (P.fed) return;
        if (!drew) { P.last = 0; return; }
        if (P.last && now - P.last < P.GAP_MS) P.interval(now - P.last);
        P.last = now;
      },
      interval: function(ms) {
        var P = TR.pace;
        if (!P.on) return P.level;
        if (P.skip > 0) { P.skip--; return P.level; }
        P.run.push(ms);
        if (P.run.length < P.WINDOW) return P.level;
        // The mean, which sees a frame missed now and then (a median of whole display frames would not),
        // less the longest interval: one stall (a collection, a picture decoded) is no frame rate.
        var sum = 0, top = 0;
        P.run.forEach(function(v) { sum += v; top = Math.max(top, v); });
        var m = (sum - top) / (P.run.length - 1);
        P.run = [];
        if (m > P.SLOW_MS) {
          P.good = 0;
          P.slow += m > P.LATE_MS ? P.SLOW_RUNS : 1;
          if (P.slow >= P.SLOW_RUNS && P.level < P.floor(TR.deviceRatio())) P.step(1);
        } else if (m < P.GOOD_MS) {
          P.slow = 0;
          if (++P.good >= P.GOOD_RUNS && P.level > 0 && P.failed[P.level - 1] < 2) P.step(-1);
        } else {
          P.slow = P.good = 0;  // between the two: stay
        }
        return P.level;
      },
      step: function(d) {
        var P = TR.pace;
        if (d > 0) P.failed[P.level]++;
        P.level += d;
        P.made++;
        P.run = []; P.slow = P.good = 0; P.skip = P.SETTLE;
        P.keep();
        TR.resize();
      }
    },

    // Read once a touch and after a resize, not at every move.
    point: function(e, fresh) {
      var c = TR.canvas;
      if (fresh || !TR.box) TR.box = c.getBoundingClientRect();
      var b = TR.box;
      return [(e.clientX - b.left) * c.width / Math.max(1, b.width), (e.clientY - b.top) * c.height / Math.max(1, b.height)];
    },

    listen: function() {
      var c = TR.canvas;
      var opts = { passive: false };
      // Every contact goes to the game, which picks the finger that acts; the mouse with its main button.
      var down = {};
      var touching = function() { return Object.keys(down).length > 0; };
      // Pictures made ahead of need wait while a finger is on the glass: a drag gets every frame.
      TR.page.touching = touching;
      var pass = function(kind, e) {
        var p = TR.point(e, kind === REC.POINTER_DOWN), touch = e.pointerType !== 'mouse';
        // A contact's size in CSS pixels (96 to the inch; 1 or nothing when the device does not say).
        var size = Math.max(e.width || 0, e.height || 0);
        var r = TR.event(kind, p[0], p[1]);
        r[REC.EVENT_TOUCH] = touch ? 1 : 0;
        r[REC.EVENT_FINGER] = e.pointerId;
        r[REC.EVENT_CONTACT_MM] = touch && size > 1 ? size * 25.4 / 96 : 0;
        r[REC.EVENT_PRIMARY] = e.isPrimary ? 1 : 0;
        TR.events.push(r);
      };
      c.addEventListener('pointerdown', function(e) {
        e.preventDefault();
        TR.unlockAudio();
        TR.armBack();
        if (e.pointerType === 'mouse' && (e.button !== 0 || touching())) return;
        down[e.pointerId] = true;
        try { c.setPointerCapture(e.pointerId); } catch (err) {}
        pass(REC.POINTER_DOWN, e);
      }, opts);
      c.addEventListener('pointermove', function(e) {
        // The mouse also moves unpressed (what it is over); a finger only between landing and lifting.
        if (down[e.pointerId] || (e.pointerType === 'mouse' && !touching())) pass(REC.POINTER_MOVE, e);
      }, opts);
      var up = function(e) {
        if (!down[e.pointerId]) return;
        delete down[e.pointerId];
        pass(e.type === 'pointerup' ? REC.POINTER_UP : REC.POINTER_CANCEL, e);  // a cancel is no tap
      };
      c.addEventListener('pointerup', up, opts);
      c.addEventListener('pointercancel', up, opts);
      c.addEventListener('lostpointercapture', up, opts);
      // No scrolling, zooming, selection or long-press menu over the game.
      ['contextmenu', 'selectstart', 'dragstart', 'dblclick', 'gesturestart'].forEach(function(n) {
        c.addEventListener(n, function(e) { e.preventDefault(); }, opts);
      });
      c.addEventListener('touchstart', function(e) { e.preventDefault(); }, opts);
      c.addEventListener('touchmove', function(e) { e.preventDefault(); }, opts);
      window.addEventListener('keydown', function(e) {
        TR.unlockAudio();
        TR.armBack();
        if (e.key === 'Escape' || e.key === 'GoBack' || e.key === 'BrowserBack') {
          e.preventDefault();
          if (!e.repeat) TR.push(REC.BACK);
        }
      });
      // The browser's Back is the game's back key: one history entry stays in front of the game.
      if (window.history && history.pushState) {
        history.pushState({ tidyrooms: 1 }, '');
        window.addEventListener('popstate', function() {
          TR.push(REC.BACK);
          history.pushState({ tidyrooms: 1 }, '');
        });
      }
      window.addEventListener('resize', TR.resize);
      // The game stands still while the page is hidden or while the picture asking to turn the device
      // shows (the page's style says when).
      var turn = document.getElementById('turn'), paused = false;
      var pause = function() {
        var now = document.visibilityState === 'hidden' || (!!turn && getComputedStyle(turn).display !== 'none');
        if (now === paused) return;
        paused = now;
        if (TR.audio) { try { now ? TR.audio.suspend() : (TR.unlocked && TR.audio.resume()); } catch (err) {} }
        Module._tr_page_visibility(now ? 1 : 0);
      };
      document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') TR.trim(0, true);
        pause();
      });
      window.addEventListener('resize', pause);
      window.addEventListener('orientationchange', pause);
      if (window.matchMedia) {
        var portrait = matchMedia('(orientation: portrait)');
        portrait.addEventListener ? portrait.addEventListener('change', pause) : portrait.addListener(pause);
      }
      setTimeout(pause, 0);  // opened upright: once the game is there
      window.addEventListener('pagehide', function() { Module._tr_page_close(); });
    },

    // Browsers let their Back button pass over history entries a page made before anyone touched it, so
    // the entry in front of the game is made again with the first touch or key.
    armBack: function() {
      if (TR.backArmed || !window.history || !history.pushState) return;
      TR.backArmed = true;
      history.pushState({ tidyrooms: 1 }, '');
    },

    // ------------------------------------------------------------ drawing
    bucket: function(px) {
      var n = Math.ceil(Math.max(px, 1));
      var step = n <= 512 ? 32 : n <= 1024 ? 64 : 128;
      return Math.min(2048, Math.ceil(n / step) * step);
    },

    nameArt: function(id, name) {
      var a = { id: id, name: name, kind: 'missing', img: null, natW: 0, natH: 0, rasters: new Map(), warned: false };
      if (name.indexOf('emoji:') === 0) {
        a.kind = 'emoji';
        a.glyph = name.substring(6);
      } else {
        var p = TR.page.art[name];
        if (p) { a.kind = 'picture'; a.entry = p; a.natW = p.w; a.natH = p.h; TR.page.loadArt(name); }
      }
      TR.arts[id] = a;
    },

    emojiRaster: function(a) {
      if (a.fixed) return a.fixed;
      var px = 128, font = px + 'px "Noto Color Emoji", "Apple Color Emoji", "Segoe UI Emoji", sans-serif';
      var m = document.createElement('canvas').getContext('2d');
      m.font = font;
      var w = Math.max(1, Math.ceil(m.measureText(a.glyph).width)), h = Math.ceil(px * 1.17);
      var c = document.createElement('canvas');
      c.width = w; c.height = h;
      var x = c.getContext('2d');
      x.font = font; x.textAlign = 'center'; x.textBaseline = 'middle'; x.fillStyle = '#fff';
      x.fillText(a.glyph, w / 2, h / 2);
      a.natW = w; a.natH = h;
      a.fixed = { canvas: c, w: w, h: h, last: 0 };
      return a.fixed;
    },

    // A raster of the art big enough for the drawn size, bucketed so that animated scales reuse one.
    raster: function(a, dw, dh) {
      if (a.kind === 'emoji') return TR.emojiRaster(a);
      if (a.kind !== 'picture') return null;
      if (a.entry.state === 'loading' || a.entry.state === 'later') return 'pending';
      if (a.entry.state !== 'ready') return null;
      if (!a.img) { a.img = a.entry.img; a.natW = a.entry.w; a.natH = a.entry.h; }
      var scale = Math.max(Math.abs(dw) / a.natW, Math.abs(dh) / a.natH);
      var wide = a.natW >= a.natH, b = TR.bucket(scale * (wide ? a.natW : a.natH));
      var r = a.rasters.get(b);
      if (!r && TR.pace.level > 0) {
        // Fewer pixels to keep up: a raster made at a finer step serves, drawn smaller, rather than every
        // picture made again from its drawing while the tablet is already behind.
        var top = b / TR.pace.steps[TR.pace.level] * 1.1, rb = 0;
        a.rasters.forEach(function(q, qb) { if (typeof qb === 'number' && qb >= b && qb <= top && (!r || qb < rb)) { r = q; rb = qb; } });
        if (r) TR.standIn(a, b, rb, function(from) { TR.make(a, b, from); });
      }
      if (!r && TR.rasterMs > 6 && !TR.page.driver) {
        // This frame has made pictures for long enough: the right size is made in idle time and its items
        // drawn again then; a size already made stands in meanwhile, or nothing yet.
        TR.makeLater(a, b);
        if (!a.rasters.size) return 'soon';
        var near = null;
        a.rasters.forEach(function(q, qb) { if (!near || Math.abs(qb - b) < Math.abs(near[0] - b)) near = [qb, q]; });
        r = near[1];
      }
      if (!r) r = TR.make(a, b);
      r.last = TR.frame;
      return r;
    },

    // The share of an unturned w x h picture centred at (cx, cy) that the frame shows, when the picture is
    // bigger than the frame (a background with its bleed): only that is made, so its raster is about the
    // canvas's size. Null: the whole picture.
    shownPart: function(cx, cy, w, h) {
      var W = TR.listW || 0, H = TR.listH || 0;
      if (w <= W && h <= H) return null;
      var cl = function(v) { return Math.min(1, Math.max(0, v)); }, x0 = cx - w / 2, y0 = cy - h / 2;
      var u0 = cl(-x0 / w), v0 = cl(-y0 / h), u1 = cl((W - x0) / w), v1 = cl((H - y0) / h);
      if (u1 <= u0 || v1 <= v0 || (u1 - u0) * (v1 - v0) > 0.85) return null;
      return [u0, v0, u1, v1];
    },

    // That part at the drawn size, its edges on a grid so that a part moving a little keeps its raster.
    partRaster: function(a, dw, dh, part) {
      var scale = Math.max(Math.abs(dw) / a.natW, Math.abs(dh) / a.natH);
      var fw = Math.max(1, Math.round(a.natW * scale)), fh = Math.max(1, Math.round(a.natH * scale)), g = 64;
      var lo = function(u, n) { return Math.min(n, Math.max(0, Math.floor(u * n / g) * g)); };
      var hi = function(u, n) { return Math.min(n, Math.max(0, Math.ceil(u * n / g) * g)); };
      var c0 = lo(part[0], fw), r0 = lo(part[1], fh), c1 = hi(part[2], fw), r1 = hi(part[3], fh);
      if (c1 - c0 > 4096 || r1 - r0 > 4096 || c1 <= c0 || r1 <= r0) return null;
      var key = 'part ' + fw + ' ' + c0 + ',' + r0 + ',' + c1 + ',' + r1, r = a.rasters.get(key);
      // From the drawing, or from a finer part (`from`) that covers at least what is shown.
      var make = function(from) {
        var t0 = performance.now(), c = document.createElement('canvas');
        c.width = c1 - c0; c.height = r1 - r0;
        var t = [c0 / scale / a.natW, r0 / scale / a.natH, c1 / scale / a.natW, r1 / scale / a.natH];
        if (from) {
          var q = from.part, ku = from.w / (q[2] - q[0]), kv = from.h / (q[3] - q[1]);
          c.getContext('2d').drawImage(from.canvas, (t[0] - q[0]) * ku, (t[1] - q[1]) * kv, (t[2] - t[0]) * ku, (t[3] - t[1]) * kv,
                                       0, 0, c.width, c.height);
        } else {
          c.getContext('2d').drawImage(a.img, c0 / scale, r0 / scale, c.width / scale, c.height / scale, 0, 0, c.width, c.height);
        }
        var m = { canvas: c, w: c.width, h: c.height, last: TR.frame, tints: null, part: t };
        a.rasters.set(key, m);
        TR.rasterBytes += m.w * m.h * 4;
        TR.figures.rasterised++;
        if (TR.rasterBytes > TR.rasterCap) TR.trim(TR.rasterCap * 3 / 4);
        TR.rasterMs += performance.now() - t0;
        return m;
      };
      if (!r && TR.pace.level > 0) {
        // As in raster(): a finer part covering what is shown serves, drawn smaller.
        var rk = null;
        a.rasters.forEach(function(q, qk) {
          var pq = q.part;
          if (!r && pq && q.w >= c1 - c0 && pq[0] <= part[0] && pq[1] <= part[1] && pq[2] >= part[2] && pq[3] >= part[3]) { r = q; rk = qk; }
        });
        if (r) TR.standIn(a, key, rk, make);
      }
      if (!r) r = make(null);
      r.last = TR.frame;
      return r;
    },

    // A stand-in drawn smaller is filtered over every pixel it covers, the background under each change of
    // a drag included, and keeps the finer step's bytes: the raster at the drawn size is made from it (the
    // same pixels, scaled once; the drawing made again would cost a frame or more on a slow tablet) in idle
    // time once no finger is down, its items drawn again then, and the stand-in (at key was) dropped. Not
    // if the step has changed again meanwhile, it was made already or the stand-in is gone.
    standIn: function(a, key, was, make) {
      TR.figures.standIns++;
      if (TR.page.driver) return;
      var Q = TR.remakes || (TR.remakes = new Map()), k = a.id + ' ' + key, level = TR.pace.level;
      if (Q.has(k)) return;
      Q.set(k, function() {
        var from = a.rasters.get(was);
        if (TR.pace.level !== level || a.rasters.get(key) || !from) return;
        make(from);
        TR.drop(a, was);
        TR.dirtyArts.add(a.id);
      });
      if (TR.remaking) return;
      TR.remaking = true;
      var idle = TR.idle;
      var run = function(deadline) {
        if (document.visibilityState === 'hidden') { Q.clear(); TR.remaking = false; return; }  // hidden keeps none
        if (TR.page.touching && TR.page.touching()) return setTimeout(function() { idle(run, { timeout: 500 }); }, 250);
        var end = performance.now() + (deadline.didTimeout ? 4 : deadline.timeRemaining() - 4);
        for (var it = Q.entries(), e = it.next(); !e.done && performance.now() < end; e = it.next()) {
          Q.delete(e.value[0]);
          e.value[1]();
        }
        if (Q.size) idle(run, { timeout: 500 }); else TR.remaking = false;
      };
      idle(run, { timeout: 500 });
    },

    // From the drawing, or from a raster of it (`from`, a stand-in: a bitmap scaled, not the drawing again).
    make: function(a, b, from) {
      var t0 = performance.now(), wide = a.natW >= a.natH;
      var w = wide ? b : Math.max(1, Math.round(b * a.natW / a.natH));
      var h = wide ? Math.max(1, Math.round(b * a.natH / a.natW)) : b;
      var c = document.createElement('canvas');
      c.width = w; c.height = h;
      c.getContext('2d').drawImage(from ? from.canvas : a.img, 0, 0, w, h);
      var r = { canvas: c, w: w, h: h, last: TR.frame, tints: null };
      a.rasters.set(b, r);
      TR.rasterBytes += w * h * 4;
      TR.figures.rasterised++;
      if (TR.rasterBytes > TR.rasterCap) TR.trim(TR.rasterCap * 3 / 4);
      TR.rasterMs += performance.now() - t0;
      return r;
    },

    // Idle time where the browser has it, else a short wait with a few milliseconds to spend.
    idle: function(f, opts) {
      if (window.requestIdleCallback) return window.requestIdleCallback(f, opts);
      return setTimeout(function() { f({ timeRemaining: function() { return 8; }, didTimeout: false }); }, 30);
    },

    makeLater: function(a, b) {
      TR.figures.deferred++;
      TR.queue = TR.queue || [];
      if (!TR.queue.some(function(q) { return q[0] === a && q[1] === b; })) TR.queue.push([a, b]);
      if (TR.queued) return;
      TR.queued = true;
      var idle = TR.idle;
      var run = function(deadline) {
        // A page that is never idle (a slow tablet drawing every frame) still gets a few milliseconds each
        // time the wait runs out, or the stand-ins would stay for good.
        var end = performance.now() + (deadline.didTimeout ? 4 : deadline.timeRemaining() - 4);
        while (TR.queue.length && performance.now() < end) {
          var q = TR.queue.shift();
          if (!q[0].rasters.get(q[1])) TR.make(q[0], q[1]);
          TR.dirtyArts.add(q[0].id);
        }
        if (TR.queue.length) idle(run, { timeout: 500 }); else TR.queued = false;
      };
      idle(run, { timeout: 500 });
    },

    // Pictures made at drawn sizes are kept up to this many bytes: a room's worth at a tablet's resolution,
    // small enough for a 2 GB tablet's browser. Hidden, the page keeps none (the canvas keeps its frame).
    rasterCap: 64 << 20,

    // Drops the rasters used longest ago, never one of this frame, until `to` bytes are left.
    trim: function(to, all_) {
      var all = [];
      TR.arts.forEach(function(a) { if (a) a.rasters.forEach(function(r, b) { all.push([r.last, a, b, r]); }); });
      all.sort(function(p, q) { return p[0] - q[0]; });
      for (var i = 0; i < all.length && TR.rasterBytes > to; i++) {
        if (!all_ && all[i][0] >= TR.frame) break;
        TR.drop(all[i][1], all[i][2]);
      }
    },

    drop: function(a, key) {
      var r = a.rasters.get(key);
      if (!r) return;
      a.rasters.delete(key);
      TR.rasterBytes -= r.w * r.h * 4 * (1 + (r.tints ? r.tints.size : 0));
      TR.release(r.canvas);
      if (r.tints) r.tints.forEach(TR.release);
      TRGL.drop(r);
    },

    // A canvas's pixels go at once, not whenever the collector comes by (the page's script heap is small,
    // so that could be long).
    release: function(c) { c.width = 0; c.height = 0; },

    // The raster multiplied by a colour, alpha kept: the 2D context has no tint of its own.
    tinted: function(r, cr, cg, cb) {
      var key = ((cr * 255) | 0) + ',' + ((cg * 255) | 0) + ',' + ((cb * 255) | 0);
      if (!r.tints) r.tints = new Map();
      var t = r.tints.get(key);
      if (t) return t;
      if (r.tints.size >= 8) { TR.rasterBytes -= r.tints.size * r.w * r.h * 4; r.tints.forEach(TR.release); r.tints.clear(); }
      var c = document.createElement('canvas');
      c.width = r.w; c.height = r.h;
      var x = c.getContext('2d');
      x.drawImage(r.canvas, 0, 0);
      x.globalCompositeOperation = 'multiply';
      x.fillStyle = 'rgb(' + key + ')';
      x.fillRect(0, 0, r.w, r.h);
      x.globalCompositeOperation = 'destination-in';
      x.drawImage(r.canvas, 0, 0);
      r.tints.set(key, c);
      TR.rasterBytes += r.w * r.h * 4;
      return c;
    },

    rgba: function(r, g, b, a) {
      return 'rgba(' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' + Math.round(b * 255) + ',' + a + ')';
    },

    // The kept frame: the canvas keeps what it shows, and a frame redraws only the boxes where an item
    // came, went or changed (before and after), from the background up; an unchanged frame draws nothing.
    // ?plain=1 draws every frame whole, for comparing.
    // (kept, spare, waiting, widths and figures are made when the window opens.)
    startKept: function() {
      TR.kept = { valid: false, hdr: new Float32Array(REC.LIST_FIELDS), recs: new Float32Array(0), boxes: new Float32Array(0), count: 0, cw: 0, ch: 0 };
      TR.spare = { recs: new Float32Array(0), boxes: new Float32Array(0) };
      TR.waiting = new Set();  // art ids still loading when an item of theirs was to be drawn
      TR.dirtyArts = new Set();  // art ids whose items are to be drawn again (arrived, or made at last)
      TR.widths = new Map();
      TR.figures = { frames: 0, skipped: 0, full: 0, partial: 0, damage: 0, rasterised: 0, deferred: 0, standIns: 0, drawMs: 0 };
    },

    sameRecord: function(a, i, b, j) {
      for (var k = 0, n = REC.ITEM_FIELDS, p = i * n, q = j * n; k < n; k++) if (a[p + k] !== b[q + k]) return false;
      return true;
    },

    // Marks the items of `a` and `b` left out of a longest common run (same items in the same order);
    // false when too much moved to be worth working out.
    unmatched: function(a, n0, b, m0, aOut, bOut) {
      var same = TR.sameRecord, p = 0, s = 0, i, j;
      aOut.fill(1); bOut.fill(1);
      while (p < n0 && p < m0 && same(a, p, b, p)) aOut[p] = bOut[p] = 0, p++;
      while (s < n0 - p && s < m0 - p && same(a, n0 - 1 - s, b, m0 - 1 - s)) aOut[n0 - 1 - s] = bOut[m0 - 1 - s] = 0, s++;
      var n = n0 - p - s, m = m0 - p - s;
      if (n === 0 || m === 0) return true;
      if (n * m > 200 * 200) return false;
      var len = new Uint16Array((n + 1) * (m + 1)), w = m + 1;
      for (i = n - 1; i >= 0; i--)
        for (j = m - 1; j >= 0; j--)
          len[i * w + j] = same(a, p + i, b, p + j) ? len[(i + 1) * w + j + 1] + 1 : Math.max(len[(i + 1) * w + j], len[i * w + j + 1]);
      for (i = 0, j = 0; i < n && j < m;) {
        if (same(a, p + i, b, p + j)) { aOut[p + i] = bOut[p + j] = 0; i++; j++; }
        else if (len[(i + 1) * w + j] >= len[i * w + j + 1]) i++;
        else j++;
      }
      return true;
    },

    // Widest line of a text at a size, measured once.
    textWidth: function(id, px, bold) {
      var key = id + '|' + px + '|' + bold, w = TR.widths.get(key);
      if (w !== undefined) return w;
      var m = TR.measure || (TR.measure = document.createElement('canvas').getContext('2d'));
      m.font = bold + px.toFixed(1) + 'px Andika, sans-serif';
      w = 0;
      TR.texts[id].split('\n').forEach(function(line) { w = Math.max(w, m.measureText(line).width); });
      if (TR.widths.size > 8000) TR.widths.clear();
      TR.widths.set(key, w);
      return w;
    },

    // Canvas pixels each item may touch, whole pixels with a margin for smoothing; x1 <= x0 draws nothing.
    itemBoxes: function(f, o, count, s, out) {
      var vx0 = f[o + REC.VIEW_X] * s, vy0 = f[o + REC.VIEW_Y] * s, vx1 = vx0 + f[o + REC.VIEW_W] * s, vy1 = vy0 + f[o + REC.VIEW_H] * s;
      for (var i = 0, p = o + REC.LIST_FIELDS; i < count; i++, p += REC.ITEM_FIELDS) {
        var b = i * 4, kind = f[p + REC.ITEM_KIND], hw = Math.abs(f[p + REC.ITEM_W]) / 2, hh = Math.abs(f[p + REC.ITEM_H]) / 2, pad = 2;
        out[b] = out[b + 2] = 0;
        if (f[p + REC.ITEM_A] <= 0.002) continue;
        if (kind === REC.IMAGE) {
          if (hw < 0.25 || hh < 0.25 || f[p + REC.ITEM_FILL] <= 0) continue;
        } else if (kind === REC.TEXT) {
          var str = TR.texts[f[p + REC.ITEM_NAME]], px = f[p + REC.ITEM_FONT_PX];
          if (!str || px < 1) continue;
          var bold = (f[p + REC.ITEM_FLAGS] & REC.BOLD) ? 'bold ' : '', m = TR.fontMetrics(bold);
          // Text may run past its box; the box's other side holds at least half of it.
          hw = Math.max(hw, TR.textWidth(f[p + REC.ITEM_NAME], px, bold) - hw);
          hh = Math.max(hh, (str.split('\n').length * (m[0] + m[1]) * px) / 2);
          pad += px * 0.15;
        }
        var rad = f[p + REC.ITEM_TURN] * Math.PI / 180, c = Math.abs(Math.cos(rad)), sn = Math.abs(Math.sin(rad));
        var ex = c * hw + sn * hh, ey = sn * hw + c * hh, cx = f[p + REC.ITEM_X], cy = f[p + REC.ITEM_Y];
        var x0 = (cx - ex) * s - pad, y0 = (cy - ey) * s - pad, x1 = (cx + ex) * s + pad, y1 = (cy + ey) * s + pad;
        if (f[p + REC.ITEM_FLAGS] & REC.CLIPPED) {
          if (f[p + REC.ITEM_CLIP_W] <= 0 || f[p + REC.ITEM_CLIP_H] <= 0) continue;
          x0 = Math.max(x0, f[p + REC.ITEM_CLIP_X] * s - 1); y0 = Math.max(y0, f[p + REC.ITEM_CLIP_Y] * s - 1);
          x1 = Math.min(x1, (f[p + REC.ITEM_CLIP_X] + f[p + REC.ITEM_CLIP_W]) * s + 1); y1 = Math.min(y1, (f[p + REC.ITEM_CLIP_Y] + f[p + REC.ITEM_CLIP_H]) * s + 1);
        }
        x0 = Math.max(Math.floor(x0), Math.floor(vx0)); y0 = Math.max(Math.floor(y0), Math.floor(vy0));
        x1 = Math.min(Math.ceil(x1), Math.ceil(vx1)); y1 = Math.min(Math.ceil(y1), Math.ceil(vy1));
        if (x1 <= x0 || y1 <= y0) continue;
        out[b] = x0; out[b + 1] = y0; out[b + 2] = x1; out[b + 3] = y1;
      }
    },

    // Joins boxes that touch or nearly touch; null when they cover so much that drawing everything is cheaper.
    mergeDamage: function(rects, cw, ch) {
      for (var merged = true; merged;) {
        merged = false;
        for (var i = 0; i < rects.length && !merged; i++)
          for (var j = i + 1; j < rects.length; j++) {
            var a = rects[i], b = rects[j];
            if (a[0] - 8 < b[2] && b[0] < a[2] + 8 && a[1] - 8 < b[3] && b[1] < a[3] + 8) {
              rects[i] = [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])];
              rects.splice(j, 1);
              merged = true;
              break;
            }
          }
      }
      if (rects.length > 12) {
        var all = rects[0].slice();
        rects.forEach(function(r) { all = [Math.min(all[0], r[0]), Math.min(all[1], r[1]), Math.max(all[2], r[2]), Math.max(all[3], r[3])]; });
        rects = [all];
      }
      var area = 0;
      rects.forEach(function(r) { area += (r[2] - r[0]) * (r[3] - r[1]); });
      return area * 10 < cw * ch * 6 ? rects : null;
    },

    draw: function(ptr, count) {
      var f = HEAPF32, o = ptr >> 2, c = TR.canvas, k = TR.kept, fig = TR.figures, i;
      TR.frame++;
      TR.rasterMs = 0;
      fig.frames++;
      var s = c.width / Math.max(1, f[o + REC.LIST_WIDTH]), n = count * REC.ITEM_FIELDS;
      TR.listW = f[o + REC.LIST_WIDTH]; TR.listH = f[o + REC.LIST_HEIGHT];
      var recs = f.subarray(o + REC.LIST_FIELDS, o + REC.LIST_FIELDS + n);
      TR.waiting.forEach(function(id) {
        var st = TR.arts[id].entry.state;
        if (st !== 'loading' && st !== 'later') { TR.waiting.delete(id); TR.dirtyArts.add(id); }
      });
      var full = TR.plain || !k.valid || k.cw !== c.width || k.ch !== c.height;
      for (i = 0; !full && i < REC.LIST_FIELDS; i++) if (k.hdr[i] !== f[o + i]) full = true;
      if (!full && k.count === count && !TR.dirtyArts.size) {
        var still = true;
        for (i = 0; still && i < n; i++) if (k.recs[i] !== recs[i]) still = false;
        if (still) { fig.skipped++; return TR.afterDraw(); }
      }
      var sp = TR.spare;
      if (sp.recs.length < n) sp.recs = new Float32Array(n * 2);
      if (sp.boxes.length < count * 4) sp.boxes = new Float32Array(count * 8);
      TR.itemBoxes(f, o, count, s, sp.boxes);
      var damage = null;
      if (!full) {
        var gone = new Uint8Array(k.count), come = new Uint8Array(count), rects = [];
        if (TR.unmatched(k.recs, k.count, recs, count, gone, come)) {
          var add = function(bx, b) { if (bx[b + 2] > bx[b]) rects.push([bx[b], bx[b + 1], bx[b + 2], bx[b + 3]]); };
          var dirty = TR.dirtyArts;
          for (i = 0; i < k.count; i++) if (gone[i] || (TR.isImage(k.recs, i) && dirty.has(k.recs[i * REC.ITEM_FIELDS + REC.ITEM_NAME]))) add(k.boxes, i * 4);
          for (i = 0; i < count; i++) if (come[i] || (TR.isImage(recs, i) && dirty.has(recs[i * REC.ITEM_FIELDS + REC.ITEM_NAME]))) add(sp.boxes, i * 4);
          damage = TR.mergeDamage(rects, c.width, c.height);
        }
      }
      TR.dirtyArts.clear();
      if (damage && damage.length === 0) {
        fig.skipped++;  // what changed draws nothing (an invisible item moved)
      } else if (damage) {
        TR.drawRects(f, o, count, s, sp.boxes, damage);
      } else {
        TR.drawWhole(f, o, count, s);
      }
      // The records and boxes shown are kept; the older arrays are reused next frame.
      sp.recs.set(recs);
      var r = k.recs, b = k.boxes;
      k.recs = sp.recs; k.boxes = sp.boxes; sp.recs = r; sp.boxes = b;
      k.count = count; k.cw = c.width; k.ch = c.height; k.valid = !TR.plain;
      k.hdr.set(f.subarray(o, o + REC.LIST_FIELDS));
      TR.afterDraw();
    },

    drawWhole: function(f, o, count, s) {
      var P = TR.paint;
      TR.figures.full++;
      TR.figures.damage = 1;
      TR.waiting.clear();
      P.begin(null, f, o, s);
      for (var i = 0, p = o + REC.LIST_FIELDS; i < count; i++, p += REC.ITEM_FIELDS) TR.item(f, p, s);
      P.end();
    },

    drawRects: function(f, o, count, s, boxes, rects) {
      var P = TR.paint, area = 0;
      TR.figures.partial++;
      rects.forEach(function(r) {
        area += (r[2] - r[0]) * (r[3] - r[1]);
        P.begin(r, f, o, s);
        for (var i = 0, p = o + REC.LIST_FIELDS; i < count; i++, p += REC.ITEM_FIELDS) {
          var b = i * 4;
          if (boxes[b + 2] > r[0] && boxes[b] < r[2] && boxes[b + 3] > r[1] && boxes[b + 1] < r[3]) TR.item(f, p, s);
        }
        P.end();
      });
      TR.figures.damage = area / (TR.canvas.width * TR.canvas.height);
    },

    afterDraw: function() {
      TR.paint.done();
      if (!TR.firstDrawn) {
        TR.firstDrawn = true;
        if (TR.page.firstFrame) TR.page.firstFrame();
      }
      if (!TR.firstComplete && TR.waiting.size === 0 && !(TR.queue && TR.queue.length)) {
        TR.firstComplete = true;
        if (TR.page.firstCompleteFrame) TR.page.firstCompleteFrame();
      }
    },

    item: function(f, p, s) {
      var P = TR.paint, kind = f[p + REC.ITEM_KIND], id = f[p + REC.ITEM_NAME], a = f[p + REC.ITEM_A];
      if (a <= 0.002) return;
      var flags = f[p + REC.ITEM_FLAGS], clip = flags & REC.CLIPPED;
      if (clip) {
        if (f[p + REC.ITEM_CLIP_W] <= 0 || f[p + REC.ITEM_CLIP_H] <= 0) return;
        P.clip(f[p + REC.ITEM_CLIP_X] * s, f[p + REC.ITEM_CLIP_Y] * s, f[p + REC.ITEM_CLIP_W] * s, f[p + REC.ITEM_CLIP_H] * s);
      }
      // The item's own frame: centre origin, y down; positive degrees turn counter-clockwise on screen.
      var rad = -f[p + REC.ITEM_TURN] * Math.PI / 180, cos = Math.cos(rad), sin = Math.sin(rad);
      P.frame(s * cos, s * sin, -s * sin, s * cos, s * f[p + REC.ITEM_X], s * f[p + REC.ITEM_Y], Math.min(1, a));
      if (kind === REC.IMAGE) TR.image(f, p, id, flags);
      else if (kind === REC.TEXT) TR.text(f, p, id, flags);
      else P.rect(-f[p + REC.ITEM_W] / 2, -f[p + REC.ITEM_H] / 2, f[p + REC.ITEM_W], f[p + REC.ITEM_H], f[p + REC.ITEM_R], f[p + REC.ITEM_G], f[p + REC.ITEM_B]);
      if (clip) P.unclip();
    },

    image: function(f, p, id, flags) {
      var P = TR.paint, w = Math.abs(f[p + REC.ITEM_W]), h = Math.abs(f[p + REC.ITEM_H]), fill = Math.min(1, f[p + REC.ITEM_FILL]);
      if (w < 0.5 || h < 0.5 || fill <= 0) return;
      var art = TR.arts[id];
      if (!art) return;
      if (art.kind === 'missing' && !art.warned) {
        art.warned = true;
        TR.say('missing art ' + art.name);
      }
      if ((flags & REC.KEEP_ASPECT) && art.kind !== 'missing') {
        if (art.kind === 'emoji') TR.emojiRaster(art);
        var asp = art.kind === 'picture' ? art.entry.w / art.entry.h : art.natW / art.natH;
        if (asp > 0) { if (w / h > asp) w = h * asp; else h = w / asp; }
      }
      var part = art.kind === 'picture' && art.entry.state === 'ready' && f[p + REC.ITEM_TURN] === 0 &&
        !(flags & (REC.FLIP_X | REC.FLIP_Y)) && fill >= 1 ? TR.shownPart(f[p + REC.ITEM_X], f[p + REC.ITEM_Y], w, h) : null, r = null;
      if (part) {
        if (!art.img) { art.img = art.entry.img; art.natW = art.entry.w; art.natH = art.entry.h; }
        r = TR.partRaster(art, w, h, part);
      }
      if (!r) r = TR.raster(art, w, h);
      if (r === 'pending') { TR.waiting.add(id); return; }
      if (r === 'soon') return;
      if (!r) return P.placeholder(w, h);
      var tr = f[p + REC.ITEM_R], tg = f[p + REC.ITEM_G], tb = f[p + REC.ITEM_B];
      if (r.part) {
        var q = r.part;
        return P.picture(r, tr, tg, tb, 0, 0, r.w, r.h, -w / 2 + q[0] * w, -h / 2 + q[1] * h, (q[2] - q[0]) * w, (q[3] - q[1]) * h, 1, 1, 1);
      }
      var fx = (flags & REC.FLIP_X) ? -1 : 1, fy = (flags & REC.FLIP_Y) ? -1 : 1, method = f[p + REC.ITEM_FILL_METHOD];
      // Clockwise pie from twelve o'clock, cut to the item's rectangle.
      if (fill < 1 && method === REC.FILL_RADIAL) return P.picture(r, tr, tg, tb, 0, 0, r.w, r.h, -w / 2, -h / 2, w, h, fx, fy, fill);
      // The shown share is the part that would be on screen there if the whole picture were drawn.
      var x0 = -w / 2, y0 = -h / 2, x1 = w / 2, y1 = h / 2, u0 = 0, v0 = 0, u1 = 1, v1 = 1;
      if (fill < 1 && method === REC.FILL_HORIZONTAL) {
        x1 = x0 + w * fill;
        if (fx < 0) u0 = 1 - fill; else u1 = fill;
      } else if (fill < 1 && method === REC.FILL_VERTICAL) {
        y0 = y1 - h * fill;
        if (fy < 0) v1 = fill; else v0 = 1 - fill;
      }
      var sw = Math.max(1, (u1 - u0) * r.w), sh = Math.max(1, (v1 - v0) * r.h);
      P.picture(r, tr, tg, tb, u0 * r.w, v0 * r.h, sw, sh, x0, y0, x1 - x0, y1 - y0, fx, fy, 1);
    },

    // Ascent and descent of the font per pixel of size (Andika's own when the browser cannot say).
    fontMetrics: function(bold) {
      TR.metrics = TR.metrics || {};
      if (TR.metrics[bold]) return TR.metrics[bold];
      var c = document.createElement('canvas').getContext('2d');
      c.font = bold + '100px Andika, sans-serif';
      var t = c.measureText('Hg'), m = [1.22, 0.39];
      if (t.fontBoundingBoxAscent > 0 && t.fontBoundingBoxDescent > 0) m = [t.fontBoundingBoxAscent / 100, t.fontBoundingBoxDescent / 100];
      return (TR.metrics[bold] = m);
    },

    text: function(f, p, id, flags) {
      var str = TR.texts[id], px = f[p + REC.ITEM_FONT_PX];
      if (!str || px < 1) return;
      var bold = (flags & REC.BOLD) ? 'bold ' : '';
      TR.paint.text(id, str, px, bold, f[p + REC.ITEM_ALIGN], f[p + REC.ITEM_W], f[p + REC.ITEM_R], f[p + REC.ITEM_G], f[p + REC.ITEM_B]);
    },

    // The Canvas 2D painter: items in the item's frame (set by frame()), clipped by begin()'s box and clip().
    canvas2d: function() {
      var x = TR.canvas.getContext('2d', { alpha: false });
      if (!x) return null;
      return {
        kind: '2d',
        begin: function(r, f, o, s) {
          x.save();
          x.setTransform(1, 0, 0, 1, 0, 0);
          if (r) {
            x.beginPath();
            x.rect(r[0], r[1], r[2] - r[0], r[3] - r[1]);
            x.clip();
          }
          x.globalAlpha = 1;
          x.globalCompositeOperation = 'source-over';
          x.fillStyle = '#000';
          x.fillRect(0, 0, TR.canvas.width, TR.canvas.height);
          x.fillStyle = TR.rgba(f[o + REC.CLEAR_R], f[o + REC.CLEAR_G], f[o + REC.CLEAR_B], 1);
          x.fillRect(f[o + REC.VIEW_X] * s, f[o + REC.VIEW_Y] * s, f[o + REC.VIEW_W] * s, f[o + REC.VIEW_H] * s);
          // Pictures are made at their drawn size, so plain filtering looks the same as 'high' and costs far less.
          x.imageSmoothingQuality = 'low';
          // Pictures larger than the shown area (room backgrounds with their bleed) stop at its edges.
          x.beginPath();
          x.rect(f[o + REC.VIEW_X] * s, f[o + REC.VIEW_Y] * s, f[o + REC.VIEW_W] * s, f[o + REC.VIEW_H] * s);
          x.clip();
        },
        end: function() { x.restore(); },
        done: function() { x.setTransform(1, 0, 0, 1, 0, 0); x.globalAlpha = 1; },
        clip: function(cx, cy, cw, ch) {
          x.save();
          x.setTransform(1, 0, 0, 1, 0, 0);
          x.beginPath();
          x.rect(cx, cy, cw, ch);
          x.clip();
        },
        unclip: function() { x.restore(); },
        frame: function(a, b, c, d, e, g, alpha) { x.setTransform(a, b, c, d, e, g); x.globalAlpha = alpha; },
        rect: function(x0, y0, w, h, r, g, b) {
          x.fillStyle = TR.rgba(r, g, b, 1);
          x.fillRect(x0, y0, w, h);
        },
        placeholder: function(w, h) {
          var r = Math.min(w, h) * 14 / 64;
          x.fillStyle = 'rgba(236,232,240,' + (150 / 255) + ')';
          x.beginPath();
          if (x.roundRect) x.roundRect(-w / 2, -h / 2, w, h, r); else x.rect(-w / 2, -h / 2, w, h);
          x.fill();
        },
        // The raster's source box into the item's box, mirrored about the box's centre; a pie of the box
        // when pie < 1.
        picture: function(r, tr, tg, tb, sx, sy, sw, sh, dx, dy, dw, dh, fx, fy, pie) {
          var src = tr < 0.999 || tg < 0.999 || tb < 0.999 ? TR.tinted(r, tr, tg, tb) : r.canvas;
          if (pie < 1) {
            x.save();
            x.beginPath();
            x.moveTo(dx + dw / 2, dy + dh / 2);
            var end = pie * 360, angles = [0];
            [45, 135, 225, 315].forEach(function(c) { if (c < end) angles.push(c); });
            angles.push(end);
            angles.forEach(function(deg) {
              var t = deg * Math.PI / 180, ex = Math.sin(t), ey = -Math.cos(t), m = Math.max(Math.abs(ex), Math.abs(ey));
              x.lineTo(dx + dw / 2 + ex / m * dw / 2, dy + dh / 2 + ey / m * dh / 2);
            });
            x.closePath();
            x.clip();
          }
          if (fx < 0 || fy < 0) {
            x.translate(dx + dw / 2, dy + dh / 2);
            x.scale(fx, fy);
            x.drawImage(src, sx, sy, sw, sh, -dw / 2, -dh / 2, dw, dh);
          } else {
            x.drawImage(src, sx, sy, sw, sh, dx, dy, dw, dh);
          }
          if (pie < 1) x.restore();
        },
        text: function(id, str, px, bold, align, w, r, g, b) {
          var m = TR.fontMetrics(bold);
          x.font = bold + px.toFixed(1) + 'px Andika, sans-serif';
          x.fillStyle = TR.rgba(r, g, b, 1);
          x.textBaseline = 'alphabetic';
          x.textAlign = align < 0 ? 'left' : align > 0 ? 'right' : 'center';
          var at = align < 0 ? -w / 2 : align > 0 ? w / 2 : 0;
          // As on the desktop: each line is a box of the font's ascent plus descent, the block centred.
          var lines = str.split('\n'), lh = (m[0] + m[1]) * px, top = -lines.length * lh / 2;
          for (var i = 0; i < lines.length; i++) x.fillText(lines[i], at, top + i * lh + m[0] * px);
        },
        forget: function() {},
        png: function() { return TR.canvas.toDataURL('image/png'); }
      };
    },

    // ------------------------------------------------------------ sound
    openAudio: function() {
      if (TR.audio || TR.audioFailed) return !!TR.audio;
      var AC = window.AudioContext || window.webkitAudioContext;
      try { TR.audio = AC ? new AC() : null; } catch (err) { TR.audio = null; }
      if (!TR.audio) {
        TR.audioFailed = true;
        TR.say('this browser has no Web Audio: the game plays without sound');
        return false;
      }
      var files = TR.page.sounds || {};
      Object.keys(files).forEach(function(clip) { if (files[clip]) TR.decode(clip); });
      TR.page.soundArrived = function(clip) { if (TR.audio) TR.decode(clip); };
      return true;
    },

    decode: function(clip) {
      TR.audio.decodeAudioData(TR.page.sounds[clip].slice().buffer).then(function(b) {
        TR.buffers[clip] = b;
        var v = TR.voicesWaiting && TR.voicesWaiting[clip];
        if (v) { delete TR.voicesWaiting[clip]; v.forEach(function(args) { TR.startVoice.apply(null, args); }); }
      }, function() { TR.say('broken sound ' + clip); });
    },

    // What plays, for the page's checks: the context's state and every voice with its volume.
    soundState: function() {
      var out = { state: TR.audio ? TR.audio.state : 'none', voices: [] };
      Object.keys(TR.voices).forEach(function(k) {
        var v = TR.voices[k];
        out.voices.push({ voice: +k, volume: v.gain.gain.value, waiting: !!v.waiting, ended: !!v.ended });
      });
      return out;
    },

    unlockAudio: function() {
      if (TR.unlocked || !TR.audio) return;
      TR.unlocked = true;
      var done = TR.audio.resume();
      if (done && done.catch) done.catch(function() { TR.say('the browser refused to start sound: the game plays without it'); });
    },

    startVoice: function(voice, clip, loop, volume) {
      TR.stopVoice(voice);
      var a = TR.audio;
      if (!a) return;
      var b = TR.buffers[clip];
      if (!b) {
        // Still decoding: a loop (music) starts when ready; a short sound would come too late.
        var known = TR.page.sounds && clip in TR.page.sounds;  // its bytes may still be on their way
        if (loop && known) {
          TR.voicesWaiting = TR.voicesWaiting || {};
          (TR.voicesWaiting[clip] = TR.voicesWaiting[clip] || []).push([voice, clip, loop, volume]);
          TR.voices[voice] = { waiting: clip, gain: { gain: { value: volume } } };
        } else if (!known) {
          if (!TR.missing) TR.missing = {};
          if (!TR.missing[clip]) { TR.missing[clip] = 1; TR.say('missing sound ' + clip); }
        }
        return;
      }
      // Before the first touch the context stands still; short sounds asked for then are skipped.
      if (!loop && a.state !== 'running') return;
      var src = a.createBufferSource(), g = a.createGain();
      src.buffer = b;
      src.loop = !!loop;
      g.gain.value = volume;
      src.connect(g);
      g.connect(a.destination);
      var v = { src: src, gain: g, ended: false };
      src.onended = function() { v.ended = true; };
      src.start();
      TR.voices[voice] = v;
    },

    stopVoice: function(voice) {
      var v = TR.voices[voice];
      if (!v) return;
      delete TR.voices[voice];
      if (v.waiting) {
        var list = TR.voicesWaiting && TR.voicesWaiting[v.waiting];
        if (list) TR.voicesWaiting[v.waiting] = list.filter(function(args) { return args[0] !== voice; });
        return;
      }
      try { v.src.stop(); } catch (err) {}
      v.src.disconnect();
    },

    // ------------------------------------------------------------ storage
    storage: function() {
      if (TR.store !== undefined) return TR.store;
      try {
        TR.store = window.localStorage;
        var probe = '__tidyrooms_probe__';
        TR.store.setItem(probe, '1');
        TR.store.removeItem(probe);
      } catch (err) {
        // Private modes may refuse even the probe because storage is full; reading still works then.
        if (!(TR.store && err && (err.name === 'QuotaExceededError' || err.code === 22))) TR.store = null;
      }
      if (!TR.store) TR.say('no local storage here (a private window?): settings and progress are not kept');
      return TR.store;
    },

    cstr: function(s) {
      var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
      if (p) stringToUTF8(s, p, n);
      return p;
    }
  },

  tr_web_window_open: function(fixedW, fixedH) {
    TR.page = Module.trPage || {};
    TR.canvas = TR.page.canvas;
    // WebGL where a GPU runs it: the GPU has less to do than with 2D, the main thread as much. Where WebGL
    // would run in software, or is missing or fails, Canvas 2D: the browser composites in software then and
    // would read a WebGL canvas back every frame, twice the cost. ?painter=gl or 2d choose, for comparing.
    var want = TR.page.painter;
    TR.paint = (want !== '2d' && TRGL.open(TR.canvas, want !== 'gl')) || TR.canvas2d();
    if (!TR.paint) {
      // WebGL started on this canvas and then failed: a canvas keeps its first kind, so a fresh one takes its place.
      var fresh = TR.canvas.cloneNode(false);
      TR.canvas.parentNode.replaceChild(fresh, TR.canvas);
      TR.canvas = TR.page.canvas = fresh;
      TR.paint = TR.canvas2d();
    }
    TR.plain = !!TR.page.plainFrames;
    TR.pace.reset();
    TR.pace.on = !TR.plain && !TR.page.fullPixels && !(fixedW > 0);
    TR.pace.recall(TR.page.paceKey);
    TR.startKept();
    TR.page.renderFigures = function() {
      var fig = TR.figures;
      fig.painter = TR.paint.kind;
      fig.rasterBytes = TR.rasterBytes;
      // Pictures a frame still waits for, and pictures left to make: a page stuck loading shows here.
      fig.waiting = Array.from(TR.waiting, function(id) { return TR.arts[id].name + ' ' + TR.arts[id].entry.state; });
      fig.queued = TR.queue ? TR.queue.length : 0;
      // Backing pixels per CSS pixel, and the steps taken to keep up.
      fig.pixelRatio = TR.canvas.clientWidth > 0 ? TR.canvas.width / TR.canvas.clientWidth : 0;
      fig.paceLevel = TR.pace.level;
      fig.paceSteps = TR.pace.made;
      return fig;
    };
    // For the page's tests: intervals fed straight to the judgement, the step after each; the page's own
    // frames are not judged from then on.
    TR.page.paceIntervals = function(list) {
      var P = TR.pace;
      if (!P.fed) { P.fed = true; P.run = []; P.slow = P.good = 0; }
      return list.map(P.interval);
    };
    // A canvas the browser dropped (memory pressure, a long time hidden) is drawn whole again.
    TR.canvas.addEventListener('contextrestored', function() { TR.kept.valid = false; });
    TR.fixedW = fixedW; TR.fixedH = fixedH;
    TR.resize();
    TR.events = [];
    TR.page.soundState = TR.soundState;
    TR.listen();
  },
  // The parts of the canvas a notch or a rounded corner may hide (CSS env(safe-area-inset-*), with the
  // page's viewport-fit=cover), in canvas pixels: left, top, right, bottom.
  tr_web_safe_insets: function(ptr) {
    var c = TR.canvas, o = ptr >> 2, i, v = [0, 0, 0, 0];
    // Asked every frame, but the page's sizes are read only after a resize and once a second: reading
    // them can make the browser lay the page out.
    if (TR.insets && TR.insetKey !== null && ++TR.insetAsks < 60) v = TR.insets;
    else if (c && c.clientWidth > 0) {
      TR.insetAsks = 0;
      if (!TR.insetProbe) {
        TR.insetProbe = document.createElement('div');
        TR.insetProbe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
          'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
        document.body.appendChild(TR.insetProbe);
      }
      // Read again when the page's size changed or it was resized.
      var key = innerWidth + 'x' + innerHeight + 'x' + c.width + 'x' + c.height;
      if (TR.insetKey !== key) {
        var st = getComputedStyle(TR.insetProbe), k = c.width / c.clientWidth;
        TR.insets = ['paddingLeft', 'paddingTop', 'paddingRight', 'paddingBottom'].map(function(n) { return (parseFloat(st[n]) || 0) * k; });
        TR.insetKey = key;
      }
      v = TR.insets;
    }
    for (i = 0; i < 4; i++) HEAPF32[o + i] = v[i];
  },
  tr_web_canvas_width: function() { return TR.canvas ? TR.canvas.width : 1; },
  tr_web_canvas_height: function() { return TR.canvas ? TR.canvas.height : 1; },
  tr_web_poll: function(ptr, max) {
    var n = Math.min(max, TR.events.length), o = ptr >> 2;
    for (var i = 0; i < n; i++) {
      var e = TR.events[i];
      for (var k = 0; k < REC.EVENT_FIELDS; k++) HEAPF32[o + i * REC.EVENT_FIELDS + k] = e[k] || 0;
    }
    TR.events.splice(0, n);
    return n;
  },
  tr_web_name_art: function(id, name) { TR.nameArt(id, UTF8ToString(name)); },
  tr_web_name_text: function(id, text) { TR.texts[id] = UTF8ToString(text); },
  tr_web_forget_texts: function() {
    TR.texts = [];
    TR.widths.clear();
    TR.paint.forget();
    TR.kept.valid = false;  // the numbers now name other texts
  },
  tr_web_draw: function(ptr, count) {
    var t0 = performance.now(), fig = TR.figures, drawn = fig.full + fig.partial;
    TR.draw(ptr, count);
    fig.drawMs += performance.now() - t0;
    TR.pace.frame(t0, fig.full + fig.partial > drawn);
  },
  tr_web_png__deps: ['malloc'],
  tr_web_png: function() {
    try { return TR.cstr(TR.canvas.toDataURL('image/png')); } catch (err) { return 0; }
  },

  tr_web_audio_open: function() { return TR.openAudio() ? 1 : 0; },
  tr_web_audio_start: function(voice, clip, loop, volume) { TR.startVoice(voice, UTF8ToString(clip), loop, volume); },
  tr_web_audio_stop: function(voice) { TR.stopVoice(voice); },
  tr_web_audio_volume: function(voice, volume) {
    var v = TR.voices[voice];
    if (v) v.gain.gain.value = volume;
    var w = v && v.waiting && TR.voicesWaiting[v.waiting];
    if (w) w.forEach(function(args) { if (args[0] === voice) args[3] = volume; });
  },
  tr_web_audio_playing: function(voice) {
    var v = TR.voices[voice];
    return v && (v.waiting || !v.ended) ? 1 : 0;
  },

  tr_web_storage_get__deps: ['malloc'],
  tr_web_storage_get: function(key) {
    var s = TR.storage(), v = null;
    if (s) { try { v = s.getItem(UTF8ToString(key)); } catch (err) { v = null; } }
    return v === null ? 0 : TR.cstr(v);
  },
  tr_web_storage_set: function(key, value) {
    var s = TR.storage();
    if (!s) return 1;
    try { s.setItem(UTF8ToString(key), UTF8ToString(value)); return 0; } catch (err) { return 2; }
  },
  tr_web_storage_remove: function(key) {
    var s = TR.storage();
    if (s) { try { s.removeItem(UTF8ToString(key)); } catch (err) {} }
  },

  // The art cache's size in bytes, for the soak's memory check.
  tr_web_art_bytes: function() { return TR.rasterBytes; },

  tr_web_open_url: function(url) {
    var u = UTF8ToString(url);
    if (u.indexOf('https:') !== 0) return 0;
    if (TR.page.driver) {
      TR.page.opened.push(u);
      return 1;
    }
    window.open(u, '_blank', 'noopener,noreferrer');
    return 1;
  }
};

autoAddDeps(LibraryTidyRooms, '$TR');
mergeInto(LibraryManager.library, LibraryTidyRooms);
