#!/usr/bin/env bash
# Builds the payroll program and runs every test: the plain build (GCC), the
# whole tree built with clang and its unit tests run, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded fuzzing run
# of the file opening. Warnings are errors in every build.
#   tools/test.sh [fuzz-seconds]   (default 60)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$src/tools/setup.sh" test

echo "== format"
# The tree follows .clang-format; a unit that does not is shown as the
# changes clang-format would make.
(cd "$src" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror)

echo "== build and test"
cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAY_TESTS=ON -DPAY_BENCH=ON -DPAY_WERROR=ON >/dev/null
cmake --build "$src/build" -j"$jobs"
(cd "$src/build" && ctest --output-on-failure -j"$jobs" --timeout 600)

echo "== clang"
CXX=clang++ cmake -S "$src" -B "$src/build-clang" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAY_TESTS=ON -DPAY_BENCH=ON -DPAY_WERROR=ON >/dev/null
cmake --build "$src/build-clang" -j"$jobs"
# The unit tests; the end-to-end and two-machine tests drive the same code
# through the binaries and ran in the GCC build.
(cd "$src/build-clang" && ctest --output-on-failure -j"$jobs" --timeout 600 -E '^(e2e|rig)_')

echo "== sanitizers"
cmake -S "$src" -B "$src/build-asan" -DCMAKE_BUILD_TYPE=Debug -DPAY_SANITIZE=ON -DPAY_TESTS=ON -DPAY_BENCH=OFF -DPAY_WERROR=ON >/dev/null
cmake --build "$src/build-asan" -j"$jobs"
(cd "$src/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j"$jobs" --timeout 900)

if [ -x "$src/tools/fuzz.sh" ]; then
  echo "== fuzzing"
  "$src/tools/fuzz.sh" "${1:-60}"
fi
echo "== all tests passed"
