#!/bin/bash
# Builds the benchmarks and runs every one on SQLite and on a throwaway
# PostgreSQL 15 cluster (started for the run, removed afterwards); prints
# the figures as Markdown, ready for bench/RESULTS.md.
#
#   scripts/bench.sh                  # the full run (about 25 minutes)
#   scripts/bench.sh --quick          # small sizes only, to try the harness
#   scripts/bench.sh --engine sqlite  # one engine only (also postgres)
#   scripts/bench.sh --load [--quick] # only many clients at once on PostgreSQL
#
# What runs, on each engine: bench-lists (first page, last page and one
# step of the award and review lists against a same-work baseline, in one
# process by turns, the parent page and every child list compared),
# bench-generation (the order generation of N awarded items against the
# set-based floor, the row floor and the same-statements baseline),
# bench-reports (`travo-batch evaluate` and `print-requests` to PDF over N
# quotations, the marginal cost per quotation between sizes) and
# bench-status (`travo-batch status` over 60,000 and 100,000 quotations
# against one hand-written streamed statement) and bench-compare (the
# comparison of offers of 2,000 articles x 10 suppliers against its
# same-work query).
#
# Every comparison runs 5 times (BENCH_REPEAT), its runs interleaved (A B,
# B A, ...), and prints its ratio as min / median / max of the per-run
# ratios; the reports run every size 3 times (BENCH_REPORT_REPEAT), the 20k
# runs being the longest part of the run. --quick runs each once.
#
# --load runs bench-load alone: 1, 10 and 50 clients (travo-batch processes,
# each client over quotations of its own, listers beside them) for 60 s
# each (BENCH_LOAD_SECONDS; 10 s with --quick), directly and through a
# pgbouncer of its own in front of the cluster (BENCH_LOAD_POOL_SIZE server
# connections, default 20 as pgbouncer's own), then the checks of what
# they stored.
#
# BENCH_BUILD_DIR chooses the build folder (default build/, as build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${BENCH_BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" \
    --target travo-batch bench-generation bench-lists bench-reports bench-status bench-compare bench-load >&2

args=""
for a in "$@"; do args="$args $a"; done
load=""
quick=""
engines="sqlite postgres"
usage() { echo "usage: $0 [--quick] [--load] [--engine sqlite|postgres]" >&2; exit 2; }
while [ $# -gt 0 ]; do
    case "$1" in
        --load) load=1 ;;
        --quick) quick=1 ;;
        --engine) [ $# -ge 2 ] || usage; engines=$2; shift ;;
        --engine=*) engines=${1#--engine=} ;;
        *) usage ;;
    esac
    shift
done
case "$engines" in sqlite | postgres | "sqlite postgres") ;; *) usage ;; esac
sizes=1000,10000,100000
scale=100000
status_scales=60000,$scale
ordered=20000
repeat=${BENCH_REPEAT:-5}
report_repeat=${BENCH_REPORT_REPEAT:-3}
moves=201
reports=200,2000,20000
load_seconds=${BENCH_LOAD_SECONDS:-60}
if [ -n "$quick" ]; then
    load_seconds=${BENCH_LOAD_SECONDS:-10}
    sizes=1000,10000
    scale=10000
    status_scales=$scale
    ordered=2000
    repeat=${BENCH_REPEAT:-1}
    report_repeat=${BENCH_REPORT_REPEAT:-1}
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
# SQLite alone needs no cluster.
if [ -n "$load" ] || [ "$engines" != sqlite ]; then
    eval "$(./scripts/pg-test-cluster.sh start "$work/pg")"
    export TRAVO_TEST_PG_URL
fi
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/xdg}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

cache() { grep -m1 "^$1:" "$build/CMakeCache.txt" | cut -d= -f2-; }
type=$(cache CMAKE_BUILD_TYPE)
type_upper=$(echo "$type" | tr '[:lower:]' '[:upper:]')
compiler=$(cache CMAKE_CXX_COMPILER)
echo "# Benchmark run"
echo
echo "Command: \`scripts/bench.sh$args\` ($(date -u '+%Y-%m-%d %H:%M UTC'), build $build)"
echo
echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(grep -c ^processor /proc/cpuinfo) logical CPUs, nproc $(nproc), $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo) RAM, $(uname -sr); load average at the start $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "Build: $type, $("$compiler" --version | head -1), flags \`$(echo "$(cache CMAKE_CXX_FLAGS) $(cache "CMAKE_CXX_FLAGS_$type_upper")" | xargs)\`, commit $(git rev-parse --short HEAD)$([ -z "$(git status --porcelain --untracked-files=no)" ] || echo ' (with uncommitted changes)')"
echo
status=0
if [ -n "$load" ]; then
    # The pool a department runs (pgbouncer's default), not the tests' 5.
    eval "$(TRAVO_PG_POOL_SIZE=${BENCH_LOAD_POOL_SIZE:-20} ./scripts/pg-test-cluster.sh pooler "$work/pg")"
    "$build/bin/bench-load" --pg-url "$TRAVO_TEST_PG_URL" --pooler-url "$TRAVO_TEST_PG_POOLER_URL" \
        --work "$work/data" --clients 1,10,50 --seconds "$load_seconds" || status=1
    exit $status
fi
for engine in $engines; do
    # The lists load the large database first; the generation's narrowed
    # run then reuses it.
    "$build/bin/bench-lists" --engine "$engine" --work "$work/data" --scale "$scale" --ordered "$ordered" \
        --repeat "$moves" --runs "$repeat" || status=1
    "$build/bin/bench-generation" --engine "$engine" --work "$work/data" --sizes "$sizes" --repeat "$repeat" \
        --big-scale "$scale" || status=1
    # The reports reuse the large database of the lists.
    "$build/bin/bench-reports" --engine "$engine" --work "$work/data" --scale "$scale" --sizes "$reports" \
        --repeat "$report_repeat" || status=1
    # The status list over the same database and one of 60,000 quotations.
    "$build/bin/bench-status" --engine "$engine" --work "$work/data" --scale "$status_scales" --repeat "$repeat" \
        || status=1
    # The comparison of offers on a data set of its own.
    "$build/bin/bench-compare" --engine "$engine" --work "$work/data" --repeat "$repeat" || status=1
    echo "Load average after $engine: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    # Room on disk for the next engine.
    rm -f "$work"/data/*.db "$work"/data/*.db-wal
done
exit $status
