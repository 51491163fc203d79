#!/usr/bin/env bash
# Installs the dependencies, builds Kovrel twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole test suite headless in both.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVREL_BENCH=ON
cmake --build build-test -j"$jobs"
(cd build-test && ctest --output-on-failure -j"$jobs" --timeout 600)
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKOVREL_SANITIZE=ON -DKOVREL_BENCH=OFF
cmake --build build-asan -j"$jobs"
# Leak checks on, but not for what system libraries keep until exit.
suppressions="$PWD/tests/lsan.supp"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$suppressions" \
  ctest --output-on-failure -j"$jobs" --timeout 900)
