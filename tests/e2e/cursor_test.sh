#!/usr/bin/env bash
# The cursor in a real terminal of each type tmux and screen set: shown in
# the first company form and the password field, hidden on the menu.
set -uo pipefail
build=$1 src=$2
. "$src/tests/e2e/lib.sh"
tmp=$(mktemp -d)
trap 'e2e_stop; rm -rf "$tmp"' EXIT

for term in tmux-256color screen-256color xterm-256color; do
  rm -rf "${tmp:?}"/*
  e2e_start "$tmp" env TERM=$term "$build/pay"
  wait_for "C O M P A N Y    S E T U P    F O R M"
  wait_cursor 1 || echo "  ($term, company form)"
  keys Escape
  wait_for "Enter The Password :"
  wait_cursor 1 || echo "  ($term, password)"
  keys Enter Enter
  wait_for "M A I N   M E N U"
  wait_cursor 0 || echo "  ($term, menu)"
  keys C-x
  wait_for "Do You Want To Quit"
  type_field y
  wait_for "PROGRAM-ENDED=0"
  e2e_stop
done
e2e_finish
