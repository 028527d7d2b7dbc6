#!/bin/sh
# Builds everything and runs all tests, on SQLite and on a throwaway
# PostgreSQL 15 cluster started for the run and removed afterwards.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
pgdir=$(mktemp -d /tmp/travo-pg.XXXXXX)
cleanup() { ./scripts/pg-test-cluster.sh stop "$pgdir" >/dev/null 2>&1 || true; }
trap cleanup EXIT INT TERM
eval "$(./scripts/pg-test-cluster.sh start "$pgdir")"
export TRAVO_TEST_PG_URL
# Test discovery runs the programs too; widget tests need the offscreen platform there.
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc 2>/dev/null || echo 2)
cd build
ctest --output-on-failure -j "$jobs" "$@"
