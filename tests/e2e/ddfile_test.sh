#!/usr/bin/env bash
# The direct deposit file on the real program: the fixture company with its
# bank setup and accounts, the checks of 12/18/26; a weekend effective date
# refused with its reason, the check without net pay named, the file saved
# for its owner only with the entries of the expected file; a second file
# of the date asked for, refused with N and written again with Y.
set -uo pipefail
build=$1 src=$2
. "$src/tests/e2e/lib.sh"
tmp=$(mktemp -d)
out=$(mktemp -d)
trap 'e2e_stop; rm -rf "$tmp" "$out"' EXIT
cp "$src/data/PAY.HLP" "$tmp/"
"$build/company_driver" "$tmp" deposit || { echo "FAIL: the fixture company"; exit 1; }
golden=$src/tests/reports/golden/ach_12_18_26.ach

e2e_start "$tmp" "$build/pay"
wait_for "Enter The Password :"
keys Enter Enter
wait_for "M A I N   M E N U"

dates() {  # dates EFFECTIVE: the pay date 12/18/26 and the effective date
  menu_go "Direct Deposit File"
  wait_for "Effective Entry Date"
  type_field 121826
  type_field "$1"
}

# A Saturday is refused with the reason; Monday is taken.
dates 121926
wait_for "A Saturday: banks settle on business days only"
type_field 122126
wait_for "Left out of the file, their net pay is not positive:"
wait_for "Dora Nuñez"
keys Enter
wait_for "File Name  :"
type_field "$out/pay.ach"
keys Enter                              # the name's "Press ENTER to Continue"
wait_for "Direct deposit file written:"
wait_for "3 deposits, total 1,111.35"
wait_for "1 prenote (those employees are paid by paper check this time)"
wait_for "5 entries in all"
check "the file is readable by its owner only" test "$(stat -c %a "$out/pay.ach")" == 600
# Everything but the header and the batch header (the clock's creation
# date and the effective date) is the expected file's.
check "the entries and controls are the expected file's" \
  cmp <(tail -n +3 "$out/pay.ach") <(tail -n +3 "$golden")
check "the effective date is 12/21/26" test "$(sed -n 2p "$out/pay.ach" | cut -c70-75)" == 261221
keys Enter
wait_for "M A I N   M E N U"

# The same pay date again: asked, N leaves the file as it was.
cp -p "$out/pay.ach" "$out/first.ach"
dates 122126
wait_for "A file for this pay date was written on"
wait_for "write it again? Y/N"
type_field n
wait_for "M A I N   M E N U"
check "N writes nothing" cmp "$out/pay.ach" "$out/first.ach"

# Y writes it again, over the file, with the same deposits; the prenote is
# carried again.
dates 122226
wait_for "write it again? Y/N"
type_field y
wait_for "Dora Nuñez"
keys Enter
wait_for "File Name  :"
type_field "$out/pay.ach"
wait_for "Replaces The Existing File"
keys Enter
wait_for "Direct deposit file written:"
wait_for "1 prenote"
check "the file written again has the same entries" \
  cmp <(tail -n +3 "$out/pay.ach") <(tail -n +3 "$golden")
check "with its new effective date" test "$(sed -n 2p "$out/pay.ach" | cut -c70-75)" == 261222
keys Enter
wait_for "M A I N   M E N U"

# A name of the payroll is refused as on the Disk route.
dates 122126
type_field y
wait_for "Dora Nuñez"
keys Enter
wait_for "File Name  :"
type_field "EMPTRN.DAT"
wait_for "A file of a payroll: choose another"
keys Escape
wait_for "M A I N   M E N U"

keys C-x; wait_for "Do You Want To Quit"; type_field y; wait_for "PROGRAM-ENDED=0"
e2e_finish
