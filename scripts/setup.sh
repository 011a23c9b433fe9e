#!/bin/sh
# Installs the Debian packages the build and its tests need, only those that
# are missing.  Besides the build's own: xvfb (the window tests' private
# display) and twm (their window-manager row), poppler-utils (pdftotext reads
# the user guide back) and proj-bin (cs2cs, the reference the map projection
# tests compare with), universal-ctags (the tree check lists the functions
# with it).
#
# It never removes a package: apt-get runs with --no-remove, so an install
# that would take another package away (two flavours of one library that
# conflict) ends with a line saying so instead; a package lock held by the
# system's own updates is waited for, and any other failure (no network, an
# unknown package) named as it is (scripts/apt-install.sh).  The downloader's curl
# headers come in two flavours, OpenSSL and GnuTLS, either of which builds
# it.  The GnuTLS one is what the eccodes development and Python packages
# bring, and apt refuses to install them beside the OpenSSL one, so when
# neither is there the GnuTLS one is installed; an OpenSSL one already there
# is used as it is.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PKGS="cmake ninja-build g++ ccache pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
libcairo2-dev libpng-dev libopenjp2-7-dev libjpeg-dev zlib1g-dev libfltk1.3-dev libxtst-dev xvfb twm \
fonts-dejavu-core poppler-utils proj-bin universal-ctags libcurl4-gnutls-dev libaec-dev"
missing=""
for p in $PKGS; do
  # either curl flavour builds the downloader
  [ "$p" = libcurl4-gnutls-dev ] && dpkg -s libcurl4-openssl-dev >/dev/null 2>&1 && continue
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  # scripts/apt-install.sh waits for a package lock held by another
  # program and names what went wrong when it cannot install.
  "$ROOT/scripts/apt-install.sh" setup $missing || exit 1
fi
