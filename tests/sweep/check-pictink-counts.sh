#!/bin/bash
# pictink's counts against counts made here: pictures of 100 by 100 pixels,
# a bare one and pictures each drawing a block of its own below the label
# lines, compared in the order the word sweep lists them (each with the
# one before it, whole, and with the bare picture), some pictures missing
# (a line that failed saves none), so that its cache of recent pictures
# refills while the bare picture is held; and the frame comparison, which
# leaves out the colour bar along the bottom edge (2 rows at this height).
# check-pictink-counts.sh BUILD
set -u
BUILD=$(cd "$1" && pwd)
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
python3 - "$DIR" <<'PY'
import struct, sys, zlib
d = sys.argv[1]
W = H = 100
def write(name, blocks):
    px = [[(255, 255, 255)] * W for _ in range(H)]
    for (x0, y0, x1, y1, c) in blocks:
        for y in range(y0, y1):
            for x in range(x0, x1):
                px[y][x] = c
    rows = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in px)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) + \
          chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    open(f"{d}/{name}.png", "wb").write(png)
    return blocks
def count(a, b, first, last):
    # pixels of rows first..last-1 that differ between two block lists
    def colour(bl, x, y):
        c = (255, 255, 255)
        for (x0, y0, x1, y1, k) in bl:
            if x0 <= x < x1 and y0 <= y < y1: c = k
        return c
    return sum(1 for y in range(first, last) for x in range(W) if colour(a, x, y) != colour(b, x, y))
bare = write("bare", [(0, 0, 30, 5, (0, 0, 0))])            # a label line only
pics = {}
for n in range(1, 9):
    pics[n] = write(f"p{n}", [(0, 0, 30, 5, (0, 0, 0)), (n * 5, 75, n * 5 + 3 + n, 90, (200, 0, n * 20))])
# the bar along the bottom edge and nothing else
bar = write("bar", [(0, 0, 30, 5, (0, 0, 0)), (0, 98, 100, 100, (255, 0, 0))])
present = [1, 2, 3, 5, 6, 8]   # 4 and 7 failed: no picture, and no comparison with it
lines, want = [], []
for n in present:
    if n - 1 in present:
        lines.append(f"{d}/p{n}.png\t{d}/p{n - 1}.png\tall"); want.append(count(pics[n], pics[n - 1], 0, H))
    lines.append(f"{d}/p{n}.png\t{d}/bare.png\tframe"); want.append(count(pics[n], bare, 72, H - 2))
lines.append(f"{d}/bar.png\t{d}/bare.png\tframe"); want.append(0)
lines.append(f"{d}/bar.png\t{d}/bare.png"); want.append(count(bar, bare, 72, H))
open(f"{d}/list", "w").write("\n".join(lines) + "\n")
open(f"{d}/want", "w").write("\n".join(str(w) for w in want) + "\n")
PY
"$BUILD/tools/pictink" - < "$DIR/list" > "$DIR/got"
if diff "$DIR/want" "$DIR/got" > "$DIR/diff"; then
  echo "check-pictink: pictink counts what it should"
else
  echo "check-pictink: counts differ (want, got):"
  paste "$DIR/list" "$DIR/want" "$DIR/got"
  exit 1
fi
