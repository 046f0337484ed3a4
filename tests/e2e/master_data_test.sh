#!/usr/bin/env bash
# First run of the real program: company setup, the tax tables from F2,
# categories, a password change, and signing on again with the new password.
set -uo pipefail
build=$1 src=$2
. "$src/tests/e2e/lib.sh"
tmp=$(mktemp -d)
trap 'e2e_stop; rm -rf "$tmp"' EXIT
cp "$src/data/PAY.HLP" "$tmp/"

e2e_start "$tmp" "$build/pay"
wait_for "C O M P A N Y    S E T U P    F O R M"
at 10 18 "Company Name      :"
for v in "Acme Widgets" "12 Main St" "Albany" "ny" "12207" "123456789" "3.4" "0.6"; do type_field "$v"; done
wait_for "Enter The Password :"
keys Enter Enter
wait_for "M A I N   M E N U"

# F2: rates and limits.
keys F2
wait_for "This section allows you"
keys Enter
wait_for "[ SUTA, FUTA & FICA ]"
for v in 6.2 106800 1.45 0 7000 8500; do type_field "$v"; done
wait_for "This section allows you"

# Tax names: the empty table opens its add form.
keys Down Enter
wait_for "Name/Amounts will be Added"
for v in FED 3650 11400 5700; do type_field "$v"; done
wait_for "Search For Tax Name :"
at 9 22 "FED   3,650.00    5,700.00    11,400.00"
keys IC
wait_for "Name/Amounts will be Added"
type_field "fed"
wait_for "CREATES DUPLICATE KEY"
keys C-x
keys Escape
wait_for "This section allows you"

# Tax brackets, with a bad filing status first.
keys Down Enter
wait_for "Tax Bracket will be Added"
type_field "FED"; type_field "X"
wait_for "Enter only S or M"
type_field "S"; type_field "0"; type_field "8000"; type_field "0"
wait_for "Search For Tax Name"
keys IC
wait_for "Tax Bracket will be Added"
for v in FED S 8000 34000 10; do type_field "$v"; done
wait_for "Search For Tax Name"
at 10 24 "FED    S      8,000  34,000 10.000"
keys Escape
keys Escape
wait_for "M A I N   M E N U"

# Earnings/Deductions: the state tax category is there; add a bonus.
menu_go "Earnings/Deductions"
wait_for "Categories  Earnings/Tax  Taxable"
at 10 26 "NYS           T             Y"
add_category BONUS e y
wait_for "Categories  Earnings/Tax  Taxable"
keys Escape
wait_for "M A I N   M E N U"

# Change Password (entry 15): a mismatch first, then the same twice.
menu_go "Change Password"
wait_for "Enter New Password Again :"
type_field "secret"; type_field "other"
wait_for "Enter Password again"
type_field "secret"; type_field "secret"
wait_for "M A I N   M E N U"
keys C-x
wait_for "Do You Want To Quit"
type_field y
wait_for "PROGRAM-ENDED=0"
e2e_stop

check "password kept as a digest" bash -c "! grep -q secret '$tmp/PRMPAY.DAT'"
check "rates stored" bash -c "'$build/paydata' -d '$tmp' dump PRM | grep -q 'PRM:FICARATE     6.200'"
check "two brackets" bash -c "'$build/paydata' -d '$tmp' dump TAX | grep -q '2 records'"
check "bonus category" bash -c "'$build/paydata' -d '$tmp' dump ADJ | grep -q 'BONUS'"

# A wrong password ends the program; the right one signs on.
e2e_start "$tmp" "$build/pay"
wait_for "Enter The Password :"
type_field "wrong"
wait_for "PROGRAM-ENDED=0"
e2e_stop
e2e_start "$tmp" "$build/pay"
wait_for "Enter The Password :"
type_field "secret"
keys Enter
wait_for "M A I N   M E N U"
keys Escape
wait_for "Do You Want To Quit"
type_field y
wait_for "PROGRAM-ENDED=0"
check "files sound" "$build/paydata" -d "$tmp" check all
e2e_finish
