#!/usr/bin/env bash
# Reports as CSV on the real program: the salary summary of December saved
# to a disk file named *.csv and, from the same routing window, as text (the
# expected report byte for byte); the CSV read with Python's csv module and
# its figures compared with those of the printed text. Then the stubs of a
# pay date to "STUBS.CSV": a row per pay line with the employee and the ISO
# date.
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

save_as() {  # save_as NAME: the Disk route (chosen already) into NAME
  keys Enter
  wait_for "File Name  :"
  type_field "$1"
  keys Enter                          # the name's "Press ENTER to Continue"
  wait_for "Send report to:"
}

# The salary summary of December: as CSV, then as text.
menu_go "Print Pay Summary"
wait_for "Enter the starting date"
text "120126"; keys Enter
wait_for "12/31/26"
keys Enter
wait_for "Send report to:"
keys Right Right
save_as "$out/summary.csv"
save_as "$out/summary.prn"
poll "$E2E_TIMEOUT" test -s "$out/summary.prn"
check "the text beside the CSV is the expected report" \
  cmp "$out/summary.prn" "$src/tests/reports/golden/summary_dec.prn"
keys Escape
wait_for "M A I N   M E N U"

# Every employee's and total's figures of the text, as the CSV holds them.
check "the summary's CSV holds the printed figures" python3 - "$out/summary.csv" "$out/summary.prn" <<'EOF'
import csv, re, sys
rows = list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8"), strict=True))
text = open(sys.argv[2], encoding="cp437", newline="").read().split("\r\n")
assert rows[0] == ["Row", "Name", "Regular pay", "Other pay", "Deductions", "Net pay", "Social security",
                   "Medicare", "Federal tax", "State tax", "City tax", "Amount", "Value"], rows[0]
assert all(len(r) == len(rows[0]) for r in rows)
by = {}
for r in rows[1:]:
    by.setdefault(r[0], []).append(dict(zip(rows[0], r)))
plain = lambda s: s.replace(",", "")
printed = 0
for i, line in enumerate(text):
    m = re.match(r"^(ALICE HOURLY|BOB SALARIED|CARL CONTRACTOR) +([-\d,.]+) +([-\d,.]+) +([-\d,.]+) +([-\d,.]+)$", line)
    if not m:
        continue
    second = text[i + 1].split()
    [row] = [r for r in by["Employee"] if r["Name"] == m.group(1)]
    got = [row[c] for c in ("Regular pay", "Other pay", "Deductions", "Net pay", "Social security", "Medicare",
                            "Federal tax", "State tax", "City tax")]
    assert got == [plain(v) for v in m.groups()[1:] + tuple(second)], (got, line, second)
    printed += 1
assert printed == len(by["Employee"]) == 3, printed
for label, printed in (("Total regular wages", "Total regular wages   ="), ("Total wages", "Total Wages           ="),
                       ("Total federal tax liability", "Total Federal tax liability")):
    [line] = [l for l in text if l.startswith(printed)]
    assert by[label][0]["Value"] == plain(line.split()[-1]), (label, line)
EOF

# The stubs of 12/18/26 on laser checks, to STUBS.CSV.
menu_go "Print Stubs/Checks"
wait_for "Enter The Pay Date"
text "121826"; keys Enter
at 10 45 "12/18/26"
type_field c; type_field l; type_field n
wait_for "Send report to:"
keys Right Right
save_as "$out/STUBS.CSV"
keys Escape
wait_for "M A I N   M E N U"
check "the stubs' CSV has a row per pay line with the employee and date" \
  python3 - "$out/STUBS.CSV" <<'EOF'
import csv, sys
data = open(sys.argv[1], "rb").read()
assert data.endswith(b"\r\n") and b"\n" not in data.replace(b"\r\n", b"")
table = list(csv.reader(open(sys.argv[1], newline="", encoding="utf-8"), strict=True))
head = table[0]
assert head == ["Row", "SSN", "Employee", "Date", "Name", "Hours", "Rate", "Current", "YTD", "Value"], head
rows = [dict(zip(head, r)) for r in table[1:]]
assert {r["Date"] for r in rows} == {"2026-12-18"}
assert {r["Employee"] for r in rows} == {"ALICE HOURLY", "BOB SALARIED", "CARL CONTRACTOR"}
[reg] = [r for r in rows if r["Employee"] == "ALICE HOURLY" and r["Name"] == "REG. PAY"]
assert (reg["Row"], reg["Hours"], reg["Rate"], reg["Current"]) == ("Earning", "40.00", "12.50", "500.00"), reg
[fed] = [r for r in rows if r["Employee"] == "ALICE HOURLY" and r["Row"] == "Tax" and r["Name"] == "FED"]
assert (fed["Current"], fed["YTD"]) == ("55.30", "154.30"), fed
[net] = [r for r in rows if r["Employee"] == "ALICE HOURLY" and r["Row"] == "Check amount"]
assert net["Value"] == "375.25", net
EOF

keys C-x; wait_for "Do You Want To Quit"; type_field y; wait_for "PROGRAM-ENDED=0"
e2e_finish
