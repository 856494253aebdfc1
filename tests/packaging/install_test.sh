#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs
# beside the programs: the manual (every link and picture present), the man
# page (renders without a warning), the icon, the metainfo and the desktop
# entry, all under one application id. The validators run where installed.
# Env: ORNA_BUILD (build folder), ORNA_APP_ID.
set -u
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$ORNA_BUILD" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; fail "cmake --install"; }
rm -f "$prefix.log"

share=$prefix/share
help=$share/orna/help
for f in "$help/index.html" "$share/man/man1/orna-cli.1" \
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
grep -q "<id>$ORNA_APP_ID</id>" "$share/metainfo/$ORNA_APP_ID.metainfo.xml" 2>/dev/null ||
  fail "the metainfo does not carry the id $ORNA_APP_ID"
grep -q "<launchable type=\"desktop-id\">$ORNA_APP_ID.desktop</launchable>" \
  "$share/metainfo/$ORNA_APP_ID.metainfo.xml" 2>/dev/null || fail "the metainfo does not launch $ORNA_APP_ID.desktop"

if command -v groff > /dev/null; then
  warnings=$(groff -K utf8 -man -Tutf8 -ww -z "$share/man/man1/orna-cli.1" 2>&1)
  [ -z "$warnings" ] || fail "the man page renders with warnings: $warnings"
else
  echo "skipped: groff is not installed"
fi
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$share/metainfo/$ORNA_APP_ID.metainfo.xml" || fail "appstreamcli validate"
else
  echo "skipped: appstreamcli is not installed"
fi
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$share/applications/$ORNA_APP_ID.desktop" || fail "desktop-file-validate"
else
  echo "skipped: desktop-file-validate is not installed"
fi
if command -v xmllint > /dev/null; then
  xmllint --noout "$share/icons/hicolor/scalable/apps/$ORNA_APP_ID.svg" || fail "the icon is no well-formed SVG"
fi

[ "$failures" -eq 0 ] && echo "all install checks passed"
exit $((failures > 0))
