#!/usr/bin/env bash
# Random one-byte mutants of the Access fixtures through mat318-convert, counted by how
# each ends: converted (0), refused with its reason (2, 5), or not cleanly (a signal, a
# time-out, another exit code, or a target left after a refusal).
#   bash fuzz/jet_mutants.sh CONVERT_TOOL [COUNT] [SEED]
set -uo pipefail
tool=${1:?usage: jet_mutants.sh CONVERT_TOOL [COUNT] [SEED]}
count=${2:-460}
RANDOM=${3:-29}
here=$(cd "$(dirname "$0")/.." && pwd)
fixtures=("$here/tests/data/jet/MAT318.MDB" "$here/tests/data/jet/OXMENU.MDB" "$here/tests/data/jet/OXMSG.MDB")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
converted=0 refused=0 unclean=0
for ((i = 0; i < count; i++)); do
  src=${fixtures[RANDOM % 3]}
  size=$(stat -c %s "$src")
  offset=$(((RANDOM * 32768 + RANDOM) % size))
  byte=$((RANDOM % 256))
  cp "$src" "$work/x.MDB" && chmod u+w "$work/x.MDB"
  printf "$(printf '\\x%02x' "$byte")" | dd of="$work/x.MDB" bs=1 seek="$offset" conv=notrunc status=none
  rm -f "$work/x.sqlite"
  timeout 300 "$tool" "$work/x.MDB" "$work/x.sqlite" >/dev/null 2>"$work/err"
  rc=$?
  case $rc in
    0) converted=$((converted + 1)) ;;
    2 | 5)
      if [ -e "$work/x.sqlite" ] || [ "$(wc -l <"$work/err")" -ne 1 ]; then
        unclean=$((unclean + 1))
        echo "unclean: $(basename "$src") offset $offset byte $byte: exit $rc, target or extra lines left"
      else
        refused=$((refused + 1))
      fi
      ;;
    *)
      unclean=$((unclean + 1))
      echo "unclean: $(basename "$src") offset $offset byte $byte: exit $rc: $(head -c 300 "$work/err")"
      ;;
  esac
done
echo "mutants: $count, converted: $converted, refused cleanly: $refused, not clean: $unclean"
