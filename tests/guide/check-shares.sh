#!/bin/bash
# The guide check in shares (GUIDE_SHARD, as ctest runs it): on the guide of
# wrong outcomes, the two shares together check each of its 13 examples once
# (each names its own, and the counts add up to 13); a share that holds no
# example fails.
# check-shares.sh BUILD
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=$1
export GUIDE_DIR=$HERE
out=""
for k in 1 2; do
  out="$out
$(GUIDE_SHARD=$k/2 bash "$ROOT/scripts/check-guide-examples.sh" "$BUILD" 2)"
done
echo "$out"
bad=0
failed=$(echo "$out" | sed -n 's/^check-guide-examples: \([0-9]*\) of \([0-9]*\) failed$/\1 \2/p')
sum=$(echo "$failed" | awk '{ f += $1; n += $2 } END { print f + 0, n + 0 }')
[ "$(echo "$failed" | grep -c .)" -eq 2 ] || { echo "check-shares: not two shares ended"; bad=1; }
[ "$sum" = "13 13" ] || { echo "check-shares: the shares named $sum (failed, checked), not 13 13"; bad=1; }
# every example named once
n=$(echo "$out" | grep '^FAILED ' | cut -d: -f1-2 | sort -u | wc -l)
[ "$n" -eq 13 ] || { echo "check-shares: $n examples named, not 13"; bad=1; }
if GUIDE_SHARD=20/20 bash "$ROOT/scripts/check-guide-examples.sh" "$BUILD" 2 >/dev/null 2>&1; then
  echo "check-shares: a share of no example passed"; bad=1
fi
[ "$bad" -eq 0 ] && echo "check-shares: the shares check every example once"
