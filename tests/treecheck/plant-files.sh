#!/bin/bash
# plant-files.sh TREE_CHECK: the file check of tree-check.py on a small git
# tree of its own (made in a temporary folder, the planted files only added
# to its index): a clean tree passes, and each planted file is named once,
# with its reason, and nothing else is.
set -eu
check=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
git init -q .
mkdir -p common tests/guide docs
echo 'int zvtest_kept();' > common/kept.h
echo 'plot 1: 3 contour levels' > tests/guide/fixture.log
ln -s ../common/kept.h docs/inside-link.h
git add -A
python3 "$check" files "$work" > clean.out || { echo "plant-files: the clean tree fails:"; cat clean.out; exit 1; }
# the planted files
touch ZORVANTIX.LCK common/OBS2QDX.lck ZORVANTIX.LOG common/NGRB2QDX32.LOG ctest-first.log \
      common/kept.cpp.orig common/kept.cpp.rej
ln -s /work/shared/extdata extdata
ln -s ../../outside docs/climbing-link
git add -A
rc=0
python3 "$check" files "$work" > planted.out || rc=$?
expected="ZORVANTIX.LCK: a program's lock file is committed
ZORVANTIX.LOG: a run log is committed
common/NGRB2QDX32.LOG: a run log is committed
common/OBS2QDX.lck: a program's lock file is committed
common/kept.cpp.orig: a merge or patch leftover is committed
common/kept.cpp.rej: a merge or patch leftover is committed
ctest-first.log: a run log is committed
docs/climbing-link: a link points out of the tree: ../../outside
extdata: a link points out of the tree: /work/shared/extdata
tree-check files: 9 finding(s)"
if [ "$rc" -ne 1 ] || [ "$(sort planted.out)" != "$(echo "$expected" | sort)" ]; then
  echo "plant-files: status $rc (1 wanted); the check said:"
  cat planted.out
  echo "plant-files: wanted:"
  echo "$expected"
  exit 1
fi
echo "plant-files: every planted file named"
