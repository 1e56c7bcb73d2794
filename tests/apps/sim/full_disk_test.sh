#!/usr/bin/env bash
# The headless game on a real full disk (a small tmpfs filled to the last
# block) and in a real read-only folder (a read-only bind mount), in a mount
# namespace of its own: the state reports the notice on screen, the game
# plays on, and the last good save stays byte for byte.
# Usage: full_disk_test.sh FIELDLINE_SIM DIR. Prints "skipped" and succeeds
# where no mount can be made (not root, no mount namespaces).
set -euo pipefail
sim=$1
dir=$2
if [ "${FIELDLINE_IN_MOUNT_NAMESPACE:-}" != 1 ]; then
  if ! unshare -m true 2>/dev/null; then
    echo "full_disk_test skipped: no mount namespace here"
    exit 0
  fi
  FIELDLINE_IN_MOUNT_NAMESPACE=1 exec unshare -m --propagation private "$0" "$@"
fi
rm -rf "$dir"
mkdir -p "$dir/disk" "$dir/ro"
if ! mount -t tmpfs -o size=1m tmpfs "$dir/disk" 2>/dev/null; then
  echo "full_disk_test skipped: a tmpfs cannot be mounted here"
  exit 0
fi
data="$dir/disk/data"
fail=0
expect() {  # NAME OUTPUT TEXT
  # No `grep -q` after the pipe: it would leave at the first match while the first grep still
  # writes, and the first grep's SIGPIPE would fail the pipe under pipefail.
  if grep -F "\"saveNotice\":{\"cause\":\"save\",\"text\":\"$3" <<<"$2" | grep -F '"shown":true' >/dev/null; then
    echo "PASS $1"
  else
    echo "FAIL $1: no notice \"$3\" on screen in: $(tail -c 600 <<<"$2")"
    fail=1
  fi
}
same() {  # NAME
  if cmp -s "$data/save.json" "$dir/good.json"; then echo "PASS $1: the last good save stays"; else
    echo "FAIL $1: the save changed"; fail=1; fi
}

# A good save first: the first field bought.
printf 'wait 2\ntap site 0 unlock\nwait 2\nquit\n' | "$sim" --data-dir "$data" --skip-onboarding >/dev/null 2>&1
cp "$data/save.json" "$dir/good.json"

# The disk full to the last block: a purchase, a pause and a quit cannot save.
dd if=/dev/zero of="$dir/disk/filler" bs=4k 2>/dev/null || true
out=$(printf 'wait 2\ntap site 0 upgrade\nwait 1\ntap popup upgrade\nwait 2\nstate\npause\nresume\nwait 1\nstate\nquit\n' |
  "$sim" --data-dir "$data" --skip-onboarding 2>/dev/null)
expect "a full disk" "$out" "Progress is not being saved: the disk is full."
grep -q '"level":2' <<<"$out" && echo "PASS a full disk: the game plays on" || { echo "FAIL the purchase did not happen"; fail=1; }
same "a full disk"

# Room again: the next save goes through and the notice goes.
rm -f "$dir/disk/filler"
out=$(printf 'wait 2\npause\nresume\nstate\nquit\n' | "$sim" --data-dir "$data" --skip-onboarding 2>/dev/null)
if grep -qF '"saveNotice":null' <<<"$out"; then echo "PASS room again: no notice"; else
  echo "FAIL room again: $(tail -c 400 <<<"$out")"; fail=1; fi
cp "$data/save.json" "$dir/good.json"

# The same folder read-only.
mount --bind "$data" "$dir/ro"
mount -o remount,ro,bind "$dir/ro"
out=$(printf 'wait 2\ntap site 0 upgrade\nwait 1\ntap popup upgrade\nwait 2\npause\nresume\nstate\nquit\n' |
  "$sim" --data-dir "$dir/ro" --skip-onboarding 2>/dev/null)
expect "a read-only folder" "$out" "Progress is not being saved: the save folder cannot be written."
same "a read-only folder"
umount "$dir/ro"
umount "$dir/disk"
rm -rf "$dir"
exit $fail
