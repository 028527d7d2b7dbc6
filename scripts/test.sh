#!/bin/sh
# Builds everything and runs all tests, on SQLite and on a throwaway
# PostgreSQL 15 cluster started for the run, and prints through a throwaway
# CUPS server with a queue of its own (no printer of the system is used).
# A pgbouncer in transaction pooling stands in front of the cluster for the
# pooled cases ("pooled:..."), which repeat some PostgreSQL ones through it.
# The cluster (its pooler with it) and the server are stopped and their
# folders removed however the run ends: success, failure, Ctrl-C or kill
# (even kill -9: a watchdog outlives the script).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
./scripts/build.sh
pgdir=$(mktemp -d "${TMPDIR:-/tmp}/travo-pg.XXXXXX")
# A hot standby of the cluster, streaming from it (the read-only server tests).
standbydir=$(mktemp -d "${TMPDIR:-/tmp}/travo-pg-standby.XXXXXX")
# The CUPS server's socket is in its folder: a short path (TMPDIR when short, else /tmp).
cupsroot=${TMPDIR:-/tmp}
[ ${#cupsroot} -le 40 ] || cupsroot=/tmp
cupsdir=$(mktemp -d "$cupsroot/travo-cups.XXXXXX")
# The programs' state (the generation's default trace files) goes to a
# folder of the run, not to the user's own ~/.local/state/travo.
statedir=$(mktemp -d "${TMPDIR:-/tmp}/travo-state.XXXXXX")
cleanup() {
    trap - EXIT INT TERM HUP
    "$root/scripts/pg-test-cluster.sh" stop "$standbydir" >/dev/null || echo "test.sh: the test standby in $standbydir could not be stopped" >&2
    "$root/scripts/pg-test-cluster.sh" stop "$pgdir" >/dev/null || echo "test.sh: the test cluster in $pgdir could not be stopped" >&2
    "$root/scripts/cups-test-queue.sh" stop "$cupsdir" >/dev/null || echo "test.sh: the test CUPS server in $cupsdir could not be stopped" >&2
    # Our own mktemp folders, also when the cluster never got as far as its mark.
    rm -rf "$standbydir" "$pgdir" "$cupsdir" "$statedir"
}
trap cleanup EXIT
trap 'cleanup; exit 130' INT
trap 'cleanup; exit 143' TERM
trap 'cleanup; exit 129' HUP
# Killed outright (kill -9, out of memory) no trap runs: a watchdog in a
# session of its own then stops the cluster and the server once this script is gone.
setsid sh -c 'while kill -0 "$1" 2>/dev/null; do sleep 2; done; "$2" stop "$7"; "$2" stop "$3"; "$5" stop "$6"; rm -rf "$3" "$4" "$6" "$7"' \
    watchdog $$ "$root/scripts/pg-test-cluster.sh" "$pgdir" "$statedir" \
    "$root/scripts/cups-test-queue.sh" "$cupsdir" "$standbydir" </dev/null >/dev/null 2>&1 &
eval "$(./scripts/pg-test-cluster.sh start "$pgdir")"
export TRAVO_TEST_PG_URL
standby=$(./scripts/pg-test-cluster.sh standby "$standbydir" "$pgdir")
eval "$standby"
export TRAVO_TEST_PG_STANDBY_URL
eval "$(./scripts/pg-test-cluster.sh pooler "$pgdir")"
export TRAVO_TEST_PG_POOLER_URL
# Without the server the printer queue tests skip; said here, not hidden.
if cups=$(./scripts/cups-test-queue.sh start "$cupsdir"); then
    eval "$cups"
    export CUPS_SERVER TRAVO_TEST_CUPS_QUEUE TRAVO_TEST_CUPS_OUT
else
    echo "test.sh: no test CUPS server; the printer queue tests are skipped" >&2
fi
export XDG_STATE_HOME="$statedir"
# Test discovery runs the programs too; widget tests need the offscreen platform there.
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc 2>/dev/null || echo 2)
cd build
# A test that hangs fails after its timeout instead of holding the run.
ctest --output-on-failure --timeout 300 -j "$jobs" "$@"
