#!/usr/bin/env bash
# CPU the real game uses while a child looks at a still room: room 8 in a 1280x720 window under a virtual
# X server, left alone, its CPU time (user + system, from /proc) read over a stretch of wall time.
# Measured twice in one run, side by side: the usual frame path and --plain-frames (every frame drawn afresh).
# Also prints how long after start the first frame was shown.
# Usage: bench/idle_cpu.sh [path/to/tidyrooms] [seconds to measure, default 10]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build-ci/tidyrooms}
secs=${2:-10}
[ -x "$bin" ] || { echo "no game binary at $bin (build first: bash scripts/build ci)"; exit 1; }
bash scripts/deps bench

work=$(mktemp -d)
display=""
xpid=""
gpid=""
cleanup() {
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number: Xvfb writes the one it took.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xpid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
display=":$(tr -d '\n' <"$work/display")"
[ "$display" != ":" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }

clk=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() {  # $1: label, then extra options for the game
  local label=$1
  shift
  DISPLAY=$display SDL_AUDIODRIVER=dummy "$bin" --window 1280x720 --room 8 --prefs "$work/prefs-$label.json" \
    --first-frame-time "$@" >"$work/out.log" 2>&1 &
  gpid=$!
  sleep 4  # the room builds, its opening hold ends
  kill -0 "$gpid" 2>/dev/null || { echo "the game ended early:"; cat "$work/out.log"; exit 1; }
  local t0 t1 w0 w1
  t0=$(cpu_ticks "$gpid")
  w0=$(date +%s.%N)
  sleep "$secs"
  t1=$(cpu_ticks "$gpid")
  w1=$(date +%s.%N)
  kill "$gpid" 2>/dev/null || true
  wait "$gpid" 2>/dev/null || true
  gpid=""
  echo "$label: $(grep -m1 "first frame shown" "$work/out.log" || echo "no first-frame time printed")"
  awk -v t="$((t1 - t0))" -v hz="$clk" -v a="$w0" -v b="$w1" -v l="$label" \
    'BEGIN { printf "%s: idle room 8 at 1280x720: %.2f %% of one core (%.2f s of CPU over %.1f s)\n", l, 100 * t / hz / (b - a), t / hz, b - a }'
}
measure "changes only"
measure "every frame" --plain-frames
