#!/usr/bin/env python3
# A GRIB2 file of N fields on a 1799 x 1059 Lambert conformal grid of 3 km
# (template 3.30, tangent at 38.5 N, LoV 97.5 W, winds along the grid's
# axes), simple packing (5.0) of 16 bits, written from the format (WMO
# Manual on Codes, FM 92 GRIB edition 2): the file of bench/README.md's
# comparison of NGRB2QDX32 with eccodes' grib_copy.
#
#   python3 bench/lambert_grib.py OUT.grib2 [N]     (N = 20: 76 MB)
import math
import struct
import sys

NX, NY = 1799, 1059


def sec(num, body):
    return struct.pack('>IB', 5 + len(body), num) + body


def s32(v):  # sign and magnitude
    return struct.pack('>I', v if v >= 0 else (0x80000000 | -v))


def message(cat, num, level, seed):
    s1 = sec(1, struct.pack('>HHBBBHBBBBBBB', 7, 0, 2, 1, 1, 2026, 12, 12, 0, 0, 0, 0, 1))
    g = struct.pack('>BIBBH', 0, NX * NY, 0, 0, 30)
    # template 3.30: earth shape 6, the grid's size, first point, flags,
    # LaD, LoV, Dx, Dy, centre and scanning flags, Latin 1 and 2, south pole
    t = struct.pack('>B', 6) + bytes(15)
    t += struct.pack('>II', NX, NY)
    t += s32(21138123) + s32(237280472) + struct.pack('>B', 8) + s32(38500000) + s32(262500000)
    t += struct.pack('>IIBB', 3000000, 3000000, 0, 0x40) + s32(38500000) + s32(38500000) + s32(-90000000) + s32(0)
    s3 = sec(3, g + t)
    s4 = sec(4, struct.pack('>HH', 0, 0) + struct.pack('>BBBBBHBBI', cat, num, 2, 0, 96, 0, 0, 1, 0)
             + struct.pack('>BBI', 100, 0, level * 100) + struct.pack('>BBI', 255, 0, 0))
    # a smooth field of 16-bit integers, R = seed - 10000, E = D = 0
    vals = bytearray(NX * NY * 2)
    off = 0
    for j in range(NY):
        base = int(20000 + 15000 * math.sin(j * 0.01 + seed))
        row = b''.join(struct.pack('>H', (base + ((i * 37 + j * 11 + seed) % 3000)) & 0xffff) for i in range(NX))
        vals[off:off + len(row)] = row
        off += len(row)
    s5 = sec(5, struct.pack('>IH', NX * NY, 0) + struct.pack('>f', float(-10000 + seed)) + struct.pack('>hhBB', 0, 1, 16, 0))
    s6 = sec(6, b'\xff')
    s7 = sec(7, bytes(vals))
    body = s1 + s3 + s4 + s5 + s6 + s7 + b'7777'
    return b'GRIB' + b'\x00\x00' + bytes([0, 2]) + struct.pack('>Q', 16 + len(body)) + body


def main():
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    with open(sys.argv[1], 'wb') as out:
        for k in range(n):
            level = [1000, 925, 850, 700, 500, 300, 250, 200][k % 8]
            cat, num = [(0, 0), (3, 5), (2, 2), (2, 3), (1, 1)][(k // 8) % 5]
            out.write(message(cat, num, level, k))


main()
