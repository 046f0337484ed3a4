#!/usr/bin/env bash
# Pay lines belong to one check, with two real stations on one directory:
# the second station asking for an employee and date that the first is
# calculating is told and sent back; a station killed (kill -9) in the middle
# of a calculation leaves lines that the data tool names and that the next
# calculation of that employee and date sweeps, so its F2 list holds only
# its own line.
set -uo pipefail
build=$1 src=$2
. "$src/tests/e2e/lib.sh"
tmp=$(mktemp -d)
A="" B=""
trap 'E2E_SOCK=$A; e2e_stop; E2E_SOCK=$B; e2e_stop; rm -rf "$tmp"' EXIT
cp "$src/data/PAY.HLP" "$tmp/"
sign_on() { wait_for "Enter The Password :"; keys Enter Enter; wait_for "M A I N   M E N U"; }
pay_form() { keys Enter; wait_for "S A L A R Y  E N T R Y  F O R M"; }
# wait_records FILE N: until the data tool counts N records in FILE.
wait_records() {
  poll "$E2E_TIMEOUT" bash -c "'$build/paydata' -d '$tmp' dump $1 | grep -q '^# .*: $2 records'" && return 0
  e2e_fail "$1 never held $2 records"
}
sound() { "$build/paydata" -d "$tmp" check all >/dev/null; }
# The pid of the program in the current station's pane.
program_pid() { pgrep -P "$(tmux -L "$E2E_SOCK" list-panes -t pay -F '#{pane_pid}')" -x pay; }
# On the check in hand: F2 lists exactly one line, BONUS (the station's own);
# then the check is stored and TRN holds $1 records.
store_with_own_line() {
  keys F2
  wait_for "EARNINGS / DEDUCTIONS  IN  PAY OF"
  at 14 34 "BONUS"
  at 15 34 "        "
  keys Escape; wait_gone "EARNINGS / DEDUCTIONS"
  type_field Y
  wait_records TRN "$1"
}

# Station A: the company, a taxable BONUS category, and JD (hourly) with a
# standing bonus of 10.00; no tax names, so each check has one pay line.
e2e_start "$tmp" "$build/pay"; A=$E2E_SOCK
wait_for "C O M P A N Y    S E T U P    F O R M"
for v in "Acme" "1 Main" "Albany" "NY"; do type_field "$v"; done
keys C-j
sign_on
menu_go "Earnings/Deductions"
wait_for "Categories  Earnings/Tax  Taxable"
add_category BONUS E Y
wait_for "BONUS"
keys Escape; wait_for "M A I N   M E N U"
menu_go "Employee Cards"
wait_for "Employee Card will be Added"
for v in JD "Name JD" "1 Elm St" "Troy" "NY" "12180" "5185551234" "123456789" "Clerk" "010526" E S 1 H 12.50 W Y; do
  type_field "$v"
done
wait_for "Search  Employee  Initial  :"
text "jd"; keys F3
wait_for "Adjustment will be Added"
type_field "BONUS"; type_field "10"
wait_for "SALARY ADJUSTMENTS FOR"
keys Escape; wait_for "Search  Employee  Initial  :"
keys Escape; wait_for "M A I N   M E N U"
menu_to "Calculate Pay Checks"
pay_form

# A calculates JD's check of the payroll date and waits at the answer.
type_field JD; keys Enter; type_field 40
wait_for "Is it Correct"
at 9 49 "500.00"
at 10 50 "10.00"

# Station B asks for the same employee and date: told, back on the employee.
e2e_start "$tmp" "$build/pay"; B=$E2E_SOCK
sign_on
pay_form
type_field JD; keys Enter
wait_for "Being Paid At Another Station"
at 9 51 "0.00"
text "x"; at 6 45 "X  " # the cursor is on the employee field again
keys BSpace

# A looks at its lines (only its own) and stores the check; B is then told
# that it is paid.
E2E_SOCK=$A
store_with_own_line 1
E2E_SOCK=$B
type_field JD; keys Enter
wait_for "Already Paid This Employee"
check "files and payroll sound" sound

# A calculates JD's check of 12/29/26 and is killed before answering.
E2E_SOCK=$A
type_field JD; type_field 122926; type_field 40
wait_for "Is it Correct"
pid=$(program_pid)
check "the program's pid found" test -n "$pid"
kill -9 "$pid"
wait_for "PROGRAM-ENDED=137"
left=$("$build/paydata" -d "$tmp" check all)
check "the dead station's line is named" grep -q "pay line(s) of JD 12/29/26 belong to no stored check" <<<"$left"

# B calculates the same check: its F2 list holds only its own line, and the
# check stored adds up.
E2E_SOCK=$B
type_field 122926; type_field 40
wait_for "Is it Correct"
store_with_own_line 2
keys C-x; wait_for "M A I N   M E N U"
keys C-x; wait_for "Do You Want To Quit"; type_field y
wait_for "PROGRAM-ENDED=0"
lines=$("$build/paydata" -d "$tmp" dump TAD)
check "two checks, one line each" grep -q "# TRNADJ.DAT: 2 records" <<<"$lines"
check "files and payroll sound after the kill" sound
e2e_stop
E2E_SOCK=$A
e2e_finish
