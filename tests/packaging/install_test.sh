#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs
# beside the programs: the manual (every link and picture present), the man
# page (renders without a warning), the icon, the metainfo and the desktop
# entry, all under one application id. The validators run where installed.
# Then the installed programs are started as a user starts them, in folders
# without lists/ of their own, and, when this runs as root, a user who cannot
# write the install tree saves a protocol in their home.
# Env: ORNA_BUILD (build folder), ORNA_APP_ID, ORNA_INSTALL_PROBE (the
# windows driven without a user; optional).
set -u
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$ORNA_BUILD" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; fail "cmake --install"; }
rm -f "$prefix.log"

share=$prefix/share
help=$share/orna/help
for f in "$help/index.html" "$share/man/man1/orna-cli.1.gz" "$share/man/man1/orna.1.gz" \
         "$share/man/ru/man1/orna-cli.1.gz" "$share/man/ru/man1/orna.1.gz" \
         "$share/icons/hicolor/scalable/apps/$ORNA_APP_ID.svg" \
         "$share/metainfo/$ORNA_APP_ID.metainfo.xml" "$share/applications/$ORNA_APP_ID.desktop"; do
  [ -f "$f" ] || fail "not installed: ${f#$prefix/}"
done

# Every page, picture and stylesheet the manual refers to is installed with it.
for page in "$help"/*.html; do
  [ -f "$page" ] || continue
  while read -r target; do
    target=${target%%#*}
    [ -z "$target" ] && continue
    case $target in http:* | https:* | mailto:*) continue ;; esac
    [ -f "$help/$target" ] || fail "$(basename "$page") refers to missing $target"
  done < <(grep -o -E '(href|src)="[^"]*"' "$page" | sed -E 's/^(href|src)="//; s/"$//')
done

grep -qx "Icon=$ORNA_APP_ID" "$share/applications/$ORNA_APP_ID.desktop" 2>/dev/null ||
  fail "the desktop entry does not name the icon $ORNA_APP_ID"
# "Open with" in a file manager: the entry takes a file and names the types.
grep -qE '^Exec=.*/orna %f$' "$share/applications/$ORNA_APP_ID.desktop" 2>/dev/null ||
  fail "the desktop entry does not pass the file (%f) to orna"
for type in text/plain application/vnd.openxmlformats-officedocument.wordprocessingml.document application/pdf; do
  grep -E '^MimeType=' "$share/applications/$ORNA_APP_ID.desktop" 2>/dev/null | grep -qF "$type;" ||
    fail "the desktop entry does not name $type"
done
grep -q '<project_license>' "$share/metainfo/$ORNA_APP_ID.metainfo.xml" 2>/dev/null ||
  fail "the metainfo does not name the project's licence"
grep -q "<id>$ORNA_APP_ID</id>" "$share/metainfo/$ORNA_APP_ID.metainfo.xml" 2>/dev/null ||
  fail "the metainfo does not carry the id $ORNA_APP_ID"
grep -q "<launchable type=\"desktop-id\">$ORNA_APP_ID.desktop</launchable>" \
  "$share/metainfo/$ORNA_APP_ID.metainfo.xml" 2>/dev/null || fail "the metainfo does not launch $ORNA_APP_ID.desktop"

if command -v groff > /dev/null; then
  for page in man1/orna-cli man1/orna ru/man1/orna-cli ru/man1/orna; do
    warnings=$(gzip -dc "$share/man/$page.1.gz" | groff -K utf8 -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "the man page $page renders with warnings: $warnings"
  done
  # Both languages describe every option of orna-cli's usage text.
  for option in $("$prefix/bin/orna-cli" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
    for page in man1 ru/man1; do
      gzip -dc "$share/man/$page/orna-cli.1.gz" | sed 's/\\-/-/g' | grep -qF -- "$option" ||
        fail "the man page $page/orna-cli does not describe $option"
    done
  done
  for page in man1 ru/man1; do
    gzip -dc "$share/man/$page/orna.1.gz" | grep -qF 'FILE' || gzip -dc "$share/man/$page/orna.1.gz" | grep -qF 'ФАЙЛ' ||
      fail "the man page $page/orna does not describe the file argument"
  done
else
  echo "skipped: groff is not installed"
fi
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$share/metainfo/$ORNA_APP_ID.metainfo.xml" || fail "appstreamcli validate"
else
  echo "skipped: appstreamcli is not installed"
fi
# The menu starts the program in the user's home, not in the install tree.
grep -q '^Path=' "$share/applications/$ORNA_APP_ID.desktop" 2>/dev/null && fail "the desktop entry sets Path="
if command -v desktop-file-validate > /dev/null; then
  # Not a word from it: no error, no warning, not even a hint.
  said=$(desktop-file-validate "$share/applications/$ORNA_APP_ID.desktop" 2>&1) || fail "desktop-file-validate"
  [ -z "$said" ] || fail "desktop-file-validate says: $said"
else
  echo "skipped: desktop-file-validate is not installed"
fi
if command -v xmllint > /dev/null; then
  xmllint --noout "$share/icons/hicolor/scalable/apps/$ORNA_APP_ID.svg" || fail "the icon is no well-formed SVG"
fi

# --- The installed programs, started away from the project -----------------
installed_lists=$prefix/bin/../share/orna/lists
mkdir -p "$work/away" "$work/own"
text=""
for i in $(seq 1 100); do text+="Мы долго ходили по городу и говорили о жизни, и он сказал, что знает этот мир. "; done
printf '%s\n' "$text" > "$work/text.txt"

(cd "$work/away" && "$prefix/bin/orna-cli" --no-stamp --topic " " "$work/text.txt" > "$work/out" 2> "$work/err")
rc=$?
[ "$rc" -eq 0 ] || fail "orna-cli away from the project exits $rc: $(cat "$work/err")"
grep -qx '  Исследование завершено' "$work/out" || fail "orna-cli away from the project: the run did not end"
grep -q 'не найден' "$work/out" "$work/err" && fail "orna-cli away from the project: a word list is missing"

# lists/ of the working folder, when there is one, still comes first: with
# one that lacks punct.qlv the run stops at step 2.2 as it always did.
cp -r "$prefix/share/orna/lists" "$work/own/lists"
rm "$work/own/lists/punct.qlv"
(cd "$work/own" && "$prefix/bin/orna-cli" --no-stamp --topic " " "$work/text.txt" > "$work/out" 2> "$work/err")
rc=$?
[ "$rc" -eq 0 ] || fail "orna-cli with lists/ of its own exits $rc"
grep -q 'Шаг 2.2 не выполнен: не найден список знаков препинания' "$work/out" ||
  fail "orna-cli did not use lists/ of the working folder"

probe=${ORNA_INSTALL_PROBE:-}
if [ -x "$probe" ]; then
  cp "$probe" "$prefix/bin/"
  probe=$prefix/bin/$(basename "$probe")
  (cd "$work/away" && QT_QPA_PLATFORM=offscreen "$probe" > "$work/out" 2> "$work/err")
  rc=$?
  [ "$rc" -eq 0 ] || fail "the installed windows away from the project: $(cat "$work/out" "$work/err")"
  grep -qxF "lists: $installed_lists" "$work/out" || fail "the windows' lists away from the project: $(head -1 "$work/out")"
  grep -qxF "help: $(cd "$help" && pwd -P)" "$work/out" || grep -qxF "help: $help" "$work/out" ||
    fail "the help command away from the project does not open the installed manual: $(grep '^help:' "$work/out")"
  cp "$prefix/share/orna/lists/punct.qlv" "$work/own/lists/"
  (cd "$work/own" && QT_QPA_PLATFORM=offscreen "$probe" > "$work/out" 2> "$work/err")
  grep -qx "lists: lists" "$work/out" || fail "the windows' lists with lists/ of their own: $(head -1 "$work/out")"

  # A system-wide install (root's, read-only to users): an ordinary user
  # starts the program in their home and saves a protocol there, or in
  # logs/ of it when that exists.
  if [ "$(id -u)" -eq 0 ] && command -v setpriv > /dev/null; then
    chmod 755 "$prefix" "$work"
    home=$work/home
    mkdir -p "$home" && chown 65534:65534 "$home" && chmod 700 "$home"
    # The sanitizers' settings go along (a sanitized build), with their
    # suppressions where the user can read them.
    keep=()
    for v in ASAN_OPTIONS UBSAN_OPTIONS; do [ -n "${!v:-}" ] && keep+=("$v=${!v}"); done
    if [ -n "${LSAN_OPTIONS:-}" ]; then
      lsan=$LSAN_OPTIONS
      supp=$(sed -En 's/(^|.*:)suppressions=([^:]*).*/\2/p' <<< "$lsan")
      if [ -n "$supp" ] && cp "$supp" "$work/lsan.supp" 2> /dev/null; then
        chmod 644 "$work/lsan.supp"
        lsan=${lsan/"suppressions=$supp"/"suppressions=$work/lsan.supp"}
      fi
      keep+=("LSAN_OPTIONS=$lsan")
    fi
    as_user() {
      setpriv --reuid=65534 --regid=65534 --clear-groups -- env -i HOME="$home" PATH=/usr/bin:/bin \
        LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$home/.run" "${keep[@]}" "$@"
    }
    as_user test -w "$prefix/share/orna" && fail "the scratch user can write the install tree"
    as_user sh -c 'mkdir -p -m 700 "$XDG_RUNTIME_DIR" && cd && exec "$0" --save' "$probe" > "$work/out" 2> "$work/err"
    rc=$?
    saved=$(sed -n 's/^saved: //p' "$work/out")
    [ "$rc" -eq 0 ] && [ "$(dirname "$saved")" = "$home" ] && [ "$(stat -c %u "$saved")" = 65534 ] ||
      fail "a user's save in their home: $(cat "$work/out" "$work/err")"
    as_user mkdir "$home/logs"
    as_user sh -c 'cd && exec "$0" --save' "$probe" > "$work/out" 2> "$work/err"
    rc=$?
    saved=$(sed -n 's/^saved: //p' "$work/out")
    [ "$rc" -eq 0 ] && [ "$(dirname "$saved")" = "$home/logs" ] ||
      fail "a user's save in logs/ of their home: $(cat "$work/out" "$work/err")"
  else
    echo "skipped: a user's save after a system-wide install (needs root and setpriv)"
  fi
else
  echo "skipped: the installed windows (no ORNA_INSTALL_PROBE)"
fi

[ "$failures" -eq 0 ] && echo "all install checks passed"
exit $((failures > 0))
