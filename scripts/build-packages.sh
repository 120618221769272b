#!/usr/bin/env bash
# Builds into dist/ the Debian packages, libcorvella3 (the library and the
# reference tables), libcorvella-dev, corvella (the command line) and
# corvella-demo, and the Python wheels of `corvella` (py3-none-linux_x86_64,
# win_amd64 and win32, each carrying its library). Installs what it needs,
# builds the "package" preset (Release, prefix /usr) and the Windows DLLs,
# packs the first with CPack (cmake/packaging.cmake) and makes the wheels
# with hosts/python/build_wheel.py.
#
#   bash scripts/build-packages.sh              # build and pack everything
#   bash scripts/build-packages.sh --from DIR   # pack DIR, a tree built with prefix /usr, and
#                                               # the Windows DLLs of build/mingw64 and build/mingw32
#                                               # when they are there
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--from" ]; then
  build=$2
else
  bash scripts/setup.sh --packages
  cmake --preset package >/dev/null
  cmake --build --preset package -j "$(nproc)"
  build=build/package
  for preset in mingw64 mingw32; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)" --target corvella
  done
fi

mkdir -p dist
rm -f dist/*.deb dist/*.whl
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
mv "$work"/*.deb dist/

wheel() {  # wheel LIBRARY PLATFORM STRIP
  /usr/bin/python3 hosts/python/build_wheel.py --library "$1" --platform "$2" --out dist --strip "$3" >/dev/null
}
wheel "$build/library/libcorvella.so.3" linux_x86_64 strip
[ -f build/mingw64/library/corvella.dll ] && wheel build/mingw64/library/corvella.dll win_amd64 x86_64-w64-mingw32-strip
[ -f build/mingw32/library/corvella.dll ] && wheel build/mingw32/library/corvella.dll win32 i686-w64-mingw32-strip
ls -1 dist/*.deb dist/*.whl
