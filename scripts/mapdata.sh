#!/bin/sh
# Builds the map outline files of program/MAPFIL from the coastlines,
# national borders and US state lines of Debian's GMT packages (gmt,
# gmt-gshhg-low: GSHHG data, LGPL-3+).  Run at the repo root after a build:
#   scripts/mapdata.sh [BUILD_DIR]      (default build)
set -e
B=${1:-build}
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
for p in gmt gmt-gshhg-low gmt-dcw; do
  dpkg -s "$p" >/dev/null 2>&1 || MISSING="$MISSING $p"
done
if [ -n "$MISSING" ]; then
  $SUDO apt-get update -q || true
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $MISSING
fi
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
gmt coast -R-180/180/-90/90 -Dl -W -M > "$T/coast.txt"
gmt coast -R-180/180/-90/90 -Dl -N1 -M > "$T/borders.txt"
gmt coast -R-180/180/-90/90 -Dl -N2 -M > "$T/states.txt"
ninja -C "$B" mapbuild >/dev/null
M=program/MAPFIL
"$B/tools/mapbuild" $M/WORLD.MAP single "$T/coast.txt" "$T/borders.txt"
"$B/tools/mapbuild" $M/USA.MAP single -175 -50 10 75 "$T/coast.txt" "$T/borders.txt" "$T/states.txt"
"$B/tools/mapbuild" $M/ALASKA.MAP single -180 -120 45 75 "$T/coast.txt" "$T/borders.txt" "$T/states.txt"
"$B/tools/mapbuild" $M/COAST.MAP list "$T/coast.txt"
"$B/tools/mapbuild" $M/BORDERS.MAP list "$T/borders.txt"
"$B/tools/mapbuild" $M/STATES.MAP hires "$T/states.txt"
