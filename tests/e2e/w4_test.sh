#!/usr/bin/env bash
# Federal withholding for a Form W-4 of 2020 or later on the real program:
# the 2020 annual tables imported with the data tool, a new employee whose
# FED starts as a 2020 W-4, Step 3 and 4c typed into the W-4 window, the
# check calculated and its FED line explained by the worksheet window; the
# tables exported again read the same.
set -uo pipefail
build=$1 src=$2
. "$src/tests/e2e/lib.sh"
tmp=$(mktemp -d)
trap 'e2e_stop; rm -rf "$tmp"' EXIT
cp "$src/data/PAY.HLP" "$tmp/"

e2e_start "$tmp" "$build/pay"
wait_for "C O M P A N Y    S E T U P    F O R M"
for v in "Acme" "1 Main" "Albany" "NY" "12207" "123456789" "3.4" "0.6"; do type_field "$v"; done
wait_for "Enter The Password :"
keys Enter Enter
wait_for "M A I N   M E N U"
check "the 2020 tables imported while the program runs" \
  "$build/paydata" -d "$tmp" tables import "$src/tests/e2e/fed_2020_tables.txt"

# The methods of the tax tables menu.
keys F2; wait_for "This section allows you"
keys Down Down Down Enter
wait_for "[ W I T H H O L D I N G   M E T H O D S ]"
at 9 18 "FED   P                12,900.00     8,600.00"
keys Escape Escape
wait_for "M A I N   M E N U"

# A married employee paid weekly: FED starts as a 2020 W-4 of status M.
menu_go "Employee Cards"
wait_for "Employee Card will be Added"
for v in "AB" "Name AB" "1 Elm St" "Troy" "NY" "12180" "5185551234" "123456789" "Clerk" "010526" \
  E M 0 A 52000 W Y; do
  type_field "$v"
done
wait_for "Search  Employee  Initial  :"
keys F2
wait_for "For AB"
at 15 67 "F2 W-4"
keys F2
wait_for "[ F O R M   W - 4 ]"
at 12 51 "M"
keys Enter Enter Enter; type_field 1000; keys Enter Enter; type_field 5
wait_for "For AB"
keys Escape Escape
wait_for "M A I N   M E N U"

# The check: 52,000 + 0 - 12,900 = 39,100; 1,975 + 12 % of 7,450 = 2,869
# / 52 = 55.17 less 1,000 / 52 = 19.23, plus 5.00.
menu_go "Calculate Pay Checks"
wait_for "S A L A R Y  E N T R Y  F O R M"
type_field AB; keys Enter Enter
wait_for "Is it Correct"
at 11 25 "Total Deductions  :      40.94"
keys F2
wait_for "EARNINGS / DEDUCTIONS  IN  PAY OF"
at 14 34 "FED              T         40.94"
keys F3
wait_for "[ W O R K S H E E T   1 A :  FED ]"
at 2 11 "Married Filing Jointly, Weekly"
at 11 11 "1i Adjusted annual wage amount                 39,100.00"
at 19 11 "2h 2g / 1b                                         55.17"
at 22 11 "3c 2h - 3b, not below 0                            35.94"
at 24 11 "4b Withholding this pay period                     40.94"
keys Enter
wait_gone "[ W O R K S H E E T   1 A :  FED ]"
keys Escape
type_field Y
keys Escape
wait_for "M A I N   M E N U"
keys C-x; wait_for "Do You Want To Quit"; type_field y; wait_for "PROGRAM-ENDED=0"; e2e_stop

lines=$("$build/paydata" -d "$tmp" dump TAD)
check "the FED line stored" grep -q "TAD:ADJAMT       40.94" <<<"$lines"
"$build/paydata" -d "$tmp" tables export "$tmp/again.txt" >/dev/null
check "the exported tables hold every row imported" \
  diff <(grep -v '^#' "$src/tests/e2e/fed_2020_tables.txt" | grep -v '^$') <(grep -v '^#' "$tmp/again.txt" | grep -v '^$')
check "files sound" "$build/paydata" -d "$tmp" check all
e2e_finish
