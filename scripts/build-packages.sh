#!/usr/bin/env bash
# Builds the Debian packages into dist/: libcorvella3 (the library and the
# reference tables), libcorvella-dev, corvella (the command line) and
# corvella-demo. Installs what it needs, then configures the "package"
# preset (Release, prefix /usr) and packs it with CPack (cmake/packaging.cmake).
#
#   bash scripts/build-packages.sh              # build and pack
#   bash scripts/build-packages.sh --from DIR   # pack DIR, a tree built with prefix /usr
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--from" ]; then
  build=$2
else
  bash scripts/setup.sh --packages
  cmake --preset package >/dev/null
  cmake --build --preset package -j "$(nproc)"
  build=build/package
fi

mkdir -p dist
rm -f dist/*.deb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
mv "$work"/*.deb dist/
ls -1 dist/*.deb
