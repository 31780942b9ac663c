#!/usr/bin/python3
"""Serves the browser build on 127.0.0.1 (this machine only): the brotli or gzip copy scripts/web made where
the browser takes it, files asked for by version (?v=) kept for a year, everything else checked again on
each visit. Port 0 takes a free port and prints it.

Usage: scripts/serve-web.py SITE_DIR [PORT]
"""
import functools
import http.server
import os
import sys


class Page(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{'.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json',
                             '.js': 'text/javascript', '.pack': 'application/octet-stream', '.svg': 'image/svg+xml'})

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        accept = self.headers.get('Accept-Encoding', '')
        for enc, ext in (('br', '.br'), ('gzip', '.gz')):
            if enc in accept and os.path.isfile(path + ext):
                try:
                    f = open(path + ext, 'rb')
                except OSError:
                    break
                st = os.fstat(f.fileno())
                self.send_response(200)
                self.send_header('Content-Type', self.guess_type(path))
                self.send_header('Content-Encoding', enc)
                self.send_header('Content-Length', str(st.st_size))
                self.send_header('Last-Modified', self.date_time_string(st.st_mtime))
                self.end_headers()
                return f
        return super().send_head()

    def end_headers(self):
        versioned = '?v=' in self.path or '&v=' in self.path
        self.send_header('Cache-Control', 'public, max-age=31536000, immutable' if versioned else 'no-cache')
        self.send_header('Vary', 'Accept-Encoding')
        super().end_headers()

    def log_message(self, *args):
        pass


if __name__ == '__main__':
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    srv = http.server.ThreadingHTTPServer(('127.0.0.1', port), functools.partial(Page, directory=sys.argv[1]))
    if port == 0:
        print(srv.server_address[1], flush=True)
    srv.serve_forever()
