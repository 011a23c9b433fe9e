#!/bin/sh
# Installs the Debian packages the build and its tests need, only those that
# are missing.  Besides the build's own: xvfb (the window tests' private
# display) and twm (their window-manager row), poppler-utils (pdftotext reads
# the user guide back) and proj-bin (cs2cs, the reference the map projection
# tests compare with), universal-ctags (the tree check lists the functions
# with it).
set -e
PKGS="cmake ninja-build g++ ccache pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
libcairo2-dev libpng-dev libopenjp2-7-dev libjpeg-dev zlib1g-dev libfltk1.3-dev libxtst-dev xvfb twm \
fonts-dejavu-core poppler-utils proj-bin universal-ctags libcurl4-openssl-dev libaec-dev"
missing=""
for p in $PKGS; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q || true
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $missing
fi
