# Shared helpers of the end-to-end tests: the real binary in a tmux pane of
# 80 x 25, keys sent with send-keys, the screen read back with capture-pane.
# Each test runs on its own tmux server (socket) and data directory.

E2E_RUN=0
E2E_SOCK="pay-e2e-$$-0"
export LANG=C.UTF-8 LC_ALL=C.UTF-8  # character columns, not bytes
E2E_FAILS=0

e2e_start() {  # e2e_start DATA_DIR COMMAND...
  local dir=$1; shift
  # A server of its own each time: a socket just killed may not be free yet.
  E2E_RUN=$((E2E_RUN + 1))
  E2E_SOCK="pay-e2e-$$-$E2E_RUN"
  tmux -L "$E2E_SOCK" -f /dev/null new-session -d -s pay -x 80 -y 25 \
    "cd '$dir' && $* ; echo PROGRAM-ENDED=\$?; sleep 600"
  tmux -L "$E2E_SOCK" set-option -g escape-time 10 >/dev/null
}
e2e_stop() { tmux -L "$E2E_SOCK" kill-server 2>/dev/null || true; }
screen() { tmux -L "$E2E_SOCK" capture-pane -p -t pay; }
# Keys and text go to the program's queue at once, without waiting: a test
# waits for the screen it expects (wait_for, at, wait_gone) before it reads
# the screen or types into a window that must be open first.
keys() { tmux -L "$E2E_SOCK" send-keys -t pay "$@"; }
text() { tmux -L "$E2E_SOCK" send-keys -t pay -l -- "$1"; }
type_field() { text "$1"; keys Enter; }  # a field's value, then Enter

E2E_TIMEOUT=${E2E_TIMEOUT:-10}  # seconds any wait may take before it fails
E2E_POLL=0.02

e2e_fail() {  # e2e_fail MESSAGE: counts a failure and shows the screen
  echo "FAIL: $1"
  screen | sed 's/^/  | /'
  E2E_FAILS=$((E2E_FAILS + 1))
}

# poll SECONDS COMMAND...: runs COMMAND until it succeeds; 1 after SECONDS.
poll() {
  local t=$1 i; shift
  for ((i = 0; i * 2 < t * 100; i++)); do
    "$@" && return 0
    sleep "$E2E_POLL"
  done
  "$@"
}

shows() { screen | grep -qF -- "$1"; }

# wait_for TEXT [SECONDS]: until the screen shows TEXT.
wait_for() {
  poll "${2:-$E2E_TIMEOUT}" shows "$1" && return 0
  e2e_fail "timed out waiting for: $1"
  return 1
}

# A screen that stayed the same over a few polls in a row is one the program
# has finished drawing (for now).
E2E_SETTLE_POLLS=10
settled_without() {  # settled_without TEXT
  local first next i
  first=$(screen)
  grep -qF -- "$1" <<<"$first" && return 1
  for ((i = 0; i < E2E_SETTLE_POLLS; i++)); do
    sleep "$E2E_POLL"
    next=$(screen)
    [ "$next" == "$first" ] || return 1
  done
  return 0
}

# wait_gone TEXT [SECONDS]: until the screen has settled without TEXT.
wait_gone() {
  poll "${2:-$E2E_TIMEOUT}" settled_without "$1" && return 0
  e2e_fail "still shown: $1"
  return 1
}

text_at() {  # text_at ROW COL TEXT: the screen holds TEXT at ROW, COL (1-based)
  local line
  line=$(screen | sed -n "$1p")
  [ "${line:$2-1:${#3}}" == "$3" ]
}

# at ROW COL TEXT [SECONDS]: until the screen holds TEXT at ROW, COL.
at() {
  poll "${4:-$E2E_TIMEOUT}" text_at "$1" "$2" "$3" && return 0
  local line
  line=$(screen | sed -n "$1p")
  e2e_fail "row $1 col $2: wanted '$3', got '${line:$2-1:${#3}}'"
  return 1
}

cursor_is() { [ "$(tmux -L "$E2E_SOCK" display -p -t pay '#{cursor_flag}')" == "$1" ]; }

# wait_cursor 1|0 [SECONDS]: until the terminal shows (1) or hides (0) the cursor.
wait_cursor() {
  poll "${2:-$E2E_TIMEOUT}" cursor_is "$1" && return 0
  e2e_fail "the cursor is not $([ "$1" == 1 ] && echo shown || echo hidden)"
  return 1
}

check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if ! "$@"; then
    echo "FAIL: $what"
    E2E_FAILS=$((E2E_FAILS + 1))
  fi
}

e2e_finish() {
  e2e_stop
  if ((E2E_FAILS)); then
    echo "$E2E_FAILS check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

# On the categories list: inserts one category, its values field by field
# (add_category BONUS E Y).
add_category() {
  keys IC; wait_for "Earning/Deduction will be Added"
  local v; for v in "$@"; do type_field "$v"; done
}

# The main menu's entries in the order Down moves through them; the menu keeps
# its highlight, and each program run (a tmux server of its own) starts on the
# first entry, so the tests move by name rather than by counting keys.
MENU_ENTRIES=("Calculate Pay Checks" "Print Stubs/Checks" "Print Pay Summary" "Backup/Restore Data"
  "Direct Deposit File" "941" "WRS2" "Bank SetUp" "SUTA & FUTA" "Employee Cards" "Reconciliation"
  "Salary by Date" "Earnings/Deductions" "Salary by Employee" "Company SetUp" "W2 & W3" "Tax Liability"
  "Change Password" "1099 & 1093" "Audit Trail" "Start A New Year" "940 - FUTA")
declare -A E2E_MENU_AT
menu_to() {  # menu_to ENTRY: moves the main menu's highlight to ENTRY
  local i target=-1 at=${E2E_MENU_AT[$E2E_SOCK]:-0}
  for i in "${!MENU_ENTRIES[@]}"; do [ "${MENU_ENTRIES[$i]}" == "$1" ] && target=$i; done
  if ((target < 0)); then e2e_fail "no main menu entry: $1"; return 1; fi
  while ((at < target)); do keys Down; at=$((at + 1)); done
  while ((at > target)); do keys Up; at=$((at - 1)); done
  E2E_MENU_AT[$E2E_SOCK]=$target
}
menu_go() { menu_to "$1" && keys Enter; }  # menu_go ENTRY: Enter on ENTRY
