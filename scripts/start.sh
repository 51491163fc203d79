#!/usr/bin/env bash
# Installs the dependencies, builds Kovrel and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKOVREL_TESTS=OFF -DKOVREL_BENCH=OFF
cmake --build build --target kovrel -j"$(nproc)"
exec build/app/kovrel
