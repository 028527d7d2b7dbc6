#!/bin/sh
# Builds the program and starts it on the embedded SQLite demo database
# (created with its demo data on first run). Extra options go to the program,
# e.g. ./scripts/run.sh --run BrwCTZadj
# Without a display it stops at once with a plain message (exit 1), except
# for --screenshots DIR, which needs none.
set -eu
cd "$(dirname "$0")/.."
shots=""
for a in "$@"; do
  case $a in --screenshots|--screenshots=*) shots=1 ;; esac
done
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ] && [ -z "$shots" ]; then
  echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are not set): the program has windows and cannot start here." >&2
  echo "Run it from a desktop session, or under a virtual display: xvfb-run -a ./scripts/run.sh $*" >&2
  echo "Pictures of every window without a display: ./scripts/run.sh --screenshots DIR" >&2
  exit 1
fi
./scripts/build.sh
db="${TRAVO_DEMO_DB:-$PWD/demo.db}"
exec build/bin/travo --demo --db "sqlite:$db" "$@"
