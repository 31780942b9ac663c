// Starts the game in the page: loads the bundle (art, sounds, scenes, the font, the program), then runs
// it. Problems are said once in the console; a missing file names itself and the game starts without it.
// With ?driver=1&seed=N&prefs=NAME the game runs no frames of its own and window.tidyrooms.command(line)
// takes one driver command and returns its JSON answer as a string.
(function () {
  'use strict';
  var query = new URLSearchParams(location.search);
  var driver = query.get('driver') === '1';
  var said = {};
  var api = window.tidyrooms = {
    ready: false, failed: false, firstFrameMs: null, problems: [], opened: [],
    command: function () { return JSON.stringify({ ok: false, error: 'the game is not running yet' }); },
    sound: function () { return page.soundState ? page.soundState() : null; },
    // What the canvas drawing did: frames, unchanged ones skipped, whole and partial redraws.
    render: function () { return page.renderFigures ? page.renderFigures() : null; }
  };
  function say(msg) {
    if (said[msg]) return;
    said[msg] = true;
    api.problems.push(msg);
    console.warn('tidyrooms: ' + msg);
  }
  function mark(name) { if (performance.mark) performance.mark(name); }
  function fail(msg) {
    say(msg);
    api.failed = true;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('this browser cannot run WebAssembly, so the game cannot start here');
    return;
  }

  if ('serviceWorker' in navigator && !driver && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(function () { say('cannot keep the game for offline play'); });
  }

  function get(path, kind) {
    return fetch(path).then(function (r) {
      if (!r.ok) throw new Error(String(r.status));
      return kind === 'json' ? r.json() : r.arrayBuffer();
    }).catch(function () {
      say('missing bundle file ' + path);
      return null;
    });
  }

  // Authored size from the <svg> tag (width/height, else the viewBox), for pictures that keep their shape.
  function svgSize(text) {
    var tag = (text.match(/<svg\b[^>]*>/) || [''])[0];
    function attr(n) {
      var m = tag.match(new RegExp('\\s' + n + '\\s*=\\s*["\']([^"\']*)["\']'));
      return m ? m[1] : '';
    }
    var w = parseFloat(attr('width')), h = parseFloat(attr('height'));
    if (w > 0 && h > 0 && attr('width').indexOf('%') < 0 && attr('height').indexOf('%') < 0) return [w, h];
    var vb = attr('viewBox').trim().split(/[\s,]+/).map(parseFloat);
    if (vb.length === 4 && vb[2] > 0 && vb[3] > 0) return [vb[2], vb[3]];
    return null;
  }

  // Pictures are made when the game first draws them, the rest in the background once it runs: the first
  // screen does not wait for all the art.
  function loadArt(name) {
    var e = page.art[name];
    if (!e || e.state !== 'new') return e ? e.done : Promise.resolve();
    e.state = 'loading';
    e.done = new Promise(function (resolve) {
      var img = new Image();
      img.onload = function () {
        if (!(e.w > 0 && e.h > 0)) { e.w = img.naturalWidth; e.h = img.naturalHeight; }
        if (e.w > 0 && e.h > 0) { e.img = img; e.state = 'ready'; }
        else { e.state = 'broken'; say('broken art ' + name); }
        resolve();
      };
      img.onerror = function () { e.state = 'broken'; say('broken art ' + name); resolve(); };
      img.src = URL.createObjectURL(new Blob([e.bytes], { type: /\.svg$/i.test(name) ? 'image/svg+xml' : 'image/png' }));
    });
    return e.done;
  }
  function loadAllArt() { return Promise.all(Object.keys(page.art).map(loadArt)); }
  function loadRestOfArt() {
    var names = Object.keys(page.art).filter(function (n) { return page.art[n].state === 'new'; });
    (function next() {
      var batch = names.splice(0, 12);
      if (!batch.length) return;
      Promise.all(batch.map(loadArt)).then(function () { setTimeout(next, 0); });
    })();
  }

  function font(file, weight) {
    if (!window.FontFace || !document.fonts) return Promise.resolve();
    var f = new FontFace('Andika', 'url(fonts/' + file + ')', { weight: weight });
    return f.load().then(function (loaded) { document.fonts.add(loaded); }).catch(function () {
      say('missing bundle file fonts/' + file + ': text uses a plain font');
    });
  }

  function script(src) {
    return new Promise(function (resolve) {
      var s = document.createElement('script');
      s.src = src;
      s.onload = function () { resolve(true); };
      s.onerror = function () { say('missing bundle file ' + src); resolve(false); };
      document.head.appendChild(s);
    });
  }

  var files = {}, page = {
    canvas: document.getElementById('game'), art: {}, sounds: {}, driver: driver, say: say, loadArt: loadArt,
    plainFrames: query.get('plain') === '1',  // every frame drawn whole, for comparing
    opened: api.opened,  // driven, links land here instead of in a new tab
    firstFrame: function () { api.firstFrameMs = performance.now(); },
    // The first frame that had every picture it drew.
    firstCompleteFrame: function () {
      api.firstCompleteFrameMs = performance.now();
      if (!driver) setTimeout(loadRestOfArt, 0);
    }
  };

  var loading = get('files.json', 'json').then(function (index) {
    if (!index || !index.files) return;
    return get(index.pack).then(function (pack) {
      if (!pack) return;
      index.files.forEach(function (f) {
        var path = f[0], at = f[1], n = f[2];
        if (at + n > pack.byteLength) return say('missing bundle file ' + path + ' (' + index.pack + ' is cut short)');
        var bytes = new Uint8Array(pack, at, n), rel = path.replace(/^assets\//, '');
        files[path] = bytes;
        if (/^art\/.*\.(svg|png)$/i.test(rel)) {
          var size = /\.svg$/i.test(rel) ? svgSize(new TextDecoder().decode(bytes)) : null;
          page.art[rel.substring(4)] = { bytes: bytes, w: size ? size[0] : 0, h: size ? size[1] : 0, state: 'new', img: null };
        } else if (/\.wav$/i.test(rel)) {
          page.sounds[rel] = bytes;
        }
      });
    });
  }).then(function () { return driver ? loadAllArt() : null; });

  Promise.all([loading, font('Andika-Regular.woff2', 'normal'), font('Andika-Bold.woff2', 'bold'), script('tidyrooms.js')])
    .then(function (done) {
      mark('tr-bundle-loaded');
      if (!done[3] || typeof createTidyRooms !== 'function') return fail('the game cannot start without tidyrooms.js');
      return createTidyRooms({
        trPage: page,
        print: function (t) { console.log(t); },
        printErr: function (t) { console.warn(t); },
        onAbort: function (why) { fail('the game stopped: ' + why); },
        instantiateWasm: function (imports, ready) {
          fetch('tidyrooms.wasm').then(function (r) {
            if (!r.ok) throw new Error('missing');
            return WebAssembly.instantiateStreaming ? WebAssembly.instantiateStreaming(r, imports).catch(function () {
              return fetch('tidyrooms.wasm').then(function (again) { return again.arrayBuffer(); })
                .then(function (b) { return WebAssembly.instantiate(b, imports); });
            }) : r.arrayBuffer().then(function (b) { return WebAssembly.instantiate(b, imports); });
          }).then(function (out) { ready(out.instance, out.module); }, function () {
            fail('missing bundle file tidyrooms.wasm: the game cannot start');
          });
          return {};
        }
      }).then(function (M) {
        mark('tr-program-ready');
        Object.keys(files).forEach(function (path) {
          var dir = '/' + path.substring(0, path.lastIndexOf('/'));
          M.FS.mkdirTree(dir);
          M.FS.writeFile('/' + path, new Uint8Array(files[path]));
        });
        files = null;
        var args = [];
        if (driver) args.push('--driver');
        if (/^\d+$/.test(query.get('seed') || '')) args.push('--seed', query.get('seed'));
        if (query.get('prefs')) args.push('--prefs', query.get('prefs'));
        if (query.get('verbose') === '1') args.push('--verbose');
        if (/^[1-8]$/.test(query.get('room') || '')) args.push('--room', query.get('room'));
        M.callMain(args);
        mark('tr-started');
        api.command = function (line) {
          line = String(line);
          var n = M.lengthBytesUTF8(line) + 1, p = M._malloc(n);
          M.stringToUTF8(line, p, n);
          var out = M._tr_command(p);
          M._free(p);
          var answer = M.UTF8ToString(out);
          M._free(out);
          return answer;
        };
        api.ready = true;
        page.canvas.focus();
      });
    }).catch(function (e) { fail('the game cannot start: ' + (e && e.message ? e.message : e)); });
})();
