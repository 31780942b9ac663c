#!/usr/bin/env bash
# The monkey through the browser page's driver at full length: a million events (seed 4, the browser
# suite's soak at any length), with the events a second and the JS heap, wasm memory and art cache after
# the first 5,000 events and at the end.
# Usage: bash bench/web_monkey.sh [events, default 1000000]   (build first: scripts/web)
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build-web/index.html ] || { echo "build first: bash scripts/web" >&2; exit 2; }
TIDYROOMS_WEB_SOAK_EVENTS=${1:-1000000} /usr/bin/python3 tests/web/test_browser.py build-web \
  Browser.test_the_monkey_soaks_the_page_through_its_driver_and_memory_stays_flat
