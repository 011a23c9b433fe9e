#!/usr/bin/env python3
"""Writes the station tables program/DATA/STNID.DAT and STNID-PRIME.DAT.

Source: the station and airport lists of the "weather" utility as Debian ships
them in weather-util-data (ISC licence; compiled from NOAA/NWS and US Census
public-domain lists).  stations.gz holds one "[icao]" section a station with
"description = name, state, country" and "location = (lat, lon)" in radians
(east positive); airports.gz maps three-letter IATA codes to stations.

Usage: tools/stntable.py SHARE_DIR OUT_DIR
  SHARE_DIR: the folder holding stations.gz and airports.gz
  OUT_DIR:   the folder that receives STNID.DAT and STNID-PRIME.DAT

Line layout (fixed columns, 68 characters):
  1-5 identifier, 6-11 latitude F6.2 (north +), 12-18 longitude F7.2
  (west +), 19-23 an unused integer (0), 26-31 station number, 33-62 name,
  64-65 state, 67-68 country, blanks between.
STNID.DAT writes the identifier left-justified ("KDEN "), STNID-PRIME.DAT
right-justified (" KDEN"); the position text of a station is the same in both.
"""
import gzip
import math
import os
import re
import sys
import unicodedata

# WMO index numbers of the North American upper-air network (radiosonde
# sites), each with the ICAO identifier of the reporting airport nearest to
# the launch site (public station lists).  The table writes the number with a
# trailing 0 (six digits).  tests/data checks that every site lies within
# 50 km of the airport given here.
UPPER_AIR = [
    (70026, "PABR"), (70133, "PAOT"), (70200, "PAOM"), (70219, "PABE"),
    (70231, "PAMC"), (70261, "PAFA"), (70273, "PANC"), (70308, "PASN"),
    (70316, "PACD"), (70326, "PAKN"), (70350, "PADQ"), (70361, "PAYA"),
    (70398, "PAKT"),
    (71043, "CYVQ"), (71081, "CYUX"), (71082, "CYLT"), (71109, "CYZT"),
    (71119, "CYEG"), (71203, "CYLW"), (71603, "CYQI"), (71811, "CYZV"),
    (71815, "CYJT"), (71816, "CYYR"), (71836, "CYMO"), (71867, "CYQD"),
    (71906, "CYVP"), (71909, "CYFB"), (71913, "CYYQ"), (71917, "CWEU"),
    (71924, "CYRB"), (71925, "CYCB"), (71934, "CYSM"), (71945, "CYYE"),
    (71957, "CYEV"), (71964, "CYXY"),
    (72201, "KEYW"), (72202, "KMIA"), (72206, "KJAX"), (72208, "KCHS"),
    (72210, "KTPA"), (72214, "KTLH"), (72215, "KFFC"), (72230, "KBHM"),
    (72233, "KASD"), (72235, "KJAN"), (72240, "KLCH"), (72248, "KSHV"),
    (72249, "KFTW"), (72250, "KBRO"), (72251, "KCRP"), (72261, "KDRT"),
    (72265, "KMAF"), (72274, "KTUS"), (72293, "KNKX"), (72305, "KNKT"),
    (72317, "KGSO"), (72318, "KROA"), (72327, "KBNA"), (72340, "KLIT"),
    (72357, "KOUN"), (72363, "KAMA"), (72364, "KELP"), (72365, "KABQ"),
    (72376, "KFLG"), (72381, "KEDW"), (72387, "KDRA"), (72388, "KLAS"),
    (72393, "KVBG"), (72402, "KWAL"), (72403, "KIAD"), (72426, "KILN"),
    (72440, "KSGF"), (72451, "KDDC"), (72456, "KTOP"), (72469, "KDEN"),
    (72476, "KGJT"), (72489, "KRNO"), (72493, "KOAK"), (72501, "KISP"),
    (72518, "KALB"), (72520, "KPIT"), (72528, "KBUF"), (72558, "KOMA"),
    (72562, "KLBF"), (72572, "KSLC"), (72582, "KEKO"), (72597, "KMFR"),
    (72632, "KPTK"), (72634, "KGLR"), (72645, "KGRB"), (72649, "KMSP"),
    (72659, "KABR"), (72662, "KRAP"), (72672, "KRIW"), (72681, "KBOI"),
    (72694, "KSLE"), (72712, "KCAR"), (72747, "KINL"), (72764, "KBIS"),
    (72768, "KGGW"), (72776, "KGTF"), (72786, "KGEG"), (72797, "KUIL"),
    (74389, "KPWM"), (74455, "KDVN"), (74494, "KHYA"), (74560, "KAAA"),
    (76225, "MMCU"), (76394, "MMMY"), (76405, "MMLP"), (76458, "MMMZ"),
    (76612, "MMGL"), (76644, "MMMD"), (76679, "MMMX"), (76692, "MMVR"),
]

# Country names of the source list and their two-letter codes (ISO 3166).
COUNTRIES = {
    "United States": "US", "United States of America": "US", "Canada": "CA",
    "Mexico": "MX", "Japan": "JP", "France": "FR", "Italy": "IT",
    "Brazil": "BR", "United Kingdom": "GB", "Germany": "DE", "Iran": "IR",
    "Norway": "NO", "Spain": "ES", "Russia": "RU", "Argentina": "AR",
    "Turkey": "TR", "India": "IN", "Sweden": "SE", "Algeria": "DZ",
    "China": "CN", "Greece": "GR", "Australia": "AU", "Saudi Arabia": "SA",
    "Colombia": "CO", "Bolivia": "BO", "Finland": "FI", "South Africa": "ZA",
    "Peru": "PE", "Netherlands": "NL", "Venezuela": "VE", "Thailand": "TH",
    "Malaysia": "MY", "Morocco": "MA", "Romania": "RO", "Chile": "CL",
    "Portugal": "PT", "Kenya": "KE", "Poland": "PL", "Austria": "AT",
    "Switzerland": "CH", "Belgium": "BE", "Denmark": "DK", "Ireland": "IE",
    "Iceland": "IS", "Egypt": "EG", "Libya": "LY", "Tunisia": "TN",
    "Indonesia": "ID", "Philippines": "PH", "Vietnam": "VN", "Pakistan": "PK",
    "Ukraine": "UA", "Kazakhstan": "KZ", "New Zealand": "NZ", "Cuba": "CU",
    "Ecuador": "EC", "Paraguay": "PY", "Uruguay": "UY", "Nigeria": "NG",
    "Ethiopia": "ET", "Sudan": "SD", "Tanzania": "TZ", "Madagascar": "MG",
    "Mongolia": "MN", "Israel": "IL", "Iraq": "IQ", "Syria": "SY",
    "Jordan": "JO", "Oman": "OM", "Yemen": "YE", "Afghanistan": "AF",
    "Czech Republic": "CZ", "Hungary": "HU", "Bulgaria": "BG", "Serbia": "RS",
    "Croatia": "HR", "Slovakia": "SK", "Slovenia": "SI", "Lithuania": "LT",
    "Latvia": "LV", "Estonia": "EE", "Belarus": "BY", "Greenland": "GL",
    "Honduras": "HN", "Guatemala": "GT", "Nicaragua": "NI", "Panama": "PA",
    "Costa Rica": "CR", "El Salvador": "SV", "Belize": "BZ", "Jamaica": "JM",
    "Bahamas": "BS", "Haiti": "HT", "Dominican Republic": "DO",
    "Puerto Rico": "PR", "Bermuda": "BM", "South Korea": "KR",
    "North Korea": "KP", "Taiwan": "TW", "Hong Kong": "HK", "Singapore": "SG",
    "Sri Lanka": "LK", "Bangladesh": "BD", "Nepal": "NP", "Myanmar": "MM",
    "Cambodia": "KH", "Laos": "LA", "Qatar": "QA", "Kuwait": "KW",
    "Bahrain": "BH", "United Arab Emirates": "AE", "Lebanon": "LB",
    "Cyprus": "CY", "Malta": "MT", "Luxembourg": "LU", "Angola": "AO",
    "Mozambique": "MZ", "Zambia": "ZM", "Zimbabwe": "ZW", "Botswana": "BW",
    "Namibia": "NA", "Ghana": "GH", "Senegal": "SN", "Mali": "ML",
    "Niger": "NE", "Chad": "TD", "Cameroon": "CM", "Mauritania": "MR",
    "Somalia": "SO", "Uganda": "UG", "Guyana": "GY", "Suriname": "SR",
    "French Guiana": "GF", "Papua New Guinea": "PG", "Fiji": "FJ",
    "Solomon Islands": "SB", "New Caledonia": "NC", "French Polynesia": "PF",
    "Guam": "GU", "Marshall Islands": "MH", "Uzbekistan": "UZ",
    "Turkmenistan": "TM", "Georgia": "GE", "Armenia": "AM", "Azerbaijan": "AZ",
    "Moldova": "MD", "Albania": "AL", "Bosnia and Herzegovina": "BA",
}

US_STATES = set("AL AK AZ AR CA CO CT DE FL GA HI ID IL IN IA KS KY LA ME MD MA MI "
                "MN MS MO MT NE NV NH NJ NM NY NC ND OH OK OR PA RI SC SD TN TX UT "
                "VT VA WA WV WI WY DC PR VI GU AS MP".split())
CA_PROVINCES = set("AB BC MB NB NL NS NT NU ON PE QC SK YT".split())

PRIME_MAX = 500


def ascii_text(s):
    """The text in plain ASCII (accents dropped, other letters left out)."""
    s = unicodedata.normalize("NFKD", s)
    return "".join(c for c in s if 32 <= ord(c) < 127)


def read_sections(path):
    """[name] sections of a list as {name: {key: value}}."""
    out, cur = {}, None
    with gzip.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            m = re.match(r"^\[(.+)\]$", line)
            if m:
                cur = out.setdefault(m.group(1), {})
                continue
            if cur is not None and " = " in line:
                k, v = line.split(" = ", 1)
                cur[k.strip()] = v.strip()
    return out


def split_description(desc):
    """name, state, country codes from "name, ST, Country"."""
    parts = [p.strip() for p in desc.split(",")]
    country = ""
    if len(parts) > 1:
        last = parts[-1]
        if re.fullmatch(r"[A-Z]{2}", last):
            country = last
        else:
            country = COUNTRIES.get(last, "")
        parts = parts[:-1]
    state = ""
    if len(parts) > 1 and country in ("US", "CA"):
        known = US_STATES if country == "US" else CA_PROVINCES
        if parts[-1] in known:
            state = parts[-1]
            parts = parts[:-1]
    name = ", ".join(parts)
    return ascii_text(name), state, country


def table_line(ident, lat, lonw, number, name, state, country, right):
    key = ident.rjust(5) if right else ident.ljust(5)
    line = "%s%6.2f%7.2f%5d  %-6s %-30s %-2s %-2s" % (
        key, lat, lonw, 0, number, name[:30], state, country)
    assert len(line) == 68, line
    return line


def distance_km(a, b):
    la1, lo1 = math.radians(a[0]), math.radians(a[1])
    la2, lo2 = math.radians(b[0]), math.radians(b[1])
    h = (math.sin((la2 - la1) / 2) ** 2 +
         math.cos(la1) * math.cos(la2) * math.sin((lo2 - lo1) / 2) ** 2)
    return 2 * 6371.0 * math.asin(min(1.0, math.sqrt(h)))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: stntable.py SHARE_DIR OUT_DIR")
    share, out = sys.argv[1], sys.argv[2]
    stations = read_sections(os.path.join(share, "stations.gz"))
    airports = read_sections(os.path.join(share, "airports.gz"))

    numbers = {}
    for wmo, icao in UPPER_AIR:
        numbers[icao] = "%05d0" % wmo

    rows = {}
    for key, sec in stations.items():
        ident = key.upper()
        if not re.fullmatch(r"[A-Z0-9]{4}", ident):
            continue
        m = re.fullmatch(r"\(([-0-9.]+), ([-0-9.]+)\)", sec.get("location", ""))
        if not m:
            continue
        lat = math.degrees(float(m.group(1)))
        lone = math.degrees(float(m.group(2)))
        if not (-90 <= lat <= 90 and -180 <= lone <= 180):
            continue
        desc = sec.get("description", "")
        if desc.startswith("unknown station"):
            continue
        name, state, country = split_description(desc)
        # Position text as written, so that both tables hold the same text.
        rows[ident] = (float("%.2f" % lat), float("%.2f" % -lone), name, state, country)

    missing = [icao for icao in numbers if icao not in rows]
    if missing:
        sys.exit("upper-air stations missing from the list: " + " ".join(missing))

    # Priority stations: airports named by an IATA code, spread evenly by
    # taking each time the candidate farthest from every station taken
    # (Denver first).
    cand = sorted({sec["station"].upper() for sec in airports.values()
                   if "station" in sec and sec["station"].upper() in rows})
    pos = {c: (rows[c][0], -rows[c][1]) for c in cand}
    taken = ["KDEN"]
    best = {c: distance_km(pos[c], pos["KDEN"]) for c in cand}
    while len(taken) < min(PRIME_MAX, len(cand)):
        nxt = max(cand, key=lambda c: (best[c], c))
        if best[nxt] <= 0:
            break
        taken.append(nxt)
        for c in cand:
            d = distance_km(pos[c], pos[nxt])
            if d < best[c]:
                best[c] = d

    def write(path, idents, right):
        with open(path, "w", encoding="ascii", newline="\n") as f:
            for ident in idents:
                lat, lonw, name, state, country = rows[ident]
                f.write(table_line(ident, lat, lonw, numbers.get(ident, ""), name, state,
                                   country, right) + "\n")

    write(os.path.join(out, "STNID.DAT"), sorted(rows), False)
    write(os.path.join(out, "STNID-PRIME.DAT"), sorted(taken), True)
    print("STNID.DAT: %d stations, STNID-PRIME.DAT: %d stations, %d station numbers"
          % (len(rows), len(taken), len(numbers)))


if __name__ == "__main__":
    main()
