#!/usr/bin/python3
"""The browser build in headless Chromium, served from 127.0.0.1: page load to first frame, the size of the
program, and the game's frame work in room 8 mid-play, measured in the page with performance.now()
around each frame (the game's step plus drawing the canvas).

Usage: bench/web_frames.py [BUILD_WEB_DIR] [--loads N] [--frames N]   (build first: scripts/web)
"""
import argparse
import functools
import gzip
import http.server
import json
import os
import statistics
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def browser():
    o = Options()
    o.binary_location = '/usr/bin/chromium'
    for a in ['--headless=new', '--no-sandbox', '--disable-dev-shm-usage', '--window-size=1280,720']:
        o.add_argument(a)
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('site', nargs='?', default='build-web')
    ap.add_argument('--loads', type=int, default=5)
    ap.add_argument('--frames', type=int, default=90)
    args = ap.parse_args()
    site = os.path.abspath(args.site)
    srv = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=site))
    threading.Thread(target=srv.serve_forever, daemon=True).start()
    base = 'http://127.0.0.1:%d/index.html' % srv.server_address[1]
    out = {}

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
    srv.shutdown()
    print(json.dumps(out, indent=2))


if __name__ == '__main__':
    main()
