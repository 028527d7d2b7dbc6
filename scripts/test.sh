#!/bin/sh
# Builds everything and runs all tests, on SQLite and on a throwaway
# PostgreSQL 15 cluster started for the run. The cluster is stopped and its
# folder removed however the run ends: success, failure, Ctrl-C or kill
# (even kill -9: a watchdog outlives the script).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
./scripts/build.sh
pgdir=$(mktemp -d "${TMPDIR:-/tmp}/travo-pg.XXXXXX")
# The programs' state (the generation's default trace files) goes to a
# folder of the run, not to the user's own ~/.local/state/travo.
statedir=$(mktemp -d "${TMPDIR:-/tmp}/travo-state.XXXXXX")
cleanup() {
    trap - EXIT INT TERM HUP
    "$root/scripts/pg-test-cluster.sh" stop "$pgdir" >/dev/null || echo "test.sh: the test cluster in $pgdir could not be stopped" >&2
    # Our own mktemp folders, also when the cluster never got as far as its mark.
    rm -rf "$pgdir" "$statedir"
}
trap cleanup EXIT
trap 'cleanup; exit 130' INT
trap 'cleanup; exit 143' TERM
trap 'cleanup; exit 129' HUP
# Killed outright (kill -9, out of memory) no trap runs: a watchdog in a
# session of its own then stops the cluster once this script is gone.
setsid sh -c 'while kill -0 "$1" 2>/dev/null; do sleep 2; done; "$2" stop "$3"; rm -rf "$3" "$4"' \
    watchdog $$ "$root/scripts/pg-test-cluster.sh" "$pgdir" "$statedir" </dev/null >/dev/null 2>&1 &
eval "$(./scripts/pg-test-cluster.sh start "$pgdir")"
export TRAVO_TEST_PG_URL
export XDG_STATE_HOME="$statedir"
# Test discovery runs the programs too; widget tests need the offscreen platform there.
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc 2>/dev/null || echo 2)
cd build
# A test that hangs fails after its timeout instead of holding the run.
ctest --output-on-failure --timeout 300 -j "$jobs" "$@"
