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

# Bottom to top; docs/architecture.md draws the same line. The SDL back end sits beside the game, above the
# engine core only.
LAYERS = ["platform", "state", "services", "ui", "room/content", "room/play", "scenes", "app"]
BACKEND = "platform/sdl"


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

    def compiles(c, header):
        args = shlex.split(c["command"]) if "command" in c else list(c["arguments"])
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

    jobs = []  # (folder, compile command, header, allowed)
    for i, folder in enumerate(LAYERS):
        c = command_for(folder)
        if not c:
            failures.append(f"no compile command for a source in {folder}")
            continue
        for j, other in enumerate(LAYERS + [BACKEND]):
            if header_of(other):
                jobs.append((folder, c, header_of(other), j <= i if other != BACKEND else folder == "app"))
    # The back end sees the engine core and nothing of the game.
    c = command_for(BACKEND)
    for other in LAYERS:
        jobs.append((BACKEND, c, header_of(other), other == "platform"))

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

    for f in failures:
        print("layer check:", f)
    if not failures:
        print(f"layer check: {len(LAYERS)} folders and the back end, every include of a folder above fails")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
