#!/usr/bin/env bash
# Builds the libraries the Windows programs need, for 64-bit Windows with MinGW-w64, from
# Debian's own source packages: libxml2, utf8proc, libzip and libxlsxwriter (both with MinGW's
# zlib), curl (Schannel, so HTTPS trusts the Windows certificate store) and Tcl/Tk 8.6 (their
# win/ builds).
#
#   scripts/windows/build-deps.sh            prints the folder that holds them when done
#
# The result goes to $VELTRONA_WINDOWS_CACHE (default ~/.cache/veltrona-windows) under a
# name made from the source versions and this script, so a second run only finds it; a
# fresh machine builds it once (a few minutes on 2 cores). Needs the packages that
# scripts/windows/install-tools.sh installs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
toolchain="$here/toolchain.cmake"
cache=${VELTRONA_WINDOWS_CACHE:-"$HOME/.cache/veltrona-windows"}
packages=(libxml2 utf8proc libzip libxlsxwriter curl tcl8.6 tk8.6)

versions=""
for package in "${packages[@]}"; do
  version=$(apt-cache showsrc "$package" 2>/dev/null | awk '/^Version:/ { print $2; exit }')
  [ -n "$version" ] || { echo "no source package $package: run scripts/windows/install-tools.sh" >&2; exit 2; }
  versions+="$package=$version "
done
key=$( (echo "$versions"; cat "$0" "$toolchain"; x86_64-w64-mingw32-gcc-posix --version | head -1) | sha256sum | cut -c1-16)
prefix="$cache/deps-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# Installed right where it stays (the libraries' own files name that folder), and marked
# complete last: an interrupted build is never taken for a finished one, and the next run
# starts it over.
mkdir -p "$cache"
work=$(mktemp -d "$cache/.building-XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
staged="$prefix"
mkdir -p "$work/src" "$work/build" "$staged"
log="$work/build.log"
step() { echo "  $1" >&2; }
run() { "$@" >>"$log" 2>&1 || { echo "failed: $*; last lines of $log:" >&2; tail -40 "$log" >&2; exit 1; }; }

step "sources: $versions"
(cd "$work/src" && run apt-get source --download-only "${packages[@]}")
unpack() {  # unpack PACKAGE FOLDER: Debian's source with Debian's patches applied
  run dpkg-source --no-check -x "$(ls "$work/src/$1"_*.dsc | head -1)" "$work/src/$2"
}
unpack libxml2 libxml2
unpack utf8proc utf8proc
unpack libzip libzip
unpack libxlsxwriter libxlsxwriter
unpack curl curl
unpack tcl8.6 tcl
unpack tk8.6 tk

cmake_build() {  # cmake_build NAME OPTIONS...: a static Release build installed into the prefix
  local name=$1
  shift
  step "$name"
  run cmake -S "$work/src/$name" -B "$work/build/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$staged" -DBUILD_SHARED_LIBS=OFF "$@"
  run cmake --build "$work/build/$name" -j "$(nproc)"
  run cmake --install "$work/build/$name"
}
export VELTRONA_WINDOWS_DEPS="$staged"
cmake_build libxml2 -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=OFF \
  -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_FTP=OFF \
  -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_ICU=OFF
cmake_build utf8proc -DUTF8PROC_ENABLE_TESTING=OFF
cmake_build libzip -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF \
  -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=ON \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
# The workbook library with its own copy of minizip, on MinGW's zlib.
cmake_build libxlsxwriter -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DUSE_OPENSSL_MD5=OFF
cmake_build curl -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
  -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DHTTP_ONLY=ON \
  -DENABLE_UNIX_SOCKETS=OFF -DCURL_DISABLE_LDAP=ON

# Tcl and Tk as DLLs, with their library scripts, from their own win/ builds.
for name in tcl tk; do
  step "$name"
  mkdir -p "$work/build/$name"
  extra=()
  [ "$name" = tk ] && extra=(--with-tcl="$work/build/tcl")
  (cd "$work/build/$name" && run "$work/src/$name/win/configure" --host=x86_64-w64-mingw32 --enable-64bit \
    --enable-threads --prefix="$staged" "${extra[@]}" && run make -j "$(nproc)" && run make install)
done

touch "$prefix/.complete"
echo "$prefix"
