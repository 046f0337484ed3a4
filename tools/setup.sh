#!/usr/bin/env bash
# Installs with apt-get what is missing (Debian 12).
#   tools/setup.sh run    what building and running the program needs
#   tools/setup.sh test   that and the test toolchain: clang (a second build
#                         of the tree) and its fuzzing runtime, clang-format,
#                         GoogleTest, Google Benchmark, SQLite (the
#                         benchmarks' yardstick), tmux, the CUPS spooler,
#                         poppler (reading PDF copies back), FUSE (two
#                         machines on one directory), and node with an npm
#                         NACHA parser that reads the direct deposit files
#                         back (in /usr/local/lib/pay-test)
# tools/run.sh calls it with "run", tools/test.sh with "test".
set -euo pipefail
run=(build-essential cmake pkg-config libncurses-dev ncurses-base libssl-dev libcups2-dev libhpdf-dev)
test=(libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev clang libclang-rt-14-dev clang-format tmux
      cups poppler-utils libfuse3-dev fuse3 nodejs)
case "${1:-}" in
  run) pkgs=("${run[@]}") ;;
  test) pkgs=("${run[@]}" "${test[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
fi
if [ "${1:-}" == test ]; then
  # The NACHA parser of the direct deposit tests (they skip its check when it
  # cannot be had): a registry package, pinned.
  ach_dir=/usr/local/lib/pay-test
  if [ ! -d "$ach_dir/node_modules/@midlandsbank/node-nacha" ]; then
    command -v npm >/dev/null || apt-get install -y -q npm || true
    timeout 300 npm install --prefix "$ach_dir" --no-audit --no-fund --no-save @midlandsbank/node-nacha@0.4.0 ||
      echo "warning: the NACHA parser could not be installed; its test is skipped" >&2
  fi
fi
