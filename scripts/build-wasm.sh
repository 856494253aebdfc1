#!/usr/bin/env bash
# Builds the engine as WebAssembly with Debian's emscripten: OUTDIR (default
# build-web/engine/) gets orna-engine.mjs and orna-engine.wasm, which
# web/src/analyser.mjs loads. The native build (build/) is not touched.
#
# The readers of zip and markup documents need zlib, libzip, libxml2 and
# pugixml, which Debian ships for the host only. They are built here with
# emscripten from Debian's own source packages, at the versions of the -dev
# packages the native build links (so that both builds parse alike), with
# Debian's patches applied, static and with the features the readers use
# only. The result is kept in build-web/third-party/ (ORNA_WASM_LIBS) and
# reused while the versions stay the same.
# Usage: scripts/build-wasm.sh [OUTDIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build-web/engine}")
libs=$(realpath -m "${ORNA_WASM_LIBS:-$root/build-web/third-party}")
jobs=${ORNA_JOBS:-2}
# emcc's JavaScript optimiser needs Debian's acorn, which lives outside
# node's default search path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if ! command -v emcmake >/dev/null; then
  echo "build-wasm.sh: нет emcmake: установите пакет emscripten (scripts/install-deps.sh)" >&2
  exit 1
fi
for tool in dpkg-source dpkg-query apt-get; do
  if ! command -v "$tool" >/dev/null; then
    echo "build-wasm.sh: нет $tool: установите пакет dpkg-dev (scripts/install-deps.sh)" >&2
    exit 1
  fi
done

# The source package and its version behind an installed -dev package.
source_of() {
  local found
  found=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$1" 2>/dev/null) || found=
  if [ -z "$found" ]; then
    echo "build-wasm.sh: пакет $1 не установлен (scripts/install-deps.sh)" >&2
    exit 1
  fi
  echo "$found"
}

# Unpacks the source package (name version) into $libs/src/name-version,
# fetching it from Debian's archive with apt-get's own lists kept beside it,
# so that the system's apt configuration is neither read nor changed.
unpacked_source() {
  local name=$1 version=$2
  local dir=$libs/src/$name-${version#*:}
  if [ -f "$dir/.unpacked" ]; then
    echo "$dir"
    return
  fi
  local apt=$libs/apt
  mkdir -p "$apt/lists/partial" "$apt/parts" "$apt/download"
  cat >"$apt/parts/debian-sources.sources" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  local -a opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/parts"
    -o "Dir::State::Lists=$apt/lists" -o APT::Sandbox::User=root)
  if [ ! -f "$apt/lists/.updated" ]; then
    if ! apt-get "${opts[@]}" update >"$apt/update.log" 2>&1; then
      echo "build-wasm.sh: список исходных пакетов Debian не загрузился (см. $apt/update.log)" >&2
      exit 1
    fi
    touch "$apt/lists/.updated"
  fi
  rm -rf "$apt/download/$name" && mkdir -p "$apt/download/$name"
  if ! (cd "$apt/download/$name" && apt-get "${opts[@]}" source --download-only "$name=$version" >download.log 2>&1); then
    echo "build-wasm.sh: исходный пакет $name $version не загрузился из архива Debian" \
      "(см. $apt/download/$name/download.log); без него движок страницы не собирается" >&2
    exit 1
  fi
  rm -rf "$dir"
  mkdir -p "$libs/src"
  # dpkg-source checks the signatures' checksums, unpacks the original
  # tarball and applies Debian's patches.
  dpkg-source -x "$apt/download/$name"/*.dsc "$dir" >"$apt/download/$name/unpack.log" 2>&1 || {
    echo "build-wasm.sh: исходный пакет $name $version не распаковался (см. $apt/download/$name/unpack.log)" >&2
    exit 1
  }
  touch "$dir/.unpacked"
  echo "$dir"
}

prefix=$libs/prefix
# Builds one library with CMake and installs it into $prefix, unless this
# version was built before. Arguments: -dev package, then CMake options.
build_library() {
  local dev=$1
  shift
  local name version
  read -r name version < <(source_of "$dev")
  local stamp=$prefix/.built-$name-${version#*:}
  [ -f "$stamp" ] && return
  local src
  src=$(unpacked_source "$name" "$version")
  echo "build-wasm.sh: $name $version для WebAssembly…"
  rm -rf "$libs/build/$name"
  emcmake cmake -S "$src" -B "$libs/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
    -DCMAKE_C_FLAGS=-O2 -DCMAKE_CXX_FLAGS=-O2 "$@" >"$libs/build/$name.configure.log" 2>&1 || {
    echo "build-wasm.sh: $name не настраивается для WebAssembly (см. $libs/build/$name.configure.log)" >&2
    exit 1
  }
  cmake --build "$libs/build/$name" -j"$jobs" >"$libs/build/$name.build.log" 2>&1 &&
    cmake --install "$libs/build/$name" >>"$libs/build/$name.build.log" 2>&1 || {
    echo "build-wasm.sh: $name не собирается для WebAssembly (см. $libs/build/$name.build.log)" >&2
    exit 1
  }
  touch "$stamp"
}

# zlib by its own configure script: Debian's source leaves out the Windows
# files that its CMake project names.
build_zlib() {
  local name version
  read -r name version < <(source_of zlib1g-dev)
  local stamp=$prefix/.built-$name-${version#*:}
  [ -f "$stamp" ] && return
  local src
  src=$(unpacked_source "$name" "$version")
  echo "build-wasm.sh: $name $version для WebAssembly…"
  rm -rf "$libs/build/$name" && cp -r "$src" "$libs/build/$name"
  (cd "$libs/build/$name" && CFLAGS=-O2 emconfigure ./configure --static --prefix="$prefix" &&
    emmake make -j"$jobs" libz.a && emmake make install) >"$libs/build/$name.build.log" 2>&1 || {
    echo "build-wasm.sh: $name не собирается для WebAssembly (см. $libs/build/$name.build.log)" >&2
    exit 1
  }
  touch "$stamp"
}

mkdir -p "$prefix" "$libs/build"
build_zlib
# No encryption, bzip2 or lzma: documents use deflate, and an encrypted one
# is refused before its parts are read. CMake's size probe misreads the
# WebAssembly objects, so the two sizes libzip asks for are given.
build_library libzip-dev -DSIZEOF_OFF_T=8 -DHAVE_SIZEOF_OFF_T=TRUE -DSIZEOF_SIZE_T=4 -DHAVE_SIZEOF_SIZE_T=TRUE \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
  -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
# The XML and HTML parsers and the tree only: the readers hand libxml2 UTF-8,
# so neither iconv nor ICU; no threads (its CMake project would still take
# pthread.h where it finds one), network, compression or programs.
build_library libxml2-dev -DHAVE_PTHREAD_H= -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF \
  -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_THREADS=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF \
  -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_MODULES=OFF \
  -DLIBXML2_WITH_CATALOG=OFF -DLIBXML2_WITH_DEBUG=OFF -DLIBXML2_WITH_DOCB=OFF -DLIBXML2_WITH_SCHEMAS=OFF \
  -DLIBXML2_WITH_SCHEMATRON=OFF -DLIBXML2_WITH_XINCLUDE=OFF -DLIBXML2_WITH_XPTR=OFF -DLIBXML2_WITH_C14N=OFF \
  -DLIBXML2_WITH_LEGACY=OFF -DLIBXML2_WITH_WRITER=OFF -DLIBXML2_WITH_READER=OFF
build_library libpugixml-dev -DPUGIXML_BUILD_TESTS=OFF

emcmake cmake -S "$root/web/engine" -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DORNA_WASM_LIBS="$prefix" >/dev/null
cmake --build "$out/cmake" -j"$jobs"
cp "$out/cmake/orna-engine.mjs" "$out/cmake/orna-engine.wasm" "$out/"

# The libraries compiled into the engine ask that their notices go with it:
# each one's upstream licence text, as its source package holds it.
notices=$out/THIRD-PARTY-LICENSES.txt
{
  echo "The analyser's WebAssembly engine (orna-engine.wasm) contains these libraries,"
  echo "built from Debian's source packages:"
  for dev in zlib1g-dev:LICENSE libzip-dev:LICENSE libxml2-dev:Copyright libpugixml-dev:LICENSE.md; do
    read -r name version < <(source_of "${dev%%:*}")
    file=$(unpacked_source "$name" "$version")/${dev#*:}
    [ -f "$file" ] || {
      echo "build-wasm.sh: в исходном пакете $name нет файла лицензии ${dev#*:}" >&2
      exit 1
    }
    printf '\n==== %s %s (%s) ====\n\n' "$name" "$version" "${dev#*:}"
    cat "$file"
  done
} >"$notices.tmp"
mv "$notices.tmp" "$notices"
echo "build-wasm.sh: $out/orna-engine.mjs, $out/orna-engine.wasm"
