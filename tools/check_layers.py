#!/usr/bin/env python3
"""Checks that the source folders stay in layers: every folder may include its own headers and those of the
folders below it, and an include of any folder above it fails to compile. Compiles small probe files with the
build's own flags for one source of each folder (from compile_commands.json); also refuses includes that
climb with "..", which would step around the include roots.

Usage: check_layers.py BUILD_DIR"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

# Bottom to top; docs/architecture.md draws the same line. A back end (SDL on the desktop, the page in the
# browser build) sits beside the game, above the engine core only; the browser's also answers the SDL
# back end's functions (NoSdl.cpp), so it sees those headers. The build's compile commands tell which one
# it has.
LAYERS = ["platform", "state", "services", "ui", "room/content", "room/play", "scenes", "app"]
BACKENDS = {"platform/sdl": [], "platform/web": ["platform/sdl"]}


def main():
    build = sys.argv[1]
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    src = os.path.normpath(src)
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    failures = []

    for root, _, files in os.walk(src):
        for name in files:
            path = os.path.join(root, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for n, line in enumerate(f, 1):
                    if re.match(r'\s*#\s*include\s*"\.\.', line):
                        failures.append(f"{os.path.relpath(path, src)}:{n}: include climbs out of its folder")

    def command_for(folder):
        d = os.path.join(src, folder) + os.sep
        for c in commands:
            f = os.path.normpath(os.path.join(c["directory"], c["file"]))
            if f.startswith(d) and os.sep not in f[len(d):] and f.endswith(".cpp") and not f.endswith("main.cpp"):
                return c
        return None

    def header_of(folder):
        d = os.path.join(src, folder)
        hs = sorted(h for h in os.listdir(d) if h.endswith(".h"))
        return f"{folder}/{hs[0]}" if hs else None

    def arguments(c):
        return shlex.split(c["command"]) if "command" in c else list(c["arguments"])

    def compiles(c, header):
        args = arguments(c)
        out = []
        skip = False
        for a in args:
            if skip:
                skip = False
                continue
            if a in ("-o", "-c", "-MF", "-MT", "-MQ"):
                skip = True
                continue
            if a.startswith("-M") or a.endswith(".cpp"):
                continue
            out.append(a)
        with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as p:
            p.write(f'#include "{header}"\n')
            probe = p.name
        try:
            r = subprocess.run(out + ["-fsyntax-only", probe], cwd=c["directory"], capture_output=True, text=True)
            return r.returncode == 0, r.stderr
        finally:
            os.unlink(probe)

    backends = [b for b in BACKENDS if command_for(b)]
    if len(backends) != 1:
        failures.append(f"expected the sources of one back end ({', '.join(BACKENDS)}), found {len(backends)}")
    # Headers app may reach: its back end's and those that back end answers for; never the other's.
    seen = set(backends) | {h for b in backends for h in BACKENDS[b]}
    backend_headers = [b for b in BACKENDS if header_of(b)]

    jobs = []  # (folder, compile command, header, allowed)
    for i, folder in enumerate(LAYERS):
        c = command_for(folder)
        if not c:
            failures.append(f"no compile command for a source in {folder}")
            continue
        for j, other in enumerate(LAYERS):
            if header_of(other):
                jobs.append((folder, c, header_of(other), j <= i))
        for other in backend_headers:
            jobs.append((folder, c, header_of(other), folder == "app" and other in seen))
    # A back end sees the engine core and nothing of the game.
    for b in backends:
        c = command_for(b)
        for other in LAYERS:
            jobs.append((b, c, header_of(other), other == "platform"))
        for other in backend_headers:
            jobs.append((b, c, header_of(other), other == b or other in BACKENDS[b]))

    def run(job):
        folder, c, h, allowed = job
        ok, err = compiles(c, h)
        if ok == allowed:
            return None
        if allowed:
            return f"{folder} cannot include {h}\n{err}"
        return f"{folder} can include {h}, a folder above it"

    with ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        failures += [r for r in pool.map(run, jobs) if r]

    compiler = os.path.basename(arguments(command_for(backends[0]))[0]) if backends else "?"
    for f in failures:
        print("layer check:", f)
    if not failures:
        print(f"layer check: {len(LAYERS)} folders and the back end {backends[0]} ({compiler}), every include of a "
              "folder above fails")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
