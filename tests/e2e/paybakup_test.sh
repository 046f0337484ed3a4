#!/usr/bin/env bash
# End-to-end test of tools/PAYBAKUP: backup, refused and confirmed restores,
# the menu, and archives that try to put files elsewhere.
# Usage: paybakup_test.sh BUILD_DIR SOURCE_DIR   (BUILD_DIR is not used)
set -u

src="${2:?usage: paybakup_test.sh BUILD_DIR SOURCE_DIR}"
script="$(cd "$src" && pwd)/tools/PAYBAKUP"
[[ -f "$script" ]] || { echo "FAIL: $script not found"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT
data="$work/data"
mkdir -p "$data"
cd "$data" || exit 1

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

pb() { bash "$script" "$@"; }

# The number of an archive in the list.
number_of() { pb --list | awk -v name="$1" '$2 == name { print $1 }'; }

# Fake data files, binary content included, and a file that is no data file.
printf 'company record v1\r\n' >PRMPAY.DAT
head -c 3000 /dev/urandom >PRMPAY.IDX
printf 'employees v1' >MSTEMP.DAT
printf 'employee keys v1' >MSTEMP.IDX
printf 'journal' >EMPTRN.JNL
printf 'printer' >QZMCNFG.DAT
printf 'key file with another extension' >TAXPRM.K01
printf 'not payroll data' >NOTES.TXT
original_prm="$(sha256sum <PRMPAY.DAT)"
original_idx="$(sha256sum <PRMPAY.IDX)"

# --- backup ---------------------------------------------------------------
out="$(pb --backup 2>&1)"
check "backup succeeds ($out)" test $? -eq 0
mapfile -t made < <(cd BACKUP && ls)
name_ok() { [[ $# -eq 1 && $1 =~ ^PAY-[0-9]{8}-[0-9]{6}\.tar\.gz$ ]]; }
check "one archive named PAY-YYYYMMDD-HHMMSS.tar.gz (${made[*]})" name_ok "${made[@]}"
members="$(tar -tzf "BACKUP/${made[0]}" | LC_ALL=C sort | tr '\n' ' ')"
check "archive holds exactly the data files ($members)" \
  test "$members" = "EMPTRN.JNL MSTEMP.DAT MSTEMP.IDX PRMPAY.DAT PRMPAY.IDX QZMCNFG.DAT TAXPRM.K01 "

no_others() { [[ $(( 8#$(stat -c %a "$1") & 8#007 )) -eq 0 ]]; }
check "archive gives others no access ($(stat -c %a "BACKUP/${made[0]}"))" no_others "BACKUP/${made[0]}"

list="$(pb --list)"
check "list numbers the archive ($list)" grep -q "^  1  ${made[0]}" <<<"$list"

# A second backup within the same second gets a name of its own.
PAYBAKUP_DIR="$work/twice" pb --backup >/dev/null
PAYBAKUP_DIR="$work/twice" pb --backup >/dev/null
check "two quick backups give two archives" test "$(find "$work/twice" -name 'PAY-*.tar.gz' | wc -l)" -eq 2

# --- change the data ------------------------------------------------------
printf 'company record v2' >PRMPAY.DAT
rm -f MSTEMP.IDX
printf 'created after the backup' >TAXFILE.DAT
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

# --- the confirmed restore ------------------------------------------------
out="$(pb --restore 1 --yes 2>&1)"
check "restore --yes succeeds ($out)" test $? -eq 0
check "PRMPAY.DAT came back" test "$(sha256sum <PRMPAY.DAT)" = "$original_prm"
check "binary PRMPAY.IDX came back" test "$(sha256sum <PRMPAY.IDX)" = "$original_idx"
check "deleted MSTEMP.IDX came back" test "$(cat MSTEMP.IDX 2>/dev/null)" = "employee keys v1"
check "restored files: owner and group read and write, others nothing ($(stat -c %a PRMPAY.DAT))" \
  test "$(stat -c %a PRMPAY.DAT)" = 660
check "data file made after the backup is moved away" test ! -e TAXFILE.DAT
check "other files are left alone" test "$(cat NOTES.TXT)" = "not payroll data"
check "no work directory is left" test -z "$(find . -maxdepth 1 -name '.paybakup.*')"
safety="$(find BACKUP -name 'PAY-*-BEFORE-RESTORE.tar.gz')"
check "safety archive made ($safety)" test -n "$safety"
if [[ -n "$safety" ]]; then
  check "safety archive holds the changed file" test "$(tar -xzOf "$safety" PRMPAY.DAT)" = "company record v2"
  check "safety archive holds the newer file" test "$(tar -xzOf "$safety" TAXFILE.DAT)" = "created after the backup"
fi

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
mkdir -p "$PAYBAKUP_DIR" "$work/evil"
printf 'evil' >"$work/evil/PRMPAY.DAT"
tar -czPf "$PAYBAKUP_DIR/PAY-20000101-000001.tar.gz" -C "$work/evil" --transform 's,^,../,' PRMPAY.DAT
ln -s /etc/passwd "$work/evil/MSTEMP.DAT"
tar -czf "$PAYBAKUP_DIR/PAY-20000101-000002.tar.gz" -C "$work/evil" MSTEMP.DAT
mkdir -p "$work/evil/sub" && printf 'evil' >"$work/evil/sub/PRMPAY.DAT"
tar -czf "$PAYBAKUP_DIR/PAY-20000101-000003.tar.gz" -C "$work/evil" sub/PRMPAY.DAT
printf 'evil' >"$work/evil/run.sh"
tar -czf "$PAYBAKUP_DIR/PAY-20000101-000004.tar.gz" -C "$work/evil" run.sh
printf 'not an archive' >"$PAYBAKUP_DIR/PAY-20000101-000005.tar.gz"
before="$(state)"
for n in 1 2 3 4 5; do
  pb --restore "$n" --yes >/dev/null 2>&1
  check "unsafe archive $n is refused" test $? -ne 0
done
check "unsafe archives change nothing" test "$(state)" = "$before"
check "nothing written above the data directory" test ! -e "$work/PRMPAY.DAT"
unset PAYBAKUP_DIR

echo "$passed passed, $failed failed"
((failed == 0))
