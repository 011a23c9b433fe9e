#!/usr/bin/env python3
"""Seeds of the packing fuzz targets: one small GRIB2 message (a 16 x 8
latitude-longitude grid of 2 m temperature, an analytic field) in each data
representation the converters read, written by this script, and the JPEG
2000 and CCSDS forms of the simple-packed one made by the eccodes tool
grib_set when it is installed.

    fuzz/packseeds.py tests/fuzzfound

writes tests/fuzzfound/pack_<packing>/seed_<variant>.grib2."""
import math
import os
import shutil
import struct
import subprocess
import sys
import zlib

NX, NY = 16, 8
LAT1, LON1, STEP = 60.0, 0.0, 2.0


def field():
    # rows from the north (scanning mode 0), a smooth field with a ridge
    v = []
    for j in range(NY):
        lat = LAT1 - STEP * j
        for i in range(NX):
            lon = LON1 + STEP * i
            v.append(250.0 + 0.8 * (lat - 46.0) + 6.0 * math.sin(math.radians(12.0 * lon)) + 0.05 * ((i * 7 + j * 3) % 11))
    return v


def sec(num, body):
    return struct.pack(">IB", len(body) + 5, num) + body


def sections_1_to_4():
    s1 = sec(1, struct.pack(">HHBBBHBBBBBBB", 98, 0, 2, 0, 1, 2024, 5, 21, 12, 0, 0, 0, 1))
    s3 = sec(3, struct.pack(">BIBBH", 0, NX * NY, 0, 0, 0) + bytes([6]) + bytes(15) +
             struct.pack(">IIIIiiBiiIIB", NX, NY, 0, 0xFFFFFFFF, int(LAT1 * 1e6), int(LON1 * 1e6), 48,
                         int((LAT1 - STEP * (NY - 1)) * 1e6), int((LON1 + STEP * (NX - 1)) * 1e6),
                         int(STEP * 1e6), int(STEP * 1e6), 0))
    s4 = sec(4, struct.pack(">HHBBBBBHBBIBBIBBI", 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 103, 0, 2, 255, 0, 0))
    return s1 + s3 + s4


def message(s5, s7, bitmap=None):
    s6 = sec(6, bytes([255])) if bitmap is None else sec(6, bytes([0]) + bitmap)
    body = sections_1_to_4() + sec(5, s5) + s6 + sec(7, s7)
    return b"GRIB" + bytes([0, 0, 0, 2]) + struct.pack(">Q", 16 + len(body) + 4) + body + b"7777"


class Bits:
    def __init__(self):
        self.n = 0
        self.acc = 0

    def put(self, v, nbits):
        self.acc = (self.acc << nbits) | v
        self.n += nbits

    def align(self):
        if self.n % 8:
            self.put(0, 8 - self.n % 8)

    def bytes(self):
        self.align()
        return self.acc.to_bytes(self.n // 8, "big") if self.n else b""


def width(v):
    return max(v).bit_length() if v else 0


def scaled(v, d=1):
    x = [round(a * 10 ** d) for a in v]
    ref = min(x)
    return [a - ref for a in x], float(ref)


def simple(v, nbits=12):
    x, ref = scaled(v)
    b = Bits()
    for a in x:
        b.put(a, nbits)
    s5 = struct.pack(">IHfHHBB", len(x), 0, ref, 0, 1, nbits, 0)
    return s5, b.bytes()


def complex_packing(v, order):
    """Template 5.2 (order None) or 5.3 with spatial differencing of order
    1 or 2 (2 octets of extra descriptors), groups of 8 to 23 values."""
    x, ref = scaled(v)
    extra = b""
    if order:
        d = list(x)
        for k in range(len(x) - 1, order - 1, -1):
            d[k] = x[k] - x[k - 1] if order == 1 else x[k] - 2 * x[k - 1] + x[k - 2]
        body = d[order:]
        minsd = min(body)
        d = [0] * order + [a - minsd for a in body]
        b = Bits()
        for a in x[:order]:
            b.put(a, 16)
        b.put((abs(minsd) | (0x8000 if minsd < 0 else 0)), 16)
        extra = b.bytes()
        x = d
    lengths, k, g = [], 0, 0
    while k < len(x):
        n = min(8 + (g * 5) % 16, len(x) - k)
        lengths.append(n)
        k += n
        g += 1
    groups, k = [], 0
    for n in lengths:
        groups.append(x[k:k + n])
        k += n
    refs = [min(gr) for gr in groups]
    widths = [width([a - r for a in gr]) for gr, r in zip(groups, refs)]
    b = Bits()
    nref = width(refs)
    for r in refs:
        b.put(r, nref)
    b.align()
    for w in widths:
        b.put(w, 5)
    b.align()
    for n in lengths[:-1]:
        b.put(n - 8, 4)
    b.put(0, 4)
    b.align()
    for gr, r, w in zip(groups, refs, widths):
        for a in gr:
            b.put(a - r, w)
    s5 = struct.pack(">IHfHHBBBBIIIBBIBIB", len(v), 3 if order else 2, ref, 0, 1, nref, 0, 1, 0,
                     0xFFFFFFFF, 0xFFFFFFFF, len(groups), 0, 5, 8, 1, lengths[-1], 4)
    if order:
        s5 += bytes([order, 2])
    return s5, extra + b.bytes()


def png(v):
    x, ref = scaled(v)
    raw = b"".join(b"\0" + b"".join(struct.pack(">H", a) for a in x[j * NX:(j + 1) * NX]) for j in range(NY))

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    p = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", NX, NY, 16, 0, 0, 0, 0)) +
         chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    s5 = struct.pack(">IHfHHBB", len(x), 41, ref, 0, 1, 16, 0)
    return s5, p


def ieee(v, bitmap=False):
    keep = [k % 5 != 3 for k in range(len(v))] if bitmap else [True] * len(v)
    vals = [a for a, k in zip(v, keep) if k]
    s5 = struct.pack(">IHB", len(vals), 4, 1)
    bm = None
    if bitmap:
        b = Bits()
        for k in keep:
            b.put(1 if k else 0, 1)
        bm = b.bytes()
    return message(s5, b"".join(struct.pack(">f", a) for a in vals), bm)


def main():
    top = sys.argv[1] if len(sys.argv) > 1 else "tests/fuzzfound"
    v = field()
    out = {
        "pack_simple/seed_12bits.grib2": message(*simple(v)),
        "pack_simple/seed_24bits.grib2": message(*simple(v, 24)),
        "pack_complex/seed_groups.grib2": message(*complex_packing(v, None)),
        "pack_complex_sd/seed_order1.grib2": message(*complex_packing(v, 1)),
        "pack_complex_sd/seed_order2.grib2": message(*complex_packing(v, 2)),
        "pack_png/seed_grey16.grib2": message(*png(v)),
        "pack_ieee/seed_32bits.grib2": ieee(v),
        "pack_ieee/seed_bitmap.grib2": ieee(v, True),
    }
    for name, m in out.items():
        os.makedirs(os.path.join(top, os.path.dirname(name)), exist_ok=True)
        with open(os.path.join(top, name), "wb") as f:
            f.write(m)
    if shutil.which("grib_set"):
        for src, d, name, keys in (
                ("12bits", "pack_jpeg", "seed_jpeg.grib2", "packingType=grid_jpeg"),
                ("12bits", "pack_ccsds", "seed_block32.grib2", "packingType=grid_ccsds"),
                ("12bits", "pack_ccsds", "seed_block8_rsi4.grib2", "packingType=grid_ccsds,ccsdsBlockSize=8,ccsdsRsi=4"),
                ("24bits", "pack_ccsds", "seed_block64_24bits.grib2", "packingType=grid_ccsds,ccsdsBlockSize=64")):
            os.makedirs(os.path.join(top, d), exist_ok=True)
            subprocess.run(["grib_set", "-r", "-s", keys, os.path.join(top, "pack_simple/seed_" + src + ".grib2"),
                            os.path.join(top, d, name)], check=True)


if __name__ == "__main__":
    main()
