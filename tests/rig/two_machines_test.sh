#!/usr/bin/env bash
# Two stations on two machines that share one data directory, imitated by the
# netshare rig (netsharefs.c: one directory mounted twice through FUSE, each
# mount with a page cache of its own, byte-range locks forwarded), with a lock
# a cache point (NETSHARE_LOCKINVAL=1, like NFS) and not (0). Then the same
# load on one directory, for comparison.
#   two_machines_test.sh STATION_BINARY [SECONDS]
# Exit 0 all sound, 1 a fault, 77 skipped (no /dev/fuse, not root, no libfuse3).
set -uo pipefail
station=${1:?usage: two_machines_test.sh STATION_BINARY [SECONDS]}
station=$(realpath "$station")
secs=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)

[ -e /dev/fuse ] || { echo "SKIP: /dev/fuse is missing: the two-machine rig needs FUSE"; exit 77; }
[ "$(id -u)" = 0 ] || { echo "SKIP: the two-machine rig mounts FUSE file systems and needs root"; exit 77; }
if ! pkg-config --exists fuse3 2>/dev/null || ! command -v fusermount3 >/dev/null; then
  echo "SKIP: libfuse3-dev and fuse3 are missing (tools/setup.sh installs them)"
  exit 77
fi

work=$(mktemp -d /tmp/pay-rig.XXXXXX)
export NETSHARE_BUILD=$work/build
mounted=()
cleanup() {
  # Whatever happened: no station left running, no mount left behind.
  jobs -p | xargs -r kill 2>/dev/null
  wait 2>/dev/null
  if ((${#mounted[@]})); then bash "$here/netshare.sh" down -f "${mounted[@]}" >/dev/null 2>&1; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# load NAME DIR_A DIR_B BACKING: both stations for $secs seconds, then the checks.
load() {
  local name=$1 a=$2 b=$3 backing=$4
  "$station" init "$a" || { fail "$name: init"; return; }
  (cd "$work" && "$station" run "$a" A "$secs") >"$work/A.out" 2>&1 &
  local pa=$!
  (cd "$work" && "$station" run "$b" B "$secs") >"$work/B.out" 2>&1 &
  local pb=$!
  wait $pa || fail "$name: station A reported errors"
  wait $pb || fail "$name: station B reported errors"
  sed "s/^/$name: /" "$work/A.out" "$work/B.out"
  grep -q "^A: [1-9][0-9]* increments" "$work/A.out" || fail "$name: station A got nothing done"
  grep -q "^B: [1-9][0-9]* increments" "$work/B.out" || fail "$name: station B got nothing done"
  "$station" verify "$backing" "$work/A.acked" "$work/B.acked" >"$work/verify.out" 2>&1 ||
    fail "$name: lost updates, missing cards or unsound keys"
  sed "s/^/$name: /" "$work/verify.out"
  "$station" list "$a" "$b" >"$work/list.out" 2>&1 || fail "$name: a card added at A is not listed at B"
  sed "s/^/$name: /" "$work/list.out"
}

for inval in 1 0; do
  share=$work/share$inval mnt_a=$work/a$inval mnt_b=$work/b$inval
  mkdir -p "$share"
  if ! NETSHARE_LOCKINVAL=$inval bash "$here/netshare.sh" up "$share" "$mnt_a" "$mnt_b" >"$work/up.out" 2>&1; then
    cat "$work/up.out"
    fail "the rig did not come up (NETSHARE_LOCKINVAL=$inval)"
    continue
  fi
  mounted=("$mnt_a" "$mnt_b")
  load "two machines, lockinval=$inval" "$mnt_a" "$mnt_b" "$share"
  bash "$here/netshare.sh" down "$mnt_a" "$mnt_b" >/dev/null 2>&1 || fail "the rig did not come down"
  mounted=()
done

one=$work/one
mkdir -p "$one"
load "one machine" "$one" "$one" "$one"

if ((fails)); then
  echo "$fails check(s) failed"
  exit 1
fi
echo "all checks passed"
