#!/usr/bin/env bash
# Pay history and the start of a new year on the real program: a check
# looked at and deleted from the lists; the new year refused while a second
# program is signed on, then started, and the closed year opened as a data
# directory of its own.
set -uo pipefail
build=$1 src=$2
. "$src/tests/e2e/lib.sh"
tmp=$(mktemp -d)
trap 'for s in "${socks[@]:-}"; do E2E_SOCK=$s; e2e_stop; done; rm -rf "$tmp"' EXIT
socks=()
cp "$src/data/PAY.HLP" "$tmp/"
station() {  # station DIR: starts a program there and signs on; its socket in $E2E_SOCK
  e2e_start "$1" "$build/pay"
  socks+=("$E2E_SOCK")
  wait_for "Enter The Password :"; keys Enter Enter; wait_for "M A I N   M E N U"
}
quit() { keys C-x; wait_for "Do You Want To Quit"; type_field y; wait_for "PROGRAM-ENDED=0"; e2e_stop; }

e2e_start "$tmp" "$build/pay"
socks+=("$E2E_SOCK")
wait_for "C O M P A N Y    S E T U P    F O R M"
for v in "Acme" "1 Main" "Albany" "NY" "12207" "123456789" "3.4" "0.6"; do type_field "$v"; done
wait_for "Enter The Password :"
keys Enter Enter
wait_for "M A I N   M E N U"

# A category for a one-time earning (entry 10).
menu_go "Earnings/Deductions"
wait_for "Categories  Earnings/Tax  Taxable"
add_category BONUS E Y
wait_for "Categories  Earnings/Tax  Taxable"
keys Escape
wait_for "M A I N   M E N U"

# Two annual contractors, one no longer active (entry 8).
menu_go "Employee Cards"
wait_for "Employee Card will be Added"
card() {
  local cd=$1 active=$2
  for v in "$cd" "Name $cd" "1 Elm St" "Troy" "NY" "12180" "5185551234" "123456789" "Clerk" "010526" C A 52000 W "$active"; do
    type_field "$v"
  done
}
card AB Y
keys IC; wait_for "Employee Card will be Added"
card XY N
wait_for "Search  Employee  Initial  :"
# F4: the employee history form, preset to the card under the bar; the
# annual salary is calculated on the date; a bonus through F2 moves the
# totals only.
keys Home F4
wait_for "E M P L O Y E E    H I S T O R Y"
at 8 53 "AB"
keys Enter; type_field "11/27/26"
wait_for "1,000.00"
keys F2
wait_for "EARNINGS / DEDUCTIONS  IN PAY OF"
wait_for "Adjustment will be Added"
type_field BONUS; type_field 100
wait_for "EARNINGS / DEDUCTIONS  IN PAY OF"
keys Escape
wait_for "Taxes Not Recomputed"
wait_for "1,100.00"
# The cursor rests on the gross wages of an annual employee: Enter goes on
# to the question.
keys Enter
type_field Y
wait_for "Pay Check will be Added"
keys Escape
wait_for "Search  Employee  Initial  :"
keys Escape
wait_for "M A I N   M E N U"
menu_go "Calculate Pay Checks"
wait_for "S A L A R Y  E N T R Y  F O R M"
type_field XY; type_field "12/04/26"; keys Enter
wait_for "Is it Correct"
type_field Y
wait_for "Pay Check will be Added"
keys Escape
wait_for "M A I N   M E N U"

# Salary by Date (entry 9): both checks; Enter shows the lines, Del deletes.
menu_go "Salary by Date"
wait_for "[ P A Y   C H E C K ]"
at 5 3 "11/27/26 AB  Name AB                1,000.00     100.00"
at 6 3 "12/04/26 XY  Name XY"
keys Enter
wait_for "SALARY DETAILS IN PAY OF AB  ON 11/27/26"
wait_for "BONUS"
keys Escape
wait_gone "SALARY DETAILS"
keys Down DC
wait_for "Press Enter to delete paycheck"
keys Enter
wait_gone "Press Enter to delete paycheck"
at 6 3 "        "
keys Escape Escape Escape
wait_for "M A I N   M E N U"

# A second station on the same directory: the new year is refused.
first=$E2E_SOCK
station "$tmp"
second=$E2E_SOCK
E2E_SOCK=$first
menu_go "Start A New Year"
wait_for "Do You Really Want To Initialize Totals?"
type_field y
wait_for "1 Other Station Is Signed On"
keys Enter
wait_for "M A I N   M E N U"
E2E_SOCK=$second; quit
E2E_SOCK=$first
keys Enter
wait_for "Do You Really Want To Initialize Totals?"
type_field Y
wait_for "The Old Year Is Kept In Folder YEAR-2026"
keys Enter
wait_for "M A I N   M E N U"
quit

check "the checks are gone" grep -q "0 records" <<<"$("$build/paydata" -d "$tmp" dump TRN)"
mst=$("$build/paydata" -d "$tmp" dump MST)
check "the active card stays" grep -q '"AB' <<<"$mst"
check "the card no longer active is gone" bash -c '! grep -q "\"XY" <<<"$0"' "$mst"
check "gross to date back to 0" grep -q "MST:GROSS_TODT   0.00" <<<"$mst"
check "files sound" "$build/paydata" -d "$tmp" check all

# The closed year is a data directory the program starts on.
station "$tmp/YEAR-2026"
menu_go "Salary by Date"
wait_for "[ P A Y   C H E C K ]"
at 5 3 "11/27/26 AB  Name AB"
keys Escape Escape Escape
wait_for "M A I N   M E N U"
quit
e2e_finish
