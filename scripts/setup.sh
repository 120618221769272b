#!/usr/bin/env bash
# Installs what building and testing need on a fresh Debian machine.
# Installs only what is missing; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  locales clang libclang-rt-14-dev llvm lld valgrind
  qt6-base-dev qt6-translations-l10n xvfb xauth
  libcli11-dev libunistring-dev python3 python3-stdnum time strace gettext python3-polib
  libminizip-dev libexpat1-dev libpugixml-dev libxlsxwriter-dev python3-openpyxl
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 binutils-mingw-w64
  fp-compiler mono-mcs mono-runtime
  emscripten node-acorn chromium chromium-driver python3-selenium
  dpkg-dev fakeroot lintian python3-venv python3-pip
)
if [ "${1:-}" = "--minimal" ]; then
  packages=(build-essential cmake pkg-config libgtest-dev locales libcli11-dev libunistring-dev gettext
    libminizip-dev libexpat1-dev libpugixml-dev libxlsxwriter-dev)
fi
# The browser page: Emscripten (its optimizer needs node's acorn), the
# command line's headers and msgfmt for its messages.
if [ "${1:-}" = "--packages" ]; then
  packages=(build-essential cmake pkg-config locales libcli11-dev libunistring-dev gettext
    libminizip-dev libexpat1-dev libpugixml-dev libxlsxwriter-dev qt6-base-dev qt6-translations-l10n dpkg-dev fakeroot python3
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64)
fi
if [ "${1:-}" = "--web" ]; then
  packages=(cmake make python3 libcli11-dev gettext emscripten node-acorn)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi

# The statistics report follows the regional decimal separator; the tests
# run under Brazilian Portuguese settings as well as under C.
if ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf8$'; then
  sed -i 's/^# *pt_BR.UTF-8 UTF-8/pt_BR.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
