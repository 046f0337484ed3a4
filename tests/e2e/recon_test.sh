#!/usr/bin/env bash
# The reconciliation on the real program, over the fixture company: the
# quarter window with its help, the fourth quarter on the screen viewer,
# the forms' figures beside the checks'. The fixture's tax lines were typed
# as amounts, not worked out from the rates, so the 941's social security
# and Medicare (wages times the rates) differ from them by more than a cent
# a check: mismatches, not rounding.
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

menu_go "Reconciliation"
wait_for "Enter the quarter, 0 for the year"
keys F1
wait_for "RECONCILIATION: QUARTER OR YEAR"
keys Escape
wait_gone "RECONCILIATION: QUARTER OR YEAR"
type_field 5                          # no quarter: beeps and stays
wait_for "Enter the quarter, 0 for the year"
type_field 4
wait_for "Send report to:"
keys Enter
wait_for "(Reconciliation)"
check "the period of the fourth quarter" shows "Checks, Returns And Statements For The Period  10/01/26 To 12/31/26"
check "the 941's wages beside the checks' gross" shows "  Line 2 / gross                     3,997.25      3,997.25        0.00"
check "line 6 beyond a cent a check" shows "  Line 6 / SO SEC lines x 2            495.66        494.14        1.52 MISMATCH"
keys End
wait_for "Figures that do not agree:      3"
check "every check tied" shows "  Pay checks tied to their pay lines                      7"
keys Escape
wait_for "Send report to:"
keys Escape
wait_for "M A I N   M E N U"
keys C-x; wait_for "Do You Want To Quit"; type_field y; wait_for "PROGRAM-ENDED=0"; e2e_stop
check "files sound" "$build/paydata" -d "$tmp" check all >/dev/null
e2e_finish
