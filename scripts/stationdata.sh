#!/bin/sh
# Builds the station tables program/DATA/STNID.DAT and STNID-PRIME.DAT from
# the station and airport lists of Debian's weather-util-data package (ISC
# licence; compiled from NOAA/NWS and US Census public-domain lists).  The
# package is only downloaded and unpacked into a temporary folder;
# tools/stntable.py writes the tables.  Run at the repo root:
#   scripts/stationdata.sh
set -e
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
(
  cd "$T"
  if ! apt-get download weather-util-data >/dev/null 2>"$T/apt.err"; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -q >/dev/null || true
    apt-get download weather-util-data >/dev/null
  fi
)
DEB=$(ls "$T"/weather-util-data_*.deb)
echo "source: $(dpkg-deb -f "$DEB" Package) $(dpkg-deb -f "$DEB" Version)"
dpkg -x "$DEB" "$T/pkg"
python3 tools/stntable.py "$T/pkg/usr/share/weather-util" program/DATA
