#!/usr/bin/env bash
# Runs the browser check RUNS times in a row (default 10) on a busy machine:
# beside it, one busy loop per core at nice 10 (LOAD=0 leaves them out).
# Stops at the first failing run and keeps its log. No run is retried.
# Usage: tests/e2e/repeat.sh [SITE_DIR]   (default build/web/site; build it with tools/build-web)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
site="${1:-$here/../../build/web/site}"
runs="${RUNS:-10}"
logs="${LOGS:-$here/../../build/web/repeat}"
mkdir -p "$logs"
# Node.js and Chromium, as tools/test-web installs them.
"$here/../../tools/install-deps" --browser

load=()
stop_load() { for p in "${load[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop_load EXIT
if [ "${LOAD:-1}" != 0 ]; then
  for _ in $(seq "$(nproc)"); do
    nice -n 10 sh -c 'while :; do :; done' &
    load+=("$!")
  done
fi

for i in $(seq "$runs"); do
  start=$(date +%s)
  if SHOTS_DIR="$logs/shots" node "$here/web_e2e.mjs" "$site" > "$logs/run-$i.log" 2>&1; then
    echo "run $i: passed in $(( $(date +%s) - start )) s ($(grep -o '^seed [0-9]*' "$logs/run-$i.log"), load $(cut -d' ' -f1 /proc/loadavg))"
  else
    echo "run $i: FAILED after $(( $(date +%s) - start )) s; log: $logs/run-$i.log"
    grep -E '^FAIL|timed out|web e2e:' "$logs/run-$i.log" || true
    exit 1
  fi
done
echo "$runs of $runs runs passed"
