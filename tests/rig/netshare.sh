#!/usr/bin/env bash
# netshare.sh: two FUSE mounts of one directory that behave like two client
# machines of one file server (see README.md).
#
#   netshare.sh up BACKING MNT_A MNT_B     build if needed, mount BACKING at MNT_A and MNT_B
#   netshare.sh down MNT_A MNT_B           unmount (add -f to detach busy mounts lazily)
#   netshare.sh selftest MNT_A MNT_B       run the rig's self-test on two mounts
#   netshare.sh build                      only build
#
# Environment:
#   NETSHARE_TIMEOUT=3     seconds names and attributes are cached (NFS acregmin default: 3)
#   NETSHARE_LOCKINVAL=1   1: a lock and an unlock are cache points (NFS-like); 0: they are not
#   NETSHARE_BUILD=/tmp/netshare-build   where the binaries and mount logs go
#   NETSHARE_DEBUG=1       log every lock request to the mount's log
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="${NETSHARE_BUILD:-/tmp/netshare-build}"
TIMEOUT="${NETSHARE_TIMEOUT:-3}"
LOCKINVAL="${NETSHARE_LOCKINVAL:-1}"

die() { echo "netshare: $*" >&2; exit 1; }

build() {
  mkdir -p "$BUILD"
  if ! pkg-config --exists fuse3 2>/dev/null || ! command -v fusermount3 >/dev/null; then
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
      echo "netshare: installing libfuse3-dev fuse3 pkg-config" >&2
      DEBIAN_FRONTEND=noninteractive apt-get install -y libfuse3-dev fuse3 pkg-config >/dev/null ||
        { apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y libfuse3-dev fuse3 pkg-config >/dev/null; }
    else
      die "needs libfuse3-dev and fuse3 (apt-get install -y libfuse3-dev fuse3)"
    fi
  fi
  if [ ! -x "$BUILD/netsharefs" ] || [ "$HERE/netsharefs.c" -nt "$BUILD/netsharefs" ]; then
    cc -O2 -Wall -o "$BUILD/netsharefs" "$HERE/netsharefs.c" $(pkg-config --cflags --libs fuse3) -lpthread
  fi
  if [ -f "$HERE/selftest.c" ] && { [ ! -x "$BUILD/selftest" ] || [ "$HERE/selftest.c" -nt "$BUILD/selftest" ]; }; then
    cc -O2 -Wall -o "$BUILD/selftest" "$HERE/selftest.c"
  fi
}

is_mounted() { # exact mount point in /proc/self/mountinfo
  local m; m="$(realpath -m "$1")"
  awk -v m="$m" '$5 == m { found = 1 } END { exit !found }' /proc/self/mountinfo
}

key_of() { realpath -m "$1" | sed 's|/|_|g'; }

mount_one() { # BACKING MNT NAME
  local backing="$1" mnt="$2" name="$3" log pidf
  log="$BUILD/mount$(key_of "$mnt").log"
  pidf="$BUILD/mount$(key_of "$mnt").pid"
  is_mounted "$mnt" && die "$mnt is already mounted (netshare.sh down it first)"
  mkdir -p "$mnt"
  [ -z "$(ls -A "$mnt" 2>/dev/null)" ] || die "$mnt is not empty"
  local opts="name=$name,timeout=$TIMEOUT,lockinval=$LOCKINVAL"
  local dbg=(); [ "${NETSHARE_DEBUG:-0}" = 1 ] && dbg=(-d)
  setsid "$BUILD/netsharefs" -f "${dbg[@]}" -o "$opts" "$backing" "$mnt" >"$log" 2>&1 </dev/null &
  echo $! >"$pidf"
  for _ in $(seq 100); do
    is_mounted "$mnt" && { echo "netshare: $name: $backing on $mnt ($opts; log $log)"; return 0; }
    kill -0 "$(cat "$pidf")" 2>/dev/null || break
    sleep 0.05
  done
  cat "$log" >&2
  die "mounting $mnt failed"
}

unmount_one() { # MNT [force]
  local mnt="$1" force="${2:-}" pidf pid
  pidf="$BUILD/mount$(key_of "$mnt").pid"
  if is_mounted "$mnt"; then
    if ! fusermount3 -u "$mnt" 2>/dev/null && ! umount "$mnt" 2>/dev/null; then
      if [ "$force" = -f ]; then
        umount -l "$mnt" || fusermount3 -uz "$mnt"
      else
        echo "netshare: $mnt is busy; processes using it:" >&2
        fuser -vm "$mnt" 2>&1 | sed 's/^/  /' >&2 || true
        die "stop them, or use: netshare.sh down -f ..."
      fi
    fi
  fi
  if [ -f "$pidf" ]; then
    pid="$(cat "$pidf")"
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$pid" 2>/dev/null && kill "$pid" 2>/dev/null || true
    rm -f "$pidf"
  fi
  echo "netshare: $mnt unmounted"
}

cmd="${1:-}"; shift || true
case "$cmd" in
  build) build ;;
  up)
    [ $# = 3 ] || die "usage: netshare.sh up BACKING MNT_A MNT_B"
    [ -d "$1" ] || die "no directory $1"
    [ -e /dev/fuse ] || die "/dev/fuse is missing"
    build
    backing="$(realpath "$1")"
    mount_one "$backing" "$2" A
    mount_one "$backing" "$3" B || { unmount_one "$2"; exit 1; }
    ;;
  down)
    force=""; [ "${1:-}" = -f ] && { force=-f; shift; }
    [ $# -ge 1 ] || die "usage: netshare.sh down [-f] MNT_A [MNT_B]"
    rc=0
    for m in "$@"; do (unmount_one "$m" "$force") || rc=1; done
    exit $rc
    ;;
  selftest)
    [ $# = 2 ] || die "usage: netshare.sh selftest MNT_A MNT_B"
    build
    "$BUILD/selftest" "$1" "$2" "$TIMEOUT"
    ;;
  *) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
