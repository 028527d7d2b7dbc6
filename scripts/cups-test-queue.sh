#!/bin/bash
# A throwaway CUPS server with a printer queue, for the tests.
#
#   eval "$(scripts/cups-test-queue.sh start DIR)"   # prints export lines
#   scripts/cups-test-queue.sh stop DIR              # stops it, removes DIR
#
# The server has its own configuration, spool and logs in DIR and listens
# only on the socket DIR/cups.sock (CUPS_SERVER points there), so no
# printer of the system is seen or touched. Its one queue, travo-test (the
# server's default), hands each job to a backend of this script's own that
# writes it into DIR/out as JOB.pdf, with the job's name in JOB.title, its
# options in JOB.options and its number of copies in JOB.copies. cups-pdf is not used: its backend runs only
# as root and writes to folders of its configuration in /etc/cups, never
# to a folder of the test's. cupsd runs as an unprivileged user; root runs
# it as the system user travo-cups.
#
# Exports CUPS_SERVER, TRAVO_TEST_CUPS_QUEUE, TRAVO_TEST_CUPS_OUT.
set -euo pipefail

CUPSD=${CUPSD:-/usr/sbin/cupsd}
CUPS_USER=travo-cups
QUEUE=travo-test
MARK=.travo-cups-server

die() { echo "cups-test-queue: $*" >&2; exit 1; }
usage() { die "usage: $0 start|stop DIR"; }

[ $# -eq 2 ] || usage
cmd=$1
dir=$2

server_pid() {
    local pid
    [ -f "$dir/cupsd.pid" ] || return 1
    pid=$(cat "$dir/cupsd.pid" 2>/dev/null) || return 1
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && echo "$pid"
}

start() {
    [ -x "$CUPSD" ] || die "no cupsd at $CUPSD (install the package cups)"
    command -v lpadmin >/dev/null || die "no lpadmin (install the package cups-client)"
    if [ -e "$dir" ] && [ -n "$(ls -A "$dir" 2>/dev/null)" ]; then
        die "$dir exists and is not empty"
    fi
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    # The socket's path has room for about 107 bytes.
    [ ${#dir} -le 90 ] || die "$dir is too long a path for the server's socket (90 characters at most)"
    touch "$dir/$MARK"
    mkdir -p "$dir/etc" "$dir/spool" "$dir/cache" "$dir/state" "$dir/log" "$dir/tmp" "$dir/out" \
        "$dir/bin/backend"
    # The server's programs are the system's, but for the backend.
    local sub
    for sub in cgi-bin daemon filter monitor notifier driver; do
        [ -e "/usr/lib/cups/$sub" ] && ln -s "/usr/lib/cups/$sub" "$dir/bin/$sub"
    done
    cat >"$dir/bin/backend/travo-test" <<'BACKEND'
#!/bin/sh
# travo-test:FOLDER  -  writes each job into FOLDER as JOB.pdf, JOB.title, JOB.options, JOB.copies.
# Arguments: job user title copies options [file]
[ $# -eq 0 ] && { echo 'file travo-test "Unknown" "Travo test queue"'; exit 0; }
umask 022
out=${DEVICE_URI#travo-test:}
{ if [ -n "${6:-}" ]; then cat "$6"; else cat; fi; } >"$out/$1.part" || exit 1
printf '%s\n' "$3" >"$out/$1.title"
printf '%s\n' "$5" >"$out/$1.options"
printf '%s\n' "$4" >"$out/$1.copies"
mv "$out/$1.part" "$out/$1.pdf"
BACKEND
    chmod 755 "$dir/bin/backend/travo-test"
    cat >"$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel info
WebInterface No
Browsing No
DefaultAuthType None
MaxJobs 0
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
ServerBin $dir/bin
DataDir /usr/share/cups
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Sandboxing Relaxed
CONF

    local run=()
    if [ "$(id -u)" -eq 0 ]; then
        if ! id -u "$CUPS_USER" >/dev/null 2>&1; then
            useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$CUPS_USER" \
                || die "cannot create user $CUPS_USER"
        fi
        echo "SystemGroup $CUPS_USER" >>"$dir/etc/cups-files.conf"
        chown -R "$CUPS_USER:" "$dir"
        setpriv --reuid="$CUPS_USER" --regid="$CUPS_USER" --clear-groups test -w "$dir" \
            || die "$CUPS_USER cannot write to $dir (is a parent folder closed to other users?)"
        # Readable by the tests (the jobs written) as the server keeps it.
        chmod 755 "$dir" "$dir/out"
        run=(setpriv --reuid="$CUPS_USER" --regid="$CUPS_USER" --clear-groups)
    else
        echo "SystemGroup $(id -gn)" >>"$dir/etc/cups-files.conf"
    fi

    # Kept in the foreground of a process of its own, so its id is known.
    "${run[@]}" "$CUPSD" -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
        </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    disown || true

    export CUPS_SERVER="$dir/cups.sock"
    local up=""
    for _ in $(seq 100); do
        if ! server_pid >/dev/null; then
            cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
            die "cupsd did not start"
        fi
        if [ -S "$dir/cups.sock" ] && lpstat -r >/dev/null 2>&1; then
            up=1
            break
        fi
        sleep 0.1
    done
    [ -n "$up" ] || die "cupsd does not answer on $dir/cups.sock"
    lpadmin -p "$QUEUE" -E -v "travo-test:$dir/out" -D "Travo test queue" >/dev/null \
        || die "cannot add the queue $QUEUE"
    lpadmin -d "$QUEUE" >/dev/null || die "cannot make $QUEUE the default queue"

    echo "export CUPS_SERVER='$dir/cups.sock' TRAVO_TEST_CUPS_QUEUE='$QUEUE' TRAVO_TEST_CUPS_OUT='$dir/out'"
}

stop() {
    [ -d "$dir" ] || exit 0
    [ -e "$dir/$MARK" ] || die "$dir is not a test server made by this script"
    local pid
    if pid=$(server_pid); then
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "cups-test-queue: cupsd $pid did not stop; killing it" >&2
            kill -KILL "$pid" 2>/dev/null || true
            sleep 0.2
        fi
        if kill -0 "$pid" 2>/dev/null; then
            echo "cups-test-queue: cupsd $pid still running" >&2
            exit 1
        fi
    fi
    rm -rf "$dir"
}

case $cmd in
    start) start ;;
    stop) stop ;;
    *) usage ;;
esac
