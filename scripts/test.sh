#!/usr/bin/env bash
# Installs the dependencies, builds Kovrel twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole test suite headless in both.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
# Both trees use one folder of fixture movies, which the ffmpeg CLI makes the same for either.
fixtures="$PWD/build-fixtures"
export QT_QPA_PLATFORM=offscreen
# Ninja compiles a program's sources while the libraries it links are still being built, where
# make builds target after target; a tree configured before keeps the generator it has.
generator() { [ -f "$1/CMakeCache.txt" ] || echo "-GNinja"; }
# Line tables are all that a backtrace or a sanitizer report reads: full debug information would
# cost the two builds an eighth more.
cmake $(generator build-test) -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DKOVREL_BENCH=ON -DKOVREL_FIXTURE_CACHE_DIR="$fixtures"
cmake $(generator build-asan) -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
  -DKOVREL_SANITIZE=ON -DKOVREL_BENCH=OFF -DKOVREL_FIXTURE_CACHE_DIR="$fixtures"
# The sanitizer build runs beside the plain build and then its tests at the lowest priority, on
# the cores they leave idle (a build waiting on its longest units, tests that wait on a child, a
# display or a file), and alone once they are done. setsid gives it a scheduling group of its
# own, which nice alone does not lower: the group's priority is lowered too, else the build
# takes half the cores from the tests.
setsid bash -c '{ echo 19 > /proc/self/autogroup; } 2>/dev/null; exec nice -n 19 cmake --build build-asan -j"$1"' \
  _ "$jobs" > build-asan/build.log 2>&1 &
asan_build=$!
trap 'kill -- -"$asan_build" 2>/dev/null || true' EXIT
cmake --build build-test -j"$jobs"
(cd build-test && ctest --output-on-failure -j"$jobs" --timeout 600)
# Alone now: its group back to the ordinary priority, beside whatever else the machine runs.
{ echo 0 > /proc/"$asan_build"/autogroup; } 2>/dev/null || true
build_status=0
wait "$asan_build" || build_status=$?
trap - EXIT
cat build-asan/build.log
[ "$build_status" -eq 0 ] || exit "$build_status"
# Leak checks on, but not for what system libraries keep until exit.
suppressions="$PWD/tests/lsan.supp"
# Its tests wait on ffmpeg children and files for a third of their time (one a core kept the cores
# 70% busy): half as many again as there are cores keep them busy.
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$suppressions" \
  ctest --output-on-failure -j"$((jobs + jobs / 2))" --timeout 900)
