# Sourced by the guide check and the word sweep (bash).
# share_of VALUE WHO VARIABLE: SHARD_I and SHARD_N from VALUE, "I/N" with
# 1 <= I <= N, the whole (1 and 1) when VALUE is empty; any other VALUE
# ends the caller with status 2, naming WHO and VARIABLE.
share_of() {
  SHARD_I=1 SHARD_N=1
  [ -z "$1" ] && return 0
  if [[ "$1" =~ ^([1-9][0-9]*)/([1-9][0-9]*)$ ]] && [ "${BASH_REMATCH[1]}" -le "${BASH_REMATCH[2]}" ]; then
    SHARD_I=${BASH_REMATCH[1]} SHARD_N=${BASH_REMATCH[2]}
  else
    echo "$2: $3=$1 is not I/N with 1 <= I <= N" >&2
    exit 2
  fi
}
