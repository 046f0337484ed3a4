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
check "list shows the twelve files" bash -c "[ \$('$tool' list | grep -c '\.DAT') -eq 12 ]"
if ((E2E_FAILS)); then
  echo "$E2E_FAILS check(s) failed"
  exit 1
fi
echo "all checks passed"
