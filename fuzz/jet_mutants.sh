#!/usr/bin/env bash
# Random one-byte mutants of the Access fixtures through mat318-convert, counted by how
# each ends: converted (0), refused with its reason (2, 5), or not cleanly (a signal, a
# time-out, another exit code, or a target left after a refusal).
# With WHERE=tabledefs the byte changed lies in a table definition page (where libmdb
# used to crash); by default anywhere in the file. A refusal whose reason is the reading
# process's death by a signal (libmdb crashed there, not in the program) is counted too.
#   bash fuzz/jet_mutants.sh CONVERT_TOOL [COUNT] [SEED] [anywhere|tabledefs]
set -uo pipefail
tool=${1:?usage: jet_mutants.sh CONVERT_TOOL [COUNT] [SEED] [anywhere|tabledefs]}
count=${2:-460}
RANDOM=${3:-29}
where=${4:-anywhere}
here=$(cd "$(dirname "$0")/.." && pwd)
fixtures=("$here/tests/data/jet/MAT318.MDB" "$here/tests/data/jet/OXMENU.MDB" "$here/tests/data/jet/OXMSG.MDB")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
converted=0 refused=0 unclean=0 crashedApart=0
# The table definition pages (type 2) of each fixture, by their first byte.
declare -A tdefs
for f in "${fixtures[@]}"; do
  tdefs[$f]=$(od -An -v -tu1 -w4096 "$f" | awk '$1 == 2 { printf "%d ", NR - 1 }')
done
for ((i = 0; i < count; i++)); do
  src=${fixtures[RANDOM % 3]}
  size=$(stat -c %s "$src")
  offset=$(((RANDOM * 32768 + RANDOM) % size))
  if [ "$where" = tabledefs ]; then
    read -ra pages <<<"${tdefs[$src]}"
    offset=$((pages[RANDOM % ${#pages[@]}] * 4096 + RANDOM % 4096))
  fi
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
        grep -q "stopped on signal" "$work/err" && crashedApart=$((crashedApart + 1))
      fi
      ;;
    *)
      unclean=$((unclean + 1))
      echo "unclean: $(basename "$src") offset $offset byte $byte: exit $rc: $(head -c 300 "$work/err")"
      ;;
  esac
done
echo "mutants ($where): $count, converted: $converted, refused cleanly: $refused" \
  "(of them libmdb died in the reading process: $crashedApart), not clean: $unclean"
