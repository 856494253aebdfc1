#!/usr/bin/env bash
# Formats the project's own sources: C++ with clang-format (.clang-format),
# Python with black (pyproject.toml's [tool.black]) and JavaScript with
# prettier (web/.prettierrc.json; npm ci in web/ brings it).
#   scripts/format.sh          rewrite the files in place
#   scripts/format.sh --check  change nothing; list what is not formatted, exit 1 if any
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
[ "${1:-}" = --check ] && check=1
status=0

mapfile -t cpp < <(git ls-files '*.cpp' '*.h')
mapfile -t py < <(git ls-files '*.py' '*.pyi')
mapfile -t js < <(git ls-files '*.mjs' '*.js' | grep -v -E '^web/node_modules/')

clang_format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -n "$clang_format" ]; then
  if ((check)); then
    "$clang_format" --dry-run --Werror "${cpp[@]}" 2> /dev/null || { echo "format.sh: C++ not formatted (clang-format)"; status=1; }
  else
    "$clang_format" -i "${cpp[@]}"
  fi
else
  echo "format.sh: no clang-format (Debian: clang-format-14)" >&2
  status=1
fi

if command -v black > /dev/null; then
  if ((check)); then black --quiet --check "${py[@]}" || { echo "format.sh: Python not formatted (black)"; status=1; }
  else black --quiet "${py[@]}"; fi
else
  echo "format.sh: no black (Debian: black)" >&2
  status=1
fi

prettier=web/node_modules/.bin/prettier
if [ -x "$prettier" ]; then
  if ((check)); then "$prettier" --config web/.prettierrc.json --check --log-level warn "${js[@]}" || { echo "format.sh: JavaScript not formatted (prettier)"; status=1; }
  else "$prettier" --config web/.prettierrc.json --write --log-level warn "${js[@]}"; fi
else
  echo "format.sh: no prettier (npm ci --ignore-scripts in web/)" >&2
  status=1
fi
exit $status
