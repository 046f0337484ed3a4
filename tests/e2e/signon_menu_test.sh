#!/usr/bin/env bash
# The real program in a fresh data directory: sign on, move through the main
# menu, help, a backup and restore round trip, quit.
set -uo pipefail
build=$1 src=$2
. "$src/tests/e2e/lib.sh"
tmp=$(mktemp -d)
trap 'e2e_stop; rm -rf "$tmp"' EXIT
cp "$src/data/PAY.HLP" "$tmp/"
export PATH="$src/tools:$PATH" PAYBAKUP_DIR="$tmp/backups"

e2e_start "$tmp" "$build/pay"
# A fresh directory asks for the company first; Esc leaves it for now.
wait_for "C O M P A N Y    S E T U P    F O R M"
keys Escape
wait_for "Enter The Password :"
at 4 28 "T A V R I N   P A Y R O L L"
at 19 23 "Enter The Password :"
at 20 23 "Payroll Date is    : $(date +%m/%d/%y | sed 's/^0/ /')"
keys Enter
keys Enter
wait_for "M A I N   M E N U"
at 5 33 "M A I N   M E N U"
at 8 6 "Calculate Pay Checks"
at 19 59 "940 - FUTA"
at 8 35 "DATE: $(date +%m/%d/%y | sed 's/^0/ /')"
at 22 28 "[  [F2]  -  For Tax Tables ]"
at 23 63 "CTRL_ESC = EXIT"

# Help of the menu, then back.
keys F1
wait_for "THE MAIN MENU"
keys Escape
wait_for "M A I N   M E N U"

# Backup/Restore Data is the fourth entry.
menu_go "Backup/Restore Data"
wait_for "PAYROLL DATA BACKUP AND RESTORE"
text "1"; keys Enter
wait_for "Press Enter to go on"
keys Enter
wait_gone "Press Enter to go on"  # a clean screen for the menu
wait_for "Choice:"
text "q"; keys Enter
wait_for "Press Enter to return"
keys Enter
wait_for "M A I N   M E N U"
check "a backup archive was written" bash -c "ls '$tmp/backups'/PAY-*.tar.gz >/dev/null 2>&1"

# Damage a data file, then restore the backup through the menu.
printf 'garbage' > "$tmp/MSTEMP.DAT.new" && mv "$tmp/MSTEMP.DAT.new" "$tmp/MSTEMP.DAT"
keys Enter
wait_for "Choice:"
text "2"; keys Enter
wait_for "Number of the backup to restore"
text "1"; keys Enter
wait_for "This overwrites the current data files"
text "y"; keys Enter
wait_for "Press Enter to go on"
keys Enter
wait_gone "This overwrites the current data files"
wait_for "Choice:"
text "q"; keys Enter
wait_for "Press Enter to return"
keys Enter
wait_for "M A I N   M E N U"

# Quit: N keeps the menu, Y ends the program.
keys C-x
wait_for "Do You Want To Quit The Payroll Session? Enter Y/N"
at 13 15 "Do You Want To Quit The Payroll Session? Enter Y/N N"
text "n"; keys Enter
wait_for "M A I N   M E N U"
keys Escape
wait_for "Do You Want To Quit"
text "y"; keys Enter
wait_for "PROGRAM-ENDED=0"
check "files sound after the restore" "$build/paydata" -d "$tmp" check all
e2e_finish
