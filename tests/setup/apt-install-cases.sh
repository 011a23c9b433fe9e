#!/bin/bash
# apt-install-cases.sh SCRIPT: runs scripts/apt-install.sh against stand-in
# apt-get, sudo and id programs that answer as apt-get does on a machine whose
# package lock is held, which has no network, which would have to remove a
# package, or which does not know a package; checks what the script says and
# that no stand-in was ever asked to remove anything.
set -u
SCRIPT=$1
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir -p "$T/bin"
# The stand-in apt-get: $T/mode says how it answers; "lock N" answers that
# the lock is held N times, then installs.  Every call is logged.
cat >"$T/bin/apt-get" <<'STANDIN'
#!/bin/bash
echo "$*" >>"$ZV_STANDIN/calls"
read -r mode n <"$ZV_STANDIN/mode"
case "$mode" in
  lock)
    count=$(cat "$ZV_STANDIN/count" 2>/dev/null || echo 0)
    if [ "$count" -lt "$n" ]; then
      echo $((count + 1)) >"$ZV_STANDIN/count"
      echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)"
      echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?"
      exit 100
    fi
    exit 0 ;;
  network)
    [ "$1" = update ] && { echo "W: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease  Temporary failure resolving 'deb.debian.org'"; exit 100; }
    echo "E: Failed to fetch http://deb.debian.org/debian/pool/main/x/xvfb.deb  Temporary failure resolving 'deb.debian.org'"
    echo "E: Unable to fetch some archives, maybe run apt-get update or try with --fix-missing?"
    exit 100 ;;
  conflict)
    [ "$1" = update ] && exit 0
    echo "The following packages will be REMOVED:"
    echo "  libcurl4-openssl-dev"
    echo "E: Packages need to be removed but remove is disabled."
    exit 100 ;;
  unknown)
    [ "$1" = update ] && exit 0
    echo "E: Unable to locate package zv-no-such-package"
    exit 100 ;;
esac
STANDIN
printf '#!/bin/sh\nexec "$@"\n' >"$T/bin/sudo"
printf '#!/bin/sh\necho 1000\n' >"$T/bin/id"
printf '#!/bin/sh\n' >"$T/bin/sleep"   # the waits take no time here
chmod +x "$T/bin/"*
export ZV_STANDIN=$T PATH="$T/bin:$PATH"
fails=0
# case MODE WAIT EXPECTED-STATUS PATTERN...: every PATTERN is in what it said.
case_() {
  mode=$1 wait=$2 want=$3
  shift 3
  echo "$mode" >"$T/mode"
  rm -f "$T/count" "$T/calls"
  out=$(ZV_APT_LOCK_WAIT=$wait ZV_APT_LOCK_POLL=10 sh "$SCRIPT" setup xvfb zv-no-such-package 2>&1)
  rc=$?
  ok=1
  [ "$rc" -eq "$want" ] || { echo "case '$mode': status $rc, expected $want"; ok=0; }
  for p in "$@"; do
    printf '%s' "$out" | grep -q -E -- "$p" || { echo "case '$mode': no line matching: $p"; ok=0; }
  done
  if grep -q -E -- '(^| )(remove|purge|autoremove)( |$)' "$T/calls" || grep '^install' "$T/calls" | grep -q -v -- '--no-remove'; then
    echo "case '$mode': apt-get was asked to remove, or not told --no-remove:"; cat "$T/calls"; ok=0
  fi
  if [ "$ok" -eq 0 ]; then fails=$((fails + 1)); printf '%s\n---\n' "$out"; fi
}
# A lock held for three tries, then free: waited for, said once, installed.
case_ "lock 3" 600 0 "setup: the package lock is held by another program \(held by process 4242 \(unattended-upgr\)\), usually the system's own updates; waiting for it \(0 of at most 600 s\)"
# A lock held longer than the wait: the lock named, with its holder.
case_ "lock 1000" 60 1 "setup: the package lock is still held \(held by process 4242 \(unattended-upgr\)\) after 60 s; nothing was installed" "ZV_APT_LOCK_WAIT"
case_ network 600 1 "setup: apt-get could not reach the package servers \(no network or no name service\); nothing was installed"
case_ conflict 600 1 "setup: apt-get could not install xvfb zv-no-such-package without removing another package; nothing was removed"
case_ unknown 600 1 "setup: apt-get does not know zv-no-such-package"
# Only the conflict says anything of removing.
echo network >"$T/mode"
if ZV_APT_LOCK_WAIT=0 sh "$SCRIPT" setup xvfb 2>&1 | grep -q "removing another"; then
  echo "the network failure was reported as a conflict"; fails=$((fails + 1))
fi
[ "$fails" -eq 0 ] && echo "apt-install: every case named truly"
exit "$fails"
