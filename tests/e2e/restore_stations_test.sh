#!/usr/bin/env bash
# Backup/Restore Data among stations, on the real program: a restore is
# refused while another station is signed on (from the command line and from
# a second program's menu, with the count), the program that runs PAYBAKUP
# is not counted itself, and a restore from the menu while alone works end to
# end: the program signs on again, works on the restored files, and what it
# writes afterwards is in the data files; the lock files are never replaced.
set -uo pipefail
build=$1 src=$2
build=$(cd "$build" && pwd)
. "$src/tests/e2e/lib.sh"
tmp=$(mktemp -d)
A="" B=""
trap 'for s in "$A" "$B"; do [ -n "$s" ] && { E2E_SOCK=$s; e2e_stop; }; done; rm -rf "$tmp"' EXIT
data="$tmp/data"
mkdir -p "$data" "$tmp/bin"
cp "$src/data/PAY.HLP" "$data/"
# PAYBAKUP on the path without the data tool beside it: the program tells it
# where its own paydata is.
cp "$src/tools/PAYBAKUP" "$tmp/bin/PAYBAKUP"
chmod +x "$tmp/bin/PAYBAKUP"
export PATH="$tmp/bin:/usr/bin:/bin" PAYBAKUP_DIR="$tmp/backups"
unset PAYDATA
# PAYBAKUP from the command line in the data directory.
pb() { (cd "$data" && PAYDATA="$build/paydata" bash "$tmp/bin/PAYBAKUP" "$@" 2>&1); }
adj() { "$build/paydata" -d "$data" dump ADJ; }
has_category() { adj | grep -q "\"$1 *\""; }
inodes() { stat -c %i "$data/STATIONS.LCK" "$data/PAYCLAIM.LCK" 2>/dev/null | tr '\n' ' '; }

to_menu() {  # after the password: the main menu
  wait_for "Enter The Password :"; keys Enter Enter; wait_for "M A I N   M E N U"
}
categories() {  # from the main menu: the categories list
  menu_go "Earnings/Deductions"
  wait_for "Categories  Earnings/Tax  Taxable"
}
leave_categories() { keys Escape; wait_gone "Categories  Earnings/Tax  Taxable"; wait_for "M A I N   M E N U"; }
# From the main menu: Backup/Restore Data, restore backup 1, y;
# waits for the text the restore ends with, then back to the main menu.
menu_restore() {
  menu_go "Backup/Restore Data"
  wait_for "PAYROLL DATA BACKUP AND RESTORE"
  text "2"; keys Enter
  wait_for "Number of the backup to restore"
  text "1"; keys Enter
  wait_for "This overwrites the current data files"
  text "y"; keys Enter
  wait_for "$1"
  wait_for "Press Enter to go on"
  keys Enter
  wait_for "Choice:"
  text "q"; keys Enter
  wait_for "Press Enter to return"
  keys Enter
  wait_for "M A I N   M E N U"
}

# Station A: the company, a category BONUS, then a backup beside it.
e2e_start "$data" "$build/pay"; A=$E2E_SOCK
wait_for "C O M P A N Y    S E T U P    F O R M"
for v in "Acme" "1 Main" "Albany" "NY"; do type_field "$v"; done
keys C-j
to_menu
categories
add_category BONUS E Y
wait_for "BONUS"
leave_categories
out=$(pb --backup)
check "a backup while a station is signed on ($out)" grep -q "Backup written" <<<"$out"
locks=$(inodes)

# After the backup A adds EXTRA; a restore now would lose it.
categories
add_category EXTRA E Y
wait_for "EXTRA"
leave_categories
out=$(pb --restore 1 --yes)
check "restore from the command line refused beside A ($out)" grep -qF "1 Other Station Is Signed On" <<<"$out"
check "... EXTRA is kept" has_category EXTRA

# Station B signs on; its own restore is refused while A is signed on (B
# itself is not counted).
e2e_start "$data" "$build/pay"; B=$E2E_SOCK
to_menu
menu_restore "1 Other Station Is Signed On"
check "... and changes nothing" has_category EXTRA
out=$(pb --restore 1 --yes)
check "B signed on again after PAYBAKUP ($out)" grep -qF "2 Other Stations Are Signed On" <<<"$out"

# A quits; B alone restores from its menu.
E2E_SOCK=$A
keys C-x; wait_for "Do You Want To Quit"; type_field y
wait_for "PROGRAM-ENDED=0"
e2e_stop; A=""
E2E_SOCK=$B
menu_restore "Restored"
check "the restore took BONUS back" has_category BONUS
check "... and not EXTRA" bash -c "! '$build/paydata' -d '$data' dump ADJ | grep -q '\"EXTRA'"
check "the lock files are the same files ($locks / $(inodes))" test "$(inodes)" == "$locks"
out=$(pb --restore 1 --yes)
check "B is signed on again after its restore ($out)" grep -qF "1 Other Station Is Signed On" <<<"$out"

# B works on the restored files: the list shows them, and what it adds goes
# into the data files.
categories
wait_for "BONUS"
wait_gone "EXTRA"
add_category LATER E Y
wait_for "LATER"
leave_categories
keys C-x; wait_for "Do You Want To Quit"; type_field y
wait_for "PROGRAM-ENDED=0"
check "what B added after the restore is in the files" has_category LATER
check "... beside what was restored" has_category BONUS
check "files sound after the restore" "$build/paydata" -d "$data" check all
check "the lock files are still the same files" test "$(inodes)" == "$locks"
e2e_finish
