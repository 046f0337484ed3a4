#!/usr/bin/env bash
# The W-2 e-file on the real program: the W-2 & W-3 report of the fixture
# company shown on the screen with its social security and Medicare wages,
# then the e-file asked for: the submitter form refusing a short user ID,
# the file name refusing a file of the payroll, the file written and its
# figures shown; the file's records and the stored submitter checked after.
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

# The report on the screen: Alice's W-2 first, with boxes 3 and 5.
menu_go "W2 & W3"
wait_for "Send report to:"
keys Enter
wait_for "(W2) Wage And Tax Statement"
wait_for "Wages, tips, other compensation :    1,997.25"
keys PgDn
wait_for "Social security wages           :    1,997.25"
wait_for "Medicare wages and tips         :    1,997.25"
keys Escape
wait_for "Send report to:"
keys Escape

# The e-file, asked once the report has gone where it was sent.
wait_for "Write The W-2 E-file (EFW2) ?  Y/N"
keys F1
wait_for "WRITE THE W-2 E-FILE (EFW2)"
keys Escape
wait_gone "WRITE THE W-2 E-FILE (EFW2)"
type_field y
wait_for "[ W - 2   E - F I L E   S U B M I T T E R ]"
type_field abc123
wait_for "User ID: 8 Letters Or Digits"
keys F1
wait_for "USER ID"
keys Escape
wait_gone "USER ID"
type_field ab12cd34
type_field "Pat Lee"
type_field "(518) 555-0100"
keys Enter                 # no extension
type_field "pat@example.com"
keys Enter Enter Enter     # not a resubmission, no WFID, kind of employer N
type_field 36
type_field "ny-778899"     # the last field: stored
wait_for "File Name  :"
type_field MSTEMP.DAT
wait_for "A file of a payroll: choose another"
type_field "$out/w2.txt"
keys Enter                 # the name's "Press ENTER to Continue"
wait_for "W-2 e-file written: $out/w2.txt"
at 8 13 "Employees                       : 2"
at 9 13 "Wages, tips, other compensation :       3,997.25"
at 11 13 "Social security wages           :       3,997.25"
keys Enter
wait_for "M A I N   M E N U"
keys C-x; wait_for "Do You Want To Quit"; type_field y; wait_for "PROGRAM-ENDED=0"; e2e_stop

# RA RE, an RW and an RS for Alice and Bob (not Carl, a contractor), RT, RV
# and RF: 512 characters and a CR LF each.
check "nine records of 514 bytes" test "$(stat -c %s "$out/w2.txt")" -eq $((9 * 514))
ids=$(awk 'BEGIN { RS = "\r\n" } { printf "%s ", substr($0, 1, 2) }' "$out/w2.txt")
check "the records in their order" test "$ids" == "RA RE RW RS RW RS RT RV RF "
rec() { awk -v n="$1" 'BEGIN { RS = "\r\n" } NR == n' "$out/w2.txt"; }
check "the submitter's EIN and user ID" test "$(rec 1 | cut -c3-19)" == "123456789AB12CD34"
check "Alice's SSN and name" test "$(rec 3 | cut -c3-26)" == "123456789ALICE          "
check "Alice's wages" test "$(rec 3 | cut -c188-198)" == "00000199725"
check "the state code in the RS" test "$(rec 4 | cut -c3-4)" == "36"
check "the total wages" test "$(rec 7 | cut -c10-24)" == "000000000399725"
check "no part left beside the file" test "$(ls -A "$out")" == "w2.txt"
lines=$("$build/paydata" -d "$tmp" dump SUB)
check "the submitter stored" grep -q "SUB:USERID.*AB12CD34" <<<"$lines"
check "files sound" "$build/paydata" -d "$tmp" check all
e2e_finish
