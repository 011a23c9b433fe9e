#!/bin/sh
# Installs the Debian packages the build needs, only those that are missing.
set -e
PKGS="cmake ninja-build g++ ccache pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
libcairo2-dev libpng-dev libopenjp2-7-dev libjpeg-dev zlib1g-dev libfltk1.3-dev libxtst-dev xvfb twm \
fonts-dejavu-core poppler-utils"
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
