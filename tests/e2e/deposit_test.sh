#!/usr/bin/env bash
# Direct deposit on the real program: the bank setup typed in, an employee's
# accounts entered from the employee cards (F6) and shown in full only there;
# the stubs of the pay date print his check as an advice with the accounts
# masked, and the data tool dumps them masked.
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

# The bank: a destination whose check digit is wrong is refused with why.
menu_go "Bank SetUp"
wait_for "D I R E C T   D E P O S I T   B A N K"
type_field 011000016
wait_for "Routing check digit is wrong"
type_field 011000015
for v in "FIRST BANK" 1123456789 1123456789 "MOM AND POP" 021000021 Y 123456780 4455667788 C N; do
  type_field "$v"
done
wait_for "M A I N   M E N U"
menu_go "Bank SetUp"
wait_for "D I R E C T   D E P O S I T   B A N K"
wait_for "4455667788"                    # in full on its own form
keys Escape
wait_for "M A I N   M E N U"

# Alice's accounts from her card: the second takes 100.00 to savings.
menu_go "Employee Cards"
wait_for "Search  Employee  Initial  :"
wait_for "F6 - Direct Deposit"
keys F6
wait_for "[ D I R E C T   D E P O S I T ]"
type_field 12345678                      # eight digits: refused
wait_for "A routing number has 9 digits"
for v in 011000015 000123456789 C 021000021 77700004321 S 100; do type_field "$v"; done
wait_gone "[ D I R E C T   D E P O S I T ]"
wait_for "Search  Employee  Initial  :"
check "the card list shows no account number" bash -c "! (tmux -L '$E2E_SOCK' capture-pane -p -t pay | grep -q 123456789)"
keys F6
wait_for "[ D I R E C T   D E P O S I T ]"
wait_for "000123456789"                  # in full in the window
wait_for "77700004321"
keys C-x
wait_gone "[ D I R E C T   D E P O S I T ]"
keys Escape
wait_for "M A I N   M E N U"

# The laser stubs of 12/18/26 to disk: Alice's check is an advice.
menu_go "Print Stubs/Checks"
wait_for "Enter The Pay Date"
text "121826"; keys Enter
type_field c; type_field l; type_field n
wait_for "Send report to:"
keys Right Right Enter
wait_for "File Name  :"
type_field "$out/stubs.prn"
keys Enter
poll "$E2E_TIMEOUT" grep -q "DIRECT DEPOSIT - NON-NEGOTIABLE" "$out/stubs.prn"
check "the stub says the check is deposited" grep -q "DIRECT DEPOSIT - NON-NEGOTIABLE" "$out/stubs.prn"
check "... with the accounts masked" grep -q "DEPOSITED TO \*\*\*\*6789 CHECKING" "$out/stubs.prn"
check "... and the savings account" grep -q "\*\*\*\*4321 SAVINGS" "$out/stubs.prn"
check "... never in full" bash -c "! grep -q -e 000123456789 -e 77700004321 '$out/stubs.prn'"
keys Escape
wait_for "M A I N   M E N U"
keys C-x; wait_for "Do You Want To Quit"; type_field y; wait_for "PROGRAM-ENDED=0"; e2e_stop

dump=$("$build/paydata" -d "$tmp" dump DDA)
check "the data tool dumps the accounts masked" grep -q 'DDA:ACCT1 *"\*\*\*\*6789"' <<<"$dump"
check "... both" grep -q 'DDA:ACCT2 *"\*\*\*\*4321"' <<<"$dump"
check "... never in full" bash -c "! grep -q -e 000123456789 -e 77700004321 <<<'$dump'"
check "the new account owes no prenote when the bank asks for none" grep -q 'DDA:PRENOTE1 *"N"' <<<"$dump"
bank=$("$build/paydata" -d "$tmp" dump BNK)
check "the company account dumped masked" grep -q 'BNK:BALACCT *"\*\*\*\*7788"' <<<"$bank"
check "... never in full" bash -c "! grep -q 4455667788 <<<'$bank'"
check "files sound" "$build/paydata" -d "$tmp" check all
e2e_finish
