#!/bin/sh
# bench-load with two clients for a few seconds on $TRAVO_TEST_PG_URL (and
# $TRAVO_TEST_PG_POOLER_URL when set); fails when a run finishes nothing or
# its checks find a fault. Exit 77 (skipped) without a cluster.
set -eu
[ -n "${TRAVO_TEST_PG_URL:-}" ] || { echo "no TRAVO_TEST_PG_URL: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/travo-load-smoke.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'rm -rf "$work"; exit 130' INT TERM
set -- "$1" --pg-url "$TRAVO_TEST_PG_URL" --work "$work" --clients 2 --seconds 3 --scale 300
[ -z "${TRAVO_TEST_PG_POOLER_URL:-}" ] || set -- "$@" --pooler-url "$TRAVO_TEST_PG_POOLER_URL"
"$@"
