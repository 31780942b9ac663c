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
    render: function () { return page.renderFigures ? page.renderFigures() : null; },
    // Frame intervals (ms) judged as if drawn in a row: the backing store's step after each.
    pace: function (list) { return page.paceIntervals ? page.paceIntervals(list) : null; }
  };
  function say(msg) {
    if (said[msg]) return;
    said[msg] = true;
    api.problems.push(msg);
    console.warn('tidyrooms: ' + msg);
  }
  function mark(name) { if (performance.mark) performance.mark(name); }

  // The page's own texts in the grown-up's language, from the game's catalogues (po/, packed as .mo files);
  // English until they are read, or when none fits.
  var texts = {}, shown = null;
  function T(english) { return texts[english] || english; }
  function readMo(b) {
    try {
      var v = new DataView(b.buffer, b.byteOffset, b.byteLength), magic = 0x950412de, le = v.getUint32(0, true) === magic;
      if (!le && v.getUint32(0, false) !== magic) return {};
      var n = v.getUint32(8, le), ids = v.getUint32(12, le), strs = v.getUint32(16, le), out = {}, dec = new TextDecoder();
      var at = function (table, i) {
        var len = v.getUint32(table + i * 8, le), from = v.getUint32(table + i * 8 + 4, le);
        if (from + len > b.byteLength) throw new Error('cut short');
        return dec.decode(b.subarray(from, from + len)).split('\0')[0];
      };
      for (var i = 0; i < n; i++) { var id = at(ids, i), str = at(strs, i); if (id && str) out[id] = str; }
      return out;
    } catch (e) {
      say('a text catalogue is damaged: the page stays in English');
      return {};
    }
  }
  // The browser's languages, most wanted first, against the catalogues there are: "de-AT" takes "de", "pt"
  // takes "pt_BR"; English when it comes first or nothing fits.
  function pickLanguage(wanted, have) {
    for (var i = 0; i < wanted.length; i++) {
      var w = String(wanted[i]).replace(/-/g, '_'), base = w.split('_')[0].toLowerCase();
      if (base === 'en') return 'en';
      if (have.indexOf(w) >= 0) return w;
      for (var j = 0; j < have.length; j++) if (have[j].split('_')[0] === base) return have[j];
    }
    return 'en';
  }
  function showTexts() {
    document.title = T('Tidy Rooms: a tidying game for young children');
    if (shown) shown.node.textContent = T(shown.english);
  }
  // What a grown-up sees when the game cannot run; the details go to the console.
  function tellParent(english) {
    if (!shown) {
      var node = document.createElement('p');
      node.id = 'problem';
      node.setAttribute('role', 'alert');
      document.body.appendChild(node);
      shown = { node: node };
    }
    shown.english = english;
    showTexts();
  }
  function fail(msg, english) {
    say(msg);
    api.failed = true;
    var b = document.querySelector('#loading .bar');
    if (b) b.style.visibility = 'hidden';  // nothing more is coming
    tellParent(english || T('The game could not start. Please reload the page.'));
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('this browser cannot run WebAssembly, so the game cannot start here',
         T('This browser cannot run the game. Please update it or try another browser.'));
    return;
  }

  // What the build wrote in: each file's version (asked for as ?v=, so a server may keep it for long) and
  // size (for the loading bar).
  var BUILD = /*@BUILD@*/null;
  function url(path) { return BUILD && BUILD.v[path] ? path + '?v=' + BUILD.v[path] : path; }

  // The loading picture's bar: the share of the first screen's bytes that arrived.
  var got = {}, bar = document.getElementById('loaded');
  function progress(path, n) {
    if (!bar || !BUILD) return;
    got[path] = n;
    var have = 0, all = 0;
    Object.keys(BUILD.first).forEach(function (f) { all += BUILD.first[f]; have += Math.min(got[f] || 0, BUILD.first[f]); });
    bar.style.width = (4 + 96 * have / Math.max(1, all)).toFixed(1) + '%';
  }
  function loaded() {
    var cover = document.getElementById('loading');
    if (cover) cover.style.display = 'none';
  }

  // The offline copy is made once the game shows, so that it does not share a slow link with the first visit.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || driver || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js').catch(function () { say('cannot keep the game for offline play'); });
  }

  // A response whose bytes are counted for the bar as they arrive.
  function counted(r, path, type) {
    if (!r.body || !r.body.getReader || typeof ReadableStream !== 'function') return r;
    var reader = r.body.getReader(), n = 0;
    return new Response(new ReadableStream({
      pull: function (c) {
        return reader.read().then(function (x) {
          if (x.done) return c.close();
          n += x.value.length;
          progress(path, n);
          c.enqueue(x.value);
        });
      }
    }), { headers: type ? { 'Content-Type': type } : {} });
  }

  function get(path, kind) {
    return fetch(url(path)).then(function (r) {
      if (!r.ok) throw new Error(String(r.status));
      return kind === 'json' ? r.json() : counted(r, path).arrayBuffer();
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
    if (e && e.state === 'later') e.wanted = true;  // made as soon as its pack arrives
    if (!e || e.state !== 'new') return e ? e.done || Promise.resolve() : Promise.resolve();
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
  // The rest in the page's idle time, a few at a time, so that the game's frames come first.
  var idle = window.requestIdleCallback || function (f) { return setTimeout(function () { f({ timeRemaining: function () { return 8; } }); }, 50); };
  // One picture a time, and none while a finger is down (a drag must not lose frames to pictures of
  // rooms not shown, nor to asking at each idle moment); a page never idle still gets one when the wait
  // runs out.
  function loadRestOfArt() {
    (function next(deadline) {
      if (page.touching && page.touching()) return setTimeout(function () { idle(next, { timeout: 1000 }); }, 250);
      var names = Object.keys(page.art).filter(function (n) { return page.art[n].state === 'new'; });
      if (!names.length) return;
      if (deadline.timeRemaining() > 8 || deadline.didTimeout) loadArt(names[0]).then(function () { idle(next, { timeout: 1000 }); });
      else idle(next, { timeout: 1000 });
    })({ timeRemaining: function () { return 0; } });
  }

  function font(file, weight, range) {
    if (!window.FontFace || !document.fonts) return Promise.resolve();
    var f = new FontFace('Andika', 'url(' + url('fonts/' + file) + ')', range ? { weight: weight, unicodeRange: range } : { weight: weight });
    return f.load().then(function (loaded) {
      document.fonts.add(loaded);
      progress('fonts/' + file, Infinity);
    }).catch(function () {
      say('missing bundle file fonts/' + file + ': text uses a plain font');
    });
  }

  function script(src) {
    return new Promise(function (resolve) {
      var s = document.createElement('script');
      s.src = url(src);
      s.onload = function () { progress(src, Infinity); resolve(true); };
      s.onerror = function () { say('missing bundle file ' + src); resolve(false); };
      document.head.appendChild(s);
    });
  }

  var files = {}, page = {
    canvas: document.getElementById('game'), art: {}, sounds: {}, driver: driver, say: say, loadArt: loadArt,
    plainFrames: query.get('plain') === '1',  // every frame drawn whole, for comparing
    fullPixels: query.get('pixels') === 'full',  // every device pixel however slow the frames, for comparing
    paceKey: 'tidyrooms-pace' + (query.get('prefs') ? '-' + query.get('prefs') : ''),  // the drawing step kept
    painter: /^(gl|2d)$/.test(query.get('painter') || '') ? query.get('painter') : 'auto',  // for comparing
    opened: api.opened,  // driven, links land here instead of in a new tab
    firstFrame: function () {
      api.firstFrameMs = performance.now();
      if (!driver) setTimeout(loadLater, 0);
    },
    // The first frame that had every picture it drew.
    firstCompleteFrame: function () {
      api.firstCompleteFrameMs = performance.now();
      loaded();
      if (!driver) idle(loadRestOfArt, { timeout: 1000 });
    }
  };

  // A file of a pack: art gets its entry (made into a picture when first drawn), a sound its bytes (Ogg
  // encoded from the WAV the game names), every file a place in the program's file system.
  var program = null, index = null;
  function take(f, pack, packName) {
    var path = f[0], at = f[2], n = f[3];
    if (at + n > pack.byteLength) return say('missing bundle file ' + path + ' (' + packName + ' is cut short)');
    var bytes = new Uint8Array(pack, at, n), rel = path.replace(/^assets\//, '');
    if (program) write(path, bytes); else files[path] = bytes;
    if (/^art\/.*\.(svg|png)$/i.test(rel)) {
      var e = page.art[rel.substring(4)];
      e.bytes = bytes;
      if (!(e.w > 0 && e.h > 0) && /\.svg$/i.test(rel)) {
        var size = svgSize(new TextDecoder().decode(bytes));
        if (size) { e.w = size[0]; e.h = size[1]; }
      }
      e.state = 'new';
      if (e.wanted) loadArt(rel.substring(4));
    } else if (/^sounds\/.*\.(ogg|wav)$/i.test(rel)) {
      var clip = rel.replace(/\.ogg$/i, '.wav');
      page.sounds[clip] = bytes;
      if (page.soundArrived) page.soundArrived(clip);
    }
  }
  // The program's files share the packs' bytes (read only) instead of copies; each folder is made once.
  var folders = {};
  function write(path, bytes) {
    var dir = '/' + path.substring(0, path.lastIndexOf('/'));
    if (!folders[dir]) { program.FS.mkdirTree(dir); folders[dir] = true; }
    program.FS.writeFile('/' + path, bytes, { canOwn: true });
  }
  // Every file is known from the table at once; a later pack's art and sounds wait for their bytes.
  function known(index) {
    index.files.forEach(function (f) {
      var rel = f[0].replace(/^assets\//, '');
      if (/^art\/.*\.(svg|png)$/i.test(rel))
        page.art[rel.substring(4)] = { bytes: null, w: f[4] || 0, h: f[5] || 0, state: 'later', img: null };
      else if (/^sounds\/.*\.(ogg|wav)$/i.test(rel)) page.sounds[rel.replace(/\.ogg$/i, '.wav')] = null;
    });
  }
  // The first pack is taken at once (the game starts from it); later ones a slice at a time in idle time,
  // so that the running game's frames come first.
  function loadPack(i) {
    var name = index.packs[i][0];
    return get(name).then(function (pack) {
      if (!pack) return;
      var mine = index.files.filter(function (f) { return f[1] === i; });
      if (i === 0 || driver) return mine.forEach(function (f) { take(f, pack, name); });
      return new Promise(function (done) {
        (function slice(deadline) {
          // A page that is never idle (a slow tablet) still takes a few milliseconds' worth when the wait runs out.
          var end = performance.now() + (deadline.didTimeout ? 4 : deadline.timeRemaining() - 3);
          while (mine.length && performance.now() < end) take(mine.shift(), pack, name);
          if (mine.length) idle(slice, { timeout: 200 }); else done();
        })({ timeRemaining: function () { return 0; } });
      });
    });
  }
  // The packs after the first once the first screen shows, one after another so that the next screens' art
  // comes before the rooms', then the offline copy.
  var later = null;
  function loadLater() {
    if (later) return later;
    var rest = [], chain = Promise.resolve();
    for (var i = 1; index && i < index.packs.length; i++) rest.push(chain = chain.then(loadPack.bind(null, i)));
    var more = 'U+0180-024F, U+0259, U+02B0-036F, U+0370-03FF, U+0400-04FF, U+1E00-1EFF, U+20B9';
    rest.push(font('Andika-Regular-more.woff2', 'normal', more), font('Andika-Bold-more.woff2', 'bold', more));
    return (later = Promise.all(rest).then(keepOffline));
  }

  var loading = get('files.json', 'json').then(function (table) {
    if (!table || !table.files || !table.packs) return;
    index = table;
    known(index);
    // Driven, every pack comes first, so that runs do not depend on timing.
    return driver ? Promise.all([loadPack(0), loadLater()]) : loadPack(0);
  }).then(function () { return driver ? loadAllArt() : null; });

  Promise.all([loading, font('Andika-Regular.woff2', 'normal'), font('Andika-Bold.woff2', 'bold'), script('tidyrooms.js')])
    .then(function (done) {
      mark('tr-bundle-loaded');
      var have = Object.keys(files).map(function (f) {
        var m = f.match(/^locale\/([^/]+)\/LC_MESSAGES\/tidyrooms\.mo$/);
        return m ? m[1] : null;
      }).filter(Boolean);
      api.language = pickLanguage(navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || 'en'], have);
      if (api.language !== 'en') texts = readMo(files['locale/' + api.language + '/LC_MESSAGES/tidyrooms.mo']);
      document.documentElement.lang = api.language.replace('_', '-');
      showTexts();
      if (!done[3] || typeof createTidyRooms !== 'function') return fail('the game cannot start without tidyrooms.js');
      return createTidyRooms({
        trPage: page,
        // The game's texts for grown-ups follow the page's choice; set before its start reads the environment.
        preRun: [function (M) { M.ENV.LANGUAGE = api.language; }],
        print: function (t) { console.log(t); },
        printErr: function (t) { console.warn(t); },
        onAbort: function (why) { fail('the game stopped: ' + why, T('The game stopped. Please reload the page.')); },
        instantiateWasm: function (imports, ready) {
          fetch(url('tidyrooms.wasm')).then(function (r) {
            if (!r.ok) throw new Error('missing');
            r = counted(r, 'tidyrooms.wasm', 'application/wasm');
            return WebAssembly.instantiateStreaming ? WebAssembly.instantiateStreaming(r, imports).catch(function () {
              return fetch(url('tidyrooms.wasm')).then(function (again) { return again.arrayBuffer(); })
                .then(function (b) { return WebAssembly.instantiate(b, imports); });
            }) : r.arrayBuffer().then(function (b) { return WebAssembly.instantiate(b, imports); });
          }).then(function (out) { ready(out.instance, out.module); }, function () {
            fail('missing bundle file tidyrooms.wasm: the game cannot start');
          });
          return {};
        }
      }).then(function (M) {
        mark('tr-program-ready');
        program = M;
        Object.keys(files).forEach(function (path) { write(path, files[path]); });
        files = null;
        // The program starts in a task after the one that wrote its files.
        return new Promise(function (next) { setTimeout(next, 0); }).then(function () { run(M); });
      });
    }).catch(function (e) { fail('the game cannot start: ' + (e && e.message ? e.message : e)); });

  function run(M) {
    var args = [];
    if (driver) args.push('--driver');
    if (/^\d+$/.test(query.get('seed') || '')) args.push('--seed', query.get('seed'));
    if (query.get('prefs')) args.push('--prefs', query.get('prefs'));
    if (query.get('verbose') === '1') args.push('--verbose');
    if (driver && /^\d+x\d+$/.test(query.get('window') || '')) args.push('--window', query.get('window'));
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
    if (driver) loaded();
    page.canvas.focus();
  }
})();
