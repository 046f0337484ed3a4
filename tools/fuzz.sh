#!/usr/bin/env bash
# Builds the libFuzzer target for file opening with clang and runs it for a
# bounded time.
#   tools/fuzz.sh [seconds]     (default 60)
# The corpus lives in build-fuzz/corpus/fuzz_open (seeded by the target itself
# on its first run); findings are written to build-fuzz/findings/. Exits
# non-zero when the fuzzer finds a crash, a hang, a sanitizer report or
# runaway memory.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-60}
build="$src/build-fuzz"
CC=clang CXX=clang++ cmake -S "$src" -B "$build" -DPAY_FUZZ=ON -DPAY_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_open -j"$(nproc)"

corpus="$build/corpus/fuzz_open"
findings="$build/findings"
mkdir -p "$corpus" "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$build/fuzz_open.log"
echo "fuzzing fuzz_open for ${secs}s (log: $log)"
set +e
( cd "$work" && TMPDIR="$work" "$build/fuzz_open" "$corpus" \
    -max_total_time="$secs" -rss_limit_mb=2048 -timeout=10 -max_len=24576 \
    -artifact_prefix="$findings/" -print_final_stats=1 ) >"$log" 2>&1
rc=$?
set -e
tail -n 25 "$log"
if [ "$rc" -ne 0 ]; then
  grep -E "^fuzz_open: |ERROR: |SUMMARY: " "$log" | head -n 5 >&2 || true
  echo "fuzz_open: finding (exit $rc); inputs in $findings:" >&2
  ls -1 "$findings" >&2 || true
  exit 1
fi
echo "fuzz_open: no findings in ${secs}s"
