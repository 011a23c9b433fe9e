# contour-levels.awk RUNLOG: the contour plots of a run log whose levels are
# not those their range and interval give, one line each (nothing when all
# are).  A plot's levels are the "CTOUR: LEVEL DRAWN" lines after its
# "CTOUR PLOT ... MN/MX/CINT=" line.  A plot whose levels fall short of one
# for each interval of its range (less one for the ends) has collapsed
# levels; levels not one interval apart (a thousandth of it) are stepped
# wrong.  A plot with no line drawn (a fill alone) is not counted.
# scripts/check-guide-examples.sh runs it on each example's run log.
function flush() {
  if (plot && n > 0 && ci > 0) {
    want = int((ax - am) / ci + 1e-6)
    if (n < want - 1) { printf "plot %d: %d contour levels drawn for the range %s to %s at interval %s (%d wanted)\n", k, n, am, ax, ci, want; }
    else if (n > want + 2) { printf "plot %d: %d contour levels drawn for the range %s to %s at interval %s\n", k, n, am, ax, ci; }
    else {
      for (q = 2; q <= n; ++q) {
        d = lv[q] - lv[q - 1]; if (d < 0) d = -d
        if (d - ci > 1e-3 * ci || ci - d > 1e-3 * ci) { printf "plot %d: levels %s and %s are not %s apart\n", k, lv[q - 1], lv[q], ci; break }
      }
    }
  }
  plot = 0; n = 0
}
/CTOUR-NC,NR,CI,SZ,VMN,VMX=>/ { t = $0; sub(/.*VMX=>/, "", t); split(t, f, " "); vmn = f[5] + 0; vmx = f[6] + 0; next }
/CTOUR PLOT .*MN\/MX\/CINT=/ {
  flush(); ++k; plot = 1
  t = $0; sub(/.*MN\/MX\/CINT=/, "", t); split(t, f, " ")
  am = f[1] + 0; ax = f[2] + 0; ci = f[3] + 0; if (ci < 0) ci = -ci
  # the bounds of the values shown (GT, LT, GTLT) cut the range
  if (vmn != "" && vmn > am) am = vmn
  if (vmx != "" && vmx < ax) ax = vmx
  next
}
/CTOUR: LEVEL DRAWN/ { t = $0; sub(/.*LEVEL DRAWN/, "", t); lv[++n] = t + 0; next }
# a level of the range whose only crossings lie beside missing values
# has no line: it counts as one of the range, not as a gap
/CTOUR: LEVEL CROSSES TOO FEW EDGES/ { t = $0; sub(/.*EDGES/, "", t); lv[++n] = t + 0; next }
END { flush() }
