#!/usr/bin/env bash
# Windows: cross-compiles corvella.dll for 64-bit and 32-bit Windows with
# mingw-w64, checks each DLL's export table against library/corvella.def,
# its imports (Windows' own DLLs only), the 32-bit calling convention and
# import library, runs the LoadLibrary test host under wine, and builds the
# release folder.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(nproc)
# shellcheck source=windows-common.inc
source "$(dirname "$0")/windows-common.inc"

for preset in mingw64 mingw32; do
  echo "--- build $preset"
  cmake --preset "$preset" -DCORVELLA_BUILD_HOSTS=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

# The names of the .def file, sorted: the one list of the exports.
expected_exports=$(awk 'found && NF { print $1 } /^EXPORTS/ { found = 1 }' library/corvella.def | sort)
export_count=$(wc -l <<<"$expected_exports")

# Names in a PE file's export name table, sorted.
exported_names() {
  objdump -p "$1" | awk '/^\[Ordinal\/Name Pointer\] Table/ { found = 1; next }
                         found && /^[ \t]*\[ *[0-9]+\]/ { print $NF; next }
                         found { found = 0 }' | sort
}

check_exports() {
  local dll=$1 actual
  actual=$(exported_names "$dll")
  if [ "$actual" = "$expected_exports" ]; then
    pass "$dll exports exactly the $export_count names of corvella.def"
  else
    fail "$dll exports differ from corvella.def:"
    diff <(echo "$expected_exports") <(echo "$actual") || true
  fi
}

# Only Windows' own DLLs: no libstdc++, libgcc or winpthread DLL to ship.
# foreign_imports FILE ALLOWED: the DLLs FILE imports that are neither in
# ALLOWED (names, "|" between them) nor Windows' API sets.
foreign_imports() {
  objdump -p "$1" | awk '/DLL Name:/ { print $3 }' | grep -viE "^($2|api-ms-win-[a-z0-9-]+)\.dll$" || true
}

check_imports() {
  local file=$1 foreign
  foreign=$(foreign_imports "$file" 'kernel32|user32|msvcrt|normaliz|corvella')
  if [ -z "$foreign" ]; then
    pass "$file imports only Windows' own DLLs"
  else
    fail "$file imports $(echo $foreign)"
  fi
}

# 32-bit: plain export names, and the functions are __stdcall: each export
# that takes N bytes of arguments returns with "ret $N" (the callee pops).
check_stdcall() {
  local dll=$1 decorated=$2 entry name bytes popped=0 wrong=0
  if exported_names "$dll" | grep '@' >/dev/null; then
    fail "$dll exports decorated names"
  fi
  while read -r entry; do
    name=${entry%@*}
    bytes=${entry#*@}
    [ "$bytes" -gt 0 ] || continue
    if i686-w64-mingw32-objdump -d --disassemble="_$entry" "$dll" |
      grep -E "ret +\\\$0x$(printf '%x' "$bytes")\b" >/dev/null; then
      popped=$((popped + 1))
    else
      wrong=$((wrong + 1))
      echo "  $name does not pop its $bytes bytes of arguments"
    fi
  done < <(awk '/@[0-9]+$/ { print $1 }' "$decorated")
  if [ "$wrong" -eq 0 ] && [ "$popped" -ge 20 ]; then
    pass "$dll: $popped exports with arguments pop them (__stdcall), names undecorated"
  else
    fail "$dll: $wrong exports without __stdcall returns ($popped with)"
  fi
}

# A C program compiled with corvella.h links against the import library
# without GNU ld's stdcall fix-ups (which other linkers do not have).
check_import_library() {
  local compiler=$1 build=$2 program=$3
  if "$compiler" -Wall -Wextra -Werror -static -Iinclude hosts/package/consumer/consumer.c \
    "$build/library/corvella.dll.a" -Wl,--disable-stdcall-fixup -o "$program"; then
    pass "$program links against $build/library/corvella.dll.a"
  else
    fail "$program does not link against $build/library/corvella.dll.a"
  fi
}

echo "--- exports and imports"
for build in build/mingw64 build/mingw32; do
  check_exports "$build/library/corvella.dll"
  check_imports "$build/library/corvella.dll"
  check_imports "$build/hosts/windows/corvella_host_check.exe"
done
check_stdcall build/mingw32/library/corvella.dll build/mingw32/library/corvella-stdcall.def
check_import_library x86_64-w64-mingw32-gcc-posix build/mingw64 build/mingw64/hosts/windows/consumer.exe
check_import_library i686-w64-mingw32-gcc-posix build/mingw32 build/mingw32/hosts/windows/consumer.exe

# wine: a prefix of our own under /tmp, removed at the end, and its server
# stopped by asking it (wineserver -k acts on this prefix only).
wine_prefix=$(mktemp -d /tmp/corvella-wine.XXXXXX)
cleanup() {
  WINEPREFIX="$wine_prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$wine_prefix"
  [ -n "${msvc_work:-}" ] && rm -rf "$msvc_work"
  cleanup_small_disk
}
trap cleanup EXIT
export WINEPREFIX="$wine_prefix" WINEDEBUG=-all
wine_init /usr/lib/wine/wine64

# The library reads the decimal separator of the user's regional settings:
# each run sets it in the prefix's registry, under the locale it runs with.
# The host's full-disk check needs a folder on a disk with a few kilobytes
# free: a small tmpfs, which only root can mount (wine sees it as Z:).
small_disk=$(mktemp -d /tmp/corvella-small.XXXXXX)
small_disk_arg=""
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=32k tmpfs "$small_disk" 2>/dev/null; then
  small_disk_arg="Z:${small_disk//\//\\}"
else
  echo "note: no small tmpfs here (needs root); the full-disk check of the host is left out"
fi
cleanup_small_disk() {
  umount "$small_disk" 2>/dev/null || true
  rmdir "$small_disk" 2>/dev/null || true
}

run_host() {
  local wine=$1 dir=$2 locale=$3 separator=$4
  wine_decimal "$wine" "$separator" LC_ALL="$locale"
  if (cd "$dir" && LC_ALL="$locale" timeout 600 "$wine" corvella_host_check.exe corvella.dll "$separator" \
    $small_disk_arg); then
    pass "$dir/corvella_host_check.exe under $(basename "$wine"), LC_ALL=$locale"
  else
    fail "$dir/corvella_host_check.exe under $(basename "$wine"), LC_ALL=$locale"
  fi
}

echo "--- MSVC-ABI hosts: import libraries made by llvm-dlltool, linked by lld-link without a C runtime"
msvc_work=$(mktemp -d /tmp/corvella-msvc.XXXXXX)
if bash hosts/msvc/build_and_run.sh x64 build/mingw64/library/corvella.dll library/corvella.def \
  "$msvc_work/x64" /usr/lib/wine/wine64; then
  pass "x64 MSVC-ABI host links against corvella.lib and runs under wine64"
else
  fail "x64 MSVC-ABI host"
fi
# 32-bit: linked with /safeseh, as Visual Studio's Win32 projects are; run
# below with the 32-bit host when a 32-bit wine is here.
if bash hosts/msvc/build_and_run.sh x86 build/mingw32/library/corvella.dll \
  build/mingw32/library/corvella-stdcall.def "$msvc_work/x86"; then
  pass "x86 MSVC-ABI host links against corvella.lib with /safeseh"
else
  fail "x86 MSVC-ABI host does not link with /safeseh"
fi

echo "--- 64-bit host under wine"
run_host /usr/lib/wine/wine64 build/mingw64/hosts/windows pt_BR.UTF-8 ,
run_host /usr/lib/wine/wine64 build/mingw64/hosts/windows C.UTF-8 .
if (cd build/mingw64/hosts/windows && timeout 120 /usr/lib/wine/wine64 consumer.exe); then
  pass "the import-library consumer runs under wine64"
else
  fail "the import-library consumer fails under wine64"
fi

echo "--- corvella.exe (64-bit) under wine64"
wine_decimal /usr/lib/wine/wine64 . LC_ALL=C.UTF-8
check_windows_cli /usr/lib/wine/wine64 build/mingw64 x64 LC_ALL=C.UTF-8
# Under a Brazilian locale both speak Portuguese: the catalog corvella.exe
# carries gives the messages glibc's gettext gives the Linux program.
wine_decimal /usr/lib/wine/wine64 , LC_ALL=pt_BR.UTF-8
check_windows_cli /usr/lib/wine/wine64 build/mingw64 x64 LC_ALL=pt_BR.UTF-8
check_imports build/mingw64/cli/corvella.exe
check_imports build/mingw32/cli/corvella.exe

# compute on the example's invoices: the same items file byte for byte as
# the Linux program's, and a working whose every cell is the same (read
# with openpyxl; the files' bytes differ by their creation time).
echo "--- corvella.exe compute (64-bit) under wine64"
check_windows_compute() {
  local work status
  work=$(mktemp -d /tmp/corvella-compute-win.XXXXXX)
  cp build/mingw64/cli/corvella.exe build/mingw64/library/corvella.dll examples/company.ini "$work/"
  cp -r examples/compute "$work/example"
  local arguments=(compute --month 2026-10 --company company.ini --bom example/ficha-tecnica.csv
    --nfe example/notas --inputs example/insumos.csv)
  if ! (cd "$work" && LC_ALL=C.UTF-8 "$linux_cli_for_compute" "${arguments[@]}" --output linux >/dev/null); then
    fail "the Linux program's compute fails on the example (kept in $work)"
    return
  fi
  status=0
  (cd "$work" && LC_ALL=C.UTF-8 timeout 600 /usr/lib/wine/wine64 corvella.exe "${arguments[@]}" --output windows \
    >/dev/null) || status=$?
  if [ "$status" -eq 0 ] && cmp -s "$work/linux/itens.csv" "$work/windows/itens.csv" &&
    /usr/bin/python3 - "$work/linux/calculo-fci.xlsx" "$work/windows/calculo-fci.xlsx" <<'PYTHON'; then
import sys
import openpyxl
def cells(path):
    book = openpyxl.load_workbook(path, read_only=True)
    return {sheet.title: list(sheet.iter_rows(values_only=True)) for sheet in book.worksheets}
linux, windows = (cells(path) for path in sys.argv[1:3])
sys.exit(0 if linux == windows and len(linux["Notas"]) > 1 else 1)
PYTHON
    pass "corvella.exe compute writes the Linux program's itens.csv and the same working, cell for cell"
  else
    fail "corvella.exe compute (status $status) differs from the Linux program's (kept in $work)"
    return
  fi
  rm -rf "$work"
}
linux_cli_for_compute=$PWD/build/all/cli/corvella
check_windows_compute

# The demo window: both builds import only Windows' own DLLs (the library is
# loaded at start, by name) and look up every export of corvella.def by
# name; the 64-bit one is driven under wine64 on a virtual X screen, through
# window messages, and must show the Linux face's message boxes and leave
# the same FCI.txt, erro.txt and log.txt.
echo "--- the demo window"
check_demo_imports() {
  local exe=$1 foreign missing=0 name texts
  texts=$(strings -a -n 3 "$exe")
  foreign=$(foreign_imports "$exe" 'kernel32|user32|gdi32|comctl32|comdlg32|shell32|msvcrt')
  while read -r name; do
    grep -x "$name" <<<"$texts" >/dev/null || missing=$((missing + 1))
  done <<<"$expected_exports"
  if [ -z "$foreign" ] && [ "$missing" -eq 0 ] && [ -z "$(exported_names "$exe")" ]; then
    pass "$exe imports only Windows' own DLLs, exports nothing, and asks for all $export_count functions by name"
  else
    fail "$exe imports $(echo $foreign), lacks $missing function names, or exports names"
  fi
}
check_demo_imports build/mingw64/demo/corvella-demo.exe
check_demo_imports build/mingw32/demo/corvella-demo.exe

check_windows_demo() {
  local work status=0 same=1 file
  work=$(mktemp -d /tmp/corvella-demo-win.XXXXXX)
  mkdir -p "$work/program" "$work/input" "$work/linux" "$work/windows"
  cp build/mingw64/demo/corvella-demo.exe build/mingw64/demo/demo_driver.exe build/mingw64/library/corvella.dll \
    "$work/program/"
  cp examples/reference/*.res "$work/input/"
  if ! LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen build/all/demo/tests/demo_scripted_session "$work/linux" \
    "$work/input" "$work/linux.txt"; then
    fail "the Linux face's scripted session fails (kept in $work)"
    return
  fi
  wine_decimal /usr/lib/wine/wine64 . LC_ALL=C.UTF-8
  local z="Z:${work//\//\\}"
  LC_ALL=C.UTF-8 timeout 600 xvfb-run -a -s "-screen 0 1024x768x24" /usr/lib/wine/wine64 \
    "$work/program/demo_driver.exe" "$z\\program\\corvella-demo.exe" "$z\\windows" "$z\\input" \
    "$z\\windows.txt" || status=$?
  # Each virtual screen is gone with its run: wine lets go of it first.
  timeout 600 /usr/lib/wine/wineserver -w || true
  cmp -s "$work/linux.txt" "$work/windows.txt" || same=0
  for file in FCI.txt erro.txt log.txt; do
    if [ -e "$work/linux/$file" ] || [ -e "$work/windows/$file" ]; then
      cmp -s "$work/linux/$file" "$work/windows/$file" || same=0
    fi
  done
  if [ "$status" -eq 0 ] && [ "$same" -eq 1 ] && [ -s "$work/windows/FCI.txt" ] &&
    [ "$(wc -l <"$work/windows.txt")" -ge 5 ]; then
    pass "corvella-demo.exe under wine64: laid out as described; its $(wc -l <"$work/windows.txt") message boxes and its FCI.txt and log.txt are the Linux demo's"
  else
    fail "corvella-demo.exe under wine64 (driver status $status) differs from the Linux demo (kept in $work)"
    diff "$work/linux.txt" "$work/windows.txt" || true
    return
  fi
  rm -rf "$work"
}
check_windows_demo

# Without its library, or with the 32-bit one beside the 64-bit program, the
# demo names the file and the reason in a box, opens no window and ends.
check_demo_start_error() {
  local case=$1 expected=$2 work z
  work=$(mktemp -d /tmp/corvella-demo-start.XXXXXX)
  cp build/mingw64/demo/corvella-demo.exe build/mingw64/demo/demo_driver.exe "$work/"
  [ "$case" = "the 32-bit library" ] && cp build/mingw32/library/corvella.dll "$work/"
  z="Z:${work//\//\\}"
  if LC_ALL=C.UTF-8 timeout 600 xvfb-run -a /usr/lib/wine/wine64 "$work/demo_driver.exe" --start-error \
    "$z\\corvella-demo.exe" "$z\\box.txt" && timeout 600 /usr/lib/wine/wineserver -w &&
    grep -F "$expected" "$work/box.txt" >/dev/null && grep -F "(error icon)" "$work/box.txt" >/dev/null; then
    pass "corvella-demo.exe with $case beside it: \"$expected\" in an error box, and no window"
  else
    fail "corvella-demo.exe with $case beside it (kept in $work)"
    cat "$work/box.txt" 2>/dev/null || true
    return
  fi
  rm -rf "$work"
}
check_demo_start_error "no library" "A biblioteca corvella.dll não foi encontrada"
check_demo_start_error "the 32-bit library" "corvella.dll não pôde ser carregada"

# The 32-bit DLL is executed by scripts/ci.d/25-windows32.sh, under 32-bit
# wine (through qemu where the kernel runs no 32-bit code).

echo "--- release folder"
release_root=$(mktemp -d /tmp/corvella-release.XXXXXX)
bash scripts/windows-release.sh "$release_root" >/dev/null
release=$(echo "$release_root"/corvella-*-windows)
for file in include/corvella.h pascal/corvella.pas python/corvella.py csharp/Corvella.cs vb/Corvella.bas \
  reference/ncm.res reference/cfop.res reference/municipio.res reference/pais.res reference/SOURCES.md \
  docs/cli.md LICENSE.txt README.txt licenses/zlib.txt licenses/expat.txt licenses/pugixml.txt \
  licenses/libxlsxwriter.txt \
  x64/corvella.dll x64/corvella.dll.a x64/corvella.lib x64/corvella.exe x64/corvella-demo.exe \
  x86/corvella.dll x86/corvella.dll.a x86/corvella.lib x86/corvella.exe x86/corvella-demo.exe; do
  [ -s "$release/$file" ] || fail "release lacks $file"
done
[ -s "$release.zip" ] || fail "release zip missing"
for arch in x64 x86; do
  dll="$release/$arch/corvella.dll"
  version=$(sed -n 's/^project(Corvella VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  if strings -el "$dll" | grep -qx "$version" && strings -el "$dll" | grep -qx "The Corvella authors" &&
    ! objdump -h "$dll" | grep -q '\.debug_'; then
    pass "$arch/corvella.dll carries its version resource and no debug sections"
  else
    fail "$arch/corvella.dll lacks its version resource or still has debug sections"
  fi
done
if i686-w64-mingw32-nm "$release/x86/corvella.lib" | grep ' T _Inicia_FCI@8$' >/dev/null &&
  x86_64-w64-mingw32-nm "$release/x64/corvella.lib" | grep ' T Inicia_FCI$' >/dev/null; then
  pass "release import libraries carry the symbols callers use"
else
  fail "release import libraries lack the callers' symbols"
fi
rm -rf "$release_root"

if [ "$failures" -ne 0 ]; then
  echo "windows: $failures check(s) failed"
  exit 1
fi
echo "windows: all checks passed"
