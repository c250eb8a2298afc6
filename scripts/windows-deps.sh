#!/usr/bin/env bash
# Builds the libraries of the Windows program from Debian's source packages
# with the mingw-w64 cross compilers, static, into one prefix outside the
# clone: ${XDG_CACHE_HOME:-~/.cache}/orvl-windows-deps/KEY, where KEY follows
# the source versions, the compiler and this recipe. Every clone and worktree
# on the machine shares it; a second run with the same versions reuses it.
# Prints the prefix on its last line.
#
#   scripts/windows-deps.sh                 build when missing, print the prefix
#   scripts/windows-deps.sh --print-prefix  only print it (nothing is built)
#
# Two runs at once are safe: one builds under a lock in a temporary folder
# and renames it into place; the other waits and then reuses it. Sources come
# from the Debian archive only (apt-get source, which checks them against the
# archive's signed indexes); scripts/install-deps.sh enables deb-src.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
triplet=x86_64-w64-mingw32
mingw_root=/usr/$triplet
jobs=${ORVL_JOBS:-$(nproc)}

packages=(pugixml fmtlib libzip curl re2 nlohmann-json3 googletest cpp-httplib)

# The version apt-get source fetches: the name of the .dsc it would take.
lf_sourceVersion() {
  local dsc
  dsc=$(apt-get source --print-uris -qq "$1" 2>/dev/null | awk '{print $2}' | grep '\.dsc$' | head -n1)
  if [ -z "$dsc" ]; then
    echo "windows-deps: no source package $1 (deb-src missing? run scripts/install-deps.sh)" >&2
    exit 1
  fi
  dsc=${dsc%.dsc}
  echo "${dsc#*_}"
}

declare -A version
key_text="recipe $(sha256sum "$0" "$toolchain" | awk '{print $1}' | tr '\n' ' ')"
for p in "${packages[@]}"; do
  version[$p]=$(lf_sourceVersion "$p")
  key_text+=" $p=${version[$p]}"
done
key_text+=" compiler=$($triplet-g++-posix -dumpversion)"
key_text+=" zlib=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
base=${ORVL_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orvl-windows-deps}
prefix=$base/$key

if [ "${1:-}" = --print-prefix ]; then
  echo "$prefix"
  exit 0
fi
if [ -d "$prefix" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$base"
exec 9>"$base/.lock"
echo "windows-deps: waiting for the lock on $base" >&2
flock 9
if [ -d "$prefix" ]; then # built by the run that held the lock
  echo "$prefix"
  exit 0
fi

start=$SECONDS
work=$(mktemp -d "$base/.build.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/prefix
log=$work/log
mkdir -p "$stage/lib/pkgconfig" "$log"
echo "windows-deps: building $key_text" >&2
echo "windows-deps: into $prefix" >&2

cd "$work"
for p in "${packages[@]}"; do
  apt-get source -qq "$p=${version[$p]}" >"$log/fetch-$p.log" 2>&1 ||
    { cat "$log/fetch-$p.log" >&2; exit 1; }
done
echo "windows-deps: sources fetched ($((SECONDS - start)) s)" >&2

lf_source() { find "$work" -maxdepth 1 -type d -name "$1-*" | head -n1; }

# Configures, builds and installs one source tree into the staging prefix.
lf_build() {
  local name=$1 src=$2 t0=$SECONDS
  shift 2
  if ! {
    cmake -S "$src" -B "$work/build-$name" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVL_WINDOWS_DEPS="$stage" \
      -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
      -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_INSTALL_LIBDIR=lib "$@" &&
      cmake --build "$work/build-$name" -j "$jobs" &&
      cmake --install "$work/build-$name"
  } >"$log/$name.log" 2>&1; then
    echo "windows-deps: $name failed:" >&2
    tail -n 40 "$log/$name.log" >&2
    return 1
  fi
  echo "windows-deps: $name built ($((SECONDS - t0)) s)" >&2
}

zlib=(-DZLIB_LIBRARY="$mingw_root/lib/libz.a" -DZLIB_INCLUDE_DIR="$mingw_root/include")

# curl spends most of its time in serial configure checks: it builds beside
# the others.
lf_build curl "$(lf_source curl)" "${zlib[@]}" -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
  -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
  -DCURL_DISABLE_LDAP=ON -DCURL_USE_LIBPSL=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF &
curl_pid=$!

lf_build pugixml "$(lf_source pugixml)" -DPUGIXML_BUILD_TESTS=OFF
lf_build fmt "$(lf_source fmtlib)" -DFMT_DOC=OFF -DFMT_TEST=OFF
lf_build libzip "$(lf_source libzip)" "${zlib[@]}" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=ON -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF

# The "+dfsg" source of re2 leaves out its generated Unicode tables; they are
# made again from unicode-data's files.
re2_src=$(lf_source re2)
(
  cd "$re2_src/re2"
  sed -i 's|^_UNICODE_DIR = .*|_UNICODE_DIR = "/usr/share/unicode"|; s|urllib.request.urlopen(filename)|open(filename, "rb")|' unicode.py
  perl make_perl_groups.pl >perl_groups.cc
  python3 make_unicode_casefold.py >unicode_casefold.cc
  python3 make_unicode_groups.py >unicode_groups.cc
) >"$log/re2-tables.log" 2>&1 || { cat "$log/re2-tables.log" >&2; exit 1; }
lf_build re2 "$re2_src" -DRE2_BUILD_TESTING=OFF
# re2 installs only a CMake package; the project finds it through pkg-config.
cat >"$stage/lib/pkgconfig/re2.pc" <<PC
prefix=$stage
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: re2
Description: RE2 is a fast, safe, thread-friendly regular expression engine.
Version: ${version[re2]%%+*}
Libs: -L\${libdir} -lre2
Cflags: -I\${includedir}
PC

lf_build nlohmann-json "$(lf_source nlohmann-json3)" -DJSON_BuildTests=OFF
lf_build googletest "$(lf_source googletest)" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
lf_build cpp-httplib "$(lf_source cpp-httplib)" -DHTTPLIB_COMPILE=OFF -DHTTPLIB_REQUIRE_OPENSSL=OFF \
  -DHTTPLIB_USE_OPENSSL_IF_AVAILABLE=OFF -DHTTPLIB_USE_ZLIB_IF_AVAILABLE=OFF -DHTTPLIB_USE_BROTLI_IF_AVAILABLE=OFF
if [ ! -e "$stage/lib/pkgconfig/cpp-httplib.pc" ]; then
  cat >"$stage/lib/pkgconfig/cpp-httplib.pc" <<PC
prefix=$stage
includedir=\${prefix}/include

Name: cpp-httplib
Description: A C++ HTTP/HTTPS server and client library
Version: ${version[cpp-httplib]%%+*}
Libs: -lws2_32 -lcrypt32
Cflags: -I\${includedir}
PC
fi

wait "$curl_pid"

# The packages' .pc and CMake files name the staging folder; they move with it.
grep -rlF "$stage" "$stage" | while read -r f; do sed -i "s|$stage|$prefix|g" "$f"; done
printf '%s\n' "$key_text" >"$stage/versions.txt"
mv "$stage" "$prefix"
echo "windows-deps: done in $((SECONDS - start)) s" >&2
echo "$prefix"
