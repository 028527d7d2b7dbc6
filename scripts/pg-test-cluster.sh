#!/bin/bash
# A throwaway PostgreSQL cluster for the tests.
#
#   eval "$(scripts/pg-test-cluster.sh start DIR)"   # prints export lines
#   scripts/pg-test-cluster.sh stop DIR              # stops it, removes DIR
#   scripts/pg-test-cluster.sh restart|down|up DIR   # the server of a cluster
#                                                    # made here, its folder kept
#   eval "$(scripts/pg-test-cluster.sh standby DIR FROM)"
#                                   # a hot standby of the cluster in FROM,
#                                   # in DIR (stop DIR stops it)
#   eval "$(scripts/pg-test-cluster.sh pooler DIR)"  # a pgbouncer in front of it
#
# The pooler (pgbouncer, transaction pooling, in DIR/pooler) listens on
# 127.0.0.1 on a free port of its own and hands each database of the server
# under its own name; stop stops it before the server. It prints
# TRAVO_TEST_PG_POOLER_URL, a connection string without dbname, with the
# program's pooler=transaction. It keeps TRAVO_PG_POOL_SIZE server
# connections per database (default 5, fewer than the tests' clients, so
# that they share them; pgbouncer's own default, and a department's, is 20).
#
# The server listens on 127.0.0.1 only (a free port) and on a socket in DIR,
# trusts every local connection and does not sync to disk: for tests only.
# PostgreSQL will not run as root, so root runs it as the system user
# travo-pg.
set -euo pipefail

PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}
PG_USER=travo-pg
MARK=.travo-pg-cluster

die() { echo "pg-test-cluster: $*" >&2; exit 1; }
usage() { die "usage: $0 start|stop|restart|down|up|pooler DIR | standby DIR FROM"; }

[ $# -eq 2 ] || { [ $# -eq 3 ] && [ "$1" = standby ]; } || usage
cmd=$1
dir=$2

# Runs a command as the owner of the cluster folder (root hands it over).
as_owner() {
    local owner
    owner=$(stat -c %U "$dir")
    if [ "$(id -u)" -eq 0 ] && [ "$owner" != root ]; then
        runuser -u "$owner" -- "$@"
    else
        "$@"
    fi
}

port_free() {
    ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Starts the server in DIR/data on a free loopback port, ten ports tried;
# prints the port. pg_ctl -w returns once it takes connections (a standby:
# read-only ones).
start_on_free_port() {
    local port
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        port=$((20000 + RANDOM % 20000))
        port_free "$port" || continue
        if as_owner "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -o "-p $port" -w -t 60 start >/dev/null 2>&1; then
            echo "$port"
            return 0
        fi
    done
    return 1
}

start() {
    [ -x "$PGBIN/initdb" ] || die "no PostgreSQL binaries in $PGBIN"
    if [ -e "$dir" ] && [ -n "$(ls -A "$dir" 2>/dev/null)" ]; then
        die "$dir exists and is not empty"
    fi
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    touch "$dir/$MARK"
    local user
    if [ "$(id -u)" -eq 0 ]; then
        if ! id -u "$PG_USER" >/dev/null 2>&1; then
            useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$PG_USER" \
                || die "cannot create user $PG_USER"
        fi
        chown "$PG_USER:" "$dir"
        runuser -u "$PG_USER" -- test -w "$dir" \
            || die "$PG_USER cannot write to $dir (is a parent folder closed to other users?)"
        user=$PG_USER
    else
        user=$(id -un)
    fi

    as_owner "$PGBIN/initdb" -D "$dir/data" -U "$user" --locale=C -E UTF8 --auth=trust >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; die "initdb failed"; }
    as_owner tee -a "$dir/data/postgresql.conf" >/dev/null <<CONF

# test cluster
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir'
max_connections = 200
fsync = off
synchronous_commit = off
full_page_writes = off
CONF

    local port
    port=$(start_on_free_port) || { tail -20 "$dir/server.log" >&2 2>/dev/null || true; die "server did not start"; }

    as_owner "$PGBIN/createdb" -h 127.0.0.1 -p "$port" -U "$user" travo_test \
        || die "cannot create database travo_test"
    echo "export TRAVO_TEST_PG_URL='host=127.0.0.1 port=$port dbname=travo_test user=$user'"
}

# The server's process id while its pid file names a live process.
server_pid() {
    local pid
    [ -f "$dir/data/postmaster.pid" ] || return 1
    pid=$(head -n 1 "$dir/data/postmaster.pid" 2>/dev/null) || return 1
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && echo "$pid"
}

stop() {
    [ -d "$dir" ] || exit 0
    [ -e "$dir/$MARK" ] || die "$dir is not a test cluster made by this script"
    stop_pooler
    local pid
    if pid=$(server_pid); then
        # fast, then immediate, then the process itself: no server may outlive the folder.
        as_owner "$PGBIN/pg_ctl" -D "$dir/data" -m fast -w -t 20 stop >/dev/null 2>&1 \
            || as_owner "$PGBIN/pg_ctl" -D "$dir/data" -m immediate -w -t 10 stop >/dev/null 2>&1 \
            || { echo "pg-test-cluster: pg_ctl stop failed, killing server $pid" >&2; kill -KILL "$pid" 2>/dev/null || true; }
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "pg-test-cluster: server $pid still running" >&2
            exit 1
        fi
    fi
    rm -rf "$dir"
}

# A standby of the cluster in FROM, streaming from it (pg_basebackup -R),
# in DIR on a free loopback port of its own; stopped and removed with stop DIR.
standby() {
    local from=$1
    [ -e "$from/$MARK" ] || die "$from is not a test cluster made by this script"
    [ -x "$PGBIN/pg_basebackup" ] || die "no pg_basebackup in $PGBIN"
    if [ -e "$dir" ] && [ -n "$(ls -A "$dir" 2>/dev/null)" ]; then
        die "$dir exists and is not empty"
    fi
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    touch "$dir/$MARK"
    local user pport
    user=$(stat -c %U "$from")
    [ "$(id -u)" -ne 0 ] || chown "$user:" "$dir"
    pport=$(grep -o '"-p" "[0-9]*"' "$from/data/postmaster.opts" | grep -o '[0-9][0-9]*') || die "no port in $from"
    as_owner "$PGBIN/pg_basebackup" -h 127.0.0.1 -p "$pport" -U "$user" -D "$dir/data" -R -X stream -c fast \
        >"$dir/basebackup.log" 2>&1 || { cat "$dir/basebackup.log" >&2; die "pg_basebackup failed"; }
    as_owner tee -a "$dir/data/postgresql.conf" >/dev/null <<CONF

# standby of the test cluster
unix_socket_directories = '$dir'
hot_standby = on
CONF
    local port
    port=$(start_on_free_port) || { tail -20 "$dir/server.log" >&2 2>/dev/null || true; die "standby did not start"; }
    echo "export TRAVO_TEST_PG_STANDBY_URL='host=127.0.0.1 port=$port dbname=travo_test user=$user'"
}

# The server alone, as an administrator's pg_ctl does it under open
# sessions: restarted, stopped, started again on its port.
server() {
    [ -e "$dir/$MARK" ] || die "$dir is not a test cluster made by this script"
    case $1 in
        restart) as_owner "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m fast -w -t 60 restart >/dev/null ;;
        down) as_owner "$PGBIN/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null ;;
        up)
            # The port it was started on (pg_ctl keeps the options of the last start).
            local port
            port=$(grep -o '"-p" "[0-9]*"' "$dir/data/postmaster.opts" | grep -o '[0-9][0-9]*') || die "no port in postmaster.opts"
            as_owner "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -o "-p $port" -w -t 60 start >/dev/null ;;
    esac || { tail -20 "$dir/server.log" >&2 2>/dev/null || true; die "pg_ctl $1 failed"; }
}

# The pooler's process id while its pid file names a live process.
pooler_pid() {
    local pid
    [ -f "$dir/pooler/pgbouncer.pid" ] || return 1
    pid=$(head -n 1 "$dir/pooler/pgbouncer.pid" 2>/dev/null) || return 1
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && echo "$pid"
}

pooler() {
    [ -e "$dir/$MARK" ] || die "$dir is not a test cluster made by this script"
    command -v pgbouncer >/dev/null || die "no pgbouncer (scripts/install-deps.sh installs it)"
    ! pooler_pid >/dev/null || die "a pooler already runs for $dir"
    local pgport user port started="" pool=${TRAVO_PG_POOL_SIZE:-5}
    [[ "$pool" =~ ^[1-9][0-9]*$ ]] || die "TRAVO_PG_POOL_SIZE is not a number of connections: $pool"
    pgport=$(grep -o '"-p" "[0-9]*"' "$dir/data/postmaster.opts" | grep -o '[0-9][0-9]*') || die "no port in postmaster.opts"
    user=$(stat -c %U "$dir")
    [ "$user" != root ] || die "the cluster in $dir belongs to root"
    as_owner mkdir -p "$dir/pooler"
    # Trust, as the server does: the user only has to be listed.
    echo "\"$user\" \"\"" | as_owner tee "$dir/pooler/users.txt" >/dev/null
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        port=$((20000 + RANDOM % 20000))
        port_free "$port" || continue
        as_owner tee "$dir/pooler/pgbouncer.ini" >/dev/null <<CONF
[databases]
* = host=127.0.0.1 port=$pgport

[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $port
unix_socket_dir =
auth_type = trust
auth_file = $dir/pooler/users.txt
pool_mode = transaction
; few server connections per database (unless asked for more), so that
; clients share them, and each transaction on the one idle longest: a
; client's transactions in turn rarely find the server connection of the
; one before
default_pool_size = $pool
server_round_robin = 1
max_client_conn = 500
logfile = $dir/pooler/pgbouncer.log
pidfile = $dir/pooler/pgbouncer.pid
CONF
        as_owner pgbouncer -d -q "$dir/pooler/pgbouncer.ini" </dev/null >/dev/null 2>&1 || continue
        # Up once it takes connections.
        for _ in $(seq 50); do
            if pooler_pid >/dev/null && ! port_free "$port"; then
                started=1
                break
            fi
            sleep 0.1
        done
        [ -n "$started" ] && break
        stop_pooler
    done
    [ -n "$started" ] || { tail -20 "$dir/pooler/pgbouncer.log" >&2 2>/dev/null || true; die "pgbouncer did not start"; }
    echo "export TRAVO_TEST_PG_POOLER_URL='host=127.0.0.1 port=$port user=$user pooler=transaction'"
}

stop_pooler() {
    local pid
    pid=$(pooler_pid) || return 0
    # TERM: at once, clients and server connections dropped.
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    echo "pg-test-cluster: killing pgbouncer $pid" >&2
    kill -KILL "$pid" 2>/dev/null || true
    for _ in $(seq 20); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    echo "pg-test-cluster: pgbouncer $pid still running" >&2
    exit 1
}

case $cmd in
    start) start ;;
    pooler) pooler ;;
    stop) stop ;;
    restart|down|up) server "$cmd" ;;
    standby) standby "$3" ;;
    *) usage ;;
esac
