#!/bin/bash
# Every skip in the tests that stands for something from outside the
# repository (a tool, the shared real files, the private X display) goes
# through ZV_SKIP_MISSING, so that where ZV_REQUIRE_ALL is set such a test
# fails instead of passing unseen.  A plain GTEST_SKIP is left only where
# nothing can be missing (a test run only when asked for, a property of the
# kernel), and says so in a comment "plain skip: <why>" on its line or on one
# of the two lines above it.  This script names every other plain GTEST_SKIP.
#
#   check-skips.sh DIR...   (the test sources, searched for *.cpp and *.h;
#                            a folder skipcheck below DIR, the check's own
#                            planted fault, is left out)
# Ends 0 and prints "check-skips: 0 unexplained" when there is none.
set -u
bad=0
while IFS= read -r f; do
  case "$f" in */support/missing.h) continue ;; esac
  out=$(awk -v f="$f" '
    { l[NR] = $0 }
    /GTEST_SKIP\(\)/ && !/^[ \t]*\/\// {
      ok = ($0 ~ /plain skip: /)
      for (k = 1; k <= 2; k++) if (NR - k >= 1 && l[NR - k] ~ /plain skip: /) ok = 1
      if (!ok) printf "%s:%d: plain GTEST_SKIP where an outside tool or file may be missing (use ZV_SKIP_MISSING, or say \"plain skip: why\")\n", f, NR
    }' "$f")
  if [ -n "$out" ]; then
    echo "$out"
    bad=$((bad + $(printf '%s\n' "$out" | wc -l)))
  fi
done < <(find "$@" -mindepth 1 -type d -name skipcheck -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
echo "check-skips: $bad unexplained"
[ "$bad" -eq 0 ]
