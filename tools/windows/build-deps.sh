#!/usr/bin/env bash
# Cross-builds what the Windows programs link (OpenSSL, libmosquitto, Qt's
# base modules) with MinGW-w64 from Debian's own source packages, unmodified
# but for the build-system mends below, into a prefix keyed by their versions.
# A later run with the same versions finds the prefix and does nothing.
#
#   build-deps.sh CACHE_ROOT JOBS
#
# Prints the prefix's path as its last line.
set -euo pipefail

mkdir -p "$1"
cache_root=$(cd "$1" && pwd)
jobs=${2:-2}
here=$(cd "$(dirname "$0")" && pwd)
# Raised whenever the flags below change, so that an older prefix is not taken.
recipe=1

work=$cache_root/work
mkdir -p "$work/apt/lists/partial" "$work/apt/parts"

# Source lists of the build's own, from the machine's Debian archive entries,
# so that the machine's own lists stay as they are.
awk 'BEGIN { RS = ""; ORS = "\n\n" }
     /URIs:[^\n]*debian/ && /Types:[^\n]*deb/ {
         sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
    /etc/apt/sources.list.d/*.sources > "$work/apt/parts/rateboard-src.sources"
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/parts"
          -o "Dir::State::Lists=$work/apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
apt-get "${apt_opts[@]}" update -q >&2

source_version() {
    apt-cache "${apt_opts[@]}" showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -V | tail -n1
}
qt_version=$(source_version qt6-base)
ssl_version=$(source_version openssl)
mosq_version=$(source_version mosquitto)
gcc_version=$(x86_64-w64-mingw32-g++-posix -dumpversion)
host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev)
if [ "${qt_version%%+*}" != "${host_qt%%+*}" ]; then
    echo "Qt for Windows ($qt_version) must match the host's Qt ($host_qt)" >&2
    exit 1
fi

key="qt-${qt_version}_openssl-${ssl_version}_mosquitto-${mosq_version}_gcc-${gcc_version}_r${recipe}"
key=${key//[:~]/-}
prefix=$cache_root/$key
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

# Each part leaves a mark in the prefix, so that a run broken off in the
# middle takes up where it stopped.
src=$work/src-$key
mkdir -p "$src" "$prefix"
cd "$src"
if [ ! -f "$src/.fetched" ]; then
    for pkg in "qt6-base=$qt_version" "openssl=$ssl_version" "mosquitto=$mosq_version"; do
        apt-get "${apt_opts[@]}" source -q "$pkg" >&2
    done
    touch "$src/.fetched"
fi

toolchain=$here/mingw-w64-x86_64.cmake
export RATEBOARD_WINDOWS_DEPS=$prefix

# OpenSSL: the libraries alone; the programs and the suite are not shipped.
[ -f "$prefix/.openssl" ] || (
    cd "$src"/openssl-*/
    ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- shared no-tests \
        --prefix="$prefix" --libdir=lib
    make -j "$jobs" build_libs
    make install_dev install_runtime_libs
    touch "$prefix/.openssl"
) >&2

# libmosquitto: the library alone, on MinGW's winpthreads, against the
# OpenSSL above.
[ -f "$prefix/.mosquitto" ] || (
    cd "$src"/mosquitto-*/
    sed -i '/Pre-built.2.*lib/ s|set (PTHREAD_LIBRARIES .*)|set (PTHREAD_LIBRARIES pthread)|;
            /Pre-built.2.*include/ s|set (PTHREAD_INCLUDE_DIR .*)|set (PTHREAD_INCLUDE_DIR "")|' CMakeLists.txt
    cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DOPENSSL_ROOT_DIR="$prefix" -DWITH_THREADING=ON -DWITH_STATIC_LIBRARIES=OFF \
        -DWITH_CLIENTS=OFF -DWITH_BROKER=OFF -DWITH_APPS=OFF -DWITH_PLUGINS=OFF \
        -DWITH_DOCS=OFF -DWITH_CJSON=OFF -DWITH_LIB_CPP=OFF
    cmake --build build -j "$jobs" --target libmosquitto
    install -D build/lib/libmosquitto.dll "$prefix/bin/libmosquitto.dll"
    install -D build/lib/libmosquitto.dll.a "$prefix/lib/libmosquitto.dll.a"
    install -D -m644 include/mosquitto.h "$prefix/include/mosquitto.h"
    install -D -m644 include/mqtt_protocol.h "$prefix/include/mqtt_protocol.h"
    touch "$prefix/.mosquitto"
) >&2

# Qt's base modules against the host's Qt tools of the same version. The
# source package comes without wintab, hence no tablet events.
(
    cd "$src"/qt6-base-*/
    rm -rf build && mkdir build && cd build
    ../configure -prefix "$prefix" -qt-host-path /usr -xplatform win32-g++ \
        -device-option CROSS_COMPILE=x86_64-w64-mingw32- \
        -release -shared -nomake examples -nomake tests -no-dbus -no-opengl \
        -no-feature-sql -no-feature-tabletevent -qt-zlib -qt-pcre -qt-freetype \
        -qt-harfbuzz -qt-libpng -qt-libjpeg -schannel -no-openssl \
        -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" -G Ninja \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
    cmake --build . --parallel "$jobs"
    cmake --install .
) >&2

rm -rf "$src"
touch "$prefix/.complete"
echo "$prefix"
