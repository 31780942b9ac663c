#!/usr/bin/env bash
# The monkey at full length: a million events in one seed, reported as events per second; then the same
# first 20,000 events fed once in-process and once through the driver's text protocol, side by side, as a ratio.
# Usage: bash bench/monkey.sh [build folder, default build-ci] [events, default 1000000]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-ci}
events=${2:-1000000}
[ -x "$build/monkey" ] || { echo "build first: bash scripts/build ci" >&2; exit 2; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/monkey" --seed 1 --events "$events"
"$build/monkey" --seed 1 --events 20000 --events-to "$tmp/events.txt" > "$tmp/inprocess.txt"
echo quit >> "$tmp/events.txt"
start=$(date +%s.%N)
"$build/tidyrooms" --driver --prefs "$tmp/driver.json" < "$tmp/events.txt" > /dev/null 2>&1
end=$(date +%s.%N)
python3 - "$tmp/inprocess.txt" "$start" "$end" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
m = re.search(r"in ([0-9.]+) s", text)
inproc = float(m.group(1))
driver = float(sys.argv[3]) - float(sys.argv[2])
print(f"same 20000 events: in-process {inproc:.2f} s, through the driver {driver:.2f} s: "
      f"in-process is {driver / inproc:.1f}x as fast")
PY
