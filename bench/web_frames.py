#!/usr/bin/python3
"""The browser build in headless Chromium, served from 127.0.0.1: page load to first frame, the size of the
program, and the game's frame work in room 8 mid-play, measured in the page with performance.now()
around each frame (the game's step plus drawing the canvas).

A tablet as well (--tablet): 1180x820 CSS pixels at devicePixelRatio 2 with touch, the CPU slowed by the
DevTools throttling rate; room 8 in the page's own loop while a finger drags the duster over dirt, then
still. Frames a second, main-thread time a frame and canvas draw calls a frame, for the kept-frame path
with each painter (WebGL and Canvas 2D, ?painter=2d) and for every frame drawn whole with 2D (?plain=1),
side by side in one run.

A first visit over a slow link as well (--slow-link): 1.6 Mbit/s shared, 150 ms round trips, served as
scripts/web serve does (brotli or gzip where there is a copy); --old-site DIR measures an older build
beside it in the same run. --memory: the renderer process's memory over eight rooms, then hidden.

Usage: bench/web_frames.py [BUILD_WEB_DIR] [--loads N] [--frames N] [--tablet] [--only-tablet]
                           [--throttles 1,4,6] [--seconds S] [--kept-only] [--painters gl,2d]
                           [--slow-link] [--memory] [--old-site DIR]
       (build first: scripts/web)
"""
import argparse
import functools
import gzip
import http.server
import json
import math
import os
import shutil
import statistics
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


# --gpu: drawing and compositing in the GPU process, as on a tablet with a GPU; SwiftShader (software, in
# that process) stands in for the GPU, so the throttled main thread no longer fills pixels itself.
GPU_FLAGS = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist', '--enable-gpu-rasterization']
EXTRA_FLAGS = []
SETTLE = [3.0]  # seconds between the room's first complete frame and the finger
DPR = [2.0]  # the emulated tablet's devicePixelRatio


def browser(size='1280,720', profile=None):
    o = Options()
    o.binary_location = '/usr/bin/chromium'
    for a in ['--headless=new', '--no-sandbox', '--disable-dev-shm-usage', '--window-size=' + size] + EXTRA_FLAGS:
        o.add_argument(a)
    if profile:
        o.add_argument('--user-data-dir=' + profile)
    return webdriver.Chrome(options=o, service=Service('/usr/bin/chromedriver'))


def wait(d, cond, secs=20):
    end = time.time() + secs
    while time.time() < end:
        v = d.execute_script('return window.tidyrooms && (%s)' % cond)
        if v:
            return v
        time.sleep(0.02)
    raise SystemExit('the page did not get there: ' + cond)


def summary(xs):
    top = sorted(range(len(xs)), key=lambda i: -xs[i])[:3]
    xs = sorted(xs)
    return {'slowest_at': top, 'median': round(statistics.median(xs), 3), 'p95': round(xs[int(0.95 * (len(xs) - 1))], 3),
            'max': round(xs[-1], 3), 'n': len(xs)}


# Counts the game canvas's draw calls and times the page's animation frames, before the page's own scripts.
PROBE = """
(function () {
  var calls = 0, frames = [], busy = 0, moves = 0;
  window.addEventListener('pointermove', function () { moves++; }, true);
  var count = function (P, names) {
    names.forEach(function (n) {
      var f = P[n];
      if (f) P[n] = function () { if (this.canvas && this.canvas.id === 'game') calls++; return f.apply(this, arguments); };
    });
  };
  count(CanvasRenderingContext2D.prototype, ['drawImage', 'fillRect', 'fillText', 'fill', 'stroke', 'clearRect', 'putImageData', 'strokeText']);
  [window.WebGLRenderingContext, window.WebGL2RenderingContext].forEach(function (G) {
    if (G) count(G.prototype, ['drawArrays', 'drawElements', 'clear']);
  });
  var raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = function (cb) {
    return raf(function (t) { frames.push(t); var t0 = performance.now(); cb(t); busy += performance.now() - t0; });
  };
  window.__probe = {
    // A finger on the canvas moving once a display frame, as a real one does: down on the tool, over to
    // the dirt in ten frames, then round and round over it; answers the marks at the start and end of the
    // rounds.
    finger: function (tool, dirt, ms, done) {
      var c = document.getElementById('game'), i = 0, from = null, mid = null, end = 0;
      function ev(kind, x, y) {
        c.dispatchEvent(new PointerEvent(kind, {pointerId: 41, pointerType: 'touch', isPrimary: true, clientX: x,
                                                clientY: y, bubbles: true, cancelable: true, button: 0, buttons: 1}));
      }
      ev('pointerdown', tool[0], tool[1]);
      function step() {
        i++;
        if (i <= 10) {
          ev('pointermove', tool[0] + (dirt[0] - tool[0]) * i / 10, tool[1] + (dirt[1] - tool[1]) * i / 10);
          return raf(step);
        }
        if (!from) { from = __probe.mark(); end = performance.now() + ms; }
        if (!mid && performance.now() > end - ms / 2) mid = __probe.mark();
        ev('pointermove', dirt[0] + 60 * Math.sin(i / 6), dirt[1] + 40 * Math.cos(i / 9));
        if (performance.now() < end) return raf(step);
        var to = __probe.mark();
        ev('pointerup', dirt[0], dirt[1]);
        done({from: from, mid: mid || to, to: to});
      }
      raf(step);
    },
    mark: function () {
      var f = window.tidyrooms && tidyrooms.render && tidyrooms.render();
      return {calls: calls, frames: frames.length, now: performance.now(), busy: busy, draw: f ? f.drawMs || 0 : 0,
              moves: moves};
    }
  };
})();
"""


def tablet_room(d, base, plain, throttle, painter, full_pixels):
    """Opens room 8 on the emulated tablet, waits for its opening, slows the CPU; the backing store at first."""
    cdp = d.execute_cdp_cmd
    cdp('Emulation.setDeviceMetricsOverride', {'width': 1180, 'height': 820, 'deviceScaleFactor': DPR[0], 'mobile': True,
                                               'screenWidth': 1180, 'screenHeight': 820})
    cdp('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
    cdp('Page.addScriptToEvaluateOnNewDocument', {'source': PROBE})
    cdp('Performance.enable', {})
    d.get(base.replace('index.html', 'manifest.webmanifest'))
    d.execute_script('localStorage.setItem("bench-tablet", JSON.stringify({format: "tidyrooms-settings-1", values: {TUTORIAL: 1}}))')
    d.get(base + '?prefs=bench-tablet&seed=1&room=8&painter=' + painter + ('&plain=1' if plain else '') +
          ('&pixels=full' if full_pixels else ''))
    wait(d, 'tidyrooms.firstCompleteFrameMs', 60)
    backing = backing_store(d)
    time.sleep(SETTLE[0])  # the room's opening and the rest of the art loading
    cdp('Emulation.setCPUThrottlingRate', {'rate': throttle})
    return backing


def backing_store(d):
    return d.execute_script('var c = document.getElementById("game"); return [c.width, c.height]')


def tablet_run(base, plain, throttle, seconds, places, painter='gl', full_pixels=False, returning=False):
    """Room 8 on an emulated tablet in the page's own loop: a finger drags the duster over dirt, then stays off.
    Returning, the same drag on an earlier visit first, the browser closed and opened again on the same
    profile (what the page keeps is kept, as when a child comes back to the game)."""
    profile = tempfile.mkdtemp(prefix='tablet-') if returning else None
    tool, dirt = places
    try:
        if returning:
            d = browser('1180,820', profile)
            try:
                tablet_room(d, base, plain, throttle, painter, full_pixels)
                d.set_script_timeout(seconds * 10 + 60)
                d.execute_async_script('__probe.finger(arguments[0], arguments[1], arguments[2], arguments[3])',
                                       tool, dirt, seconds * 1000)
            finally:
                d.quit()
        d = browser('1180,820', profile)
        try:
            return tablet_drag(d, base, plain, throttle, seconds, places, painter, full_pixels)
        finally:
            d.quit()
    finally:
        if profile:
            shutil.rmtree(profile, ignore_errors=True)


def tablet_drag(d, base, plain, throttle, seconds, places, painter, full_pixels):
    """The measured drag, then the room still."""
    cdp = d.execute_cdp_cmd
    backing = tablet_room(d, base, plain, throttle, painter, full_pixels)
    tool, dirt = places
    d.set_script_timeout(seconds * 10 + 60)

    def metric():
        return {m['name']: m['value'] for m in cdp('Performance.getMetrics', {})['metrics']}['TaskDuration']

    t0 = metric()
    r = d.execute_async_script('__probe.finger(arguments[0], arguments[1], arguments[2], arguments[3])',
                               tool, dirt, seconds * 1000)
    t1 = metric()
    m0, mm, m1 = r['from'], r['mid'], r['to']
    after = backing_store(d)
    # The duster flies home and the task's stars reach the counter, then a second still; the clock
    # still changes once a second.
    time.sleep(3.5)
    s0, u0 = d.execute_script('return __probe.mark()'), metric()
    time.sleep(2)
    s1, u1 = d.execute_script('return __probe.mark()'), metric()
    frames = max(1, m1['frames'] - m0['frames'])
    still = max(1, s1['frames'] - s0['frames'])
    out = {'drag_fps': round(frames / ((m1['now'] - m0['now']) / 1000), 1),
           'drag_fps_second_half': round((m1['frames'] - mm['frames']) / max(0.001, (m1['now'] - mm['now']) / 1000), 1),
           'drag_main_thread_ms_a_frame': round((t1 - t0) * 1000 / frames, 2),
           'drag_draw_calls_a_frame': round((m1['calls'] - m0['calls']) / frames, 1),
           'drag_finger_moves_a_second': round((m1['moves'] - m0['moves']) / ((m1['now'] - m0['now']) / 1000)),
           'drag_game_frame_ms': round((m1['busy'] - m0['busy']) / frames, 2),
           'drag_of_which_canvas_ms': round((m1['draw'] - m0['draw']) / frames, 2),
           'still_fps': round(still / ((s1['now'] - s0['now']) / 1000), 1),
           'still_draw_calls_a_frame': round((s1['calls'] - s0['calls']) / still, 2),
           'still_main_thread_ms_a_frame': round((u1 - u0) * 1000 / still, 2),
           'backing_store': backing, 'backing_store_after_drag': after}
    out['figures'] = d.execute_script('return tidyrooms.render()')
    cdp('Emulation.setCPUThrottlingRate', {'rate': 1})
    return out


def tablet_places(base):
    """Where the duster and a dirt it wipes are in room 8, in CSS pixels of a 1180x820 page."""
    d = browser()
    try:
        d.get(base + '?driver=1&seed=1&prefs=bench-places&window=1180x820')
        wait(d, 'tidyrooms.ready')
        cmd = lambda line: json.loads(d.execute_script('return tidyrooms.command(arguments[0])', line))
        for line in ['pref-int TUTORIAL 1', 'room 8', 'advance 2.1']:
            assert cmd(line)['ok'], line
        objs = {o['path']: o for o in cmd('snapshot')['objects'] if o['active']}
        room = [o for p, o in objs.items() if p.startswith('RoomCanvas/ImageBG/Room8/') and p.count('/') == 4]
        dirt = next(o for o in room if o.get('layer', '').startswith('Tool'))
        slot = dirt['layer'][4]
        tool = next(o for p, o in objs.items() if p.startswith('Canvas/ToolBar/ToolSlot%s/' % slot) and p.count('/') == 4)
    finally:
        d.quit()
    # The driven canvas has the tablet's CSS size, so its pixels are the page's CSS pixels.
    return tool['screen'], dirt['screen']


def tablet(base, throttles, seconds, kept_only=False, painters=('gl', '2d'), old_base=None, full_pixels_too=False,
           returning_too=False, rounds=1):
    """Each throttle: the kept frame with each painter (WebGL, Canvas 2D), every frame drawn whole with 2D
    (the oldest path) unless kept_only, and an older build's own way if given; the runs of one throttle one
    after another. The finger's places come from this build (an older one has the same layout)."""
    places = tablet_places(base)
    out = {}
    for t in throttles:
        runs = [] if kept_only else [('whole_frames_2d', True, '2d', base)]
        runs += [('kept_frame_' + p, False, p, base) for p in painters]
        if full_pixels_too:
            runs += [('kept_frame_%s_full_pixels' % p, False, p, base) for p in painters]
        if returning_too:
            runs += [('kept_frame_%s_returning' % p, False, p, base) for p in painters]
        if old_base:
            runs.insert(0, ('old_site', False, '2d', old_base))
        # More than one round: the runs take turns, and each figure below is a median over the rounds (a
        # noisy machine's speed changes from one minute to the next).
        got = {}
        for _ in range(rounds):
            for name, plain, painter, at in runs:
                got.setdefault(name, []).append(tablet_run(at, plain, t, seconds, places, painter, name.endswith('_full_pixels'),
                                                           name.endswith('_returning')))
        for name, each in got.items():
            key = 'throttle_%dx_%s' % (t, name)
            if rounds == 1:
                out[key] = each[0]
            else:
                out[key] = {'drag_fps': statistics.median(r['drag_fps'] for r in each),
                            'drag_fps_second_half': statistics.median(r['drag_fps_second_half'] for r in each),
                            'rounds': each}
        fps = lambda name: out['throttle_%dx_%s' % (t, name)]['drag_fps']
        if old_base:
            for p in painters:
                out['throttle_%dx_drag_fps_ratio_kept_%s_to_old_site' % (t, p)] = round(fps('kept_frame_' + p) / max(0.1, fps('old_site')), 2)
        if not kept_only:
            for p in painters:
                out['throttle_%dx_drag_fps_ratio_kept_%s_to_whole_2d' % (t, p)] = round(fps('kept_frame_' + p) / max(0.1, fps('whole_frames_2d')), 2)
        if full_pixels_too:
            for p in painters:
                out['throttle_%dx_drag_fps_ratio_kept_%s_to_full_pixels' % (t, p)] = round(fps('kept_frame_' + p) / max(0.1, fps('kept_frame_%s_full_pixels' % p)), 2)
        if returning_too:
            for p in painters:
                out['throttle_%dx_drag_fps_ratio_returning_%s_to_first_visit' % (t, p)] = round(fps('kept_frame_%s_returning' % p) / max(0.1, fps('kept_frame_' + p)), 2)
        if 'gl' in painters and '2d' in painters:
            out['throttle_%dx_drag_fps_ratio_gl_to_2d' % t] = round(fps('kept_frame_gl') / max(0.1, fps('kept_frame_2d')), 2)
    return out


class SlowLink(http.server.SimpleHTTPRequestHandler):
    """A slow link in front of the site: each request waits one round trip, and every response shares one
    line of `rate` bytes a second. Sends the precompressed brotli or gzip copy where the browser takes it
    and the site has one (as scripts/web serve does)."""
    rate = 200000  # 1.6 Mbit/s
    rtt = 0.15
    lock = threading.Lock()
    free_at = [0.0]
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{'.wasm': 'application/wasm', '.js': 'text/javascript', '.svg': 'image/svg+xml'})

    def log_message(self, *args):
        pass

    def send_head(self):
        time.sleep(self.rtt)
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        accept = self.headers.get('Accept-Encoding', '')
        for enc, ext in (('br', '.br'), ('gzip', '.gz')):
            if enc in accept and os.path.isfile(path + ext):
                f = open(path + ext, 'rb')
                self.send_response(200)
                self.send_header('Content-Type', self.guess_type(path))
                self.send_header('Content-Encoding', enc)
                self.send_header('Content-Length', str(os.fstat(f.fileno()).st_size))
                self.end_headers()
                return f
        return super().send_head()

    def end_headers(self):
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()

    def copyfile(self, source, outputfile):
        while True:
            chunk = source.read(8192)
            if not chunk:
                return
            with SlowLink.lock:  # the line is shared: each chunk waits its turn
                now = time.time()
                start = max(now, SlowLink.free_at[0])
                SlowLink.free_at[0] = start + len(chunk) / SlowLink.rate
            time.sleep(max(0.0, SlowLink.free_at[0] - time.time()))
            outputfile.write(chunk)


def slow_link(sites, loads):
    """First visit over 1.6 Mbit/s with 150 ms round trips: when the loading picture shows (first paint,
    from the page's first byte) and when the first frame and the first complete frame come."""
    out = {}
    for name, site in sites.items():
        srv = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(SlowLink, directory=site))
        threading.Thread(target=srv.serve_forever, daemon=True).start()
        base = 'http://127.0.0.1:%d/index.html' % srv.server_address[1]
        paint, frame, complete = [], [], []
        for i in range(loads):
            SlowLink.free_at[0] = 0.0
            d = browser()
            try:
                d.get(base + '?prefs=bench-slow-%d' % i)
                wait(d, 'tidyrooms.firstCompleteFrameMs', 120)
                t = d.execute_script(
                    'var n = performance.getEntriesByType("navigation")[0], p = performance.getEntriesByName("first-contentful-paint")[0];'
                    'return [n.responseStart, p ? p.startTime : null, tidyrooms.firstFrameMs, tidyrooms.firstCompleteFrameMs];')
                paint.append((t[1] - t[0]) / 1000 if t[1] is not None else float('nan'))
                frame.append(t[2] / 1000)
                complete.append(t[3] / 1000)
            finally:
                d.quit()
        srv.shutdown()
        out[name] = {'first_paint_after_first_byte_s': summary(paint), 'first_frame_s': summary(frame),
                     'first_complete_frame_s': summary(complete)}
    return out


def renderer_mib(d):
    """Memory of the page's renderer process(es) that is theirs alone (private pages, not the shared program
    and libraries), from /proc: the browser's own children only."""
    parent = {}
    for e in os.listdir('/proc'):
        if e.isdigit():
            try:
                parent[int(e)] = int(open('/proc/%s/stat' % e).read().rsplit(')', 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                pass

    def kids(pid):
        return [c for c, p in parent.items() if p == pid]
    todo, total = [d.service.process.pid], 0
    while todo:
        pid = todo.pop()
        todo += kids(pid)
        try:
            cmd = open('/proc/%d/cmdline' % pid, 'rb').read()
            if b'--type=renderer' in cmd and b'--extension-process' not in cmd:
                for line in open('/proc/%d/smaps_rollup' % pid):
                    if line.startswith(('Private_Clean:', 'Private_Dirty:')):
                        total += int(line.split()[1])
        except OSError:
            pass
    return round(total / 1024)


def memory(sites):
    """The renderer's memory over eight rooms played through the driver (each room opened and left to run
    three seconds), then with the page hidden."""
    out = {}
    for name, site in sites.items():
        srv = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=site))
        threading.Thread(target=srv.serve_forever, daemon=True).start()
        d = browser()
        try:
            d.get('http://127.0.0.1:%d/index.html?driver=1&seed=1&prefs=bench-memory' % srv.server_address[1])
            wait(d, 'tidyrooms.ready', 60)
            cmd = lambda line: json.loads(d.execute_script('return tidyrooms.command(arguments[0])', line))
            assert cmd('pref-int TUTORIAL 1')['ok']
            rooms = {'start': renderer_mib(d)}
            for n in range(1, 9):
                assert cmd('room %d' % n)['ok']
                for _ in range(6):
                    cmd('advance 0.5')
                rooms['room%d' % n] = renderer_mib(d)
            d.execute_script('Object.defineProperty(document, "visibilityState", {value: "hidden", configurable: true});'
                             'document.dispatchEvent(new Event("visibilitychange"));')
            time.sleep(2)
            rooms['hidden'] = renderer_mib(d)
            out[name] = rooms
        finally:
            d.quit()
            srv.shutdown()
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('site', nargs='?', default='build-web')
    ap.add_argument('--loads', type=int, default=5)
    ap.add_argument('--frames', type=int, default=90)
    ap.add_argument('--tablet', action='store_true', help='also measure the emulated tablet')
    ap.add_argument('--only-tablet', action='store_true', help='measure only the emulated tablet')
    ap.add_argument('--throttles', default='1,4,6')
    ap.add_argument('--seconds', type=float, default=5)
    ap.add_argument('--kept-only', action='store_true', help='the tablet without the whole-frame runs beside it')
    ap.add_argument('--painters', default='gl,2d', help='the tablet with these painters (gl, 2d)')
    ap.add_argument('--gpu', action='store_true', help='GPU rasterisation and compositing (SwiftShader) in the GPU process')
    ap.add_argument('--settle', type=float, default=3.0, help='seconds from the room shown whole to the finger')
    ap.add_argument('--full-pixels-too', action='store_true', help='the tablet also with ?pixels=full (no step down when slow)')
    ap.add_argument('--returning-too', action='store_true',
                    help='the tablet also on a returning visit: the same drag on an earlier visit in the same browser first')
    ap.add_argument('--rounds', type=int, default=1, help='the tablet runs this many times in turn, medians reported')
    ap.add_argument('--dpr', type=float, default=2.0, help="the tablet's devicePixelRatio")
    ap.add_argument('--slow-link', action='store_true', help='only the first visit over a slow link')
    ap.add_argument('--old-site', help='an older build to measure beside SITE (slow link, memory, tablet)')
    ap.add_argument('--memory', action='store_true', help='only the renderer memory over eight rooms')
    args = ap.parse_args()
    if args.gpu:
        EXTRA_FLAGS.extend(GPU_FLAGS)
    SETTLE[0] = args.settle
    DPR[0] = args.dpr
    site = os.path.abspath(args.site)
    srv = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=site))
    threading.Thread(target=srv.serve_forever, daemon=True).start()
    base = 'http://127.0.0.1:%d/index.html' % srv.server_address[1]
    out = {}
    sites = {'site': site}
    if args.old_site:
        sites = {'old_site': os.path.abspath(args.old_site), 'site': site}
    if args.memory:
        out['renderer_mib'] = memory(sites)
        srv.shutdown()
        print(json.dumps(out, indent=2))
        return
    if args.slow_link:
        out['slow_link'] = slow_link(sites, args.loads)
        srv.shutdown()
        print(json.dumps(out, indent=2))
        return
    if args.only_tablet:
        old_base = None
        if args.old_site:
            old = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=os.path.abspath(args.old_site)))
            threading.Thread(target=old.serve_forever, daemon=True).start()
            old_base = 'http://127.0.0.1:%d/index.html' % old.server_address[1]
        out['tablet'] = tablet(base, [int(t) for t in args.throttles.split(',')], args.seconds, args.kept_only,
                               tuple(args.painters.split(',')), old_base, args.full_pixels_too, args.returning_too,
                               args.rounds)
        srv.shutdown()
        print(json.dumps(out, indent=2))
        return

    def gz(name):
        with open(os.path.join(site, name), 'rb') as f:
            return len(gzip.compress(f.read(), 9))
    out['gzipped_kib'] = {'wasm': round(gz('tidyrooms.wasm') / 1024), 'js': round(gz('tidyrooms.js') / 1024)}
    out['gzipped_kib']['wasm+js'] = out['gzipped_kib']['wasm'] + out['gzipped_kib']['js']

    # Page load to first frame: a new browser each time (nothing cached), then a reload (cached files).
    cold, warm, complete = [], [], []
    for i in range(args.loads):
        d = browser()
        try:
            d.get(base + '?prefs=bench-load-%d' % i)
            cold.append(wait(d, 'tidyrooms.firstCompleteFrameMs'))
            first = d.execute_script('return tidyrooms.firstFrameMs')
            complete.append(cold[-1] - first)
            d.get(base + '?prefs=bench-load-%d&again=1' % i)
            warm.append(wait(d, 'tidyrooms.firstCompleteFrameMs'))
        finally:
            d.quit()
    out['first_frame_ms'] = {'new_browser': summary(cold), 'reload': summary(warm),
                             'first_frame_to_all_art_drawn': summary(complete)}

    # Room 8 mid-play: a task just done (its particles flying to the counter) while an item is dragged.
    d = browser()
    try:
        d.get(base + '?driver=1&seed=1&prefs=bench-room8')
        wait(d, 'tidyrooms.ready')
        cmd = lambda line: json.loads(d.execute_script('return tidyrooms.command(arguments[0])', line))
        for line in ['pref-int TUTORIAL 1', 'room 8', 'advance 2.1']:
            assert cmd(line)['ok'], line
        objs = {o['path']: o for o in cmd('snapshot')['objects'] if o['active']}
        room = [o for p, o in objs.items() if p.startswith('RoomCanvas/ImageBG/Room8/') and p.count('/') == 4]
        dirt = next(o for o in room if o.get('layer', '').startswith('Tool'))
        slot = dirt['layer'][4]
        tool = next(o for p, o in objs.items() if p.startswith('Canvas/ToolBar/ToolSlot%s/' % slot) and p.count('/') == 4)
        thing = next(o for o in room if 'layer' not in o and o is not dirt)
        at = lambda p: '%.1f,%.1f' % (p[0], p[1])
        # One game frame per animation frame, as the page's own loop runs them, so the canvas is
        # presented between frames; performance.now() around the game's frame (its step and the drawing).
        paced = '''
            var n = arguments[0], x = arguments[1], y = arguments[2], moving = arguments[3], done = arguments[4];
            var work = [], gaps = [], last = null, i = 0;
            function frame(now) {
              if (last !== null) gaps.push(now - last);
              last = now;
              var line = 'advance 0.0166';
              if (moving) {
                var px = x + 200 * Math.sin(i / 20), py = y - 150 * Math.abs(Math.sin(i / 30));
                line = 'move ' + px.toFixed(1) + ',' + py.toFixed(1);
              }
              var t0 = performance.now();
              tidyrooms.command(line);
              work.push(performance.now() - t0);
              if (++i < n) requestAnimationFrame(frame); else done({work: work, gaps: gaps});
            }
            requestAnimationFrame(frame);'''
        d.set_script_timeout(120)
        idle = d.execute_async_script(paced, args.frames, 0, 0, False)
        done_before = cmd('snapshot')['state']['GameData']['CompletedTasks']
        assert cmd('drag %s %s 0.3' % (at(tool['screen']), at(dirt['screen'])))['ok']
        assert cmd('advance 1.3')['ok']  # the wipe ends and the task's particles set off for the counter
        assert cmd('down %s' % at(thing['screen']))['ok']
        busy = d.execute_async_script(paced, args.frames, thing['screen'][0], thing['screen'][1], True)
        cmd('up')
        s = cmd('snapshot')
        out['room8'] = {'task_done_as_drag_began': s['state']['GameData']['CompletedTasks'] > done_before,
                        'still_frame_ms': summary(idle['work']), 'mid_play_frame_ms': summary(busy['work']),
                        'mid_play_animation_frame_interval_ms': summary(busy['gaps'])}
        out['room8']['mid_play_to_still_median_ratio'] = round(
            out['room8']['mid_play_frame_ms']['median'] / max(1e-6, out['room8']['still_frame_ms']['median']), 2)
    finally:
        d.quit()
    if args.tablet:
        out['tablet'] = tablet(base, [int(t) for t in args.throttles.split(',')], args.seconds, args.kept_only,
                               tuple(args.painters.split(',')))
    srv.shutdown()
    print(json.dumps(out, indent=2))


if __name__ == '__main__':
    main()
