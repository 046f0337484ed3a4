#!/usr/bin/env bash
# Employees and pay checks on the real program: an hourly and a salaried
# employee and a contractor with standing deductions and an extra tax, found
# again after a restart; then their checks, one with a bonus added through F2,
# read back with the data tool.
set -uo pipefail
build=$1 src=$2
. "$src/tests/e2e/lib.sh"
tmp=$(mktemp -d)
trap 'e2e_stop; rm -rf "$tmp"' EXIT
cp "$src/data/PAY.HLP" "$tmp/"
quit() { keys C-x; wait_for "Do You Want To Quit"; type_field y; wait_for "PROGRAM-ENDED=0"; e2e_stop; }
sign_on() { e2e_start "$tmp" "$build/pay"; wait_for "Enter The Password :"; keys Enter Enter; wait_for "M A I N   M E N U"; }

e2e_start "$tmp" "$build/pay"
wait_for "C O M P A N Y    S E T U P    F O R M"
for v in "Acme" "1 Main" "Albany" "NY" "12207" "123456789" "3.4" "0.6"; do type_field "$v"; done
wait_for "Enter The Password :"
keys Enter Enter
wait_for "M A I N   M E N U"

# Tax tables.
keys F2; wait_for "This section allows you"
keys Enter; wait_for "[ SUTA, FUTA & FICA ]"
for v in 6.2 106800 1.45 999999 7000 8500; do type_field "$v"; done
keys Down Enter; wait_for "Name/Amounts will be Added"
for v in FED 0 0 0; do type_field "$v"; done
for t in NYS CIT; do keys IC; wait_for "Name/Amounts will be Added"; for v in $t 0 0 0; do type_field "$v"; done; done
wait_for "Search For Tax Name :"
keys Escape; keys Down Enter; wait_for "Tax Bracket will be Added"
for v in FED S 0 0 10; do type_field "$v"; done
for b in "NYS S 0 0 4" "CIT S 0 0 1"; do keys IC; wait_for "Tax Bracket will be Added"; for v in $b; do type_field "$v"; done; done
wait_for "Search For Tax Name"
keys Escape Escape
wait_for "M A I N   M E N U"

# Categories (entry 10).
menu_go "Earnings/Deductions"
wait_for "Categories  Earnings/Tax  Taxable"
add_category 401K D N
add_category BONUS E Y
keys Escape
wait_for "M A I N   M E N U"

# Employee cards (entry 8): the empty table opens the add form.
menu_go "Employee Cards"
wait_for "Employee Card will be Added"
card() {  # initials type then the rest
  local cd=$1 type=$2; shift 2
  for v in "$cd" "Name $cd" "1 Elm St" "Troy" "NY" "12180" "5185551234" "123456789" "Clerk" "010526" "$type" "$@"; do
    type_field "$v"
  done
}
card JD E S 1 H 12.50 W Y
wait_for "Search  Employee  Initial  :"
keys IC; wait_for "Employee Card will be Added"
card AB E S 0 A 52000 W Y
keys IC; wait_for "Employee Card will be Added"
card KC C H 30 W Y
wait_for "Search  Employee  Initial  :"
at 5 23 "AB    Name AB"
at 6 23 "JD    Name JD"
at 7 23 "KC    Name KC"

# JD: a standing 401K deduction (F3) and an extra tax (F2).
text "jd"
keys F3
wait_for "Adjustment will be Added"
type_field "401K"; type_field "50"
wait_for "SALARY ADJUSTMENTS FOR"
at 11 26 "401K              50.00    D"
keys Escape
wait_for "Search  Employee  Initial  :"
keys F2
wait_for "For JD"
at 8 68 "FED"
at 9 68 "NYS"
keys IC
wait_for "Tax Name will be Added"
type_field "CIT"
wait_for "For JD"
at 8 68 "CIT"
keys Escape Escape
wait_for "M A I N   M E N U"
quit

# After a restart everything is there.
sign_on
menu_go "Employee Cards"
wait_for "Search  Employee  Initial  :"
at 5 23 "AB    Name AB"
at 7 23 "KC    Name KC"
keys Escape
wait_for "M A I N   M E N U"

# Pay checks: JD 40 hours; AB with a bonus through F2; KC 10 hours.
menu_go "Calculate Pay Checks"
wait_for "S A L A R Y  E N T R Y  F O R M"
type_field JD; keys Enter; type_field 40
wait_for "Is it Correct"
type_field Y
type_field AB; keys Enter; keys Enter
keys F2
wait_for "EARNINGS / DEDUCTIONS  IN  PAY OF"
keys IC
wait_for "Adjustment will be Added"
type_field BONUS; type_field 100
wait_for "EARNINGS / DEDUCTIONS  IN  PAY OF"
keys Escape
type_field Y
type_field KC; keys Enter; type_field 10
type_field Y
keys Escape
wait_for "M A I N   M E N U"
quit

dump=$("$build/paydata" -d "$tmp" dump TRN)
check "three checks stored" grep -q "3 records" <<<"$dump"
check "JD gross 450.00 (500.00 less the 401K)" grep -q "TRN:GROSS        450.00" <<<"$dump"
check "AB gross 1100.00 with the bonus" grep -q "TRN:GROSS        1100.00" <<<"$dump"
check "KC gross 300.00" grep -q "TRN:GROSS        300.00" <<<"$dump"
lines=$("$build/paydata" -d "$tmp" dump TAD)
for n in "SO SEC" "MEDI" "FED" "NYS" "CIT" "401K" "BONUS"; do
  check "a pay line $n" grep -q "TAD:ADJNM        \"$n" <<<"$lines"
done
mst=$("$build/paydata" -d "$tmp" dump MST)
check "year-to-date gross of AB" grep -q "MST:GROSS_TODT   1100.00" <<<"$mst"
check "files sound" "$build/paydata" -d "$tmp" check all
e2e_finish
