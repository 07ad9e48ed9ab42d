#!/usr/bin/env bash
# The Windows programs, cross-built on Debian:
#
#   build.sh HOST_BUILD WINDOWS_BUILD CACHE_ROOT JOBS
#
# HOST_BUILD is a configured Linux build folder, whose iconpainter draws the
# logo; the dependencies come from CACHE_ROOT (build-deps.sh). Leaves
# rateboard.exe and rateboard-cli.exe in WINDOWS_BUILD, the self-contained
# folder WINDOWS_BUILD/dist and the installer
# WINDOWS_BUILD/rateboard-setup-<version>.exe.
set -euo pipefail

host_build=$1
windows_build=$2
cache_root=$3
jobs=${4:-2}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

cmake --build "$host_build" -j "$jobs" --target iconpainter
prefix=$("$here/build-deps.sh" "$cache_root" "$jobs" | tail -n1)
echo "Windows dependencies: $prefix ($(du -sh "$prefix" | cut -f1))"
export RATEBOARD_WINDOWS_DEPS=$prefix

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
cmake -S "$source_dir" -B "$windows_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
    -DRATEBOARD_HOST_ICONPAINTER="$(cd "$host_build" && pwd)/tools/iconpainter/iconpainter" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$here/wine-suite.sh;$prefix" > /dev/null
cmake --build "$windows_build" -j "$jobs" --target rateboard rateboard-cli rateboard_translations
"$here/make-dist.sh" "$windows_build" "$prefix"
