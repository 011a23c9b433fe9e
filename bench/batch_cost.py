#!/usr/bin/env python3
# What a batch added to a run costs: a run converted one forecast hour at a
# time (hours 0, 3, 6, ...) by two builds of NGRB2QDX32 side by side, each
# in a program folder of its own, the builds taking turns batch by batch.
# Each batch's processor time (user + system of the converter) and wall
# time, and its processor time against the first batch's: a converter that
# reads back the hours it keeps grows batch by batch, one that reads only
# what it adds stays near 1.
#
#   python3 bench/batch_cost.py OLD_NGRB2QDX32 NEW_NGRB2QDX32 [global|lambert] [BATCHES] [ROUNDS] [FIRST]
#
# FIRST (1): the hours of the first batch (0, 3, ... together); the
# batches after it bring one hour each.
# global: the GDAS 0.25-degree message of the shared samples (1440 x 721,
# ZV_EXTDATA or ../shared/extdata, grib2/gdas.t12z.pgrb2.0p25.f000.12.xz),
# its product section rewritten into 30 fields an hour (six parameters at
# five levels); lambert: 10 fields an hour of bench/lambert_grib.py's
# 1799 x 1059 grid.  The medians over the rounds are printed.
import os
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def sections(msg):
    """(offset, number) of each section of a GRIB2 message."""
    p, out = 16, []
    while p + 5 <= len(msg) and msg[p:p + 4] != b'7777':
        n = struct.unpack('>I', msg[p:p + 4])[0]
        if n < 5:
            break
        out.append((p, msg[p + 4]))
        p += n
    return out


def messages(data):
    p = 0
    while p + 16 <= len(data):
        if data[p:p + 4] != b'GRIB':
            break
        n = struct.unpack('>Q', data[p + 8:p + 16])[0]
        yield bytearray(data[p:p + n])
        p += n


def with_hour(msg, hour, cat=None, num=None, level_pa=None):
    """The message with its forecast time (product template 4.0) and,
    when given, its parameter and isobaric level set."""
    m = bytearray(msg)
    s4 = [o for o, k in sections(m) if k == 4][0]
    o = memoryview(m)[s4:]
    if cat is not None:
        o[9], o[10] = cat, num
    o[18:22] = struct.pack('>I', hour)
    if level_pa is not None:
        o[22], o[23] = 100, 0
        o[24:28] = struct.pack('>I', level_pa)
    return bytes(m)


def global_hour(src, hour):
    out = bytearray()
    for cat, num in [(3, 5), (0, 0), (1, 1), (2, 2), (2, 3), (2, 8)]:
        for k in range(5):
            out += with_hour(src, hour, cat, num, (1000 - 100 * k) * 100)
    return bytes(out)


def run(converter, folder):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.monotonic()
    r = subprocess.run([converter], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.monotonic() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if r.returncode != 0:
        sys.exit(converter + ' failed: ' + r.stderr.decode(errors='replace'))
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), wall


def main():
    if len(sys.argv) < 3:
        sys.exit('usage: batch_cost.py OLD_NGRB2QDX32 NEW_NGRB2QDX32 [global|lambert] [BATCHES] [ROUNDS]')
    builds = {'old': os.path.abspath(sys.argv[1]), 'new': os.path.abspath(sys.argv[2])}
    kind = sys.argv[3] if len(sys.argv) > 3 else 'global'
    batches = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    rounds = int(sys.argv[5]) if len(sys.argv) > 5 else 3
    first_hours = int(sys.argv[6]) if len(sys.argv) > 6 else 1
    work = tempfile.mkdtemp(prefix='zv_batch_cost_')
    try:
        if kind == 'global':
            ext = os.environ.get('ZV_EXTDATA', os.path.join(HERE, '..', '..', 'shared', 'extdata'))
            raw = subprocess.run(['xz', '-dc', os.path.join(ext, 'grib2', 'gdas.t12z.pgrb2.0p25.f000.12.xz')],
                                 check=True, stdout=subprocess.PIPE).stdout
            src = next(messages(raw))
            make = lambda h: global_hour(src, h)
        else:
            base = os.path.join(work, 'lambert.grib2')
            subprocess.run([sys.executable, os.path.join(HERE, 'lambert_grib.py'), base, '10'], check=True)
            with open(base, 'rb') as f:
                msgs = list(messages(f.read()))
            make = lambda h: b''.join(with_hour(m, h) for m in msgs)
        # batch k's hours, named by its last hour
        plan = [[3 * h for h in range(first_hours)]]
        for b in range(1, batches):
            plan.append([plan[-1][-1] + 3])
        hours = [p[-1] for p in plan]
        per = {p[-1]: len(p) for p in plan}
        inputs = {}
        for p in plan:
            inputs[p[-1]] = os.path.join(work, 'batch%03d.grib2' % p[-1])
            with open(inputs[p[-1]], 'wb') as f:
                for h in p:
                    f.write(make(h))
        cpu = {b: {h: [] for h in hours} for b in builds}
        wall = {b: {h: [] for h in hours} for b in builds}
        for r in range(rounds):
            folders = {}
            for b in builds:
                folders[b] = os.path.join(work, '%s%d' % (b, r))
                for sub in ('GRIB', 'MODEL'):
                    os.makedirs(os.path.join(folders[b], sub))
            order = list(builds) if r % 2 == 0 else list(reversed(builds))
            for h in hours:
                for b in order:
                    grib = os.path.join(folders[b], 'GRIB')
                    for f in os.listdir(grib):
                        os.remove(os.path.join(grib, f))
                    shutil.copy(inputs[h], os.path.join(grib, 'batch.grib2'))
                    c, w = run(builds[b], folders[b])
                    cpu[b][h].append(c)
                    wall[b][h].append(w)
            for b in builds:
                shutil.rmtree(folders[b])
        print('%s grid, a first batch of %d hours, then %d of one hour, %d rounds (medians)' %
              (kind, first_hours, batches - 1, rounds))
        print('%-6s %9s %10s %10s %14s' % ('build', 'last hour', 'cpu_s', 'wall_s', 'cpu/h / first'))
        for b in builds:
            first = statistics.median(cpu[b][hours[0]]) / per[hours[0]]
            for h in hours:
                c = statistics.median(cpu[b][h])
                print('%-6s %9d %10.3f %10.3f %14.2f' % (b, h, c, statistics.median(wall[b][h]), c / per[h] / first))
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
