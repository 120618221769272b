#!/usr/bin/env bash
# The 32-bit corvella.dll executed: the LoadLibrary host and the MSVC-ABI
# host under 32-bit wine. Where the kernel runs no 32-bit code, 32-bit wine
# runs through qemu's user-mode emulation, registered here for i386 ELF
# files (the registration is left in place; nothing else of the machine is
# changed back or forth). Under qemu, wine starts only with LC_ALL=C, so the
# regional decimal separator comes from the prefix's registry, as on
# Windows: the run is with ",".
#
# The host's thread check is left out here: wine32 under qemu user-mode
# crashes in it (a wine server assertion) while every other check passes;
# the library's thread safety is checked natively under ThreadSanitizer and
# by the 64-bit host under wine.
# ci: in the background
# (scripts/test-all.sh runs it beside the later steps: the emulated 32-bit
# programs keep one core busy for long. Its package installs wait for the
# others' lock.)
set -euo pipefail
cd "$(dirname "$0")/../.."

# shellcheck source=windows-common.inc
source "$(dirname "$0")/windows-common.inc"

export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  apt-get -o DPkg::Lock::Timeout=900 update -qq
fi
missing=()
for package in wine32:i386 qemu-user-static binfmt-support; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  [ -n "$(find /var/lib/apt/lists -name '*i386*' -print -quit 2>/dev/null)" ] || apt-get -o DPkg::Lock::Timeout=900 update -qq
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq "${missing[@]}" >/dev/null
fi

wine32=/usr/lib/wine/wine
if ! "$wine32" --version >/dev/null 2>&1; then
  # No 32-bit code on this kernel: qemu-i386 for i386 ELF files, with the F
  # flag so that the interpreter works inside any mount namespace.
  [ -e /proc/sys/fs/binfmt_misc/register ] || mount binfmt_misc -t binfmt_misc /proc/sys/fs/binfmt_misc
  if [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
      >/proc/sys/fs/binfmt_misc/register
  fi
fi
"$wine32" --version

cmake --preset mingw32 -DCORVELLA_BUILD_HOSTS=ON >/dev/null
cmake --build --preset mingw32 -j "$(nproc)"

wine_prefix=$(mktemp -d /tmp/corvella-wine32.XXXXXX)
work=$(mktemp -d /tmp/corvella-msvc32.XXXXXX)
cleanup() {
  WINEPREFIX="$wine_prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$wine_prefix" "$work"
}
trap cleanup EXIT
export WINEPREFIX="$wine_prefix" WINEDEBUG=-all LC_ALL=C
wine_init "$wine32"

run_with_separator() {
  local separator=$1
  wine_decimal "$wine32" "$separator"
  if (cd build/mingw32/hosts/windows &&
    CORVELLA_HOST_SKIP=threads timeout 900 "$wine32" corvella_host_check.exe corvella.dll "$separator"); then
    pass "32-bit host under 32-bit wine, decimal separator '$separator' from the registry"
  else
    fail "32-bit host under 32-bit wine, decimal separator '$separator'"
  fi
}
# Under qemu each start takes minutes. The programs that read "." run
# first; then the host once, with the Brazilian separator (the "." from
# the registry is checked by the 64-bit host).
wine_decimal "$wine32" .

echo "--- corvella.exe (32-bit) under 32-bit wine"
# The Linux program runs under LC_ALL=C too: log.txt with ".".
check_windows_cli "$wine32" build/mingw32 x86

echo "--- 32-bit MSVC-ABI host (linked with /safeseh)"
if bash hosts/msvc/build_and_run.sh x86 build/mingw32/library/corvella.dll \
  build/mingw32/library/corvella-stdcall.def "$work" "$wine32"; then
  pass "x86 MSVC-ABI host runs under 32-bit wine"
else
  fail "x86 MSVC-ABI host under 32-bit wine"
fi

echo "--- 32-bit host"
run_with_separator ,

if [ "$failures" -ne 0 ]; then
  echo "windows32: $failures check(s) failed"
  exit 1
fi
echo "windows32: all checks passed"
