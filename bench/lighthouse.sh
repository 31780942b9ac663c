#!/usr/bin/env bash
# Lighthouse (mobile, its own slowed network and CPU) against the browser build served as scripts/web serve
# serves it; prints the category scores and the main timings. Lighthouse 11 (the last with the PWA
# category) from npm, installed into build-lighthouse/ the first time; Debian's Chromium runs it offline.
# Usage: bench/lighthouse.sh [BUILD_WEB_DIR] [RUNS]   (build first: scripts/web)
set -euo pipefail
cd "$(dirname "$0")/.."
site=$(realpath "${1:-build-web}")
runs=${2:-1}
[ -f "$site/index.html" ] || { echo "bench/lighthouse.sh: no browser build in $site (scripts/web)" >&2; exit 1; }
lh=$PWD/build-lighthouse/node_modules/.bin/lighthouse
if [ ! -x "$lh" ]; then
  mkdir -p build-lighthouse
  (cd build-lighthouse && npm install --no-audit --no-fund --silent lighthouse@11)
fi
out=$PWD/build-lighthouse
coproc server { exec /usr/bin/python3 scripts/serve-web.py "$site" 0; }
trap 'kill "$server_PID" 2>/dev/null || true' EXIT
read -r port <&"${server[0]}"
for i in $(seq 1 "$runs"); do
  CHROME_PATH=/usr/bin/chromium "$lh" "http://127.0.0.1:$port/index.html" --quiet --output=json \
    --output-path="$out/report-$i.json" --chrome-flags="--headless=new --no-sandbox --disable-dev-shm-usage" \
    --only-categories=performance,accessibility,best-practices,seo,pwa
done
/usr/bin/python3 - "$out" "$runs" <<'PY'
import json, statistics, sys
out, runs = sys.argv[1], int(sys.argv[2])
reports = [json.load(open('%s/report-%d.json' % (out, i))) for i in range(1, runs + 1)]
med = lambda xs: statistics.median(xs)
scores = {c: round(100 * med([r['categories'][c]['score'] or 0 for r in reports]))
          for c in reports[0]['categories']}
times = {a: round(med([r['audits'][a]['numericValue'] for r in reports])) for a in
         ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'speed-index']}
failed = sorted({a['title'] for r in reports for a in r['audits'].values()
                 if a.get('score') is not None and a['score'] < 0.9 and a.get('scoreDisplayMode') in ('binary', 'numeric')})
print(json.dumps({'scores': scores, 'timings_ms': times, 'runs': runs, 'below_0.9': failed}, indent=2))
PY
