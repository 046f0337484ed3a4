#!/usr/bin/env bash
# End-to-end test of tools/PAYBAKUP: backup, refused and confirmed restores,
# the menu, archives that try to put files elsewhere, and the stations: a
# restore refused while another station is signed on (with their count), the
# lock files never archived, written or replaced, the closed-year folders and
# the port map backed up and restored, a restore cut off and completed.
# Usage: paybakup_test.sh BUILD_DIR SOURCE_DIR   (paydata is BUILD_DIR's)
set -u

build="${1:?usage: paybakup_test.sh BUILD_DIR SOURCE_DIR}"
src="${2:?usage: paybakup_test.sh BUILD_DIR SOURCE_DIR}"
build="$(cd "$build" && pwd)"
script="$(cd "$src" && pwd)/tools/PAYBAKUP"
[[ -f "$script" ]] || { echo "FAIL: $script not found"; exit 1; }
[[ -x "$build/paydata" ]] || { echo "FAIL: $build/paydata not found"; exit 1; }

work="$(mktemp -d)"
stations=()  # pid files of the stations started, stopped at the end
stop_all() {
  local p
  for p in "${stations[@]}"; do [[ -s "$p" ]] && kill "$(cat "$p")" 2>/dev/null; done
  wait 2>/dev/null
}
trap 'stop_all; rm -rf -- "$work"' EXIT
# PAYBAKUP as an installation has it: the data tool beside it.
bin="$work/bin"
mkdir -p "$bin"
cp "$script" "$bin/PAYBAKUP"
ln -s "$build/paydata" "$bin/paydata"
data="$work/data"
mkdir -p "$data"
cd "$data" || exit 1
unset PAYDATA PAYBAKUP_DIR

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $what"
  fi
}

# Fingerprint of every file in the data directory outside the backups.
state() {
  find . -path ./BACKUP -prune -o -path ./OTHER -prune -o -type f -print | LC_ALL=C sort |
    while IFS= read -r f; do printf '%s %s\n' "$f" "$(sha256sum <"$f" | cut -d' ' -f1)"; done
}

pb() { bash "$bin/PAYBAKUP" "$@"; }

# The number of an archive in the list.
number_of() { pb --list | awk -v name="$1" '$2 == name { print $1 }'; }
archive_count() { find "${1:-BACKUP}" -name 'PAY-*.tar.gz' 2>/dev/null | wc -l; }
members_of() { tar -tzf "$1" | LC_ALL=C sort | tr '\n' ' '; }

# A station signed on to DIR (a seat and the shared lock, as a running
# program holds them) until station_stop; station_start DIR NAME.
declare -A station_pid  # NAME -> the pid of its paydata
station_start() {
  local dir="$1" pidfile="$work/$2.pid" i
  rm -f -- "$pidfile"
  "$build/paydata" -d "$dir" station sh -c 'echo $$ >"$0"; exec sleep 600' "$pidfile" &
  station_pid[$2]=$!
  for ((i = 0; i < 500; i++)); do [[ -s "$pidfile" ]] && break; sleep 0.01; done
  stations+=("$pidfile")
}
station_stop() {  # the command ends, then paydata, which lets go of the lock
  local pidfile="$work/$1.pid"
  kill "$(cat "$pidfile")"
  wait "${station_pid[$1]}" 2>/dev/null
  rm -f -- "$pidfile"
}

# Fake data files, binary content included, and a file that is no data file.
printf 'company record v1\r\n' >PRMPAY.DAT
head -c 3000 /dev/urandom >PRMPAY.IDX
printf 'employees v1' >MSTEMP.DAT
printf 'employee keys v1' >MSTEMP.IDX
printf 'journal' >EMPTRN.JNL
printf 'printer' >QZMCNFG.DAT
printf 'key file with another extension' >TAXPRM.K01
printf 'not payroll data' >NOTES.TXT
printf 'LPT1 /dev/usb/lp0\n' >PORTMAP.TXT
# The lock files, as the running programs leave them.
: >STATIONS.LCK
: >PAYCLAIM.LCK
# Two closed years, one with a station's lock file and a folder of its own.
mkdir -p YEAR-2025/SUB YEAR-2025-2
printf 'company 2025' >YEAR-2025/PRMPAY.DAT
printf 'employees 2025' >YEAR-2025/MSTEMP.DAT
printf 'help' >YEAR-2025/PAY.HLP
: >YEAR-2025/STATIONS.LCK
printf 'below' >YEAR-2025/SUB/PRMPAY.DAT
printf 'company 2025 second' >YEAR-2025-2/PRMPAY.DAT
original_prm="$(sha256sum <PRMPAY.DAT)"
original_idx="$(sha256sum <PRMPAY.IDX)"
inode() { stat -c %i "$1"; }
lock_inodes() { printf '%s ' "$(inode STATIONS.LCK)" "$(inode PAYCLAIM.LCK)" "$(inode YEAR-2025/STATIONS.LCK)"; }
locks_before="$(lock_inodes)"
prm_inode="$(inode PRMPAY.DAT)"

# --- backup ---------------------------------------------------------------
out="$(pb --backup 2>&1)"
check "backup succeeds ($out)" test $? -eq 0
mapfile -t made < <(cd BACKUP && ls)
name_ok() { [[ $# -eq 1 && $1 =~ ^PAY-[0-9]{8}-[0-9]{6}\.tar\.gz$ ]]; }
check "one archive named PAY-YYYYMMDD-HHMMSS.tar.gz (${made[*]})" name_ok "${made[@]}"
members="$(members_of "BACKUP/${made[0]}")"
check "archive holds the data files, the port map and the closed years, no lock file ($members)" \
  test "$members" = "EMPTRN.JNL MSTEMP.DAT MSTEMP.IDX PORTMAP.TXT PRMPAY.DAT PRMPAY.IDX QZMCNFG.DAT TAXPRM.K01 YEAR-2025-2/PRMPAY.DAT YEAR-2025/MSTEMP.DAT YEAR-2025/PAY.HLP YEAR-2025/PRMPAY.DAT "

no_others() { [[ $(( 8#$(stat -c %a "$1") & 8#007 )) -eq 0 ]]; }
check "archive gives others no access ($(stat -c %a "BACKUP/${made[0]}"))" no_others "BACKUP/${made[0]}"

list="$(pb --list)"
check "list numbers the archive ($list)" grep -q "^  1  ${made[0]}" <<<"$list"

# A second backup within the same second gets a name of its own.
PAYBAKUP_DIR="$work/twice" pb --backup >/dev/null
PAYBAKUP_DIR="$work/twice" pb --backup >/dev/null
check "two quick backups give two archives" test "$(archive_count "$work/twice")" -eq 2

# A backup runs beside a station signed on; it is refused while a station
# holds the lock alone (a new year or a restore under way).
station_start "$data" one
PAYBAKUP_DIR="$work/beside" pb --backup >/dev/null 2>&1
check "a backup while another station is signed on succeeds" test "$(archive_count "$work/beside")" -eq 1
station_stop one
"$build/paydata" -d "$data" alone sh -c 'bash "$0" --backup >"$1" 2>&1' "$bin/PAYBAKUP" "$work/alone.out"
check "a backup while a station holds the lock alone is refused ($(cat "$work/alone.out"))" \
  grep -q "No backup made" "$work/alone.out"
check "... and makes no archive" test "$(archive_count)" -eq 1

# --- change the data ------------------------------------------------------
printf 'company record v2' >PRMPAY.DAT
rm -f MSTEMP.IDX
printf 'created after the backup' >TAXFILE.DAT
rm -f PORTMAP.TXT
printf 'company 2025 changed' >YEAR-2025/PRMPAY.DAT
printf 'a data file the archive has not' >YEAR-2025/EXTRA.DAT
printf 'no data file' >YEAR-2025/KEEP.TXT
rm -rf YEAR-2025-2
mkdir -p YEAR-2026 && printf 'company 2026' >YEAR-2026/PRMPAY.DAT
printf 'what a lock file holds' >PAYCLAIM.LCK
changed="$(state)"

# --- restores that must change nothing ------------------------------------
pb --restore 1 </dev/null >/dev/null 2>&1
check "restore without --yes and no answer fails" test $? -ne 0
check "restore without an answer changes nothing" test "$(state)" = "$changed"
for answer in n N "" no yes x; do
  printf '%s\n' "$answer" | pb --restore 1 >/dev/null 2>&1
  check "restore answered '$answer' fails" test $? -ne 0
  check "restore answered '$answer' changes nothing" test "$(state)" = "$changed"
done
prompt="$(printf 'n\n' | pb --restore 1 2>&1)"
check "restore asks the question ($prompt)" \
  grep -qF "Restore ${made[0]}? This overwrites the current data files. (y/N)" <<<"$prompt"
for number in 0 2 99 -1 "1;touch HACKED" "../1" "1 --yes" "" " 1" 0x1 1e0; do
  pb --restore "$number" --yes >/dev/null 2>&1
  check "restore of number '$number' fails" test $? -ne 0
done
check "invalid numbers change nothing" test "$(state)" = "$changed"
check "no file was created by a number" test ! -e HACKED
pb --restore 1 --no >/dev/null 2>&1
check "unknown flag is a usage error" test $? -eq 2

# --- other stations signed on: refused, with their count --------------------
station_start "$data" one
out="$(pb --restore 1 --yes 2>&1)"
check "restore with another station signed on fails" test $? -ne 0
check "... saying so ($out)" grep -qF "1 Other Station Is Signed On" <<<"$out"
check "... and changes nothing" test "$(state)" = "$changed"
check "... makes no archive" test "$(archive_count)" -eq 1
check "... and leaves no work directory" test -z "$(find . -maxdepth 1 -name '.paybakup.*')"
station_start "$data" two
out="$(pb --restore 1 --yes 2>&1)"
check "two other stations are counted ($out)" grep -qF "2 Other Stations Are Signed On" <<<"$out"
out="$(printf '2\n1\ny\n\nq\n\n' | pb 2>&1)"
check "the menu's restore is refused alike ($out)" grep -qF "2 Other Stations Are Signed On" <<<"$out"
station_stop one
station_stop two
station_start "$data/YEAR-2025" closed
out="$(pb --restore 1 --yes 2>&1)"
check "a station in a closed-year folder refuses it too ($out)" \
  grep -qF "1 Other Station Is Signed On In YEAR-2025" <<<"$out"
station_stop closed
check "refused restores change nothing" test "$(state)" = "$changed"

# --- finding the data tool ------------------------------------------------
if ! PATH=/usr/bin:/bin type -P paydata >/dev/null; then
  out="$(PATH=/usr/bin:/bin bash "$script" --restore 1 --yes 2>&1)"
  check "without paydata a restore fails ($out)" test $? -ne 0
  check "... saying so" grep -q "paydata was not found" <<<"$out"
  check "... and changes nothing" test "$(state)" = "$changed"
fi
out="$(PAYDATA="$work/missing" bash "$script" --restore 1 --yes 2>&1)"
check "a PAYDATA that is no program fails ($out)" grep -q "PAYDATA names" <<<"$out"
out="$(PATH="$build:/usr/bin:/bin" PAYBAKUP_DIR="$work/path" bash "$script" --backup 2>&1)"
check "paydata is found on the path ($out)" test "$(archive_count "$work/path")" -eq 1
out="$(PAYDATA="$build/paydata" PAYBAKUP_DIR="$work/env" bash "$script" --backup 2>&1)"
check "paydata is found through PAYDATA ($out)" test "$(archive_count "$work/env")" -eq 1

# --- the confirmed restore ------------------------------------------------
out="$(pb --restore 1 --yes 2>&1)"
check "restore --yes succeeds ($out)" test $? -eq 0
check "PRMPAY.DAT came back" test "$(sha256sum <PRMPAY.DAT)" = "$original_prm"
check "binary PRMPAY.IDX came back" test "$(sha256sum <PRMPAY.IDX)" = "$original_idx"
check "deleted MSTEMP.IDX came back" test "$(cat MSTEMP.IDX 2>/dev/null)" = "employee keys v1"
check "PRMPAY.DAT was written in place (the same file)" test "$(inode PRMPAY.DAT)" = "$prm_inode"
check "restored files: owner and group read and write, others nothing ($(stat -c %a PRMPAY.DAT))" \
  test "$(stat -c %a PRMPAY.DAT)" = 660
check "data file made after the backup is moved away" test ! -e TAXFILE.DAT
check "other files are left alone" test "$(cat NOTES.TXT)" = "not payroll data"
check "the port map came back" test "$(cat PORTMAP.TXT 2>/dev/null)" = "LPT1 /dev/usb/lp0"
check "a closed year's changed file came back" test "$(cat YEAR-2025/PRMPAY.DAT)" = "company 2025"
check "a closed year's data file the archive has not is moved away" test ! -e YEAR-2025/EXTRA.DAT
check "a closed year's other files stay" test "$(cat YEAR-2025/KEEP.TXT)" = "no data file"
check "a closed year's own folder stays" test "$(cat YEAR-2025/SUB/PRMPAY.DAT)" = "below"
check "a removed closed year came back" test "$(cat YEAR-2025-2/PRMPAY.DAT 2>/dev/null)" = "company 2025 second"
check "a closed year the archive has not stays" test "$(cat YEAR-2026/PRMPAY.DAT 2>/dev/null)" = "company 2026"
check "the lock files are the same files ($locks_before / $(lock_inodes))" test "$(lock_inodes)" = "$locks_before"
check "a lock file's contents are not touched" test "$(cat PAYCLAIM.LCK)" = "what a lock file holds"
check "no work directory is left" test -z "$(find . -maxdepth 1 -name '.paybakup.*')"
check "no restore mark is left" test ! -e RESTORE.RUN
safety="$(find BACKUP -name 'PAY-*-BEFORE-RESTORE.tar.gz')"
check "safety archive made ($safety)" test -n "$safety"
if [[ -n "$safety" ]]; then
  check "safety archive holds the changed file" test "$(tar -xzOf "$safety" PRMPAY.DAT)" = "company record v2"
  check "safety archive holds the newer file" test "$(tar -xzOf "$safety" TAXFILE.DAT)" = "created after the backup"
  check "safety archive holds the closed years" \
    test "$(tar -xzOf "$safety" YEAR-2025/EXTRA.DAT)/$(tar -xzOf "$safety" YEAR-2026/PRMPAY.DAT)" = \
    "a data file the archive has not/company 2026"
fi
for a in BACKUP/*.tar.gz "$work"/*/PAY-*.tar.gz; do
  check "no lock file in $(basename "$a")" bash -c "! tar -tzf '$a' | grep -q 'LCK\$'"
done

# --- an archive of an earlier version: the lock files in it are skipped -------
export PAYBAKUP_DIR="$work/old"
mkdir -p "$work/oldfiles" "$PAYBAKUP_DIR"
printf 'company record old' >"$work/oldfiles/PRMPAY.DAT"
printf 'old lock' >"$work/oldfiles/STATIONS.LCK"
printf 'old claims' >"$work/oldfiles/PAYCLAIM.LCK"
tar -czf "$PAYBAKUP_DIR/PAY-20000101-000000.tar.gz" -C "$work/oldfiles" PRMPAY.DAT STATIONS.LCK PAYCLAIM.LCK
out="$(pb --restore 1 --yes 2>&1)"
check "an old archive restores ($out)" test "$(cat PRMPAY.DAT)" = "company record old"
check "... not its lock files" test "$(cat PAYCLAIM.LCK)" = "what a lock file holds"
check "... which stay the same files" test "$(lock_inodes)" = "$locks_before"
check "... and the port map it has not stays" test -e PORTMAP.TXT
check "... and the closed years it has not stay" test -e YEAR-2025/PRMPAY.DAT -a -e YEAR-2026/PRMPAY.DAT
unset PAYBAKUP_DIR
pb --restore 1 --yes >/dev/null 2>&1

# --- the menu -------------------------------------------------------------
out="$(printf '3\n\nq\n\n' | pb 2>&1)"
check "menu exits 0" test $? -eq 0
check "menu lists the backups" grep -q "${made[0]}" <<<"$out"
check "menu ends with the return prompt" grep -q "Press Enter to return to the payroll program" <<<"$out"
out="$(pb </dev/null 2>&1)"
check "menu ends at end of input" grep -q "Press Enter to return to the payroll program" <<<"$out"

printf 'changed again' >PRMPAY.DAT
before="$(state)"
first="$(number_of "${made[0]}")"
check "the first backup is still number 1 after the restore ($first)" test "$first" = 1
printf '2\n1\nn\nq\n\n' | pb >/dev/null 2>&1
check "menu restore answered n changes nothing" test "$(state)" = "$before"
printf '2\n7\nq\n\n' | pb >/dev/null 2>&1
check "menu restore of a wrong number changes nothing" test "$(state)" = "$before"
printf '2\n1\ny\nq\n\n' | pb >/dev/null 2>&1
check "menu restore answered y restores" test "$(sha256sum <PRMPAY.DAT)" = "$original_prm"

# --- archives that try to write elsewhere ---------------------------------
export PAYBAKUP_DIR="$data/OTHER"
evil="$work/evil"
mkdir -p "$PAYBAKUP_DIR" "$evil/YEAR-2025/SUB" "$work/outside"
n=0
bad() { n=$((n + 1)); tar -czf "$PAYBAKUP_DIR/PAY-20000101-$(printf '%06d' "$n").tar.gz" "$@"; }
printf 'evil' >"$evil/PRMPAY.DAT"
bad -P -C "$evil" --transform 's,^,../,' PRMPAY.DAT
ln -s /etc/passwd "$evil/MSTEMP.DAT"
bad -C "$evil" MSTEMP.DAT
mkdir -p "$evil/sub" && printf 'evil' >"$evil/sub/PRMPAY.DAT"
bad -C "$evil" sub/PRMPAY.DAT
printf 'evil' >"$evil/run.sh"
bad -C "$evil" run.sh
printf 'evil' >"$evil/YEAR-2025/PRMPAY.DAT"
bad -C "$evil" --transform 's,^YEAR-2025/,YEAR-2025/../,' YEAR-2025/PRMPAY.DAT
printf 'evil' >"$evil/YEAR-2025/SUB/PRMPAY.DAT"
bad -C "$evil" YEAR-2025/SUB/PRMPAY.DAT
ln -s /etc/passwd "$evil/YEAR-2025/MSTEMP.DAT"
bad -C "$evil" YEAR-2025/MSTEMP.DAT
ln "$evil/PRMPAY.DAT" "$evil/TAXFILE.DAT"
bad -C "$evil" PRMPAY.DAT TAXFILE.DAT  # the second is a hard link
bad -P -C "$evil" --transform "s,^,$work/outside/," PRMPAY.DAT
mkdir -p "$evil/NOTYEAR" && printf 'evil' >"$evil/NOTYEAR/PRMPAY.DAT"
bad -C "$evil" NOTYEAR
# A closed-year folder of the data directory that is a link elsewhere.
ln -s "$work/outside" YEAR-2030
mkdir -p "$evil/YEAR-2030" && printf 'evil' >"$evil/YEAR-2030/PRMPAY.DAT"
bad -C "$evil" YEAR-2030/PRMPAY.DAT
printf 'not an archive' >"$PAYBAKUP_DIR/PAY-20000101-999999.tar.gz"
before="$(state)"
for ((i = 1; i <= n + 1; i++)); do
  out="$(pb --restore "$i" --yes 2>&1)"
  check "unsafe archive $i is refused ($out)" test $? -ne 0
done
check "unsafe archives change nothing" test "$(state)" = "$before"
check "nothing written above the data directory" test ! -e "$work/PRMPAY.DAT"
check "nothing written through a link" test -z "$(ls -A "$work/outside")"
check "no work directory is left after them" test -z "$(find . -maxdepth 1 -name '.paybakup.*')"
rm -f YEAR-2030
unset PAYBAKUP_DIR

# A place in the data directory that is no plain file: refused before
# anything is written (no BEFORE-RESTORE archive, no mark).
count="$(archive_count)"
before="$(state)"
mv MSTEMP.DAT "$work/MSTEMP.DAT.kept" && mkdir MSTEMP.DAT
out="$(pb --restore 1 --yes 2>&1)"
check "a folder where a restored file goes is refused ($out)" grep -q "MSTEMP.DAT is a link or not a plain file" <<<"$out"
rmdir MSTEMP.DAT && mv "$work/MSTEMP.DAT.kept" MSTEMP.DAT
mv PRMPAY.DAT "$work/PRMPAY.DAT.kept" && ln -s "$work/outside/PRMPAY.DAT" PRMPAY.DAT
out="$(pb --restore 1 --yes 2>&1)"
check "a link where a restored file goes is refused ($out)" grep -q "PRMPAY.DAT is a link" <<<"$out"
check "... nothing is written through it" test ! -e "$work/outside/PRMPAY.DAT"
rm -f PRMPAY.DAT && mv "$work/PRMPAY.DAT.kept" PRMPAY.DAT
check "... and they change nothing" test "$(state)" = "$before"
check "... make no archive" test "$(archive_count)" = "$count"
check "... and leave no mark" test ! -e RESTORE.RUN

# --- a restore cut off, completed ------------------------------------------
# A data tool whose commands may write no file longer than 8 KB: the restore
# stops at the first longer one, after the BEFORE-RESTORE archive and the
# mark (the archives pack small).
cut="$work/cut"
mkdir -p "$cut" && cd "$cut" || exit 1
printf 'company A' >PRMPAY.DAT
head -c 20000 /dev/zero | tr '\0' A >EMPTRN.DAT
printf 'after A' >TRNADJ.DAT
pb --backup >/dev/null
archived="$(state)"
printf 'company B' >PRMPAY.DAT
printf 'small B' >EMPTRN.DAT
printf 'after B' >TRNADJ.DAT
printf 'made by B' >MSTEMP.DAT
cat >"$work/small-paydata" <<EOF
#!/usr/bin/env bash
ulimit -f 8
exec "$build/paydata" "\$@"
EOF
chmod +x "$work/small-paydata"
out="$(PAYDATA="$work/small-paydata" pb --restore 1 --yes 2>&1)"
check "the restore cut off fails ($out)" test $? -ne 0
check "... saying so" grep -q "PAYBAKUP --finish completes it" <<<"$out"
check "... and leaves its mark" test -f RESTORE.RUN
check "... and the files it completes from" test -d "$(cat RESTORE.RUN 2>/dev/null)"
pb --list >/dev/null
check "a list leaves it as it is" test -f RESTORE.RUN
station_start "$cut" one
out="$(pb --finish 2>&1)"
check "completing it is refused while another station is signed on ($out)" \
  grep -qF "1 Other Station Is Signed On" <<<"$out"
check "... and the mark stays" test -f RESTORE.RUN
station_stop one
out="$(pb --finish 2>&1)"
check "--finish completes it ($out)" test $? -eq 0
check "... the files are the archive's" test "$(state)" = "$archived"
check "... no mark is left" test ! -e RESTORE.RUN
check "... no work directory is left" test -z "$(find . -maxdepth 1 -name '.paybakup.*')"
out="$(pb --finish 2>&1)"
check "--finish with nothing to do says so ($out)" grep -q "No restore to complete" <<<"$out"
# Cut off again: the next backup completes it first.
printf 'company C' >PRMPAY.DAT
PAYDATA="$work/small-paydata" pb --restore 1 --yes >/dev/null 2>&1
check "cut off again" test -f RESTORE.RUN
out="$(pb --backup 2>&1)"
check "a backup completes a restore cut off first ($out)" grep -q "The restore that was cut off is complete" <<<"$out"
check "... and backs up what it restored" test "$(state)" = "$archived" -a ! -e RESTORE.RUN
# A new year cut off (its mark): no restore until the program completed it.
printf 'PAYROLL NEW YEAR\n' >NEWYEAR.RUN
printf 'company D' >PRMPAY.DAT
out="$(pb --restore 1 --yes 2>&1)"
check "a restore while a new year is cut off is refused ($out)" grep -q "new year was started" <<<"$out"
check "... and changes nothing" test "$(cat PRMPAY.DAT)" = "company D"
rm -f NEWYEAR.RUN

echo "$passed passed, $failed failed"
((failed == 0))
