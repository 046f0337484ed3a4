#!/usr/bin/env bash
# Installs what building and testing the payroll program needs (Debian 12).
set -euo pipefail
pkgs=(build-essential cmake pkg-config libncurses-dev libssl-dev libgtest-dev libgmock-dev
      libbenchmark-dev libsqlite3-dev clang libclang-rt-14-dev tmux ncurses-base
      libcups2-dev cups libhpdf-dev poppler-utils libfuse3-dev fuse3)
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
