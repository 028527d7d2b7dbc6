#!/bin/sh
# bench-generation over a few hundred awarded items on SQLite, and on
# $TRAVO_TEST_PG_URL when set: fails when the real run, either floor or the
# baseline stores other orders than the rest (their digests differ) or any
# of them fails.
set -eu
work=$(mktemp -d "${TMPDIR:-/tmp}/travo-generation-smoke.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'rm -rf "$work"; exit 130' INT TERM
export QT_QPA_PLATFORM=offscreen
"$1" --engine sqlite --work "$work" --sizes 300 --repeat 2
if [ -n "${TRAVO_TEST_PG_URL:-}" ]; then
    "$1" --engine postgres --pg-url "$TRAVO_TEST_PG_URL" --work "$work" --sizes 300 --repeat 2
fi
