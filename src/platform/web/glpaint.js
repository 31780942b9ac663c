// The WebGL painter of the page's canvas: the same calls as the Canvas 2D painter in tidyrooms.js, each
// picture a textured quad, the kept frame in a drawing buffer that keeps the last frame. Where a GPU draws,
// it leaves that GPU less to do than 2D does; where WebGL would run in software the page draws with 2D.

var LibraryTidyRoomsGl = {
  $TRGL__deps: ['$REC', '$TR'],
  $TRGL: {
    VERTEX: 'attribute vec2 aPos; attribute vec2 aUv; attribute vec2 aPie; uniform vec2 uSize;' +
      'varying vec2 vUv; varying vec2 vPie;' +
      'void main() { vUv = aUv; vPie = aPie;' +
      '  gl_Position = vec4(aPos.x / uSize.x * 2.0 - 1.0, 1.0 - aPos.y / uSize.y * 2.0, 0.0, 1.0); }',
    // Colours are premultiplied; a tint multiplies the picture's colour and keeps its alpha. A pie keeps the
    // part clockwise from twelve o'clock up to its share, measured in the box's own proportions.
    FRAGMENT: 'precision mediump float; uniform sampler2D uTex; uniform vec4 uColor; uniform float uPie;' +
      'varying vec2 vUv; varying vec2 vPie;' +
      'void main() {' +
      '  if (uPie < 1.0) { float t = atan(vPie.x, -vPie.y); if (t < 0.0) t += 6.2831853; if (t > uPie * 6.2831853) discard; }' +
      '  gl_FragColor = texture2D(uTex, vUv) * uColor; }',

    // A painter for the canvas, or null when the browser has no WebGL (the page then draws with 2D). With
    // onlyOnGpu, also null where WebGL would run in software: the browser then composites in software too
    // and reads a WebGL canvas back every frame.
    open: function(canvas, onlyOnGpu) {
      var opts = { alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: true,
                   preserveDrawingBuffer: true, powerPreference: 'low-power', failIfMajorPerformanceCaveat: !!onlyOnGpu };
      if (onlyOnGpu && TRGL.inSoftware(opts)) return null;
      var gl = canvas.getContext('webgl2', opts) || canvas.getContext('webgl', opts);
      if (!gl) return null;
      var P = { kind: 'gl', gl: gl, lost: false, verts: new Float32Array(24), m: [1, 0, 0, 1, 0, 0], alpha: 1,
                base: [0, 0, 0, 0], clips: [], texts: new Map(), textBytes: 0 };
      if (!TRGL.setUp(P)) return null;
      canvas.addEventListener('webglcontextlost', function(e) {
        e.preventDefault();  // so that it can come back
        P.lost = true;
      });
      canvas.addEventListener('webglcontextrestored', function() {
        // Every texture went with the context: the pictures are made again as they are drawn.
        P.lost = !TRGL.setUp(P);
        TRGL.forgetAll(P);
        if (TR.kept) TR.kept.valid = false;
      });
      Object.keys(TRGL.painter).forEach(function(k) { P[k] = TRGL.painter[k].bind(null, P); });
      return P;
    },

    // Asked on a canvas of its own, so that the game's canvas can still take 2D: does WebGL run in software
    // here (SwiftShader, llvmpipe, or nothing a GPU would be called)? Browsers that keep the name to
    // themselves count as a GPU only when the caveat flag let the context come.
    inSoftware: function(opts) {
      var c = document.createElement('canvas'), gl = c.getContext('webgl2', opts) || c.getContext('webgl', opts);
      if (!gl) return true;
      var info = gl.getExtension('WEBGL_debug_renderer_info');
      var name = String(info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER));
      var lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return /swiftshader|llvmpipe|softpipe|software|basic render/i.test(name);
    },

    setUp: function(P) {
      var gl = P.gl;
      var shader = function(kind, src) {
        var sh = gl.createShader(kind);
        gl.shaderSource(sh, src);
        gl.compileShader(sh);
        return sh;
      };
      var prog = gl.createProgram();
      gl.attachShader(prog, shader(gl.VERTEX_SHADER, TRGL.VERTEX));
      gl.attachShader(prog, shader(gl.FRAGMENT_SHADER, TRGL.FRAGMENT));
      gl.bindAttribLocation(prog, 0, 'aPos');
      gl.bindAttribLocation(prog, 1, 'aUv');
      gl.bindAttribLocation(prog, 2, 'aPie');
      gl.linkProgram(prog);
      if (!gl.getProgramParameter(prog, gl.LINK_STATUS)) {
        if (!gl.isContextLost()) TR.say('the WebGL painter did not start (' + gl.getProgramInfoLog(prog) + '): drawing with 2D');
        return false;
      }
      gl.useProgram(prog);
      P.uSize = gl.getUniformLocation(prog, 'uSize');
      P.uColor = gl.getUniformLocation(prog, 'uColor');
      P.uPie = gl.getUniformLocation(prog, 'uPie');
      gl.uniform1i(gl.getUniformLocation(prog, 'uTex'), 0);
      P.buf = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, P.buf);
      gl.bufferData(gl.ARRAY_BUFFER, P.verts.byteLength, gl.DYNAMIC_DRAW);
      for (var i = 0; i < 3; i++) {
        gl.enableVertexAttribArray(i);
        gl.vertexAttribPointer(i, 2, gl.FLOAT, false, 24, i * 8);
      }
      gl.enable(gl.BLEND);
      gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
      gl.enable(gl.SCISSOR_TEST);
      gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
      P.white = P.tex = TRGL.texture(gl, new Uint8Array([255, 255, 255, 255]));
      P.w = P.h = 0;
      P.pie = -1;
      return true;
    },

    texture: function(gl, src) {
      var t = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, t);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      if (src instanceof Uint8Array) gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, src);
      else gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, src);
      return t;
    },

    // The raster's texture, made when it is first drawn; the raster's own canvas then gives its pixels back
    // (the texture holds them), so a picture costs its memory once.
    rasterTexture: function(P, r) {
      if (r.tex) return r.tex;
      if (!r.canvas || !r.canvas.width) return null;
      r.tex = TRGL.texture(P.gl, r.canvas);
      P.tex = r.tex;  // made bound
      r.gl = P;
      TR.release(r.canvas);
      return r.tex;
    },

    // A raster dropped from the cache takes its texture with it.
    drop: function(r) {
      if (r.tex && r.gl && !r.gl.lost) r.gl.gl.deleteTexture(r.tex);
      r.tex = null;
    },

    forgetAll: function(P) {
      TR.arts.forEach(function(a) {
        if (!a) return;
        a.rasters.forEach(function(r) { r.tex = null; });
        a.fixed = null;
      });
      TR.trim(0, true);
      P.texts.clear();
      P.textBytes = 0;
      P.tex = null;
    },

    // Whole pixels of the canvas, y up, for the scissor box.
    scissor: function(P, b) {
      var x0 = Math.max(0, Math.round(b[0])), y0 = Math.max(0, Math.round(b[1]));
      var x1 = Math.min(P.w, Math.round(b[2])), y1 = Math.min(P.h, Math.round(b[3]));
      if (x1 < x0) x1 = x0;
      if (y1 < y0) y1 = y0;
      P.gl.scissor(x0, P.h - y1, x1 - x0, y1 - y0);
    },

    meet: function(a, b) { return [Math.max(a[0], b[0]), Math.max(a[1], b[1]), Math.min(a[2], b[2]), Math.min(a[3], b[3])]; },

    // One quad: the box (x0, y0)-(x1, y1) in the item's frame, its texture coordinates, its colour.
    quad: function(P, tex, x0, y0, x1, y1, u0, v0, u1, v1, r, g, b, a, pie) {
      var gl = P.gl, m = P.m, v = P.verts, i = 0;
      var corner = function(x, y, u, w, px, py) {
        v[i++] = m[0] * x + m[2] * y + m[4]; v[i++] = m[1] * x + m[3] * y + m[5];
        v[i++] = u; v[i++] = w; v[i++] = px; v[i++] = py;
      };
      corner(x0, y0, u0, v0, -1, -1);
      corner(x1, y0, u1, v0, 1, -1);
      corner(x0, y1, u0, v1, -1, 1);
      corner(x1, y1, u1, v1, 1, 1);
      if (P.tex !== tex) { gl.bindTexture(gl.TEXTURE_2D, tex); P.tex = tex; }
      if (P.pie !== pie) { gl.uniform1f(P.uPie, pie); P.pie = pie; }
      gl.uniform4f(P.uColor, r * a, g * a, b * a, a);
      gl.bufferSubData(gl.ARRAY_BUFFER, 0, v);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    },

    // A text at a size, white on clear, made at the canvas's scale and kept while it is drawn; the colour
    // comes with the quad.
    textTexture: function(P, id, str, px, bold, align, s) {
      var key = id + '|' + px + '|' + bold + '|' + align + '|' + s.toFixed(3), t = P.texts.get(key);
      if (t) { t.last = TR.frame; return t; }
      var m = TR.fontMetrics(bold), lines = str.split('\n'), lh = (m[0] + m[1]) * px, pad = 2 + px * 0.15;
      var c = document.createElement('canvas'), x = c.getContext('2d'), font = bold + (px * s).toFixed(2) + 'px Andika, sans-serif';
      x.font = font;
      var wide = 0;
      lines.forEach(function(line) { wide = Math.max(wide, x.measureText(line).width / s); });
      c.width = Math.max(1, Math.ceil((wide + 2 * pad) * s));
      c.height = Math.max(1, Math.ceil((lines.length * lh + 2 * pad) * s));
      x.font = font;
      x.fillStyle = '#fff';
      x.textBaseline = 'alphabetic';
      x.textAlign = align < 0 ? 'left' : align > 0 ? 'right' : 'center';
      var ax = align < 0 ? pad * s : align > 0 ? c.width - pad * s : c.width / 2;
      for (var i = 0; i < lines.length; i++) x.fillText(lines[i], ax, (pad + i * lh + m[0] * px) * s);
      t = { tex: P.tex = TRGL.texture(P.gl, c), ax: ax / s, w: c.width / s, h: c.height / s, pad: pad, lh: lh, n: lines.length,
            bytes: c.width * c.height * 4, last: TR.frame };
      TR.release(c);
      P.texts.set(key, t);
      P.textBytes += t.bytes;
      if (P.textBytes > TRGL.textCap) TRGL.trimTexts(P);
      return t;
    },

    // Texts change all the time (clocks, counters): those not drawn lately go first.
    textCap: 16 << 20,
    trimTexts: function(P) {
      var all = Array.from(P.texts.entries()).sort(function(a, b) { return a[1].last - b[1].last; });
      for (var i = 0; i < all.length && P.textBytes > TRGL.textCap * 3 / 4; i++) {
        if (all[i][1].last >= TR.frame) break;
        P.gl.deleteTexture(all[i][1].tex);
        P.textBytes -= all[i][1].bytes;
        P.texts.delete(all[i][0]);
      }
    },

    // The painter's calls, each bound to its painter as the first argument.
    painter: {
      begin: function(P, r, f, o, s) {
        var gl = P.gl, c = TR.canvas;
        if (P.w !== c.width || P.h !== c.height) {
          P.w = c.width; P.h = c.height;
          gl.viewport(0, 0, P.w, P.h);
          gl.uniform2f(P.uSize, P.w, P.h);
        }
        var box = r ? [r[0], r[1], r[2], r[3]] : [0, 0, P.w, P.h];
        TRGL.scissor(P, box);
        gl.clearColor(0, 0, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        var vx = f[o + REC.VIEW_X] * s, vy = f[o + REC.VIEW_Y] * s;
        // Pictures larger than the shown area (room backgrounds with their bleed) stop at its edges.
        P.base = TRGL.meet(box, [vx, vy, vx + f[o + REC.VIEW_W] * s, vy + f[o + REC.VIEW_H] * s]);
        TRGL.scissor(P, P.base);
        gl.clearColor(f[o + REC.CLEAR_R], f[o + REC.CLEAR_G], f[o + REC.CLEAR_B], 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        P.clips = [];
      },
      end: function() {},
      done: function() {},
      clip: function(P, cx, cy, cw, ch) {
        var now = P.clips.length ? P.clips[P.clips.length - 1] : P.base;
        var box = TRGL.meet(now, [cx, cy, cx + cw, cy + ch]);
        P.clips.push(box);
        TRGL.scissor(P, box);
      },
      unclip: function(P) {
        P.clips.pop();
        TRGL.scissor(P, P.clips.length ? P.clips[P.clips.length - 1] : P.base);
      },
      frame: function(P, a, b, c, d, e, g, alpha) {
        var m = P.m;
        m[0] = a; m[1] = b; m[2] = c; m[3] = d; m[4] = e; m[5] = g;
        P.alpha = alpha;
      },
      rect: function(P, x0, y0, w, h, r, g, b) { TRGL.quad(P, P.white, x0, y0, x0 + w, y0 + h, 0, 0, 1, 1, r, g, b, P.alpha, 2); },
      placeholder: function(P, w, h) {
        TRGL.quad(P, P.white, -w / 2, -h / 2, w / 2, h / 2, 0, 0, 1, 1, 236 / 255, 232 / 255, 240 / 255, P.alpha * 150 / 255, 2);
      },
      picture: function(P, r, tr, tg, tb, sx, sy, sw, sh, dx, dy, dw, dh, fx, fy, pie) {
        var tex = TRGL.rasterTexture(P, r);
        if (!tex) return;
        var u0 = sx / r.w, v0 = sy / r.h, u1 = (sx + sw) / r.w, v1 = (sy + sh) / r.h, t;
        if (fx < 0) { t = u0; u0 = u1; u1 = t; }
        if (fy < 0) { t = v0; v0 = v1; v1 = t; }
        TRGL.quad(P, tex, dx, dy, dx + dw, dy + dh, u0, v0, u1, v1, tr, tg, tb, P.alpha, pie < 1 ? pie : 2);
      },
      text: function(P, id, str, px, bold, align, w, r, g, b) {
        var s = Math.sqrt(P.m[0] * P.m[0] + P.m[1] * P.m[1]);
        if (!(s > 0)) return;
        var t = TRGL.textTexture(P, id, str, px, bold, align, s);
        var at = align < 0 ? -w / 2 : align > 0 ? w / 2 : 0, x0 = at - t.ax, y0 = -t.n * t.lh / 2 - t.pad;
        TRGL.quad(P, t.tex, x0, y0, x0 + t.w, y0 + t.h, 0, 0, 1, 1, r, g, b, P.alpha, 2);
      },
      forget: function(P) {
        P.texts.forEach(function(t) { P.gl.deleteTexture(t.tex); });
        P.texts.clear();
        P.textBytes = 0;
      },
      png: function() { return TR.canvas.toDataURL('image/png'); }
    }
  }
};

mergeInto(LibraryManager.library, LibraryTidyRoomsGl);
