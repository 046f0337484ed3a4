#!/usr/bin/env bash
# Builds the payroll program and starts it on a data directory.
#   tools/run.sh [DATA_DIR]     (default: ./paydata beside the sources)
# The directory is created when missing and gets the help file PAY.HLP and,
# when it has none, the printer definitions and ports of data/*.txt.
# PAYBAKUP and paydata go on the path: into /usr/local/bin, or, without the
# right to write there, into ~/.local/bin (which Debian's ~/.profile puts on
# the path of the next login; the program started here has it at once).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
"$src/tools/setup.sh" run
# Warnings are errors in the tests' builds (tools/test.sh); a build to run
# the program is not stopped by what a newer compiler finds to warn about.
cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=Release -DPAY_TESTS=OFF -DPAY_BENCH=OFF -DPAY_WERROR=OFF >/dev/null
cmake --build "$src/build" --target pay paydata payref -j"$(nproc)"
bindir=/usr/local/bin
[ -w "$bindir" ] || { bindir="$HOME/.local/bin"; mkdir -p "$bindir"; export PATH="$bindir:$PATH"; }
install -m 755 "$src/tools/PAYBAKUP" "$bindir/PAYBAKUP"
install -m 755 "$src/build/paydata" "$bindir/paydata"
data=${1:-$src/paydata}
mkdir -p "$data"
[ -f "$data/PAY.HLP" ] || cp "$src/data/PAY.HLP" "$data/PAY.HLP"
# The printer definitions and ports, when the directory has none yet.
"$src/build/payref" "$data" "$src/data"
cd "$data"
exec "$src/build/pay"
