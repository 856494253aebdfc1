#!/usr/bin/env bash
# What installing puts beside orna-server: its man pages in both languages
# (rendering without a warning, naming every option of its usage text), the
# user unit that starts the installed program and the preset that keeps it
# off; and the installed program, started in a folder without lists/ of its
# own, finds the installed lists. Env: ORNA_BUILD (the build folder).
set -u
prefix=$(mktemp -d)
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$prefix" "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$ORNA_BUILD" --prefix "$prefix" > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
[ -x "$prefix/bin/orna-server" ] || fail "orna-server is not installed"
for page in man1 ru/man1; do
  file=$prefix/share/man/$page/orna-server.1.gz
  [ -f "$file" ] || { fail "no man page $page/orna-server"; continue; }
  if command -v groff > /dev/null; then
    warnings=$(gzip -dc "$file" | groff -K utf8 -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "the man page $page/orna-server renders with warnings: $warnings"
  fi
  for option in $("$prefix/bin/orna-server" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
    gzip -dc "$file" | sed 's/\\-/-/g' | grep -qF -- "$option" || fail "the man page $page/orna-server does not describe $option"
  done
done
unit=$prefix/lib/systemd/user/orna-server.service
grep -qx "ExecStart=$prefix/bin/orna-server" "$unit" || fail "the unit does not start the installed program: $(grep ExecStart "$unit")"
grep -q '^WantedBy=default.target' "$unit" || fail "the unit has no [Install] target"
grep -qx 'disable orna-server.service' "$prefix/lib/systemd/user-preset/80-orna-server.preset" || fail "no preset keeps the unit off"

# Started where there is no lists/: the installed lists, on loopback.
cd "$work" || exit 1
port=$((20000 + RANDOM % 40000))
"$prefix/bin/orna-server" --port "$port" 2> "$work/log" &
pid=$!
answered=0
for i in $(seq 1 50); do
  if python3 -c "import sys, urllib.request; sys.stdout.write(urllib.request.urlopen('http://127.0.0.1:$port/v1/health', timeout=1).read().decode())" > "$work/health" 2>/dev/null; then
    answered=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ "$answered" -eq 1 ]; then
  grep -qE "\"lists\":\"$prefix/(bin/\.\./)?share/orna/lists\"" "$work/health" || fail "the installed server does not use the installed lists: $(cat "$work/health")"
  grep -qF '"lists_ok":true' "$work/health" || fail "the installed lists do not read: $(cat "$work/health")"
else
  fail "the installed server did not answer: $(cat "$work/log")"
fi
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=

[ "$failures" -eq 0 ] && echo "orna-server is installed whole"
exit $((failures > 0))
