#!/usr/bin/env bash
# The start of a new year with a station on another machine: the program runs
# at two mounts of one data directory (the netshare rig, see README.md); the
# new year is refused at A while B is signed on, through the file server's
# locks, and starts once B has quit.
#   new_year_two_machines_test.sh BUILD_DIR SOURCE_DIR
# Exit 0 all sound, 1 a fault, 77 skipped (no /dev/fuse, not root, no libfuse3).
set -uo pipefail
build=$1 src=$2
[ -e /dev/fuse ] || { echo "SKIP: /dev/fuse is missing: the two-machine rig needs FUSE"; exit 77; }
[ "$(id -u)" = 0 ] || { echo "SKIP: the two-machine rig mounts FUSE file systems and needs root"; exit 77; }
if ! pkg-config --exists fuse3 2>/dev/null || ! command -v fusermount3 >/dev/null; then
  echo "SKIP: libfuse3-dev and fuse3 are missing (tools/setup.sh installs them)"
  exit 77
fi
. "$src/tests/e2e/lib.sh"
work=$(mktemp -d /tmp/pay-nyrig.XXXXXX)
export NETSHARE_BUILD=$work/build
socks=()
cleanup() {
  for s in "${socks[@]:-}"; do E2E_SOCK=$s; e2e_stop; done
  bash "$src/tests/rig/netshare.sh" down -f "$work/a" "$work/b" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/share" "$work/a" "$work/b"
bash "$src/tests/rig/netshare.sh" up "$work/share" "$work/a" "$work/b" >/dev/null || { echo "FAIL: mount"; exit 1; }
cp "$src/data/PAY.HLP" "$work/share/"
quit() { keys C-x; wait_for "Do You Want To Quit"; type_field y; wait_for "PROGRAM-ENDED=0"; e2e_stop; }

e2e_start "$work/a" "$build/pay"; a=$E2E_SOCK; socks+=("$a")
wait_for "C O M P A N Y    S E T U P    F O R M"
for v in "Acme" "1 Main" "Albany" "NY" "12207" "123456789" "3.4" "0.6"; do type_field "$v"; done
wait_for "Enter The Password :"; keys Enter Enter; wait_for "M A I N   M E N U"
e2e_start "$work/b" "$build/pay"; b=$E2E_SOCK; socks+=("$b")
wait_for "Enter The Password :"; keys Enter Enter; wait_for "M A I N   M E N U"

E2E_SOCK=$a
menu_go "Start A New Year"
wait_for "Do You Really Want To Initialize Totals?"
type_field Y
wait_for "1 Other Station Is Signed On"
keys Enter
E2E_SOCK=$b; quit
E2E_SOCK=$a
keys Enter
wait_for "Do You Really Want To Initialize Totals?"
type_field Y
wait_for "The Old Year Is Kept In Folder YEAR-2026"
keys Enter
quit
check "the closed year holds the data files" test -f "$work/share/YEAR-2026/MSTEMP.DAT"
e2e_finish
