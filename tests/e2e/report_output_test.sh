#!/usr/bin/env bash
# A finished report in the routing window on the real terminal: viewed to its
# end, printed in three copies to a spooler queue of the test's own, saved as
# text and as PDF, and gone when the window is left with Esc. Then a print
# cancelled with Esc, and one to the other queue, chosen in the printer setup
# opened from the routing window. The routing window runs as a report procedure calls it
# (route_driver), on a report file written here.
set -uo pipefail
build=$1 src=$2
. "$src/tests/e2e/lib.sh"
tmp=$(mktemp -d)
spool=$tmp/spool
# The station's own directory of its report file: a short path, as the
# report file's name holds at most 30 characters.
station=$(mktemp -d /tmp/pr.XXXXXX)
trap 'e2e_stop; "$src/tests/e2e/cups_rig.sh" stop "$spool"; rm -rf "$tmp" "$station"' EXIT
data=$tmp/data
mkdir -p "$data"
cp "$src/data/PAY.HLP" "$data/"
"$build/payref" "$data" "$src/data" || e2e_fail "payref could not install the printer definitions"

report=$station/device.prn
make_report() {
  {
    for p in 1 2 3; do
      printf 'QUARTERLY SUMMARY                                    Page %d\r\n' "$p"
      for i in $(seq 1 40); do printf 'Employee %03d                               %9s\r\n' $(((p - 1) * 40 + i)) "1,234.56"; done
      printf '\f'
    done
  } >"$report"
}
make_report
cp "$report" "$tmp/expected.prn"

spooler=1
if sock=$("$src/tests/e2e/cups_rig.sh" start "$spool" 2>"$tmp/rig.err"); then
  run="CUPS_SERVER='$sock' '$build/route_driver' '$report' 'GENERIC TEXT ONLY' PRN"
else
  spooler=0
  echo "SKIP: printing to the spooler: $(cat "$tmp/rig.err")"
  run="'$build/route_driver' '$report' 'GENERIC TEXT ONLY' PRN"
fi

e2e_start "$data" "$run"
wait_for "Send report to:"
at 11 24 "Send Report to Screen for Viewing"

# View: the first page, then End shows the last lines.
keys Enter
at 1 1 "QUARTERLY SUMMARY"
wait_for "PGUP Page up"
keys End
at 23 1 "Employee 120"
at 24 1 "── page ──"
keys PageUp
at 1 1 "Employee 076"
keys Escape
wait_for "Send report to:"

# Print three copies to the spooler's default queue.
if ((spooler)); then
  keys Right Enter
  wait_for "How Many Copies?"
  type_field 3
  keys Enter
  wait_for "Send report to:"
  expected=$(($(stat -c %s "$tmp/expected.prn") * 3))
  poll 10 test "$(stat -c %s "$spool/printed" 2>/dev/null || echo 0)" -ge "$expected"
  cat "$tmp/expected.prn" "$tmp/expected.prn" "$tmp/expected.prn" >"$tmp/three.prn"
  check "three copies arrive byte for byte" cmp -s "$spool/printed" "$tmp/three.prn"
else
  keys Right
fi

# Save as text, then as PDF.
keys Right Enter
wait_for "File Name  :"
type_field "MSTEMP.DAT"
wait_for "A file of a payroll"
type_field "summary.txt"
keys Enter
wait_for "Send report to:"
poll 5 test -s "$data/summary.txt"
check "the text copy is the report" cmp -s "$data/summary.txt" "$tmp/expected.prn"
keys Enter
wait_for "File Name  :"
type_field "summary.pdf"
keys Enter
wait_for "Send report to:"
poll 5 test -s "$data/summary.pdf"
check "the PDF holds the report's text" \
  sh -c "pdftotext -layout '$data/summary.pdf' - | grep -q 'Employee 077 *1,234.56'"

# Esc leaves the window and deletes the report file.
keys Escape
wait_for "PROGRAM-ENDED=0"
check "the report file is deleted" test ! -e "$report"
e2e_stop

# A long print cancelled with Esc: the cancellation block ends what was sent,
# the window is left and the report file is gone.
if ((spooler)); then
  for i in $(seq 1 300); do cat "$tmp/expected.prn"; done >"$report"
  : >"$spool/printed"
  e2e_start "$data" "$run"
  wait_for "Send report to:"
  keys Right Enter
  wait_for "How Many Copies?"
  type_field 9
  keys Enter Escape
  wait_for "PROGRAM-ENDED=0"
  check "the report file is deleted after a cancelled print" test ! -e "$report"
  poll 10 grep -q "((Cancelled))" "$spool/printed"
  check "the cancelled print ends with the cancellation block" grep -q "((Cancelled))" "$spool/printed"

  # F4: the printer setup; slot A gets the queue QARAW from the port list,
  # and the report prints there, not on the default queue.
  make_report
  : >"$spool/printed"
  e2e_start "$data" "CUPS_SERVER='$sock' '$build/route_driver' '$report'"
  wait_for "Send report to:"
  wait_for "F4 Setup Printer"
  keys F4
  wait_for "Setup Printer/Port"
  type_field "HP LASERJET"
  keys Enter
  wait_for "Select a Port"
  keys End Enter
  wait_for "QARAW"
  keys C-j
  wait_for "Printer: HP LASERJET on QARAW"
  keys Right Enter
  wait_for "How Many Copies?"
  type_field 1
  keys Enter
  wait_for "Send report to:"
  poll 10 test "$(stat -c %s "$spool/printed-QARAW" 2>/dev/null || echo 0)" -ge "$(stat -c %s "$tmp/expected.prn")"
  check "the queue chosen on the screen prints the report" cmp -s "$spool/printed-QARAW" "$tmp/expected.prn"
  check "the default queue prints nothing" test ! -s "$spool/printed"
  keys Escape
  wait_for "PROGRAM-ENDED=0"
fi
e2e_finish
