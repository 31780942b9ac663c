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
    ready: false, failed: false, firstFrameMs: null, problems: [],
    command: function () { return JSON.stringify({ ok: false, error: 'the game is not running yet' }); }
  };
  function say(msg) {
    if (said[msg]) return;
    said[msg] = true;
    api.problems.push(msg);
    console.warn('tidyrooms: ' + msg);
  }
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

  function picture(name, bytes) {
    var text = new TextDecoder().decode(bytes), size = svgSize(text);
    var url = URL.createObjectURL(new Blob([bytes], { type: 'image/svg+xml' }));
    var img = new Image();
    img.src = url;
    return img.decode().then(function () {
      var w = size ? size[0] : img.naturalWidth, h = size ? size[1] : img.naturalHeight;
      if (!(w > 0 && h > 0)) throw new Error('no size');
      return { img: img, w: w, h: h };
    }).catch(function () {
      say('broken art ' + name);
      return null;
    });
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
    canvas: document.getElementById('game'), art: {}, sounds: {}, driver: driver, say: say,
    firstFrame: function () { api.firstFrameMs = performance.now(); }
  };

  var loading = get('files.json', 'json').then(function (list) {
    return Promise.all((list || []).map(function (path) {
      return get(path).then(function (bytes) {
        if (!bytes) return;
        files[path] = bytes;
        var rel = path.replace(/^assets\//, '');
        if (/^art\/.*\.(svg|png|jpg)$/i.test(rel)) {
          return picture(rel.substring(4), bytes).then(function (p) { if (p) page.art[rel.substring(4)] = p; });
        }
        if (/\.wav$/i.test(rel)) page.sounds[rel] = bytes;
      });
    }));
  });

  Promise.all([loading, font('Andika-Regular.woff2', 'normal'), font('Andika-Bold.woff2', 'bold'), script('tidyrooms.js')])
    .then(function (done) {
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
        M.callMain(args);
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
