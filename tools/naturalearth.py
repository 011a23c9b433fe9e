#!/usr/bin/env python3
"""Dumps Natural Earth outlines as text polylines for tools/mapbuild.

The Natural Earth data (naturalearthdata.com, public domain) come from the
Debian package r-cran-rnaturalearthdata, whose data/Rdata.rdb + Rdata.rdx is
an R lazy-load database of serialized `sp` objects.  This script reads that
database itself (standard library only, no R):

  Rdata.rdx   gzip file holding one XDR-serialized R list:
              variables -> name -> c(offset, length) into Rdata.rdb,
              compressed -> 1 (zlib) or 2/3 (a type byte per chunk)
  Rdata.rdb   chunks: 4-byte big-endian uncompressed length, [type byte
              'Z' zlib, '2' bzip2, 'X' xz, '0' none,] compressed data of one
              XDR-serialized R object

Usage:
  naturalearth.py DATA_DIR OUT_DIR

writes into OUT_DIR (one segment per "> " line, then "longitude latitude"
lines, longitudes east):
  coast.txt     coastline50 lines
  coast110.txt  coastline110 lines (the small world map of the selection
                windows)
  borders.txt   land borders: the edges two countries50 polygons share
  states.txt    state / province lines: the edges two states50 polygons of
                the same country share (the data set covers the United
                States, Canada, Brazil and Australia)
"""

import gzip
import os
import struct
import sys
import zlib
import bz2
import lzma


# ---------------------------------------------------------------------------
# R serialization (XDR binary format, versions 2 and 3)

NILSXP, SYMSXP, LISTSXP, CLOSXP, ENVSXP, PROMSXP, LANGSXP = 0, 1, 2, 3, 4, 5, 6
SPECIALSXP, BUILTINSXP, CHARSXP, LGLSXP, INTSXP, REALSXP = 7, 8, 9, 10, 13, 14
CPLXSXP, STRSXP, DOTSXP, VECSXP, EXPRSXP, BCODESXP = 15, 16, 17, 19, 20, 21
EXTPTRSXP, WEAKREFSXP, RAWSXP, S4SXP = 22, 23, 24, 25

REFSXP, NILVALUE_SXP, GLOBALENV_SXP, UNBOUNDVALUE_SXP = 255, 254, 253, 252
MISSINGARG_SXP, BASENAMESPACE_SXP, NAMESPACESXP, PACKAGESXP = 251, 250, 249, 248
PERSISTSXP, CLASSREFSXP, GENERICREFSXP, BCREPDEF = 247, 246, 245, 244
EMPTYENV_SXP, BASEENV_SXP, ATTRLANGSXP, ATTRLISTSXP, ALTREP_SXP = 242, 241, 240, 239, 238

NA_INTEGER = -2147483648


class RError(Exception):
    pass


class RObj:
    """An R object: its type code, its value and its attributes (dict)."""

    __slots__ = ("type", "value", "attrs")

    def __init__(self, type_, value=None, attrs=None):
        self.type = type_
        self.value = value
        self.attrs = attrs if attrs is not None else {}

    def attr(self, name):
        return self.attrs.get(name)

    def __repr__(self):
        v = self.value
        if isinstance(v, list) and len(v) > 4:
            v = "[%d items]" % len(v)
        return "RObj(%d, %r, attrs=%s)" % (self.type, v, list(self.attrs))


class Symbol(str):
    pass


class Reader:
    def __init__(self, data, persist=None):
        self.d = data
        self.p = 0
        self.refs = []
        self.persist = persist

    def need(self, n):
        if n < 0 or self.p + n > len(self.d):
            raise RError("truncated R serialization at byte %d" % self.p)

    def int(self):
        self.need(4)
        v = struct.unpack_from(">i", self.d, self.p)[0]
        self.p += 4
        return v

    def length(self):
        n = self.int()
        if n == -1:
            hi, lo = self.int(), self.int()
            n = (hi << 32) + (lo & 0xFFFFFFFF)
        if n < 0 or n > len(self.d):
            raise RError("bad vector length %d" % n)
        return n

    def raw(self, n):
        self.need(n)
        b = self.d[self.p:self.p + n]
        self.p += n
        return b

    def header(self):
        fmt = self.raw(2)
        if fmt != b"X\n":
            raise RError("not an XDR serialization (format %r)" % fmt)
        version = self.int()
        self.int()  # writer's R version
        self.int()  # minimal reader version
        if version == 3:
            n = self.int()
            self.raw(n)  # native encoding
        elif version != 2:
            raise RError("unsupported serialization version %d" % version)

    def string_vec(self):
        if self.int() != 0:
            raise RError("bad string vector")
        n = self.length()
        return [self.item() for _ in range(n)]

    def attributes(self, has_attr):
        if not has_attr:
            return {}
        return pairlist_dict(self.item())

    def item(self):
        flags = self.int()
        t = flags & 0xFF
        has_attr = bool(flags & (1 << 9))
        has_tag = bool(flags & (1 << 10))
        if t == NILVALUE_SXP:
            return None
        if t in (EMPTYENV_SXP, BASEENV_SXP, GLOBALENV_SXP, UNBOUNDVALUE_SXP,
                 MISSINGARG_SXP, BASENAMESPACE_SXP):
            return RObj(t)
        if t == REFSXP:
            i = flags >> 8
            if i == 0:
                i = self.int()
            if i < 1 or i > len(self.refs):
                raise RError("bad reference %d" % i)
            return self.refs[i - 1]
        if t == PERSISTSXP:
            names = self.string_vec()
            o = RObj(t, names)
            if self.persist is not None:
                o = self.persist(names)
            self.refs.append(o)
            return o
        if t == SYMSXP:
            c = self.item()
            s = Symbol(c if isinstance(c, str) else "")
            self.refs.append(s)
            return s
        if t in (NAMESPACESXP, PACKAGESXP):
            o = RObj(t, self.string_vec())
            self.refs.append(o)
            return o
        if t == ENVSXP:
            self.int()  # locked
            o = RObj(t)
            self.refs.append(o)
            enclos = self.item()
            frame = self.item()
            hashtab = self.item()
            o.attrs = pairlist_dict(self.item())
            o.value = (enclos, frame, hashtab)
            return o
        if t in (LISTSXP, LANGSXP, CLOSXP, PROMSXP, DOTSXP, ATTRLANGSXP, ATTRLISTSXP):
            # pairlists: read iteratively along the cdr chain
            cells = []
            while True:
                attrs = pairlist_dict(self.item()) if has_attr else {}
                tag = self.item() if has_tag else None
                car = self.item()
                cells.append((tag, car, attrs))
                nflags = self.int()
                nt = nflags & 0xFF
                if nt in (LISTSXP, LANGSXP, ATTRLANGSXP, ATTRLISTSXP) and t in (LISTSXP, ATTRLISTSXP):
                    has_attr = bool(nflags & (1 << 9))
                    has_tag = bool(nflags & (1 << 10))
                    continue
                self.p -= 4
                tail = self.item()
                break
            return RObj(LISTSXP if t == ATTRLISTSXP else t, (cells, tail), cells[0][2])
        if t == EXTPTRSXP:
            o = RObj(t)
            self.refs.append(o)
            o.value = (self.item(), self.item())
            o.attrs = self.attributes(has_attr)
            return o
        if t == WEAKREFSXP:
            o = RObj(t)
            self.refs.append(o)
            o.attrs = self.attributes(has_attr)
            return o
        if t in (SPECIALSXP, BUILTINSXP):
            n = self.length()
            return RObj(t, self.raw(n).decode("latin-1"))
        if t == CHARSXP:
            n = self.int()
            if n == -1:
                return None  # NA_STRING
            return self.raw(n).decode("utf-8", "replace")
        if t in (LGLSXP, INTSXP):
            n = self.length()
            v = list(struct.unpack_from(">%di" % n, self.raw(4 * n)))
            return RObj(t, v, self.attributes(has_attr))
        if t == REALSXP:
            n = self.length()
            v = list(struct.unpack_from(">%dd" % n, self.raw(8 * n)))
            return RObj(t, v, self.attributes(has_attr))
        if t == CPLXSXP:
            n = self.length()
            v = list(struct.unpack_from(">%dd" % (2 * n), self.raw(16 * n)))
            return RObj(t, v, self.attributes(has_attr))
        if t == RAWSXP:
            n = self.length()
            return RObj(t, self.raw(n), self.attributes(has_attr))
        if t in (STRSXP, VECSXP, EXPRSXP):
            n = self.length()
            v = [self.item() for _ in range(n)]
            return RObj(t, v, self.attributes(has_attr))
        if t == S4SXP:
            return RObj(t, None, self.attributes(has_attr))
        if t == ALTREP_SXP:
            info = self.item()
            state = self.item()
            attrs = pairlist_dict(self.item())
            return altrep(info, state, attrs)
        raise RError("unsupported R object type %d at byte %d" % (t, self.p))


def pairlist_dict(o):
    """Attributes pairlist -> {name: value}."""
    if o is None:
        return {}
    if not isinstance(o, RObj) or o.type != LISTSXP:
        raise RError("attributes are not a pairlist")
    return {str(tag): car for tag, car, _ in o.value[0]}


def altrep(info, state, attrs):
    """The ALTREP classes R writes for plain data (compact sequences,
    wrappers, deferred strings), expanded to ordinary vectors."""
    cls = ""
    if isinstance(info, RObj) and info.type == LISTSXP and info.value[0]:
        cls = str(info.value[0][0][1])
    if cls in ("compact_intseq", "compact_realseq"):
        n, start, step = state.value[:3]
        v = [start + i * step for i in range(int(n))]
        t = INTSXP if cls == "compact_intseq" else REALSXP
        if t == INTSXP:
            v = [int(x) for x in v]
        return RObj(t, v, attrs)
    if cls.startswith("wrap_"):
        base = state.value[0][0][1]
        return RObj(base.type, base.value, attrs or base.attrs)
    if cls == "deferred_string":
        arg = state.value[0][0][1]
        return RObj(STRSXP, [fmt_num(x) for x in arg.value], attrs)
    raise RError("unsupported ALTREP class %r" % cls)


def fmt_num(x):
    if isinstance(x, float) and x == int(x):
        return str(int(x))
    return str(x)


def unserialize(data, persist=None):
    r = Reader(data, persist)
    r.header()
    return r.item()


# ---------------------------------------------------------------------------
# lazy-load database

class LazyLoadDB:
    def __init__(self, base):
        with gzip.open(base + ".rdx", "rb") as f:
            idx = unserialize(f.read())
        self.rdb = open(base + ".rdb", "rb").read()
        d = list_dict(idx)
        self.variables = {k: v.value for k, v in list_dict(d["variables"]).items()}
        self.references = {k: v.value for k, v in list_dict(d.get("references")).items()}
        comp = d.get("compressed")
        self.compressed = int(comp.value[0]) if comp is not None else 1

    def chunk(self, key):
        off, n = int(key[0]), int(key[1])
        if off < 0 or n < 4 or off + n > len(self.rdb):
            raise RError("chunk %d+%d outside the database" % (off, n))
        b = self.rdb[off:off + n]
        ulen = struct.unpack(">I", b[:4])[0]
        if self.compressed in (2, 3):
            kind, body = b[4:5], b[5:]
        else:
            kind, body = b"1", b[4:]
        if kind == b"1":
            out = zlib.decompress(body)
        elif kind == b"Z":
            # raw LZMA2 stream, no xz container (R's xz compression)
            dec = lzma.LZMADecompressor(
                format=lzma.FORMAT_RAW,
                filters=[{"id": lzma.FILTER_LZMA2, "preset": 9 | lzma.PRESET_EXTREME}])
            out = dec.decompress(body)
        elif kind == b"2":
            out = bz2.decompress(body)
        elif kind == b"0":
            out = body
        else:
            raise RError("unknown chunk compression %r" % kind)
        if len(out) != ulen:
            raise RError("chunk length %d, expected %d" % (len(out), ulen))
        return out

    def get(self, name):
        if name not in self.variables:
            raise RError("no object %r in the database" % name)
        return unserialize(self.chunk(self.variables[name]), self.persist)

    def persist(self, names):
        # environments are stored apart; their contents are not needed here
        return RObj(ENVSXP, names)


def list_dict(o):
    if o is None:
        return {}
    names = o.attr("names")
    if names is None:
        raise RError("list without names")
    return dict(zip(names.value, o.value))


# ---------------------------------------------------------------------------
# sp objects

def coords(obj):
    """A Line / Polygon slot `coords`: n x 2 matrix, column-major."""
    m = obj.attr("coords")
    dim = m.attr("dim").value
    n = dim[0]
    if dim[1] != 2 or len(m.value) != 2 * n:
        raise RError("coords is not an n x 2 matrix")
    return list(zip(m.value[:n], m.value[n:]))


def sp_lines(obj):
    out = []
    for lines in obj.attr("lines").value:
        for line in lines.attr("Lines").value:
            out.append(coords(line))
    return out


def sp_polygons(obj):
    """[(row, [ring, ...])] for each Polygons object, holes included."""
    out = []
    for i, polys in enumerate(obj.attr("polygons").value):
        out.append((i, [coords(p) for p in polys.attr("Polygons").value]))
    return out


def data_column(obj, name):
    df = list_dict(obj.attr("data"))
    col = df.get(name)
    if col is None:
        return None
    if col.type == INTSXP and col.attr("levels") is not None:  # factor
        lv = col.attr("levels").value
        return [lv[k - 1] if k != NA_INTEGER else None for k in col.value]
    return col.value


def snap(p):
    return (round(p[0] * 1e6), round(p[1] * 1e6))


def edge_key(a, b):
    a, b = snap(a), snap(b)
    if a == b:
        return None
    return (a, b) if a < b else (b, a)


def shared_edges(polys, group):
    """Polylines along the edges two rings of different rows share (same
    vertices in either direction); group(row) -> key, or None to skip the
    row; an edge counts only between rows of the same key.  Each shared
    edge is written once.  Neighbouring polygons repeat the same vertices
    up to rounding noise (about 1e-13 degree), so vertices are matched on
    a 1e-6 degree grid."""
    owner = {}
    for row, rings in polys:
        g = group(row)
        if g is None:
            continue
        for ring in rings:
            for a, b in zip(ring, ring[1:]):
                k = edge_key(a, b)
                if k is not None:
                    owner.setdefault(k, set()).add(row)
    shared = set()
    for k, rows in owner.items():
        keys = {group(r) for r in rows}
        if len(rows) >= 2 and len(keys) == 1:
            shared.add(k)
    done = set()
    out = []
    for row, rings in polys:
        if group(row) is None:
            continue
        for ring in rings:
            edges = [(a, b) for a, b in zip(ring, ring[1:]) if edge_key(a, b) is not None]
            if not edges:
                continue
            keys = [edge_key(a, b) for a, b in edges]
            use = [k in shared and k not in done for k in keys]
            if all(use):
                start = 0
            else:
                start = use.index(False) + 1  # begin right after an unused edge
            cur = []
            n = len(edges)
            for j in range(n):
                i = (start + j) % n
                if use[i] and keys[i] not in done:
                    done.add(keys[i])
                    if not cur:
                        cur.append(edges[i][0])
                    cur.append(edges[i][1])
                else:
                    if len(cur) >= 2:
                        out.append(cur)
                    cur = []
            if len(cur) >= 2:
                out.append(cur)
    return out


def write_lines(path, lines):
    with open(path, "w") as f:
        for line in lines:
            f.write(">\n")
            for lon, lat in line:
                f.write("%.6f %.6f\n" % (lon, lat))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: naturalearth.py DATA_DIR OUT_DIR\n")
        return 2
    data, outdir = argv[1], argv[2]
    try:
        db = LazyLoadDB(os.path.join(data, "Rdata"))

        coast = sp_lines(db.get("coastline50"))
        write_lines(os.path.join(outdir, "coast.txt"), coast)
        coast110 = sp_lines(db.get("coastline110"))
        write_lines(os.path.join(outdir, "coast110.txt"), coast110)

        countries = db.get("countries50")
        polys = sp_polygons(countries)
        borders = shared_edges(polys, lambda r: 0)
        write_lines(os.path.join(outdir, "borders.txt"), borders)

        states = db.get("states50")
        admin = data_column(states, "admin")
        if admin is None:
            raise RError("states50 has no admin column")
        spolys = sp_polygons(states)
        slines = shared_edges(spolys, lambda r: admin[r])
        write_lines(os.path.join(outdir, "states.txt"), slines)
    except (RError, OSError, zlib.error, lzma.LZMAError, KeyError, IndexError, AttributeError) as e:
        sys.stderr.write("naturalearth.py: %s\n" % e)
        return 1
    for name, lines in (("coast", coast), ("coast110", coast110), ("borders", borders), ("states", slines)):
        print("%s: %d lines, %d points" % (name, len(lines), sum(len(l) for l in lines)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
