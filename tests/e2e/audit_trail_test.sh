#!/usr/bin/env bash
# The audit trail on the real program: a pay check stored for the fixture
# company is listed under its employee with how it ended, Enter shows its
# fields before and after, and the data tool finds the trail's chain whole.
set -uo pipefail
build=$1 src=$2
. "$src/tests/e2e/lib.sh"
tmp=$(mktemp -d)
trap 'e2e_stop; rm -rf "$tmp"' EXIT
cp "$src/data/PAY.HLP" "$tmp/"
"$build/company_driver" "$tmp" || { echo "FAIL: the fixture company"; exit 1; }

e2e_start "$tmp" "$build/pay"
wait_for "Enter The Password :"
keys Enter Enter
wait_for "M A I N   M E N U"

# AH, 40 hours, on the payroll date.
menu_go "Calculate Pay Checks"
wait_for "S A L A R Y  E N T R Y  F O R M"
type_field AH; keys Enter; type_field 40
wait_for "Is it Correct"
type_field Y
keys Escape
wait_for "M A I N   M E N U"

# The trail of AH: the check, confirmed; its fields before and after.
menu_go "Audit Trail"
wait_for "Employee Code :"
type_field AH; keys Enter; keys Enter
wait_for "Enter = Before/After"
check "the stored check is listed, confirmed" shows "CHECK STORED"
check "under its employee" shows "AH $(date +%m/%d/%y | sed 's/^0/ /')"
check "confirmed" shows "CONFIRMED"
keys Enter
wait_for "Field        Before"
check "the check's gross after" shows "GROSS"
check "the check's hours after" shows "40.00"
keys Enter
wait_for "Enter = Before/After"
keys Escape
wait_for "M A I N   M E N U"

# Another employee's trail holds no such change.
menu_go "Audit Trail"
wait_for "Employee Code :"
type_field BS; keys Enter; keys Enter
wait_for "Enter = Before/After"
check "nothing of BS" shows "No changes"
keys Escape
wait_for "M A I N   M E N U"
keys C-x; wait_for "Do You Want To Quit"; type_field y; wait_for "PROGRAM-ENDED=0"; e2e_stop

check "the trail's chain holds" "$build/paydata" -d "$tmp" audit verify
e2e_finish
