#!/bin/sh
# scripts/apt-install.sh WHO PACKAGE...: installs the Debian packages named,
# never removing one (apt-get --no-remove), and says truly what went wrong
# when it cannot.  WHO names the caller in its messages (setup, test.sh).
#
# A package lock held by another program (on a new cloud machine usually the
# system's own updates, "Could not get lock /var/lib/dpkg/lock-frontend. It
# is held by process N") is waited for, at most ZV_APT_LOCK_WAIT seconds
# (default 600), saying so once and then each minute.  Any other failure is
# named as apt-get reports it: no network, a package apt-get does not know,
# one that would take another package away, no right to install; with the
# lines apt-get gave.  Status 0 when installed, 1 when not.
WHO=$1
shift
[ $# -gt 0 ] || exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
WAIT=${ZV_APT_LOCK_WAIT:-600}
POLL=${ZV_APT_LOCK_POLL:-10}
OUT=$(mktemp "${TMPDIR:-/tmp}/zv-apt.XXXXXX") || exit 1
trap 'rm -f "$OUT"' EXIT
say() { echo "$WHO: $*" >&2; }

# apt_get ARGS...: apt-get with its output kept in $OUT (and shown), waiting
# while the package lock is held by another program; status 200 when it was
# still held at the end of the wait (said here).
# The wait is counted over every apt-get run of this install.
waited=0
last_said=-1
apt_get() {
  while :; do
    rc=0
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get "$@" >"$OUT" 2>&1 || rc=$?
    cat "$OUT"
    [ "$rc" -eq 0 ] && return 0
    grep -q -E 'Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock' "$OUT" || return "$rc"
    holder=$(grep -o -E 'held by process [0-9]+( \([^)]*\))?' "$OUT" | head -n 1)
    if [ "$waited" -ge "$WAIT" ]; then
      say "the package lock is still held${holder:+ (}${holder}${holder:+)} after ${waited} s; nothing was installed."
      say "wait for the other installation to end (or set ZV_APT_LOCK_WAIT to wait longer) and run again."
      return 200
    fi
    if [ "$last_said" -lt 0 ] || [ $((waited - last_said)) -ge 60 ]; then
      say "the package lock is held by another program${holder:+ (}${holder}${holder:+)}, usually the system's own updates; waiting for it (${waited} of at most ${WAIT} s)"
      last_said=$waited
    fi
    sleep "$POLL"
    waited=$((waited + POLL))
  done
}

# explain: names the cause of the failed install from apt-get's output.
explain() {
  if grep -q -E 'Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock' "$OUT"; then
    return  # said by apt_get
  elif grep -q -E 'remove is disabled|would be removed|--no-remove' "$OUT"; then
    say "apt-get could not install$PKGS without removing another package; nothing was removed."
    say "install them by hand (apt-get install$PKGS shows what it would remove) and run again."
  elif grep -q -E 'Unable to locate package|has no installation candidate|not available' "$OUT"; then
    say "apt-get does not know$(grep -o -E 'Unable to locate package [^ ]+|Package [^ ]+ has no installation candidate' "$OUT" | sed -e 's/Unable to locate package / /' -e 's/^Package \([^ ]*\) .*/ \1/' | tr -d '\n'): its package lists may be out of date or lack that source; nothing was installed."
  elif grep -q -E 'Could not resolve|Temporary failure resolving|Failed to fetch|Unable to fetch|Network is unreachable|Connection failed|Connection timed out|Could not connect' "$OUT"; then
    say "apt-get could not reach the package servers (no network or no name service); nothing was installed."
  elif grep -q -E 'Permission denied|are you root' "$OUT"; then
    say "apt-get was not allowed to install (run as root or with sudo); nothing was installed."
  else
    say "apt-get could not install$PKGS; its own words:"
    grep -E '^(E|W): ' "$OUT" | tail -n 5 >&2 || true
  fi
}

PKGS=""
for p in "$@"; do PKGS="$PKGS $p"; done
say "installing:$PKGS"
# The lists are brought up to date first; a failure there (no network) is
# named only when the install itself then fails.
rc=0
apt_get update -q || rc=$?
[ "$rc" -eq 200 ] && exit 1
if apt_get install -y -q --no-remove "$@"; then
  exit 0
fi
explain
exit 1
