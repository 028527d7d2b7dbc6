#!/bin/sh
# Builds the program and starts it on the embedded SQLite demo database
# (created with its demo data on first run). Extra options go to the program,
# e.g. ./scripts/run.sh --run BrwCTZadj
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
db="${TRAVO_DEMO_DB:-$PWD/demo.db}"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  echo "No display: starting under a virtual one (xvfb-run)." >&2
  exec xvfb-run -a build/bin/travo --db "sqlite:$db" "$@"
fi
exec build/bin/travo --db "sqlite:$db" "$@"
