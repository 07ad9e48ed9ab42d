#!/usr/bin/env bash
# Lays out WINDOWS_BUILD/dist, a folder that runs on its own on Windows, and
# makes the installer WINDOWS_BUILD/rateboard-setup-<version>.exe from it:
#
#   make-dist.sh WINDOWS_BUILD DEPS_PREFIX
#
# The layout is the Linux one (bin/, share/rateboard/translations/), so that
# the programs find their files the same way on both systems.
set -euo pipefail

build=$1
prefix=$2
here=$(cd "$(dirname "$0")" && pwd)
dist=$build/dist

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
dll_dirs=("$prefix/bin" "$gcc_dir" /usr/x86_64-w64-mingw32/lib)

rm -rf "$dist"
mkdir -p "$dist/bin" "$dist/share/rateboard/translations" "$dist/translations"

# Every DLL a file names that is not part of Windows, and theirs in turn.
copy_dlls() {
    local file=$1 name dir
    for name in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
        [ -f "$dist/bin/$name" ] && continue
        for dir in "${dll_dirs[@]}"; do
            if [ -f "$dir/$name" ]; then
                cp "$dir/$name" "$dist/bin/"
                copy_dlls "$dist/bin/$name"
                break
            fi
        done
    done
}

cp "$build/rateboard.exe" "$build/rateboard-cli.exe" "$dist/bin/"
# The platform, the native look, the image formats a logo may come in, and
# Windows' own TLS for a reference fetched over https.
for plugin in platforms/qwindows styles/qwindowsvistastyle imageformats/qico \
              imageformats/qjpeg imageformats/qgif tls/qschannelbackend; do
    mkdir -p "$dist/plugins/$(dirname "$plugin")"
    cp "$prefix/plugins/$plugin.dll" "$dist/plugins/$plugin.dll"
done
for file in "$dist"/bin/*.exe "$dist"/plugins/*/*.dll; do
    copy_dlls "$file"
done
# What ships carries no debugging symbols: MinGW's runtime alone would be
# four times its size.
x86_64-w64-mingw32-strip --strip-unneeded "$dist"/bin/*.exe "$dist"/bin/*.dll "$dist"/plugins/*/*.dll
# Qt finds its plugins and translations beside the programs, not where it
# was built.
printf '[Paths]\nPrefix = ..\nPlugins = plugins\nTranslations = translations\n' \
    > "$dist/bin/qt.conf"

# Qt's own texts are the same on every system: Debian's.
cp /usr/share/qt6/translations/qt_*.qm /usr/share/qt6/translations/qtbase_*.qm "$dist/translations/"
rm -f "$dist"/translations/qt_help_*.qm
cp "$build"/app/*.qm "$dist/share/rateboard/translations/"

makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DDIST="$(cd "$dist" && pwd)" \
    -DOUTFILE="$(cd "$build" && pwd)/rateboard-setup-$version.exe" "$here/rateboard.nsi"
echo "dist: $(du -sh "$dist" | cut -f1), installer: $(du -h "$build/rateboard-setup-$version.exe" | cut -f1)"
