#!/bin/sh
# Builds the map outline files of program/MAPFIL from the Natural Earth
# coastlines, countries and states/provinces (naturalearthdata.com, public
# domain) as shipped in Debian's r-cran-rnaturalearthdata package (0.1.0).
# The package is only downloaded and unpacked into a temporary folder (not
# installed, R is not needed); tools/naturalearth.py reads its R data base
# and dumps the lines as text, tools/mapbuild writes the outline files.
# The shores of the lakes (Natural Earth's coastlines have none: the Great
# Lakes would be open land with the border through them) come from GSHHG
# (level 2 of its shorelines, LGPL-3+) as shipped in Debian's gmt-gshhg-low,
# dumped as text by GMT's own `gmt coast` (Debian's gmt package; both are
# installed when missing): the lakes of at least 1000 km2 at the
# intermediate resolution for the detailed maps, of at least 5000 km2 at the
# low resolution for the small world map.  They are drawn as coastline.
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
if ! command -v gmt >/dev/null || [ ! -d /usr/share/gshhg-gmt-nc4 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y --no-install-recommends --no-remove gmt gmt-gshhg-low >/dev/null
fi
echo "lakes: gmt $(gmt --version), $(dpkg-query -W -f '${Package} ${Version}' gmt-gshhg-low)"
# -A AREA/2/2: level 2 (lake shores) only, lakes of at least AREA km2;
# -M -W: the shore lines as text segments ("longitude latitude", degrees east)
(
  cd "$T"
  gmt coast -R-180/180/-90/90 -Di -A1000/2/2 -M -W >lakes.txt
  gmt coast -R-180/180/-90/90 -Dl -A5000/2/2 -M -W >lakes110.txt
)
ninja -C "$B" mapbuild >/dev/null
M=program/MAPFIL
"$B/tools/mapbuild" $M/WORLD.MAP single "$T/coast.txt" "$T/lakes.txt" "$T/borders.txt"
"$B/tools/mapbuild" $M/WRLD1.MAP single "$T/coast110.txt" "$T/lakes110.txt"
"$B/tools/mapbuild" $M/USA.MAP single -175 -50 10 75 "$T/coast.txt" "$T/lakes.txt" "$T/borders.txt" "$T/states.txt"
"$B/tools/mapbuild" $M/ALASKA.MAP single -180 -120 45 75 "$T/coast.txt" "$T/lakes.txt" "$T/borders.txt" "$T/states.txt"
"$B/tools/mapbuild" $M/COAST.MAP list "$T/coast.txt" "$T/lakes.txt"
"$B/tools/mapbuild" $M/BORDERS.MAP list "$T/borders.txt"
"$B/tools/mapbuild" $M/STATES.MAP hires "$T/states.txt"
