#!/bin/sh
# Installs the Debian packages needed to build, run and test the program.
# Does nothing when they are all present; uses sudo when not root. When
# another apt or dpkg is at work (an unattended upgrade, say) it waits for
# it, up to LOCK_WAIT seconds (300 unless set), and says so.
# locales: the tests compile a decimal-comma locale (es_CO) with localedef.
# cups, cups-client: printing (the tests run a CUPS server of their own);
# libcups2-dev to build against it; printer-driver-cups-pdf, the virtual
# PDF printer of a desktop (Qt's CUPS print support is in libqt6printsupport6).
# pgbouncer: the tests run a transaction pooler of their own in front of their cluster.
# libzip-dev: reading .xlsx files (a zip of XML); python3-openpyxl: the tests fill
# and write spreadsheets as another program saves them.
set -eu
LOCK_WAIT=${LOCK_WAIT:-300}
PKGS="build-essential cmake ninja-build pkg-config git
qt6-base-dev libgl-dev libsqlite3-dev libpq-dev postgresql-15
libgtest-dev libgmock-dev libbenchmark-dev
xvfb xauth poppler-utils fonts-dejavu-core
libsodium-dev libxlsxwriter-dev libzip-dev python3-openpyxl libcurl4-openssl-dev python3-aiosmtpd openssl
locales cups cups-client printer-driver-cups-pdf libcups2-dev pgbouncer"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing" >&2
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# True while a package manager holds its locks.
busy() {
  if command -v fuser >/dev/null 2>&1; then
    $SUDO fuser /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock >/dev/null 2>&1 && return 0
  fi
  if command -v pgrep >/dev/null 2>&1; then
    pgrep -x 'apt|apt-get|aptitude|dpkg|unattended-upgr' >/dev/null 2>&1 && return 0
  fi
  return 1
}
waited=0
while busy; do
  if [ "$waited" -eq 0 ]; then
    echo "Another package manager (apt/dpkg) is running; waiting for it to finish (up to ${LOCK_WAIT} s)..." >&2
  fi
  if [ "$waited" -ge "$LOCK_WAIT" ]; then
    echo "The package manager is still busy after ${LOCK_WAIT} s; try again later." >&2
    exit 1
  fi
  sleep 5
  waited=$((waited + 5))
done
[ "$waited" -eq 0 ] || echo "The package manager is free; going on." >&2
# apt waits for the lock itself too, should another one take it meanwhile.
APT="apt-get -o DPkg::Lock::Timeout=$LOCK_WAIT"
$SUDO $APT update -qq
$SUDO $APT install -y -qq --no-install-recommends $missing >/dev/null
