#!/usr/bin/env bash
# Pay stubs on the real program: the checks of a pay date of the fixture
# company printed for a dot-matrix printer with an alignment sample, saved
# to a disk file (compared byte for byte with the expected report), then the
# same checks on the screen viewer; and the salary summary of the month.
set -uo pipefail
build=$1 src=$2
. "$src/tests/e2e/lib.sh"
tmp=$(mktemp -d)
out=$(mktemp -d)
trap 'e2e_stop; rm -rf "$tmp" "$out"' EXIT
cp "$src/data/PAY.HLP" "$tmp/"
"$build/company_driver" "$tmp" || { echo "FAIL: the fixture company"; exit 1; }

e2e_start "$tmp" "$build/pay"
wait_for "Enter The Password :"
keys Enter Enter
wait_for "M A I N   M E N U"

stubs_window() {  # the selection window of "Print Stubs/Checks", date 12/18/26
  keys Down Enter
  wait_for "Enter The Pay Date"
  at 10 14 "            Enter The Pay Date"
  text "121826"; keys Enter
  at 10 45 "12/18/26"
}

# Dot matrix, a wrong answer on the way, one alignment sample, to disk.
stubs_window
type_field x                       # neither S nor C: refused, stays
at 11 64 "X"
type_field c
at 13 38 "L"
type_field q          # no printer type: back to L
at 13 38 "L"
type_field d
type_field y                       # a sample, and the question again
at 15 54 "N"
type_field n
wait_for "Send report to:"
keys Right Right Enter
wait_for "File Name  :"
type_field "$out/stubs.prn"
keys Enter                            # the name's "Press ENTER to Continue"
poll "$E2E_TIMEOUT" cmp -s "$out/stubs.prn" "$src/tests/reports/golden/stubs_dotmatrix.prn"
check "the disk copy is the expected report" cmp "$out/stubs.prn" "$src/tests/reports/golden/stubs_dotmatrix.prn"

# The same on the screen viewer, laser, no sample.
keys Escape
wait_for "M A I N   M E N U"
keys Up
stubs_window
type_field c; type_field l; type_field n
wait_for "Send report to:"
keys Enter
wait_for "ALICE HOURLY"
at 2 2 "123-45-6789"
at 8 1 "REG. PAY  40.00 12.50   500.00 SO SEC  32.86     92.07 401K      20.00     40.00"
keys PgDn
wait_for "Three Hundred Seventy-Five and 25/100"
keys Escape
wait_for "Send report to:"
keys Escape
wait_for "M A I N   M E N U"

# The salary summary of December, to disk.
keys Down Enter
wait_for "Enter the starting date"
text "120126"; keys Enter
wait_for "12/31/26"                   # the last day of the month, proposed
keys Enter
wait_for "Send report to:"
keys Right Right Enter
wait_for "File Name  :"
type_field "$out/summary.prn"
keys Enter
poll "$E2E_TIMEOUT" cmp -s "$out/summary.prn" "$src/tests/reports/golden/summary_dec.prn"
check "the summary is the expected report" cmp "$out/summary.prn" "$src/tests/reports/golden/summary_dec.prn"
keys Escape
wait_for "M A I N   M E N U"

keys C-x; wait_for "Do You Want To Quit"; type_field y; wait_for "PROGRAM-ENDED=0"
e2e_finish
