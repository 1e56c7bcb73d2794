#!/usr/bin/env bash
# The window build killed outright (SIGKILL: no quit, no pause, no save on the
# way out) a minute after a purchase starts again with that purchase.
# Usage: killed_window_test.sh FIELDLINE WORK_DIR [SECONDS]   (run under xvfb-run)
set -euo pipefail
game="$1"
work="$2"
seconds="${3:-60}"
rm -rf "$work"
mkdir -p "$work"
data="$work/data"

last_state() { grep '^{' "$1" | tail -n 1; }
field() {  # field STATE_JSON EXPRESSION: prints the expression of the parsed state s
  python3 -c 'import json, sys; s = json.loads(sys.argv[1]); print(eval(sys.argv[2]))' "$1" "$2"
}

# First run: the first field is bought two seconds in, then the window plays on.
printf 'wait 2\ntap site 0 unlock\nstate\n' > "$work/buy.txt"
"$game" --data-dir "$data" --script "$work/buy.txt" > "$work/first.out" 2> "$work/first.err" &
pid=$!
for _ in $(seq 1 600); do
  grep -q '^{' "$work/first.out" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/first.err" >&2; echo "FAIL: the window build stopped early" >&2; exit 1; }
  sleep 0.1
done
bought=$(last_state "$work/first.out")
[ -n "$bought" ] || { echo "FAIL: no state after the purchase" >&2; kill -9 "$pid"; exit 1; }
if [ "$(field "$bought" 's["sites"][0]["bought"]')" != True ]; then
  echo "FAIL: the tap did not buy the first field: $bought" >&2
  kill -9 "$pid"
  exit 1
fi
money=$(field "$bought" 's["money"]')
sleep "$seconds"
kill -0 "$pid" 2>/dev/null || { cat "$work/first.err" >&2; echo "FAIL: the window build stopped before the kill" >&2; exit 1; }
kill -9 "$pid"
wait "$pid" 2>/dev/null || true

# Second run: the same folder, straight after. (The GL driver keeps a few
# allocations past exit that a sanitised build would report as leaks.)
printf 'frames 1\nstate\nquit\n' > "$work/look.txt"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$game" --data-dir "$data" --script "$work/look.txt" > "$work/second.out" 2> "$work/second.err" ||
  { cat "$work/second.err" >&2; echo "FAIL: the window build does not start again" >&2; exit 1; }
again=$(last_state "$work/second.out")
if [ "$(field "$again" 's["sites"][0]["bought"]')" != True ] || [ "$(field "$again" 's["money"]')" != "$money" ]; then
  echo "FAIL: killed ${seconds} s after the purchase, the game came back without it: $again" >&2
  exit 1
fi
echo "PASS: killed ${seconds} s after buying the first field, the window build starts again with it (money $money)"
