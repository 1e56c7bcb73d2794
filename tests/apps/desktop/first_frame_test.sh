#!/usr/bin/env bash
# The window build's start report: with --stats, the first frame presented is
# reported as "first_frame_s=S cpu_s=C" (what tools/bench reads), and a
# screenshot run still writes its picture.
# Usage: first_frame_test.sh FIELDLINE WORK_DIR   (run under xvfb-run)
set -euo pipefail
game="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
# (The GL driver keeps a few allocations past exit that a sanitised build would report as leaks.)
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$game" --data-dir "$work/data" --skip-onboarding \
  --screenshot "$work/shot.png" --after 0 --stats > "$work/out" 2> "$work/err" ||
  { cat "$work/err" >&2; echo "FAIL: the screenshot run failed" >&2; exit 1; }
grep -Eq '^first_frame_s=[0-9]+\.[0-9]{3} cpu_s=[0-9]+\.[0-9]{3}$' "$work/out" ||
  { cat "$work/out" >&2; echo "FAIL: no first_frame_s report" >&2; exit 1; }
[ "$(grep -c first_frame_s "$work/out")" = 1 ] || { echo "FAIL: reported more than once" >&2; exit 1; }
[ -s "$work/shot.png" ] || { echo "FAIL: no screenshot written" >&2; exit 1; }
echo "PASS: $(cat "$work/out")"
