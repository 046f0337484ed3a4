#!/usr/bin/env bash
# The data tool: dump, check and build on real files, and clear refusals of
# bad input.
set -uo pipefail
build=$1 src=$2
. "$src/tests/e2e/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
tool="$build/paydata"

check "usage without arguments exits 2" bash -c "'$tool' >/dev/null 2>&1; [ \$? -eq 2 ]"
out=$("$tool" -d "$tmp" dump MST 2>&1); rc=$?
check "a missing file is an error" test "$rc" -ne 0
check "... that says so" grep -q "FILE NOT FOUND" <<<"$out"
out=$("$tool" -d "$tmp" dump NOSUCH 2>&1); rc=$?
check "an unknown file is an error" test "$rc" -ne 0
check "... that names it" grep -q 'unknown file "NOSUCH"' <<<"$out"

printf 'garbage' >"$tmp/MSTEMP.DAT"
out=$("$tool" -d "$tmp" check MST 2>&1); rc=$?
check "a garbage file is refused" test "$rc" -ne 0
check "... as an invalid data file" grep -q "INVALID DATA FILE" <<<"$out"
rm -f "$tmp/MSTEMP.DAT"
check "list shows the twelve files, the W-4 withholding, e-file and direct deposit files" bash -c "[ \$('$tool' list | grep -c '\.DAT') -eq 20 ]"

# Files the program made on its first run: no access for others, and check
# says so when a file has it.
data=$tmp/data
mkdir -p "$data"
cp "$src/data/PAY.HLP" "$data/"
trap 'e2e_stop; rm -rf "$tmp"' EXIT
e2e_start "$data" "$build/pay"
wait_for "C O M P A N Y    S E T U P    F O R M"
e2e_stop
modes=$(cd "$data" && stat -c '%a %n' *.DAT *.IDX | sort -u | awk '{print $1}' | sort -u | tr '\n' ' ')
check "data and key files are made for owner and group only ($modes)" test "$modes" = "660 "
out=$("$tool" -d "$data" check MST 2>&1)
check "check of private files gives no warning" bash -c "! grep -q warning <<<'$out'"
chmod o+r "$data/MSTEMP.DAT"
out=$("$tool" -d "$data" check MST 2>&1)
check "check warns about a file others can read ($out)" grep -q "MSTEMP.DAT: warning: other accounts of this machine can read it (mode 664)" <<<"$out"

# One damaged header byte: salvage copies the records into a new file and keeps the old one.
printf 'X' | dd of="$data/MSTEMP.DAT" bs=1 seek=3 conv=notrunc status=none
out=$("$tool" -d "$data" check MST 2>&1)
check "a damaged header is refused" grep -q "INVALID DATA FILE" <<<"$out"
out=$("$tool" -d "$data" salvage MST 2>&1); rc=$?
check "salvage succeeds ($out)" test "$rc" -eq 0
check "... and names where the old file went" grep -q "the old file is $data/MSTEMP.DAT.OLD" <<<"$out"
check "... which is still there" test -f "$data/MSTEMP.DAT.OLD"
out=$("$tool" -d "$data" check MST 2>&1); rc=$?
check "the salvaged file checks sound ($out)" test "$rc" -eq 0
if ((E2E_FAILS)); then
  echo "$E2E_FAILS check(s) failed"
  exit 1
fi
echo "all checks passed"
