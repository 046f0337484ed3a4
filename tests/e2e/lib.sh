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
keys() { tmux -L "$E2E_SOCK" send-keys -t pay "$@"; sleep 0.15; }
text() { tmux -L "$E2E_SOCK" send-keys -t pay -l "$1"; sleep 0.15; }
type_field() { text "$1"; keys Enter; }  # a field's value, then Enter

# wait_for TEXT [SECONDS]: until the screen shows TEXT.
wait_for() {
  local t=${2:-10} i
  for ((i = 0; i < t * 20; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "FAIL: timed out waiting for: $1"
  screen | sed 's/^/  | /'
  E2E_FAILS=$((E2E_FAILS + 1))
  return 1
}

# at ROW COL TEXT: the screen holds TEXT at ROW, COL (1-based).
at() {
  local row=$1 col=$2 want=$3 line got
  line=$(screen | sed -n "${row}p")
  got=${line:col-1:${#want}}
  if [ "$got" != "$want" ]; then
    echo "FAIL: row $row col $col: wanted '$want', got '$got'"
    echo "  | $line"
    E2E_FAILS=$((E2E_FAILS + 1))
  fi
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
