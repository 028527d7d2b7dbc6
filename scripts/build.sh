#!/bin/sh
# Configures (once) and builds everything into build/.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# BUILD_JOBS lowers the parallel compiles on a machine short of memory.
jobs=${BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --build build -j "$jobs"
