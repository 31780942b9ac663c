"""The browser build in a real headless Chromium: room 1 played through the page's driver, stored settings
across reloads, a damaged stored value, the canvas when the game runs on its own, the back key and touches,
and the game starting where it can when the browser lacks something or a bundle file is missing; and the
layer check run with the browser build's compiler and flags.

Run by scripts/test after the desktop tests: /usr/bin/python3 tests/web/test_browser.py BUILD_WEB_DIR
(Debian's python3, which has python3-selenium). Screenshots go to BUILD_WEB_DIR/../build-web-test/.
"""
import base64
import functools
import http.server
import json
import math
import os
import struct
import subprocess
import sys
import threading
import time
import unittest
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import room1  # noqa: E402

SITE = None
SHOTS = None
WAIT_S = 20  # only for the page to load; the game itself runs on the driver's simulated clock


class Site(http.server.SimpleHTTPRequestHandler):
    """Serves the bundle on 127.0.0.1; `missing` paths answer 404 and `short` files are cut in half."""
    missing = set()
    short = set()

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.path.split('?', 1)[0].lstrip('/')
        if path in Site.missing:
            self.send_error(404)
            return
        if path in Site.short:
            with open(os.path.join(SITE, path), 'rb') as f:
                data = f.read()
            data = data[:len(data) // 2]
            self.send_response(200)
            self.send_header('Content-Length', str(len(data)))
            self.end_headers()
            self.wfile.write(data)
            return
        super().do_GET()

    def end_headers(self):
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()


# The game canvas's pixels through a 2D copy, whichever way the page draws (WebGL or 2D).
GAME_PIXELS = ('function gamePixels() { var c = document.getElementById("game"), s = document.createElement("canvas");'
               '  s.width = c.width; s.height = c.height; var g = s.getContext("2d"); g.drawImage(c, 0, 0); return g; }')

# Counts what the page draws on the game canvas, with 2D or WebGL, in window.drawCalls.
COUNT_DRAWS = (
    'window.drawCalls = 0;'
    'var count = function (P, names) { names.forEach(function (n) { var f = P[n]; if (!f) return;'
    '  P[n] = function () { if (this.canvas && this.canvas.id === "game") drawCalls++; return f.apply(this, arguments); }; }); };'
    'count(CanvasRenderingContext2D.prototype, ["drawImage", "fillRect", "fillText", "fill", "stroke", "clearRect", "putImageData"]);'
    '[window.WebGLRenderingContext, window.WebGL2RenderingContext].forEach(function (G) {'
    '  if (G) count(G.prototype, ["drawArrays", "drawElements", "clear"]); });')


def png_colours(data_url_or_bytes):
    """Distinct colours in a PNG (8-bit RGB or RGBA, as the browser writes them), sampled on a grid."""
    raw = data_url_or_bytes
    if isinstance(raw, str):
        raw = base64.b64decode(raw.split(',', 1)[1])
    assert raw[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, w = 8, b'', 0
    while pos < len(raw):
        n, kind = struct.unpack('>I4s', raw[pos:pos + 8])
        body = raw[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and ctype in (2, 6), 'unexpected PNG format'
            bpp = 3 if ctype == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + n
    rows, stride, prev, colours = zlib.decompress(idat), w * bpp, bytearray(w * bpp), set()
    for y in range(h):
        f, line = rows[y * (stride + 1)], bytearray(rows[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        if y % 8 == 0:
            for x in range(0, w, 8):
                colours.add(bytes(line[x * bpp:x * bpp + 3]))
        prev = line
    return len(colours), w, h


class Browser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Site, directory=SITE))
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.base = 'http://127.0.0.1:%d/' % cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def setUp(self):
        Site.missing, Site.short = set(), set()
        o = Options()
        o.binary_location = '/usr/bin/chromium'
        for a in ['--headless=new', '--no-sandbox', '--disable-dev-shm-usage', '--window-size=1024,768',
                  '--autoplay-policy=no-user-gesture-required', '--disable-gpu']:
            o.add_argument(a)
        o.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        self.d = webdriver.Chrome(options=o, service=Service('/usr/bin/chromedriver'))

    def tearDown(self):
        self.d.quit()

    # ------------------------------------------------------------------ helpers
    def before_load(self, script):
        """Runs `script` in every page before the page's own scripts (to take a browser feature away)."""
        self.d.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': script})

    def open(self, query='', wait_for='ready'):
        self.d.get(self.base + 'index.html' + query)
        return self.wait(wait_for)

    def wait(self, what='ready'):
        end = time.time() + WAIT_S
        cond = {'ready': 'tidyrooms.ready || tidyrooms.failed',
                'frame': '!!tidyrooms.firstCompleteFrameMs || tidyrooms.failed'}[what]
        while time.time() < end:
            if self.d.execute_script('return !!window.tidyrooms && (%s)' % cond):
                return self.d.execute_script('return tidyrooms.problems')
            time.sleep(0.05)
        self.fail('the page did not get %s in %d s' % (what, WAIT_S))

    def cmd(self, line):
        return json.loads(self.d.execute_script('return tidyrooms.command(arguments[0])', line))

    def ok(self, line):
        r = self.cmd(line)
        self.assertTrue(r.get('ok'), '%s -> %s' % (line, r))
        return r

    def stored(self, key):
        return self.d.execute_script('return localStorage.getItem(arguments[0])', key)

    def stored_keys(self):
        return self.d.execute_script('return Object.keys(localStorage)')

    def console(self):
        return [e['message'] for e in self.d.get_log('browser')]

    def shot(self, name):
        r = self.ok('screenshot ' + name)
        with open(os.path.join(SHOTS, name + '.png'), 'wb') as f:
            f.write(base64.b64decode(r['png'].split(',', 1)[1]))
        return r['png']

    def canvas_point(self, screen):
        """CSS pixels from the canvas centre for a point in canvas pixels."""
        size = self.d.execute_script(
            'var c = document.getElementById("game"), b = c.getBoundingClientRect();'
            'return [c.width, c.height, b.width, b.height];')
        return (screen[0] * size[2] / size[0] - size[2] / 2, screen[1] * size[3] / size[1] - size[3] / 2)

    def tap_canvas(self, screen):
        x, y = self.canvas_point(screen)
        canvas = self.d.find_element('id', 'game')
        ActionChains(self.d).move_to_element_with_offset(canvas, int(x), int(y)).click().perform()

    # ------------------------------------------------------------------ play
    def test_room_one_played_to_the_end_unlocks_room_two_and_keeps_it(self):
        self.assertEqual(self.open('?driver=1&seed=1&prefs=play'), [])
        end = room1.play(self.cmd)
        gd = end['state']['GameData']
        self.assertEqual(gd['CompletedTasks'], 24)
        self.assertEqual(gd['LastLevel'], 2)
        self.assertEqual(end['state']['MenuManager']['activeMenu'], 'PopUpLevelCompleted')
        colours, w, h = png_colours(self.shot('room1-finished'))
        self.assertEqual((w, h), (1920, 1080))
        self.assertGreater(colours, 60)
        # Closing the page is one of the moments the settings are saved.
        self.d.get(self.base + 'index.html?driver=1&seed=1&prefs=play')
        self.wait()
        saved = json.loads(self.stored('play'))
        self.assertEqual(saved['format'], 'tidyrooms-settings-1')
        self.assertEqual(saved['values']['LastLevel'], 2)
        self.assertEqual(self.ok('snapshot')['prefs']['LastLevel'], 2)

    def test_settings_survive_a_reload_and_runs_do_not_share_them(self):
        self.open('?driver=1&seed=2&prefs=mine')
        self.ok('advance 3')  # splash and home: the start counter is stored
        self.ok('pref-int SoundOn 0')
        self.ok('pref-string Note ä b')
        self.ok('quit')  # saves, like the window closing
        self.assertEqual(json.loads(self.stored('mine'))['values']['SoundOn'], 0)
        self.open('?driver=1&seed=2&prefs=mine')
        prefs = self.ok('snapshot')['prefs']
        self.assertEqual(prefs['SoundOn'], 0)
        self.assertEqual(prefs['Note'], 'ä b')
        self.open('?driver=1&seed=2&prefs=theirs')
        self.assertNotIn('SoundOn', self.ok('snapshot')['prefs'])

    def test_the_last_visits_time_reads_back_and_brings_the_next_days_reward(self):
        # Stored as the page writes a local time (12/25/26 18:00:00), read back on the next day's visit.
        self.open('?driver=1&seed=1&prefs=daily')
        yesterday = time.strftime('%m/%d/%y %H:%M:%S', time.localtime(time.time() - 86400))
        self.ok('pref-string VremeQuit ' + yesterday)
        self.ok('pref-int LevelReward 2')
        self.ok('load Home')
        self.ok('advance 0.5')
        self.assertEqual(self.ok('snapshot')['prefs']['LevelReward'], 3)  # an unread time would start again at 1
        self.ok('quit')  # the pause stores this visit's time
        stored = json.loads(self.stored('daily'))['values']['VremeQuit']
        self.assertRegex(stored, r'^\d\d/\d\d/\d\d \d\d:\d\d:\d\d$')
        self.assertLess(abs(time.mktime(time.strptime(stored, '%m/%d/%y %H:%M:%S')) - time.time()), 120)

    def test_a_hidden_page_saves_and_goes_quiet(self):
        self.open('?driver=1&seed=1&prefs=hide')
        self.ok('advance 3')
        self.tap_canvas((10, 10))  # a touch unlocks sound
        self.ok('pref-int Marker 7')
        self.assertNotIn('Marker', json.loads(self.stored('hide') or '{"values": {}}')['values'])
        visibility = ('Object.defineProperty(document, "visibilityState", {value: arguments[0], configurable: true});'
                      'document.dispatchEvent(new Event("visibilitychange"));')
        self.d.execute_script(visibility, 'hidden')
        self.assertEqual(json.loads(self.stored('hide'))['values']['Marker'], 7)
        end = time.time() + WAIT_S
        while self.d.execute_script('return tidyrooms.sound().state') != 'suspended' and time.time() < end:
            time.sleep(0.05)
        self.assertEqual(self.d.execute_script('return tidyrooms.sound().state'), 'suspended')
        self.d.execute_script(visibility, 'visible')
        while self.d.execute_script('return tidyrooms.sound().state') != 'running' and time.time() < end:
            time.sleep(0.05)
        self.assertEqual(self.d.execute_script('return tidyrooms.sound().state'), 'running')

    def test_a_page_opened_upright_shows_its_first_frame_then_stands_still(self):
        # The first scene is built a task after the game is made and the page's word that it is upright
        # comes in between: the game still draws one frame (the rest of the bundle follows it), then stops.
        phone = {'width': 390, 'height': 844, 'deviceScaleFactor': 2, 'mobile': True}
        self.d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', phone)
        self.open('?seed=1&prefs=opened-upright')
        end = time.time() + WAIT_S
        while not self.d.execute_script('return tidyrooms.firstFrameMs') and time.time() < end:
            time.sleep(0.05)
        self.assertTrue(self.d.execute_script('return tidyrooms.firstFrameMs'), 'no first frame in %d s' % WAIT_S)
        frames = lambda n: self.d.execute_async_script(
            'var done = arguments[0], n = %d; requestAnimationFrame(function f() { --n ? requestAnimationFrame(f) : done(); });' % n)
        frames(5)
        self.assertNotEqual(self.d.execute_script('return getComputedStyle(document.getElementById("turn")).display'), 'none')
        upright = self.ok('clock')
        self.assertTrue(upright['paused'])
        self.assertLess(upright['time'], 0.1)  # the first frame's step, no more
        frames(30)
        self.assertEqual(self.ok('clock')['time'], upright['time'])

    def test_a_phone_turned_upright_pauses_the_room(self):
        self.open('?room=2&seed=1&prefs=upright', wait_for='frame')
        ActionChains(self.d).send_keys('a').perform()  # a key unlocks sound, as a touch does
        clock = lambda: self.ok('clock')
        frames = lambda n: self.d.execute_async_script(
            'var done = arguments[0], n = %d; requestAnimationFrame(function f() { --n ? requestAnimationFrame(f) : done(); });' % n)
        turn = lambda: self.d.execute_script('return getComputedStyle(document.getElementById("turn")).display')
        sound = lambda: self.d.execute_script('return tidyrooms.sound().state')
        t0 = clock()
        frames(30)
        self.assertGreater(clock()['time'], t0['time'])
        self.assertEqual(turn(), 'none')
        self.assertEqual(sound(), 'running')
        phone = {'width': 390, 'height': 844, 'deviceScaleFactor': 2, 'mobile': True}
        self.d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', phone)
        frames(5)
        self.assertNotEqual(turn(), 'none')
        upright = clock()
        self.assertTrue(upright['paused'])
        frames(60)  # a second of frames: the clock stands still, and the music with it
        self.assertEqual(clock()['time'], upright['time'])
        self.assertEqual(clock()['timeLeft'], upright['timeLeft'])
        self.assertEqual(sound(), 'suspended')
        self.d.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
        frames(5)
        self.assertEqual(turn(), 'none')
        self.assertFalse(clock()['paused'])
        end = time.time() + WAIT_S
        while clock()['timeLeft'] == upright['timeLeft'] and time.time() < end:
            frames(10)
        self.assertLess(clock()['timeLeft'], upright['timeLeft'])
        self.assertEqual(sound(), 'running')
        # The canvas came back blank from its turn: the room is drawn whole again, not only what changed.
        black = self.d.execute_script(
            GAME_PIXELS + 'var c = document.getElementById("game"), g = gamePixels(), n = 0;'
            'for (var i = 1; i < 8; i++) for (var j = 1; j < 8; j++) {'
            '  var p = g.getImageData(c.width * i / 8, c.height * j / 8, 1, 1).data;'
            '  if (p[0] + p[1] + p[2] === 0) n++; }'
            'return n;')
        self.assertEqual(black, 0)

    def test_a_damaged_stored_value_is_kept_aside_and_the_game_still_plays(self):
        for damaged in ['{"format": "tidyrooms-settings-1", "values": {"LastLevel": ', '[1, 2]',
                        '{"values": {"LastLevel": {"x": 1}}}']:
            with self.subTest(damaged=damaged):
                # Written from a page of the same site that is not the game, which would save over it.
                self.d.get(self.base + 'manifest.webmanifest')
                self.d.execute_script('localStorage.clear(); localStorage.setItem("hurt", arguments[0])', damaged)
                self.assertEqual(self.open('?driver=1&seed=1&prefs=hurt'), [])
                aside = [k for k in self.stored_keys() if k.startswith('hurt.damaged-')]
                self.assertEqual(len(aside), 1, self.stored_keys())
                self.assertEqual(self.stored(aside[0]), damaged)
                self.assertIsNone(self.stored('hurt'))
                self.assertTrue(any('damaged' in line for line in self.ok('snapshot')['log']))
                # Playable: room 1 builds and a picture turns straight on a tap.
                self.ok('pref-int TUTORIAL 1')
                self.ok('room 1')
                self.ok('advance 2.1')
                s = self.ok('snapshot')
                self.assertEqual(s['state']['GameData']['TotalTasks'], 24)
                pic = next(o for o in s['objects'] if o['path'].endswith('/A15/Picture1'))
                self.ok('tap %.1f,%.1f' % tuple(pic['screen']))
                self.ok('advance 0.6')
                self.assertEqual(self.ok('snapshot')['state']['GameData']['CompletedTasks'], 1)

    # ------------------------------------------------------------------ the page on its own
    def test_the_game_draws_on_its_own_without_the_driver(self):
        # A 4:3 tablet at twice the pixels: sharp, and the home screen to every edge, no bars.
        self.d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                               {'width': 1024, 'height': 768, 'deviceScaleFactor': 2, 'mobile': False})
        # (Every pixel kept: a loaded machine's slow frames must not step the size asserted below.)
        self.assertEqual(self.open('?prefs=alone&pixels=full', 'frame'), [])
        t0 = self.d.execute_script('return performance.now()')
        while self.d.execute_script('return performance.now()') - t0 < 1500:
            time.sleep(0.1)
        url = self.d.execute_script('return document.getElementById("game").toDataURL("image/png")')
        colours, w, h = png_colours(url)
        size = self.d.execute_script('return [innerWidth * devicePixelRatio, innerHeight * devicePixelRatio]')
        self.assertEqual((w, h), (round(size[0]), round(size[1])))
        self.assertGreater(colours, 60, 'the canvas looks blank')
        self.assertEqual((w, h), (2048, 1536))
        edges = self.d.execute_script(
            GAME_PIXELS + 'var c = gamePixels(), out = [];'
            'for (var p of [[1024, 0], [1024, 150], [1024, 1385], [1024, 1535], [0, 768], [2047, 768], [0, 0], [2047, 1535]])'
            '  out.push(Array.from(c.getImageData(p[0], p[1], 1, 1).data.slice(0, 3)));'
            'return out;')
        clear = (41, 33, 56)  # what lies under the pictures
        for p in edges:
            self.assertGreater(sum(p), 60, 'a black bar at the edge: %s' % edges)
            self.assertGreater(max(abs(a - b) for a, b in zip(p, clear)), 4, 'no picture at the edge: %s' % edges)
        with open(os.path.join(SHOTS, 'home-no-driver.png'), 'wb') as f:
            f.write(base64.b64decode(url.split(',', 1)[1]))
        # The driver is off here.
        self.assertFalse(self.cmd('snapshot')['ok'])

    def test_a_still_room_draws_nothing(self):
        # The page's own loop on a tablet-like canvas, relaxed play so that no clock ticks.
        self.d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                               {'width': 1024, 'height': 768, 'deviceScaleFactor': 2, 'mobile': False})
        self.before_load(COUNT_DRAWS)
        self.d.get(self.base + 'manifest.webmanifest')
        self.d.execute_script('localStorage.setItem("still", arguments[0])',
                              json.dumps({'format': 'tidyrooms-settings-1', 'values': {'TUTORIAL': 1, 'relaxedPlay': 1}}))
        # (Every pixel kept: a step down on a loaded machine would draw the room whole once.)
        self.assertEqual(self.open('?prefs=still&seed=1&room=1&pixels=full', 'frame'), [])
        # The room's opening (2.1 s) and one second still, then 30 of the page's frames.
        counts = self.d.execute_async_script(
            'var done = arguments[0], t0 = performance.now(), n = 0, calls = 0, figs = null;'
            'function frame(now) {'
            '  if (now - t0 < 3500) return requestAnimationFrame(frame);'
            '  if (n === 0) { calls = drawCalls; figs = Object.assign({}, tidyrooms.render()); }'
            '  if (++n <= 30) return requestAnimationFrame(frame);'
            '  var f = tidyrooms.render();'
            '  done({calls: drawCalls - calls, frames: f.frames - figs.frames, skipped: f.skipped - figs.skipped});'
            '}'
            'requestAnimationFrame(frame);')
        self.assertEqual(counts['calls'], 0, counts)
        self.assertGreaterEqual(counts['frames'], 25, counts)  # the game kept presenting frames
        self.assertEqual(counts['skipped'], counts['frames'], counts)
        # A touch changes a part of the room: drawn in part, then still again.
        before = self.d.execute_script('return Object.assign({}, tidyrooms.render())')
        self.tap_canvas((1024, 700))
        after = self.d.execute_async_script(
            'var done = arguments[0], t0 = performance.now();'
            'function frame(now) { if (now - t0 < 1500) return requestAnimationFrame(frame);'
            '  var c = drawCalls; requestAnimationFrame(function () { requestAnimationFrame(function () {'
            '    done({calls: drawCalls - c, figures: tidyrooms.render()}); }); }); }'
            'requestAnimationFrame(frame);')
        self.assertGreater(after['figures']['partial'], before['partial'], after)
        self.assertEqual(after['figures']['full'], before['full'], after)
        self.assertEqual(after['calls'], 0, after)

    def test_a_page_that_falls_behind_draws_fewer_pixels_a_step_at_a_time(self):
        # Intervals between drawn frames (ms), judged 20 at a time by their mean less the longest, on a
        # 1024 x 768 page at twice the pixels; after each row, the step and the canvas's width.
        self.d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                               {'width': 1024, 'height': 768, 'deviceScaleFactor': 2, 'mobile': False,
                                'screenWidth': 1024, 'screenHeight': 768})
        width = lambda: self.d.execute_script('return document.getElementById("game").width')
        self.assertEqual(self.open('?prefs=pace', 'frame'), [])
        settle = [16] * 6  # after a step, while the canvas is drawn whole at its new size
        full_rate = [16] * 20 * 20
        missing = [16] * 15 + [33] * 5  # a frame in four missed: the median is still a whole display frame
        rows = [
            ('keeping up', [16] * 40, 0, 2048),
            ('one stall in each window is no frame rate', ([16] * 19 + [240]) * 3, 0, 2048),
            ('behind, between, behind: not in a row', [19.5] * 20 + [17.8] * 20 + [19.5] * 20, 0, 2048),
            ('a second window behind in a row', [19.5] * 20, 1, 1638),
            ('frames missed now and then, two windows', settle + missing * 2, 2, 1311),
            ('a long run at full rate tries a step finer', settle + full_rate, 1, 1638),
            ('far behind: one window', settle + [30] * 20, 2, 1311),
            ('a step left twice is not tried again', settle + full_rate * 2, 2, 1311),
            ('one pixel per CSS pixel, and no fewer', [30] * 20 + settle + [40] * 60, 3, 1024),
        ]
        for name, intervals, level, w in rows:
            with self.subTest(name):
                steps = self.d.execute_script('return tidyrooms.pace(arguments[0])', intervals)
                self.assertEqual(steps[-1], level)
                self.assertEqual(width(), w)
        self.assertEqual(self.d.execute_script('return tidyrooms.render().pixelRatio'), 1)
        # The next visit on this screen starts at the step this one ended at; a damaged record, at every pixel.
        damaged = ['the kept drawing step is damaged: starting at the full pixels']
        cases = [
            ('kept', None, 1024, []),
            ('damaged', 'not a step', 2048, damaged),
            ('a step past the floor', json.dumps({'level': 7, 'screen': '1024x768@2'}), 2048, damaged),
            ("another screen's", json.dumps({'level': 3, 'screen': '800x600@2'}), 2048, []),
        ]
        for name, kept, w, problems in cases:
            with self.subTest(name):
                if kept is not None:
                    self.d.execute_script('localStorage.setItem("tidyrooms-pace-pace", arguments[0])', kept)
                self.assertEqual(self.open('?prefs=pace', 'frame'), problems)
                self.assertEqual(width(), w)
        # Asked for every pixel, the page keeps them however slow.
        self.d.execute_script('localStorage.setItem("tidyrooms-pace-pace", arguments[0])',
                              json.dumps({'level': 3, 'screen': '1024x768@2'}))
        self.assertEqual(self.open('?prefs=pace&pixels=full', 'frame'), [])
        self.assertEqual(width(), 2048)
        self.assertEqual(self.d.execute_script('return tidyrooms.pace(arguments[0])', [40] * 300)[-1], 0)
        self.assertEqual(width(), 2048)

    def test_slow_frames_while_dragging_cost_pixels_not_where_touches_land(self):
        # Where the duster, a cobweb and a thing to tap are, from the driven page at the same CSS size.
        self.open('?driver=1&seed=1&prefs=slow-places&window=1024x768')
        for line in ['pref-int TUTORIAL 1', 'pref-int relaxedPlay 1', 'room 1', 'advance 2.1']:
            self.ok(line)
        objs = {o['path']: o for o in self.ok('snapshot')['objects'] if o['active']}
        duster = next(o['screen'] for p, o in objs.items() if p.endswith('/Tool01Mask/Duster'))
        cobweb = next(o['screen'] for p, o in objs.items() if p.endswith('/A1/Cobweb'))
        lamp = next(o['screen'] for p, o in objs.items() if p.endswith('/LampShade_A'))
        # The page's own loop on a tablet whose every frame is held up by `__spin` ms.
        self.d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                               {'width': 1024, 'height': 768, 'deviceScaleFactor': 2, 'mobile': False})
        self.before_load('window.__spin = 0; var raf = window.requestAnimationFrame.bind(window);'
                         'window.requestAnimationFrame = function (cb) { return raf(function (t) {'
                         '  for (var end = performance.now() + __spin; performance.now() < end;); cb(t); }); };')
        self.d.get(self.base + 'manifest.webmanifest')
        self.d.execute_script('localStorage.setItem("slow", arguments[0])',
                              json.dumps({'format': 'tidyrooms-settings-1', 'values': {'TUTORIAL': 1, 'relaxedPlay': 1}}))
        self.assertEqual(self.open('?prefs=slow&seed=1&room=1', 'frame'), [])
        width = lambda: self.d.execute_script('return document.getElementById("game").width')
        self.d.set_script_timeout(30)
        # The opening, then slow frames in a still room: nothing drawn, so nothing to judge.
        self.d.execute_async_script('var done = arguments[0]; setTimeout(function () { __spin = 30;'
                                    '  setTimeout(done, 2000); }, 3000);')
        self.assertEqual(width(), 2048)
        # A finger drags the duster over the cobweb and round it, a move each frame, until the canvas steps down.
        r = self.d.execute_async_script(
            'var tool = arguments[0], web = arguments[1], done = arguments[2], c = document.getElementById("game"), i = 0;'
            'var t0 = performance.now();'
            'function ev(kind, x, y) { c.dispatchEvent(new PointerEvent(kind, {pointerId: 7, pointerType: "touch",'
            '  isPrimary: true, clientX: x, clientY: y, bubbles: true, cancelable: true, button: 0, buttons: 1})); }'
            'ev("pointerdown", tool[0], tool[1]);'
            'function step() { i++;'
            '  var x = i <= 10 ? tool[0] + (web[0] - tool[0]) * i / 10 : web[0] + 60 * Math.sin(i / 6);'
            '  var y = i <= 10 ? tool[1] + (web[1] - tool[1]) * i / 10 : web[1] + 40 * Math.cos(i / 9);'
            '  ev("pointermove", x, y);'
            '  if (c.width === 2048 && performance.now() - t0 < 15000) return requestAnimationFrame(step);'
            '  ev("pointerup", x, y); __spin = 0;'
            '  done({width: c.width, ms: performance.now() - t0, figures: Object.assign({}, tidyrooms.render())}); }'
            'requestAnimationFrame(step);', duster, cobweb)
        self.assertEqual(r['width'], 1638, r)
        self.assertEqual(r['figures']['paceLevel'], 1, r)
        # The room is drawn whole at its new size and a tap lands on what is under the finger.
        region = lambda: self.d.execute_script(
            GAME_PIXELS + 'var c = document.getElementById("game"), k = c.width / c.clientWidth, g = gamePixels();'
            'var r = function (v) { return Math.round(v * k); };'
            'return Array.from(g.getImageData(r(arguments[0][0] - 60), r(arguments[0][1] - 60), r(120), r(120)).data);', lamp)
        self.d.execute_async_script('setTimeout(arguments[0], 1500)')
        stand_ins = lambda: self.d.execute_script('return tidyrooms.render().standIns')
        # The whole redraw at the new size drew rasters of the finer step smaller; with the finger off, the
        # rasters at the drawn size took their place (fewer bytes), and the frames after the tap below draw
        # none smaller.
        lifted = stand_ins()
        self.assertGreater(lifted, 0)
        self.assertLess(self.d.execute_script('return tidyrooms.render().rasterBytes'), r['figures']['rasterBytes'])
        before = region()
        colours, w, h = png_colours(self.d.execute_script('return document.getElementById("game").toDataURL("image/png")'))
        self.assertEqual((w, h), (1638, 1229))
        self.assertGreater(colours, 60, 'the canvas looks blank')
        ActionChains(self.d).move_to_element_with_offset(self.d.find_element('id', 'game'), int(lamp[0] - 512),
                                                         int(lamp[1] - 384)).click().perform()
        self.d.execute_async_script('setTimeout(arguments[0], 1500)')
        after = region()
        changed = sum(1 for i in range(0, len(before), 4) if max(abs(before[i + k] - after[i + k]) for k in range(3)) > 30)
        self.assertGreater(changed, len(before) // 4 // 50, 'the tap changed nothing where it landed')
        self.assertEqual(width(), 1638)
        self.assertEqual(stand_ins(), lifted)

    def test_frames_drawn_in_parts_look_like_frames_drawn_whole(self):
        for painter in ['gl', '2d']:
            with self.subTest(painter=painter):
                self.parts_against_whole(painter)

    def parts_against_whole(self, painter):
        shots = {}
        for way in ['kept', 'plain']:
            self.open('?driver=1&seed=1&prefs=parts-%s-%s%s&painter=%s' % (way, painter, '&plain=1' if way == 'plain' else '', painter))
            self.assertEqual(self.d.execute_script('return tidyrooms.render().painter'), painter)
            taken = shots[way] = []

            calls = []

            def log(what, n):
                calls.append(what)
                if len(calls) % 4 == 1:  # after a dirt, a carried thing, a swap, ...
                    taken.append((what, self.ok('screenshot parts')['png']))
            room1.play(self.cmd, log)
            figures = self.d.execute_script('return tidyrooms.render()')
            if way == 'kept':
                self.assertGreater(figures['partial'], figures['full'], figures)
            else:
                self.assertEqual(figures['partial'], 0, figures)
        self.assertEqual(len(shots['kept']), len(shots['plain']))
        self.assertGreaterEqual(len(shots['kept']), 4)
        for (what, kept), (_, plain) in zip(shots['kept'], shots['plain']):
            self.assertTrue(kept == plain, 'the kept frame after %s differs from the whole frame' % what)

    def test_after_one_visit_the_game_starts_with_no_network(self):
        self.open('?prefs=offline', 'frame')
        ready = self.d.execute_async_script(
            'var done = arguments[0];'
            'navigator.serviceWorker.ready.then(function (r) {'
            '  var w = r.active || r.waiting || r.installing;'
            '  if (w.state === "activated") return done(true);'
            '  w.addEventListener("statechange", function () { if (w.state === "activated") done(true); });'
            '});')
        self.assertTrue(ready)
        Site.missing = {'index.html', '', 'boot.js', 'tidyrooms.js', 'tidyrooms.wasm', 'files.json', 'assets.pack', 'menus.pack',
                        'rooms.pack', 'fonts/Andika-Regular.woff2', 'fonts/Andika-Bold.woff2', 'turn.svg', 'manifest.webmanifest'}
        self.assertEqual(self.open('?prefs=offline', 'frame'), [])
        colours, _, _ = png_colours(self.d.execute_script('return document.getElementById("game").toDataURL()'))
        self.assertGreater(colours, 60)

    def test_the_home_screen_needs_only_the_first_pack(self):
        # Its art comes with the program's data: without the later packs it looks the same.
        shots = []
        for missing in (set(), {'menus.pack', 'rooms.pack'}):
            self.tearDown()
            self.setUp()
            Site.missing = missing
            problems = self.open('?driver=1&seed=1&prefs=first')
            self.assertEqual(problems, ['missing bundle file %s' % p for p in sorted(missing)])
            self.ok('load Home')
            self.ok('advance 1.5')
            shots.append(self.shot('home-first-pack-%d' % len(missing)))
        self.assertGreater(png_colours(shots[0])[0], 60)
        self.assertEqual(shots[0], shots[1])

    def test_escape_and_the_browsers_back_are_the_back_key(self):
        for way in ['Escape', 'Back', 'Back after a touch']:
            with self.subTest(way):
                self.open('?driver=1&seed=1&prefs=back-' + way.replace(' ', '-'))
                self.ok('pref-int TUTORIAL 1')
                self.ok('room 1')
                self.ok('advance 2.1')
                self.assertEqual(self.ok('snapshot')['state']['MenuManager']['activeMenu'], '')
                if way == 'Escape':
                    self.d.find_element('id', 'game').send_keys(Keys.ESCAPE)
                else:
                    if way != 'Back':
                        self.tap_canvas((10, 10))  # the wall's corner: nothing there
                        self.ok('advance 0.1')
                    self.d.back()
                self.ok('advance 0.5')
                self.assertEqual(self.ok('snapshot')['state']['MenuManager']['activeMenu'], 'PopUpPause')
                self.assertTrue(self.d.current_url.startswith(self.base + 'index.html'), 'Back left the game')

    def test_a_touch_on_the_canvas_reaches_the_game(self):
        self.open('?driver=1&seed=1&prefs=touch')
        self.ok('pref-int TUTORIAL 1')
        self.ok('room 1')
        self.ok('advance 2.1')
        s = self.ok('snapshot')
        pic = next(o for o in s['objects'] if o['path'].endswith('/A15/Picture1'))
        self.tap_canvas(pic['screen'])
        self.ok('advance 0.6')
        self.assertEqual(self.ok('snapshot')['state']['GameData']['CompletedTasks'], 1)
        # Sound started with that touch, and the sound switch silences every voice.
        sound = self.d.execute_script('return tidyrooms.sound()')
        self.assertEqual(sound['state'], 'running')
        self.assertTrue(any(v['volume'] > 0 for v in sound['voices']), sound)
        self.ok('load Home')
        self.ok('advance 2')
        s = self.ok('snapshot')
        button = next(o for o in s['objects'] if o['active'] and 'button' in o and 'Sound' in o['path'])
        self.ok('tap %.1f,%.1f' % tuple(button['screen']))
        self.ok('advance 0.5')
        self.assertEqual(self.ok('snapshot')['state']['SoundManager']['soundOn'], 0)
        self.assertTrue(all(v['volume'] == 0 for v in self.d.execute_script('return tidyrooms.sound()')['voices']
                            if not v['ended']))

    def test_a_notch_keeps_the_corner_buttons_clear_and_the_map_fills_the_canvas(self):
        self.open('?driver=1&seed=1&prefs=notch')
        self.ok('load Map')
        self.ok('advance 1')
        back = lambda: next(o for o in self.ok('snapshot')['objects'] if o['path'] == 'Canvas/BtnBack')
        plain = back()['screen']
        # The driver's canvas is 1920 x 1080 at 16:9: the button 100 design pixels from the left edge.
        self.assertAlmostEqual(plain[0], 100, delta=0.5)
        self.d.execute_cdp_cmd('Emulation.setSafeAreaInsetsOverride', {'insets': {'left': 40, 'top': 0, 'right': 0, 'bottom': 0}})
        self.d.execute_script('window.dispatchEvent(new Event("resize"))')
        self.ok('advance 0.2')
        css = self.d.execute_script('var c = document.getElementById("game"); return c.width / c.clientWidth;')
        moved = back()['screen']
        self.assertAlmostEqual(moved[0], 100 + 40 * css, delta=1)
        self.assertAlmostEqual(moved[1], plain[1], delta=0.5)

    def test_the_stores_link_opens_its_web_page_after_the_grown_ups_answer(self):
        self.open('?driver=1&seed=1&prefs=rate')
        self.ok('pref-int appStartedNumber 5')  # the sixth start asks for a rating
        self.ok('advance 4')
        self.assertEqual(self.ok('snapshot')['state']['MenuManager']['activeMenu'], 'PopUpRate')
        stars = self.ok('find Canvas/PopUps/PopUpRate/AnimationHolder/Body/ContentHolder/StarsHolder/StarBG5')
        self.ok('tap %.1f,%.1f' % tuple(stars['object']['screen']))
        self.ok('advance 1')
        gate = 'Canvas/GateLayer/PopUpParentalGate/AnimationHolder/Body/'
        question = self.ok('find ' + gate + 'Question')['object']['text']
        a, b = [int(t) for t in question.replace('=', '').split('×')]
        self.assertEqual(self.d.execute_script('return tidyrooms.opened'), [])
        for digit in str(a * b):
            self.ok('tap ' + gate + 'Keypad/Key' + digit)
            self.ok('advance 0.3')
        self.ok('advance 1')
        self.assertEqual(self.d.execute_script('return tidyrooms.opened'),
                         ['https://play.google.com/store/apps/details?id=com.Quillabee'])

    def test_the_hint_video_waits_for_a_grown_up_and_no_ads_means_none(self):
        btn = 'Canvas/TopBar/BtnHint'
        gate = 'Canvas/GateLayer/PopUpParentalGate/AnimationHolder/Body/'

        def use_free_hints():
            self.ok('pref-int TUTORIAL 1')
            self.ok('room 2')
            self.ok('advance 0.3')
            for _ in range(3):
                self.ok('tap ' + btn)
                self.ok('advance 2.7')
            self.assertEqual(self.ok('snapshot')['state']['GameData']['HintsLeft'], 0)

        def answer(right):
            question = self.ok('find ' + gate + 'Question')['object']['text']
            a, b = [int(t) for t in question.replace('=', '').split('\u00d7')]
            for digit in str(a * b + (0 if right else 1)):
                self.ok('tap ' + gate + 'Keypad/Key' + digit)
                self.ok('advance 0.1')

        def ad_showing():
            return self.cmd('find AdOverlay').get('ok', False)

        self.open('?driver=1&seed=1&prefs=gatedvideo')
        use_free_hints()
        self.assertTrue(self.ok('find ' + btn + '/VideoBadge')['object']['image']['enabled'])
        for right in (False, True):
            self.ok('tap ' + btn)
            self.ok('advance 1')
            self.assertEqual(self.ok('snapshot')['state']['MenuManager']['activeMenu'], 'PopUpParentalGate')
            self.assertFalse(ad_showing())
            answer(right)
            self.ok('advance 1')
            self.assertEqual(ad_showing(), right)
            if not right:
                self.ok('advance 9')  # past the keypad's rest after a wrong answer
        self.shot('hint-video-after-answer')

        self.open('?driver=1&seed=1&prefs=noads')
        self.ok('pref-int noAds 1')
        use_free_hints()
        self.assertFalse(self.ok('find ' + btn + '/VideoBadge')['object']['image']['enabled'])
        self.ok('find ' + btn + '/RefillRing/Fill')
        self.ok('tap ' + btn)
        self.ok('advance 1')
        self.assertEqual(self.ok('snapshot')['state']['MenuManager']['activeMenu'], '')
        self.assertFalse(ad_showing())
        self.ok('advance 60')
        self.assertEqual(self.ok('snapshot')['state']['GameData']['HintsLeft'], 1)
        self.assertFalse(self.cmd('find ' + btn + '/RefillRing').get('ok', False))
        for _ in range(5):  # room exits that would show an interstitial on the fifth
            self.ok('tap Canvas/TopBar/BtnPause')
            self.ok('advance 1')
            self.ok('tap Canvas/PopUps/PopUpPause/AnimationHolder/Body/BtnHome')
            self.ok('advance 1.5')
            self.assertFalse(ad_showing())
            self.ok('room 2')
            self.ok('advance 2.2')

    @staticmethod
    def room_items(snapshot):
        """Room 1's items (under their anchors) and places (the anchors themselves), by name."""
        room, out = 'RoomCanvas/ImageBG/Room1/', {}
        for o in snapshot['objects']:
            if o['path'].startswith(room) and o['path'].count('/') in (3, 4):
                out.setdefault(o['path'].rsplit('/', 1)[-1], o)
        return out

    def test_fingers_as_a_tablet_delivers_them(self):
        # Each step: (finger, where, touch size in CSS px or None); a finger lands, moves there, or lifts (None).
        # Where: an item of room 1 or a place by name, just past an item, or half way from an item to a place.
        cases = [
            ('a thumb resting on a picture, another finger taps one',
             [(1, 'Picture3', None), (2, 'Picture1', None), (2, None, None), (1, None, None)],
             {'straight': ['Picture1'], 'tasks': 1}),
            ('lift order: the first finger lifts first, the second taps',
             [(1, 'Picture1', None), (2, 'Picture2', None), (1, None, None), (2, None, None)],
             {'straight': ['Picture2'], 'tasks': 1}),
            ('a palm comes down on a picture while a finger taps another',
             [(2, 'Picture2', None), (1, 'Picture1', 160), (2, None, None), (1, None, None)],
             {'straight': ['Picture2'], 'tasks': 1}),
            ('a thumb resting on a picture, another finger carries the candle to its place',
             [(1, 'Picture3', None), (2, 'Candle', None), (2, 'near:Candle', None), (2, 'mid:Candle:E8', None), (2, 'E8', None),
              (2, None, None), (1, None, None)],
             {'straight': [], 'tasks': 1, 'placed': 'Candle'}),
            ('two drags: the second finger does not take or copy the first one\'s',
             [(1, 'Candle', None), (1, 'near:Candle', None), (2, 'Rocket', None), (2, 'near:Rocket', None),
              (1, 'mid:Candle:E8', None), (2, 'mid:Rocket:E12', None),
              (1, 'E8', None), (2, 'E12', None), (1, None, None), (2, None, None)],
             {'straight': [], 'tasks': 1, 'placed': 'Candle'}),
        ]
        self.open('?driver=1&seed=1&prefs=fingers')
        self.ok('pref-int TUTORIAL 1')
        self.d.execute_script(
            'window.seen = []; ["pointerdown", "pointermove", "pointerup", "pointercancel"].forEach(function (n) {'
            '  document.getElementById("game").addEventListener(n, function (e) {'
            '    seen.push(n + " " + e.pointerId + " " + e.width); }); });')
        b = self.d.execute_script('var r = document.getElementById("game").getBoundingClientRect();'
                                  'return [r.left, r.top, r.width, r.height];')
        for name, steps, expected in cases:
            with self.subTest(name):
                self.ok('room 1')
                self.ok('advance 2.1')
                objs = self.room_items(self.ok('snapshot'))
                def where(key):
                    if key.startswith('mid:'):
                        _, a, z = key.split(':')
                        return [(p + q) / 2 for p, q in zip(objs[a]['screen'], objs[z]['screen'])]
                    if key.startswith('near:'):  # just past the drag threshold, so the grab keeps its offset
                        x, y = objs[key[5:]]['screen']
                        return [x + 16, y]
                    return objs[key]['screen']
                held = {}
                self.d.execute_script('seen.length = 0')
                for finger, key, size in steps:
                    if key is None:  # DevTools lifts the points a touchEnd names
                        points = [held.pop(finger)]
                        kind = 'touchEnd'
                    else:
                        x, y = self.canvas_point(where(key))
                        kind = 'touchMove' if finger in held else 'touchStart'
                        point = {'x': b[0] + b[2] / 2 + x, 'y': b[1] + b[3] / 2 + y, 'id': finger}
                        if size:
                            point.update(radiusX=size / 2, radiusY=size / 2)
                        held[finger] = point
                        points = list(held.values())
                    self.d.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': points})
                    self.ok('advance 0.1')
                self.ok('advance 0.6')
                seen = self.d.execute_script('return seen')
                s = self.ok('snapshot')
                after = self.room_items(s)
                self.assertEqual(s['state']['GameData']['CompletedTasks'], expected['tasks'], seen)
                for pic in ('Picture1', 'Picture2', 'Picture3'):
                    straight = abs(after[pic]['rot'] - 0.01) < 1e-3
                    self.assertEqual(straight, pic in expected['straight'], '%s %s' % (pic, seen))
                if 'placed' in expected:
                    got, place = after[expected['placed']]['screen'], objs['E8']['screen']
                    self.assertLess(math.hypot(got[0] - place[0], got[1] - place[1]), 60, seen)

    # ------------------------------------------------------------------ what the browser may lack
    def test_the_game_starts_where_it_can(self):
        cases = [
            ('no local storage',
             'Object.defineProperty(window, "localStorage", {get() { throw new DOMException("no", "SecurityError"); }});',
             'no local storage', True),
            ('storage full',
             'Storage.prototype.setItem = function () { throw new DOMException("full", "QuotaExceededError"); };',
             None, True),
            ('no Web Audio', 'delete window.AudioContext; delete window.webkitAudioContext;', 'no Web Audio', True),
            ('audio refused',
             'AudioContext.prototype.resume = function () { return Promise.reject(new DOMException("no", "NotAllowedError")); };',
             None, True),
            ('no WebAssembly', 'delete window.WebAssembly;', 'cannot run WebAssembly', False),
            # Asked for WebGL, the page draws with 2D then; a canvas that started WebGL gives way to a fresh one.
            ('no WebGL',
             'var get = HTMLCanvasElement.prototype.getContext;'
             'HTMLCanvasElement.prototype.getContext = function (k, o) { return /webgl/.test(k) ? null : get.call(this, k, o); };',
             None, True),
            ('WebGL that cannot draw',
             '[window.WebGLRenderingContext, window.WebGL2RenderingContext].forEach(function (G) {'
             '  if (G) G.prototype.getProgramParameter = function () { return false; }; });',
             'the WebGL painter did not start', True),
            # Unasked, WebGL draws only where a GPU runs it: here it would run in software, and with the
            # browser told otherwise it draws.
            ('WebGL in software, unasked', '', None, True),
            ('WebGL on a GPU, unasked',
             '[window.WebGLRenderingContext, window.WebGL2RenderingContext].forEach(function (G) {'
             '  if (!G) return; var get = G.prototype.getParameter;'
             '  G.prototype.getParameter = function (p) { return p === 0x9246 ? "ANGLE (ARM, Mali-G52, OpenGL ES 3.2)" : get.call(this, p); }; });',
             None, True),
        ]
        for name, script, problem, starts in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                self.before_load(script)
                asked = 'WebGL' in name and 'unasked' not in name
                problems = self.open('?driver=1&seed=1&prefs=lack' + ('&painter=gl' if asked else ''))
                if problem:
                    self.assertEqual(len([p for p in problems if problem in p]), 1, problems)
                self.assertEqual(self.d.execute_script('return tidyrooms.ready'), starts)
                if not starts:
                    self.assertTrue(self.d.execute_script('return tidyrooms.failed'))
                    continue
                self.assertEqual(self.d.execute_script('return tidyrooms.render().painter'), 'gl' if 'on a GPU' in name else '2d')
                self.ok('pref-int TUTORIAL 1')
                self.ok('room 1')
                self.ok('advance 2.1')
                s = self.ok('snapshot')
                if 'WebGL' in name:
                    colours, _, _ = png_colours(self.ok('screenshot lack')['png'])
                    self.assertGreater(colours, 60, 'the 2D canvas looks blank')
                pic = next(o for o in s['objects'] if o['path'].endswith('/A15/Picture1'))
                self.tap_canvas(pic['screen'])  # a real touch: it also starts the sound
                self.ok('advance 0.6')
                self.assertEqual(self.ok('snapshot')['state']['GameData']['CompletedTasks'], 1)
                self.ok('quit')  # a save
                problems = self.d.execute_script('return tidyrooms.problems')
                if name == 'storage full':
                    log = self.console()
                    self.assertEqual(len([m for m in log if 'storage is full' in m]), 1, log)
                if name == 'audio refused':
                    self.assertEqual(len([p for p in problems if 'refused to start sound' in p]), 1, problems)

    def test_the_grown_ups_texts_follow_the_browsers_languages(self):
        cases = [(['de-DE', 'de', 'en'], 'de', 'Eltern: lange drücken', 'Tidy Rooms: ein Aufräumspiel für kleine Kinder'),
                 (['pt', 'en'], 'pt_BR', 'Adultos: toque e segure', 'Tidy Rooms: um jogo de arrumar para crianças pequenas'),
                 (['nl-NL', 'fr-CA'], 'fr', 'Parents : appui long', 'Tidy Rooms : un jeu de rangement pour les petits'),
                 (['ja-JP'], 'en', 'Grown-ups: hold', 'Tidy Rooms: a tidying game for young children')]
        for languages, chosen, label, title in cases:
            with self.subTest(chosen):
                self.tearDown()
                self.setUp()
                self.before_load('Object.defineProperty(Navigator.prototype, "languages", {get() { return %s; }});'
                                 % json.dumps(languages))
                self.open('?driver=1&seed=1&prefs=lang')
                self.assertEqual(self.d.execute_script('return tidyrooms.language'), chosen)
                self.assertEqual(self.d.title, title)
                self.assertEqual(self.d.execute_script('return document.documentElement.lang'), chosen.replace('_', '-'))
                self.ok('load Home')
                self.ok('advance 0.5')
                found = self.ok('find Canvas/ParentsLabel/Text')
                self.assertIn(label, json.dumps(found, ensure_ascii=False))
        # A game that cannot start tells the grown-up so, in their language.
        self.tearDown()
        self.setUp()
        self.before_load('Object.defineProperty(Navigator.prototype, "languages", {get() { return ["de-DE"]; }});')
        Site.missing = {'tidyrooms.wasm'}
        self.open('?driver=1&seed=1&prefs=lang')
        self.assertEqual(self.d.find_element('id', 'problem').text, 'Das Spiel konnte nicht starten. Bitte laden Sie die Seite neu.')

    def test_a_missing_bundle_file_names_itself(self):
        cases = [({'fonts/Andika-Bold.woff2'}, set(), 'missing bundle file fonts/Andika-Bold.woff2', True),
                 ({'tidyrooms.wasm'}, set(), 'missing bundle file tidyrooms.wasm', False),
                 ({'tidyrooms.js'}, set(), 'missing bundle file tidyrooms.js', False),
                 (set(), {'assets.pack'}, 'is cut short', True)]
        for missing, short, problem, starts in cases:
            with self.subTest(problem):
                Site.missing, Site.short = missing, short
                problems = self.open('?driver=1&seed=1&prefs=miss&case=%d' % len(problem))
                self.assertTrue(any(problem in p for p in problems), problems)
                self.assertEqual(self.d.execute_script('return tidyrooms.ready'), starts, problems)
                if starts:
                    self.ok('advance 1')

    # ------------------------------------------------------------------ one store shared by every tab
    def save_now(self):
        """The page's closing moment, when it saves what is not saved yet (the page itself goes on)."""
        self.d.execute_script('window.dispatchEvent(new Event("pagehide"))')

    def test_two_tabs_saving_in_turn_keep_each_others_progress(self):
        self.open('?driver=1&seed=1&prefs=shared')
        a = self.d.current_window_handle
        self.d.switch_to.new_window('tab')
        self.open('?driver=1&seed=1&prefs=shared')
        b = self.d.current_window_handle

        def in_tab(tab, *lines):
            self.d.switch_to.window(tab)
            for line in lines:
                self.ok(line)
            self.save_now()
            return json.loads(self.stored('shared'))['values']

        # Tab B was opened before A reached room 5; B's own save keeps A's room and adds its switch.
        in_tab(a, 'pref-int LastLevel 5', 'pref-int finishedRooms 15')
        v = in_tab(b, 'pref-int SoundOn 0')
        self.assertEqual((v['LastLevel'], v['finishedRooms'], v['SoundOn']), (5, 15, 0))
        self.assertEqual(self.ok('snapshot')['prefs']['LastLevel'], 5)  # B took in what A saved
        # Both move on before either saves: the higher room and every finished room stay, whoever saves last.
        self.d.switch_to.window(a)
        self.ok('pref-int LastLevel 7')
        self.ok('pref-int finishedRooms 47')
        self.d.switch_to.window(b)
        self.ok('pref-int LastLevel 6')
        self.ok('pref-int finishedRooms 31')
        in_tab(a)
        v = in_tab(b)
        self.assertEqual((v['LastLevel'], v['finishedRooms'], v['SoundOn']), (7, 63, 0))
        # Saving in turn, each with a count of its own: neither ever loses the other's last one.
        for i in range(1, 9):
            tab, name = (a, 'A') if i % 2 else (b, 'B')
            v = in_tab(tab, 'pref-int Count%s %d' % (name, i))
            self.assertEqual(v['Count' + name], i)
            if i > 1:
                self.assertEqual(v['Count' + ('B' if name == 'A' else 'A')], i - 1)
        # A third tab starts with all of it.
        self.d.switch_to.new_window('tab')
        self.open('?driver=1&seed=1&prefs=shared')
        p = self.ok('snapshot')['prefs']
        self.assertEqual((p['LastLevel'], p['finishedRooms'], p['SoundOn'], p['CountA'], p['CountB']), (7, 63, 0, 7, 8))

    def test_a_tab_closed_or_crashed_mid_save_leaves_progress_whole(self):
        """The game on its own counts every start (the splash); each round starts it, saves without pause
        (the page's closing moment, over and over), and closes the tab or crashes its renderer mid-save."""
        rounds = int(os.environ.get('TIDYROOMS_CRASH_ROUNDS', '100'))
        self.d.get(self.base + 'manifest.webmanifest')  # a page of the site that is not the game, to read storage
        home = self.d.current_window_handle
        # Rated already: the home screen never shows the rating question, which starts the count again.
        self.d.execute_script('localStorage.setItem("crash", arguments[0])',
                              json.dumps({'format': 'tidyrooms-settings-1', 'values': {'alreadyRated': 1}}))
        storm = 'window.trStorm = setInterval(function () { window.dispatchEvent(new Event("pagehide")); }, 0);'

        def starts():
            text = self.stored('crash')
            values = json.loads(text)['values']  # whole: it reads back as the game wrote it
            self.assertEqual(values.get('alreadyRated'), 1, text[:200])
            return values.get('appStartedNumber', 0)

        floor, crashed = 0, 0
        for i in range(rounds):
            self.d.switch_to.window(home)
            now = starts()
            self.assertGreaterEqual(now, floor, 'round %d: progress went back' % i)
            self.assertFalse([k for k in self.stored_keys() if '.damaged-' in k], 'round %d' % i)
            floor = now
            self.d.switch_to.new_window('tab')
            self.d.execute_cdp_cmd('Page.bringToFront', {})  # a tab in the background runs no frames
            self.assertEqual(self.open('?seed=1&prefs=crash'), [])
            self.d.execute_script(storm)
            end = time.time() + WAIT_S
            while starts() <= now:  # this start has reached storage; the saves go on
                self.assertLess(time.time(), end, 'round %d: no save went through' % i)
            if i % 2:
                crashed += 1
                try:
                    self.d.execute_cdp_cmd('Page.crash', {})
                except Exception:  # the renderer is gone before it can answer
                    pass
            self.d.close()
        self.d.switch_to.window(home)
        last = starts()
        self.assertGreaterEqual(last, floor)
        # A closed tab keeps all it saved; a crashed one at most loses the save in flight.
        self.assertGreaterEqual(last, rounds - crashed)
        print('\n%d rounds (%d crashed mid-save): %d starts kept, read back whole every time' % (rounds, crashed, last),
              file=sys.stderr)

    # ------------------------------------------------------------------ a long play
    def memory(self):
        """JS heap in use after a collection, with the monkey's own figures (wasm memory, art cache)."""
        self.d.execute_cdp_cmd('HeapProfiler.collectGarbage', {})
        return self.d.execute_cdp_cmd('Runtime.getHeapUsage', {})['usedSize']

    def test_the_monkey_soaks_the_page_through_its_driver_and_memory_stays_flat(self):
        """The desktop's seeded monkey, its events fed through the page's driver with the same invariants.
        TIDYROOMS_WEB_SOAK_EVENTS sets the length (bench/web_monkey.sh runs a million)."""
        total = int(os.environ.get('TIDYROOMS_WEB_SOAK_EVENTS', '50000'))
        chunk = min(5000, total)
        self.d.set_script_timeout(600)  # one command runs a whole chunk
        self.assertEqual(self.open('?driver=1&seed=1&prefs=soak'), [])
        start = time.time()
        warm = self.ok('monkey 4 %d 20' % chunk)  # by now it has built many rooms and drawn their art
        heap0 = self.memory()
        r, done, seconds = warm, chunk, warm['seconds']
        while done < total:
            r = self.ok('monkey 4 %d 20' % min(chunk, total - done))
            done, seconds = r['events'], seconds + r['seconds']
        heap1 = self.memory()
        print('\nweb soak: %d events in %.1f s (%.0f events a second, %.0f s with the page round trips); '
              'after the first %d events / at the end: JS heap %.1f / %.1f MB, wasm memory %.0f / %.0f MB, '
              'art cache %.0f / %.0f MB' % (done, seconds, done / seconds, time.time() - start, chunk, heap0 / 2**20,
                                           heap1 / 2**20, warm['wasmBytes'] / 2**20, r['wasmBytes'] / 2**20,
                                           warm['artBytes'] / 2**20, r['artBytes'] / 2**20), file=sys.stderr)
        self.assertEqual(done, total)
        self.assertEqual(r['wasmBytes'], warm['wasmBytes'])  # never grew
        self.assertLess(heap1, heap0 * 1.5 + 2**20)
        # The cache keeps itself under 160 MB (then trims to 120 MB): no larger than it was once warm.
        self.assertLessEqual(r['artBytes'], max(warm['artBytes'], 160 * 2**20) * 1.05)


class Layers(unittest.TestCase):
    """The browser build keeps the folders in layers as the desktop does: the layer check (also the desktop's
    LayerCheck test) compiles its probes with this build's own flags and em++."""

    def test_an_include_of_a_folder_above_fails_in_the_browser_build_too(self):
        build = SITE + '-cmake'  # scripts/web's build folder, beside the site it writes
        self.assertTrue(os.path.exists(os.path.join(build, 'compile_commands.json')),
                        'no compile commands in %s: run scripts/web first' % build)
        check = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'check_layers.py')
        r = subprocess.run([sys.executable, check, build], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn('back end platform/web (em++)', r.stdout)


def main():
    global SITE, SHOTS
    SITE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build-web')
    SHOTS = os.path.join(os.path.dirname(SITE), 'build-web-test')
    os.makedirs(SHOTS, exist_ok=True)
    if not os.path.exists(os.path.join(SITE, 'index.html')):
        sys.exit('no browser build in %s: run scripts/web first' % SITE)
    unittest.main(argv=[sys.argv[0], '-v'] + sys.argv[2:])


if __name__ == '__main__':
    main()
