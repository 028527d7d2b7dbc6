#!/bin/sh
# Installs the Debian packages needed to build, run and test the program.
# Does nothing when they are all present; uses sudo when not root.
# locales: the tests compile a decimal-comma locale (es_CO) with localedef.
set -eu
PKGS="build-essential cmake ninja-build pkg-config git
qt6-base-dev libgl-dev libsqlite3-dev libpq-dev postgresql-15
libgtest-dev libgmock-dev libbenchmark-dev
xvfb xauth poppler-utils fonts-dejavu-core
libsodium-dev libxlsxwriter-dev libcurl4-openssl-dev python3-aiosmtpd openssl
locales"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing" >&2
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
