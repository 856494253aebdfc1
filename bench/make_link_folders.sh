#!/bin/sh
# Folders of symbolic links to the corpus texts, for the window's batch
# benchmark: $OUT/orna-batch-N for each N given (default 321 2000 20000), the
# texts of ../shared/corpus (or $ORNA_CORPUS) taken round after round, each
# link named by its number and the text's own name.
#
#   sh bench/make_link_folders.sh [N...]      # OUT=/tmp by default
set -eu
here=$(cd "$(dirname "$0")" && pwd)
corpus=${ORNA_CORPUS:-$here/../../shared/corpus}
out=${OUT:-/tmp}
[ $# -gt 0 ] || set -- 321 2000 20000
texts=$(find "$corpus" -name '*.txt' | sort)
count=$(printf '%s\n' "$texts" | wc -l)
[ "$count" -gt 0 ] || { echo "no texts in $corpus" >&2; exit 1; }
for n in "$@"; do
  dir=$out/orna-batch-$n
  rm -rf "$dir"
  mkdir -p "$dir"
  printf '%s\n' "$texts" | awk -v n="$n" -v dir="$dir" '
    { t[NR] = $0 }
    END { for (i = 0; i < n; i++) { f = t[i % NR + 1]; b = f; sub(/.*\//, "", b)
            printf "%s\t%s/%05d_%s\n", f, dir, i, b } }' |
  while IFS="$(printf '\t')" read -r target link; do ln -s "$target" "$link"; done
  echo "$dir: $n links"
done
