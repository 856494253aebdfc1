#!/usr/bin/env bash
# The analyser as a Debian or Python user installs it:
# - cmake --install to ~/.local puts the module where /usr/bin/python3 finds it
#   with no PYTHONPATH; to /usr/local, where that Python searches;
# - the Debian package (cpack -G DEB): its contents, its Depends and
#   Recommends, lintian without an error, and the unpacked tree run from
#   another folder;
# - pip install . into a virtual environment made from /usr/bin/python3.
# One version everywhere. Env: ORNA_BUILD (build folder), ORNA_SOURCE (source
# folder), ORNA_VERSION, ORNA_APP_ID.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
python=/usr/bin/python3
unset PYTHONPATH

text=""
for i in $(seq 1 100); do text+="Мы долго ходили по городу и говорили о жизни, и он сказал, что знает этот мир. "; done
printf '%s\n' "$text" > "$work/text.txt"
mkdir -p "$work/away"

# Imports orna with python from an empty folder, analyses the text with the
# default lists and prints the version, the lists folder and the verdict.
probe_module() {
  (cd "$work/away" && "$@" -c '
import sys, orna
r = orna.analyse_file(sys.argv[1], topic=" ")
print(orna.__version__, orna.default_lists_dir(), r.verdict, r.stopped, sep="\n")
' "$work/text.txt")
}

# --- the version -------------------------------------------------------------
[ "$("$ORNA_BUILD/bin/orna-cli" --version)" = "orna-cli $ORNA_VERSION" ] || fail "orna-cli --version"
if [ -x "$ORNA_BUILD/bin/orna" ]; then
  # No display is needed to answer.
  [ "$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$ORNA_BUILD/bin/orna" --version)" = "orna $ORNA_VERSION" ] ||
    fail "orna --version"
fi

# --- cmake --install into ~/.local --------------------------------------------
home=$work/home
mkdir -p "$home"
HOME=$home cmake --install "$ORNA_BUILD" --prefix "$home/.local" > "$work/log" 2>&1 || { cat "$work/log"; fail "cmake --install ~/.local"; }
out=$(HOME=$home probe_module "$python" 2> "$work/err")
[ "$(sed -n 1p <<< "$out")" = "$ORNA_VERSION" ] || fail "import orna from ~/.local: $out $(cat "$work/err")"
[ "$(sed -n 2p <<< "$out")" = "$home/.local/share/orna/lists" ] || fail "orna from ~/.local takes the lists $(sed -n 2p <<< "$out")"
[ "$(sed -n 3p <<< "$out")" = "free" ] || fail "orna from ~/.local: verdict $(sed -n 3,4p <<< "$out")"

# --- cmake --install into /usr/local, staged: the module lands in a folder of
# that Python's own search path.
stage=$work/stage
DESTDIR=$stage cmake --install "$ORNA_BUILD" --prefix /usr/local > "$work/log" 2>&1 || { cat "$work/log"; fail "cmake --install /usr/local"; }
init=$(cd "$stage" && find . -path '*/orna/__init__.py' | head -1)
dir=$(dirname "$(dirname "${init#.}")")
"$python" -c 'import sys; sys.exit(sys.argv[1] not in sys.path)' "$dir" || fail "/usr/local: the module went to $dir, which $python does not search"

# --- the Debian package --------------------------------------------------------
if command -v cpack > /dev/null && command -v dpkg-deb > /dev/null && command -v dpkg-shlibdeps > /dev/null; then
  (cd "$work" && cpack -G DEB --config "$ORNA_BUILD/CPackConfig.cmake" -B "$work/deb" > "$work/log" 2>&1) ||
    { cat "$work/log"; fail "cpack -G DEB"; }
  deb=$(ls "$work"/deb/orna_"$ORNA_VERSION"_*.deb 2> /dev/null | head -1)
  if [ -z "$deb" ]; then
    fail "no orna_${ORNA_VERSION}_*.deb: $(ls "$work/deb")"
  else
    dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work/contents"
    for f in /usr/bin/orna /usr/bin/orna-cli /usr/share/orna/lists/srv.qlv /usr/share/orna/lists/letterssure.qlv \
             /usr/share/orna/help/index.html /usr/share/applications/$ORNA_APP_ID.desktop \
             /usr/share/icons/hicolor/scalable/apps/$ORNA_APP_ID.svg /usr/share/metainfo/$ORNA_APP_ID.metainfo.xml \
             /usr/lib/python3/dist-packages/orna/__init__.py /usr/lib/python3/dist-packages/orna/dask.py \
             /usr/share/doc/orna/copyright /usr/share/doc/orna/changelog.gz; do
      grep -qxF "$f" "$work/contents" || fail "the package lacks $f"
    done
    grep -qE '^/usr/share/man/man1/orna-cli\.1(\.gz)?$' "$work/contents" || fail "the package lacks the man page of orna-cli"
    grep -qE '^/usr/lib/python3/dist-packages/orna/_orna\..*so$' "$work/contents" || fail "the package lacks the extension"
    grep -q '^/usr/local' "$work/contents" && fail "the package puts files under /usr/local"
    depends=$(dpkg-deb -f "$deb" Depends)
    for d in libqt6widgets6 libc6 'python3 (>='; do
      grep -qF "$d" <<< "$depends" || fail "Depends lacks $d: $depends"
    done
    recommends=$(dpkg-deb -f "$deb" Recommends)
    for d in python3-pandas python3-distributed; do
      grep -qF "$d" <<< "$recommends" || fail "Recommends lacks $d: $recommends"
    done
    [ "$(dpkg-deb -f "$deb" Version)" = "$ORNA_VERSION" ] || fail "the package's version $(dpkg-deb -f "$deb" Version)"
    grep -q "release version=\"$ORNA_VERSION\"" <(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/metainfo/$ORNA_APP_ID.metainfo.xml") ||
      fail "the metainfo's release is not $ORNA_VERSION"
    if command -v lintian > /dev/null; then
      lintian --allow-root --no-tag-display-limit "$deb" > "$work/lintian" 2>&1
      grep '^E:' "$work/lintian" && fail "lintian reports errors"
    else
      echo "skipped: lintian is not installed"
    fi
    # The unpacked tree, run from another folder: the programs find the lists
    # beside them, the module those of its tree.
    root=$work/root
    dpkg-deb -x "$deb" "$root"
    [ "$("$root/usr/bin/orna-cli" --version)" = "orna-cli $ORNA_VERSION" ] || fail "the packaged orna-cli --version"
    (cd "$work/away" && "$root/usr/bin/orna-cli" --no-stamp --topic " " "$work/text.txt" > "$work/out" 2> "$work/err") ||
      fail "the packaged orna-cli: $(cat "$work/err")"
    grep -qx '  Исследование завершено' "$work/out" || fail "the packaged orna-cli: the run did not end"
    out=$(PYTHONPATH=$root/usr/lib/python3/dist-packages probe_module "$python" 2> "$work/err")
    [ "$(sed -n 2p <<< "$out")" = "$root/usr/share/orna/lists" ] || fail "the packaged module: $out $(cat "$work/err")"
    [ "$(sed -n 3p <<< "$out")" = "free" ] || fail "the packaged module: verdict $(sed -n 3,4p <<< "$out")"
  fi
else
  echo "skipped: the Debian package (needs cpack, dpkg-deb and dpkg-shlibdeps)"
fi

# --- pip install . into a virtual environment ---------------------------------------
if "$python" -c 'import venv, ensurepip, setuptools, wheel' 2> /dev/null; then
  src=$work/src
  mkdir -p "$src"
  # The sources only: no build folder, no state of an earlier build.
  (cd "$ORNA_SOURCE" && tar -cf - --exclude='./build*' --exclude=./.git --exclude='*.egg-info' .) | (cd "$src" && tar -xf -)
  "$python" -m venv --system-site-packages "$work/venv" > "$work/log" 2>&1 || { cat "$work/log"; fail "venv"; }
  "$work/venv/bin/pip" install --no-build-isolation --no-index "$src" > "$work/log" 2>&1 ||
    { tail -40 "$work/log"; fail "pip install ."; }
  out=$(probe_module "$work/venv/bin/python" 2> "$work/err")
  [ "$(sed -n 1p <<< "$out")" = "$ORNA_VERSION" ] || fail "import orna from the venv: $out $(cat "$work/err")"
  case $(sed -n 2p <<< "$out") in
    "$work"/venv/lib/python3*/site-packages/orna/lists) ;;
    *) fail "the pip-installed module takes the lists $(sed -n 2p <<< "$out")" ;;
  esac
  [ "$(sed -n 3p <<< "$out")" = "free" ] || fail "the pip-installed module: verdict $(sed -n 3,4p <<< "$out")"
  meta=$(cd "$work/away" && "$work/venv/bin/python" -c 'import importlib.metadata as m; print(m.version("orna"))')
  [ "$meta" = "$ORNA_VERSION" ] || fail "importlib.metadata.version('orna') = $meta"
else
  echo "skipped: pip install . (needs python3-venv, python3-pip, python3-setuptools and python3-wheel)"
fi

[ "$failures" -eq 0 ] && echo "all distribution checks passed"
exit $((failures > 0))
