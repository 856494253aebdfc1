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
# default lists and prints the version, the lists folder and the verdict, then
# the verdict of a PDF (read by the PDF reader process installed with it) and
# of a .docx (read by the module of the zip and markup readers installed with it).
pdf=$ORNA_SOURCE/tests/documents/fixtures/documents/sci_0036.pdf
docx=$ORNA_SOURCE/tests/documents/fixtures/documents/sci_0036.docx
probe_module() {
  (cd "$work/away" && "$@" -c '
import sys, orna
r = orna.analyse_file(sys.argv[1], topic=" ")
print(orna.__version__, orna.default_lists_dir(), r.verdict, r.stopped, sep="\n")
try:
    print(orna.analyse_file(sys.argv[2], topic=" ").verdict)
except OSError as e:
    print("PDF:", e)
try:
    print(orna.analyse_file(sys.argv[3], topic=" ").verdict)
except OSError as e:
    print("DOCX:", e)
' "$work/text.txt" "$pdf" "$docx")
}
# The fifth and sixth lines of probe_module: the verdicts of the PDF and the .docx.
pdf_read() { [ "$(sed -n 5p <<< "$1")" = formal ] && [ "$(sed -n 6p <<< "$1")" = formal ]; }

# --- the version and the licence ------------------------------------------------
licence="распространяется по лицензии GNU GPL версии 3 или новее"
version=$("$ORNA_BUILD/bin/orna-cli" --version)
[ "$(head -1 <<< "$version")" = "orna-cli $ORNA_VERSION" ] || fail "orna-cli --version: $version"
grep -qF "$licence" <<< "$version" || fail "orna-cli --version does not name the licence: $version"
if [ -x "$ORNA_BUILD/bin/orna" ]; then
  # No display is needed to answer.
  [ "$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$ORNA_BUILD/bin/orna" --version | head -1)" = "orna $ORNA_VERSION" ] ||
    fail "orna --version"
fi
# No binary links a library that is GPL version 2 only (Enca was one).
for binary in "$ORNA_BUILD/bin/orna" "$ORNA_BUILD/bin/orna-cli" "$ORNA_BUILD"/python/orna/_orna*.so; do
  [ -e "$binary" ] || continue
  ldd "$binary" | grep -E 'libenca' && fail "$binary links Enca, which is GPL-2 only"
done

# --- cmake --install into ~/.local --------------------------------------------
home=$work/home
mkdir -p "$home"
HOME=$home cmake --install "$ORNA_BUILD" --prefix "$home/.local" > "$work/log" 2>&1 || { cat "$work/log"; fail "cmake --install ~/.local"; }
out=$(HOME=$home probe_module "$python" 2> "$work/err")
[ "$(sed -n 1p <<< "$out")" = "$ORNA_VERSION" ] || fail "import orna from ~/.local: $out $(cat "$work/err")"
[ "$(sed -n 2p <<< "$out")" = "$home/.local/share/orna/lists" ] || fail "orna from ~/.local takes the lists $(sed -n 2p <<< "$out")"
[ "$(sed -n 3p <<< "$out")" = "free" ] || fail "orna from ~/.local: verdict $(sed -n 3,4p <<< "$out")"
pdf_read "$out" || fail "orna from ~/.local does not read a PDF or a .docx: $(sed -n 5,6p <<< "$out")"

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
      # Every tag, pedantic ones too. What stays is informational and named
      # here: the manual lives where the program opens it, not under
      # /usr/share/doc (which a system may leave out), and a string of the
      # machine code reads as a misspelling.
      lintian --allow-root -EvIL +pedantic --tag-display-limit 0 "$deb" > "$work/lintian" 2>&1
      grep -E '^(E|W):' "$work/lintian" && fail "lintian reports errors or warnings"
      grep -E 'hardening' "$work/lintian" && fail "lintian finds the binaries unhardened"
      grep -E '^(I|P|X):' "$work/lintian" |
        grep -v -E 'package-contains-documentation-outside-usr-share-doc \[usr/share/orna/help/|spelling-error-in-binary lengH length' &&
        fail "lintian has new remarks"
    else
      echo "skipped: lintian is not installed"
    fi
    # The unpacked tree, run from another folder: the programs find the lists
    # beside them, the module those of its tree.
    root=$work/root
    dpkg-deb -x "$deb" "$root"
    [ "$("$root/usr/bin/orna-cli" --version | head -1)" = "orna-cli $ORNA_VERSION" ] || fail "the packaged orna-cli --version"
    (cd "$work/away" && "$root/usr/bin/orna-cli" --no-stamp --topic " " "$work/text.txt" > "$work/out" 2> "$work/err") ||
      fail "the packaged orna-cli: $(cat "$work/err")"
    grep -qx '  Исследование завершено' "$work/out" || fail "the packaged orna-cli: the run did not end"
    grep -qx /usr/libexec/orna/orna-markup-readers.so "$work/contents" || fail "the package lacks the module of the zip and markup readers"
    dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/orna/copyright | grep -qx 'License: GPL-3+' ||
      fail "the package's copyright does not give the licence"
    grep -q "<project_license>GPL-3.0-or-later</project_license>" <(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/metainfo/$ORNA_APP_ID.metainfo.xml") ||
      fail "the metainfo does not give the licence"
    out=$(PYTHONPATH=$root/usr/lib/python3/dist-packages probe_module "$python" 2> "$work/err")
    [ "$(sed -n 2p <<< "$out")" = "$root/usr/share/orna/lists" ] || fail "the packaged module: $out $(cat "$work/err")"
    [ "$(sed -n 3p <<< "$out")" = "free" ] || fail "the packaged module: verdict $(sed -n 3,4p <<< "$out")"
  fi
else
  echo "skipped: the Debian package (needs cpack, dpkg-deb and dpkg-shlibdeps)"
fi

# --- installed by apt, used, removed and purged ------------------------------------
# A real install changes /usr, so it runs only as root on a machine meant to be
# thrown away (CI, or ORNA_TEST_APT_INSTALL=1), and never over an orna package
# that is installed already.
if [ -n "${deb:-}" ] && [ "$(id -u)" -eq 0 ] && command -v apt-get > /dev/null &&
   { [ "${CI:-}" = true ] || [ "${ORNA_TEST_APT_INSTALL:-}" = 1 ]; }; then
  if dpkg-query -W -f='${Status}' orna 2> /dev/null | grep -q 'install ok installed'; then
    echo "skipped: apt-get install of the package (an orna package is installed on this machine)"
  else
    chmod 755 "$work"
    site=/usr/lib/python3/dist-packages
    # Byte code is written, as a root python writes it beside the package.
    import_installed() {
      (cd "$work/away" && env -u PYTHONDONTWRITEBYTECODE -u PYTHONPATH /usr/bin/python3 -c '
import importlib.metadata as m, orna
print(orna.__version__, m.version("orna"), m.metadata("orna")["License"], orna.__file__)' 2>&1)
    }
    for removal in remove purge; do
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" > "$work/log" 2>&1 ||
        { cat "$work/log"; fail "apt-get install ./$(basename "$deb")"; break; }
      dpkg -L orna > "$work/files"
      out=$(import_installed)
      [ "$out" = "$ORNA_VERSION $ORNA_VERSION GPL-3.0-or-later $site/orna/__init__.py" ] ||
        fail "the installed module and its metadata: $out"
      ls "$site"/orna/__pycache__/__init__.cpython-*.pyc > /dev/null 2>&1 || fail "the installed module was not byte-compiled"
      out=$(cd "$work/away" && env -u PYTHONPATH /usr/bin/python3 -c 'import sys, orna; print(orna.analyse_file(sys.argv[1], topic=" ").verdict)' "$pdf" 2>&1)
      [ "$out" = formal ] || fail "the installed module does not read a PDF: $out"
      out=$(cd "$work/away" && env -u PYTHONPATH /usr/bin/python3 -c 'import sys, orna; print(orna.analyse_file(sys.argv[1], topic=" ").verdict)' "$docx" 2>&1)
      [ "$out" = formal ] || fail "the installed module does not read a .docx: $out"
      for document in "$pdf" "$docx"; do
        (cd "$work/away" && /usr/bin/orna-cli --json --topic " " "$document" 2>&1 | grep -q '"verdict":"formal"') ||
          fail "the installed orna-cli does not read $(basename "$document")"
      done
      [ "$(/usr/bin/orna-cli --version | head -1)" = "orna-cli $ORNA_VERSION" ] || fail "the installed orna-cli"
      DEBIAN_FRONTEND=noninteractive apt-get "$removal" -y -qq orna > "$work/log" 2>&1 ||
        { cat "$work/log"; fail "apt-get $removal orna"; break; }
      left=$(while read -r f; do [ -f "$f" ] || [ -L "$f" ] && echo "$f"; done < "$work/files")
      [ -z "$left" ] || fail "apt-get $removal left files: $left"
      [ ! -e "$site/orna" ] || fail "apt-get $removal left $site/orna: $(find "$site/orna" | head -5)"
      ls -d "$site"/orna-*.dist-info > /dev/null 2>&1 && fail "apt-get $removal left the dist-info"
      out=$(cd "$work/away" && env -u PYTHONPATH /usr/bin/python3 -c 'import orna' 2>&1)
      grep -q "ModuleNotFoundError" <<< "$out" || fail "after apt-get $removal, import orna: $out"
    done
  fi
else
  echo "skipped: apt-get install of the package (only as root on a throwaway machine: CI=true or ORNA_TEST_APT_INSTALL=1)"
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
  pdf_read "$out" || fail "the pip-installed module does not read a PDF or a .docx: $(sed -n 5,6p <<< "$out")"
  meta=$(cd "$work/away" && "$work/venv/bin/python" -c 'import importlib.metadata as m; d = m.metadata("orna"); print(m.version("orna"), d["License"], "GNU General Public License v3 or later" in " ".join(d.get_all("Classifier")), len(d.get_payload() or d["Description"] or "") > 1000)')
  [ "$meta" = "$ORNA_VERSION GPL-3.0-or-later True True" ] || fail "the pip-installed metadata (version, licence, classifier, README): $meta"
  ext=$(ls "$work"/venv/lib/python3*/site-packages/orna/_orna*.so | head -1)
  file "$ext" | grep -q 'not stripped' && fail "the pip-installed extension is not stripped"
else
  echo "skipped: pip install . (needs python3-venv, python3-pip, python3-setuptools and python3-wheel)"
fi

[ "$failures" -eq 0 ] && echo "all distribution checks passed"
exit $((failures > 0))
