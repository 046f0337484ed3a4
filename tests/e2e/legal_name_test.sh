#!/usr/bin/env bash
# The legal name window on the real program: a new card's SSN that the SSA
# never issues refused with its reason, then F5 on the card shows the name
# and address split from the card; the last name corrected and saved, the
# window opened again shows the stored name, and the data tool finds it in
# the legal names file.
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

menu_go "Employee Cards"
wait_for "Employee Card will be Added"
for v in "MO" "Mary Ann O'Neil Jr." "12 Oak St" "Troy" "NY" "121801234" "5185551234"; do type_field "$v"; done
type_field "000123456"
wait_for "No SSN Begins With 000"
for v in "123456789" "Clerk" "010526" E S 0 A 52000 W Y; do type_field "$v"; done
wait_for "Search  Employee  Initial  :"
at 19 22 "F5 - W-2 Name  F6 - Direct Deposit"

# The window, filled from the card (window at row 7, column 10).
keys F5
wait_for "[ L E G A L   N A M E ]"
at 8 29 "Legal Name will be Added"
at 9 13 "Employee MO    Mary Ann O'Neil Jr."
at 10 35 "Mary           "
at 11 35 "Ann            "
at 12 35 "O'Neil              "
at 13 35 "Jr  "
at 15 35 "12 Oak St"
at 16 35 "Troy"
at 17 35 "NY"
at 18 35 "12180 - 1234"

# A last name the e-file cannot hold, then the right one, saved.
keys Enter Enter
type_field "O'Neil_Smith"
wait_for "\"_\" Not Allowed In A Name"
text "O'Neil-Smith"
keys C-j
wait_gone "[ L E G A L   N A M E ]"
wait_for "Search  Employee  Initial  :"

# Opened again: the stored name.
keys F5
wait_for "Legal Name will be Changed"
at 12 35 "O'Neil-Smith        "
at 10 35 "Mary           "
keys Escape
wait_gone "[ L E G A L   N A M E ]"
keys Escape
wait_for "M A I N   M E N U"
keys C-x; wait_for "Do You Want To Quit"; type_field y; wait_for "PROGRAM-ENDED=0"; e2e_stop

lines=$("$build/paydata" -d "$tmp" dump LGN)
check "the legal name stored" grep -qE "LGN:LAST +\"O'Neil-Smith +\"" <<<"$lines"
check "its suffix from the card" grep -qE "LGN:SUFFIX +\"Jr +\"" <<<"$lines"
check "the card's SSN" grep -qE "MST:SSNO +\"123-45-6789\"" <<<"$("$build/paydata" -d "$tmp" dump MST)"
check "files sound" "$build/paydata" -d "$tmp" check all
e2e_finish
