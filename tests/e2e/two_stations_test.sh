#!/usr/bin/env bash
# Two stations: two processes of the real program on one data directory. A
# change saved by one station while the other has the same record on its
# form; a record deleted by one while the other shows it in its list.
set -uo pipefail
build=$1 src=$2
. "$src/tests/e2e/lib.sh"
tmp=$(mktemp -d)
trap 'E2E_SOCK=$A; e2e_stop; E2E_SOCK=$B; e2e_stop; rm -rf "$tmp"' EXIT
cp "$src/data/PAY.HLP" "$tmp/"
A="" B=""

# First run: the company (state NY gives the category NYS) and a BONUS category.
e2e_start "$tmp" "$build/pay"; A=$E2E_SOCK
wait_for "C O M P A N Y    S E T U P    F O R M"
for v in "Acme" "1 Main" "Albany" "NY"; do type_field "$v"; done
keys C-j
wait_for "Enter The Password :"
keys Enter Enter
wait_for "M A I N   M E N U"
menu_go "Earnings/Deductions"
wait_for "Categories  Earnings/Tax  Taxable"
add_category BONUS E Y
wait_for "BONUS"

# Station B signs on and opens the same list.
e2e_start "$tmp" "$build/pay"; B=$E2E_SOCK
wait_for "Enter The Password :"
keys Enter Enter
wait_for "M A I N   M E N U"
menu_go "Earnings/Deductions"
wait_for "Categories  Earnings/Tax  Taxable"

# A opens BONUS to change it; B changes it to a deduction and saves first.
E2E_SOCK=$A; keys Enter; wait_for "Earning/Deduction will Change"
E2E_SOCK=$B; keys Enter; wait_for "Earning/Deduction will Change"
keys Tab; text "D"; keys C-j
wait_for "Categories  Earnings/Tax  Taxable"
at 10 40 "D"
# A saves its (older) version: refused, and B's version is shown.
E2E_SOCK=$A; keys Tab; keys Tab; text "N"; keys C-j
wait_for "CHANGED BY ANOTHER STATION"
at 13 53 "D"
keys C-j  # saving again now works on B's version
wait_for "Categories  Earnings/Tax  Taxable"
at 10 40 "D"
check "one BONUS, a deduction" bash -c "'$build/paydata' -d '$tmp' dump ADJ | grep -A2 BONUS | grep -q 'DEDUCTADD    \"D\"'"

# B deletes NYS; A's Enter on it finds it gone and shows the list without it.
E2E_SOCK=$B; keys Down DC; wait_for "Earning/Deduction will be Deleted"; keys Enter
wait_for "Categories  Earnings/Tax  Taxable"
E2E_SOCK=$A; at 11 26 "NYS"
keys Down Enter
wait_gone "NYS"
check "files sound" "$build/paydata" -d "$tmp" check ADJ
for s in "$A" "$B"; do
  E2E_SOCK=$s
  keys Escape
  wait_for "M A I N   M E N U"
  keys C-x; wait_for "Do You Want To Quit"; type_field y
  wait_for "PROGRAM-ENDED=0"
  e2e_stop
done
if ((E2E_FAILS)); then
  echo "$E2E_FAILS check(s) failed"
  exit 1
fi
echo "all checks passed"
