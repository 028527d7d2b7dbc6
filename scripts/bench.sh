#!/bin/bash
# Builds the benchmarks and runs every one on SQLite and on a throwaway
# PostgreSQL 15 cluster (started for the run, removed afterwards); prints
# the figures as Markdown, ready for bench/RESULTS.md.
#
#   scripts/bench.sh                  # the full run (about 15 minutes)
#   scripts/bench.sh --quick          # small sizes only, to try the harness
#   scripts/bench.sh --load [--quick] # only many clients at once on PostgreSQL
#
# What runs, on each engine: bench-lists (first page, last page and one
# step of the award and review lists against a same-work baseline, in one
# process by turns), bench-generation (the order generation of N awarded
# items against the engine's floor and the same-statements baseline) and
# bench-reports (`travo-batch evaluate` and `print-requests` to PDF over N
# quotations) and bench-status (`travo-batch status` over the whole data set
# against one hand-written streamed statement).
#
# --load runs bench-load alone: 1, 10 and 50 clients (travo-batch processes,
# each client over quotations of its own, listers beside them) for 60 s
# each (BENCH_LOAD_SECONDS; 10 s with --quick), directly and through a
# pgbouncer of its own in front of the cluster, then the checks of what
# they stored.
#
# BENCH_BUILD_DIR chooses the build folder (default build/, as build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${BENCH_BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target travo-batch bench-generation bench-lists bench-reports bench-status bench-load >&2

load=""
quick=""
for a in "$@"; do
    case "$a" in
        --load) load=1 ;;
        --quick) quick=1 ;;
        *) echo "usage: $0 [--quick] [--load]" >&2; exit 2 ;;
    esac
done
sizes=1000,10000,100000
scale=100000
ordered=20000
repeat=3
moves=201
reports=200,2000,20000
load_seconds=${BENCH_LOAD_SECONDS:-60}
if [ -n "$quick" ]; then
    load_seconds=${BENCH_LOAD_SECONDS:-10}
    sizes=1000,10000
    scale=10000
    ordered=2000
    repeat=1
    moves=51
    reports=200,2000
fi

work=$(mktemp -d /tmp/travo-bench.XXXXXX)
chmod 755 "$work"   # the cluster's own user must reach its folder
cleanup() {
    ./scripts/pg-test-cluster.sh stop "$work/pg" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
eval "$(./scripts/pg-test-cluster.sh start "$work/pg")"
export TRAVO_TEST_PG_URL
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/xdg}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

echo "# Benchmark run"
echo
echo "Command: \`scripts/bench.sh $*\` ($(date -u '+%Y-%m-%d %H:%M UTC'), nproc $(nproc), build $build, $(grep -m1 CMAKE_BUILD_TYPE:STRING "$build/CMakeCache.txt" | cut -d= -f2))"
echo
echo "Machine: $(nproc) cores (nproc), load average at start $(cut -d' ' -f1-3 /proc/loadavg)"
echo
status=0
if [ -n "$load" ]; then
    eval "$(./scripts/pg-test-cluster.sh pooler "$work/pg")"
    "$build/bin/bench-load" --pg-url "$TRAVO_TEST_PG_URL" --pooler-url "$TRAVO_TEST_PG_POOLER_URL" \
        --work "$work/data" --clients 1,10,50 --seconds "$load_seconds" || status=1
    exit $status
fi
for engine in sqlite postgres; do
    # The lists load the large database first; the generation's narrowed
    # run then reuses it.
    "$build/bin/bench-lists" --engine "$engine" --work "$work/data" --scale "$scale" --ordered "$ordered" \
        --repeat "$moves" || status=1
    "$build/bin/bench-generation" --engine "$engine" --work "$work/data" --sizes "$sizes" --repeat "$repeat" \
        --big-scale "$scale" || status=1
    # The reports reuse the large database of the lists.
    "$build/bin/bench-reports" --engine "$engine" --work "$work/data" --scale "$scale" --sizes "$reports" \
        || status=1
    # The status list over the same database.
    "$build/bin/bench-status" --engine "$engine" --work "$work/data" --scale "$scale" --repeat "$repeat" \
        || status=1
    # Room on disk for the next engine.
    rm -f "$work"/data/*.db "$work"/data/*.db-wal
done
exit $status
