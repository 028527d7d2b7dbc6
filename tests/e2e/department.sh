#!/bin/bash
# Runs the commands of README's "Para un departamento" section on the test
# cluster (TRAVO_TEST_PG_URL): a database of the run, its roles, a standby
# made with pg_basebackup -R, and the batch tool through a multi-host URL
# and --read-db. The section's first block (the settings) is replaced by
# this run's values; the standby's block runs as the cluster's owner.
# The standby, the database and the roles go however the run ends.
#
#   tests/e2e/department.sh README.md BINDIR
set -euo pipefail
readme=$1
bindir=$2
[ -n "${TRAVO_TEST_PG_URL:-}" ] || { echo "no PostgreSQL test cluster"; exit 77; }
PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}
export PATH="$bindir:$PGBIN:$PATH"

field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$TRAVO_TEST_PG_URL"; }
owner=$(field user)

# The section's shell blocks, one file each.
work=$(mktemp -d "${TMPDIR:-/tmp}/travo-dpto.XXXXXX")
chmod 755 "$work"
awk -v dir="$work" '
    /^## / { inside = ($0 == "## Para un departamento") }
    inside && /^```sh$/ { n++; file = dir "/block" n ".sh"; next }
    inside && /^```$/ { file = ""; next }
    file != "" { print > file }
' "$readme"
[ -f "$work/block4.sh" ] || { echo "department.sh: the section has not its four blocks" >&2; rm -rf "$work"; exit 1; }

export PRIMARIO_HOST=127.0.0.1
export PRIMARIO_PUERTO=$(field port)
export STANDBY_HOST=127.0.0.1
export STANDBY_PUERTO
for _ in $(seq 20); do
    STANDBY_PUERTO=$((20000 + RANDOM % 20000))
    ! (exec 3<>"/dev/tcp/127.0.0.1/$STANDBY_PUERTO") 2>/dev/null && break
done
export STANDBY_DATOS="$work/standby"
export BASE="compras_dpto_$$"
export DUENO=$owner

as_owner() {
    if [ "$(id -u)" -eq 0 ] && [ "$owner" != root ]; then
        runuser -u "$owner" -- env PATH="$PATH" PRIMARIO_HOST="$PRIMARIO_HOST" PRIMARIO_PUERTO="$PRIMARIO_PUERTO" \
            STANDBY_PUERTO="$STANDBY_PUERTO" STANDBY_DATOS="$STANDBY_DATOS" DUENO="$DUENO" "$@"
    else
        "$@"
    fi
}
[ "$(id -u)" -ne 0 ] || chown "$owner:" "$work"

admin="host=127.0.0.1 port=$PRIMARIO_PUERTO dbname=postgres user=$owner"
cleanup() {
    trap - EXIT INT TERM HUP
    if [ -f "$STANDBY_DATOS/postmaster.pid" ]; then
        as_owner pg_ctl -D "$STANDBY_DATOS" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
    fi
    psql -q "$admin" -c "DROP DATABASE IF EXISTS $BASE" >/dev/null 2>&1 || true
    for r in ana luis compradores consultas; do
        psql -q "$admin" -c "DROP ROLE IF EXISTS $r" >/dev/null 2>&1 || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'cleanup; exit 130' INT
trap 'cleanup; exit 143' TERM
trap 'cleanup; exit 129' HUP

echo "== roles"
bash -euo pipefail "$work/block2.sh"
echo "== standby"
# A port taken meanwhile (the suite starts servers of its own beside this
# one) is told in the log; the block runs again on another, as
# pg-test-cluster.sh does.
for attempt in 1 2 3; do
    as_owner bash -euo pipefail "$work/block3.sh" && break
    tail -5 "$STANDBY_DATOS/standby.log" >&2 2>/dev/null || true
    [ "$attempt" -lt 3 ] || { echo "department.sh: the standby did not start" >&2; exit 1; }
    as_owner pg_ctl -D "$STANDBY_DATOS" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
    rm -rf "$STANDBY_DATOS"
    STANDBY_PUERTO=$((20000 + RANDOM % 20000))
done
# What the primary wrote before the queries reach it.
lsn=$(psql -qtA "$admin" -c "SELECT pg_current_wal_insert_lsn()")
for _ in $(seq 600); do
    [ "$(psql -qtA "host=127.0.0.1 port=$STANDBY_PUERTO dbname=postgres user=$owner" \
        -c "SELECT pg_last_wal_replay_lsn() >= '$lsn'")" = t ] && break
    sleep 0.1
done
echo "== queries and writes"
out=$(bash -uo pipefail "$work/block4.sh" 2>&1) || { echo "$out"; echo "department.sh: the queries' block failed" >&2; exit 1; }
echo "$out"

fail=0
expect() {  # expect COUNT TEXT
    local n
    n=$(grep -cF -- "$2" <<<"$out" || true)
    [ "$n" -eq "$1" ] || { echo "department.sh: \"$2\" told $n times, not $1" >&2; fail=1; }
}
# The two refusals, each told once; the queries' lists; the buyer's award.
expect 2 "La base de datos es de solo lectura"
expect 2 "00000010	800456123	4	Adjudicada"
expect 1 "Cotizacion	Proveedor"
expect 1 'estado "3" -> "4"'
exit $fail
