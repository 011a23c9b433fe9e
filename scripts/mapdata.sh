#!/bin/sh
# Builds the map outline files of program/MAPFIL from the Natural Earth
# coastlines, countries and states/provinces (naturalearthdata.com, public
# domain) as shipped in Debian's r-cran-rnaturalearthdata package (0.1.0).
# The package is only downloaded and unpacked into a temporary folder (not
# installed, R is not needed); tools/naturalearth.py reads its R data base
# and dumps the lines as text, tools/mapbuild writes the outline files.
# Run at the repo root after a build:
#   scripts/mapdata.sh [BUILD_DIR]      (default build)
set -e
B=${1:-build}
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
(
  cd "$T"
  if ! apt-get download r-cran-rnaturalearthdata >/dev/null 2>"$T/apt.err"; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -q >/dev/null || true
    apt-get download r-cran-rnaturalearthdata >/dev/null
  fi
)
DEB=$(ls "$T"/r-cran-rnaturalearthdata_*.deb)
echo "source: $(dpkg-deb -f "$DEB" Package) $(dpkg-deb -f "$DEB" Version)"
dpkg -x "$DEB" "$T/pkg"
DATA="$T/pkg/usr/lib/R/site-library/rnaturalearthdata/data"
python3 tools/naturalearth.py "$DATA" "$T"
ninja -C "$B" mapbuild >/dev/null
M=program/MAPFIL
"$B/tools/mapbuild" $M/WORLD.MAP single "$T/coast.txt" "$T/borders.txt"
"$B/tools/mapbuild" $M/WRLD1.MAP single "$T/coast110.txt"
"$B/tools/mapbuild" $M/USA.MAP single -175 -50 10 75 "$T/coast.txt" "$T/borders.txt" "$T/states.txt"
"$B/tools/mapbuild" $M/ALASKA.MAP single -180 -120 45 75 "$T/coast.txt" "$T/borders.txt" "$T/states.txt"
"$B/tools/mapbuild" $M/COAST.MAP list "$T/coast.txt"
"$B/tools/mapbuild" $M/BORDERS.MAP list "$T/borders.txt"
"$B/tools/mapbuild" $M/STATES.MAP hires "$T/states.txt"
