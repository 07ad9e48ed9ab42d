#!/bin/sh
# Runs a Windows program of the cross build under Wine, with the DLLs of
# MinGW and of the dependencies' prefix on its path:
#
#   wine-run.sh DEPS_PREFIX PROGRAM [ARGUMENTS...]
#
# The suites run through it (wine-suite.sh). The Wine prefix is WINEPREFIX,
# by default one beside the dependencies. Wine does not hand variables
# named QT_... to Windows programs; they go into the prefix's HKCU\Environment.
set -eu
prefix=$1
shift
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
export WINEPREFIX="${WINEPREFIX:-$(dirname "$prefix")/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEPATH="Z:$prefix/bin;Z:$gcc_dir;Z:/usr/x86_64-w64-mingw32/lib"
exec wine "$@"
