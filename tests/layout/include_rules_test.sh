#!/bin/bash
# Folders depend one way: each folder includes only from the folders it may
# depend on (docs/architecture.md), and only widgets/ and ui/ include Qt.
# Usage: include_rules_test.sh SOURCE_DIR
set -u
root=${1:?source folder}
status=0

declare -A allowed=(
  [platform]="platform"
  [protocol]="protocol platform"
  [engine]="engine protocol platform"
  [report]="report engine protocol platform"
  [batch]="batch engine protocol platform"
  [search]="search engine protocol platform"
  [documents]="documents platform"
  [service]="service documents report engine protocol platform"
  [server]="server service documents report engine protocol platform"
  [cli]="cli service documents report batch engine protocol platform"
  [python]="python service documents report batch engine protocol platform"
  [web]="web service documents report engine protocol platform"
  [widgets]="widgets platform"
  [ui]="ui widgets search batch report documents engine protocol platform"
)
qt_allowed="widgets ui"

checked=0
for folder in "${!allowed[@]}"; do
  [ -d "$root/$folder" ] || continue
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    rel=${file#"$root"/}
    # Project includes name their folder first: #include "engine/run/analysis.h".
    while IFS= read -r included; do
      top=${included%%/*}
      [ "$top" = "$included" ] && continue  # a file of the same folder, by bare name
      [ -d "$root/$top" ] || continue          # not one of the project's folders
      case " ${allowed[$folder]} " in
        *" $top "*) ;;
        *) echo "$rel includes $included: $folder/ may not depend on $top/"; status=1 ;;
      esac
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    case " $qt_allowed " in
      *" $folder "*) ;;
      *)
        if grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file"; then
          echo "$rel includes a Qt header: only widgets/ and ui/ may"
          status=1
        fi
        ;;
    esac
  done < <(find "$root/$folder" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
done

# The architecture page's table says the same: each folder's "may include"
# column, with "X/ and below" standing for X/ and what X/ may include, names
# exactly the folders of the map above.
doc=$root/docs/architecture.md
for folder in "${!allowed[@]}"; do
  row=$(grep -m1 -F "| \`$folder/\` |" "$doc") || { echo "docs/architecture.md has no row for $folder/"; status=1; continue; }
  column=${row%|}
  column=${column##*|}
  said=" $folder "
  rest=$column
  while [[ $rest =~ \`([a-z]+)/\`( and below)?(.*) ]]; do
    name=${BASH_REMATCH[1]}
    if [ -n "${BASH_REMATCH[2]}" ]; then said+="${allowed[$name]:-$name} "; else said+="$name "; fi
    rest=${BASH_REMATCH[3]}
  done
  for f in ${allowed[$folder]}; do
    case "$said" in *" $f "*) ;; *) echo "docs/architecture.md: $folder/ may include $f/ by the map, but its row does not say so"; status=1 ;; esac
  done
  for f in $said; do
    case " ${allowed[$folder]} " in *" $f "*) ;; *) echo "docs/architecture.md: the row of $folder/ names $f/, which the map does not allow"; status=1 ;; esac
  done
done

if [ "$checked" -lt 20 ]; then
  echo "only $checked source files found under $root: wrong folder?"
  status=1
fi
[ $status -eq 0 ] && echo "include rules hold for $checked files"
exit $status
