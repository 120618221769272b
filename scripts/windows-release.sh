#!/usr/bin/env bash
# Builds the 64-bit and 32-bit corvella.dll with mingw-w64 and puts together
# the folder (and a zip of it) that Windows users get: both DLLs (stripped)
# with their import libraries, corvella.exe and the demo window, the header,
# the Pascal, Python, C# and VB declarations, the reference tables, the docs,
# the licence and README.txt.
#
# Usage: scripts/windows-release.sh [OUTPUT_DIR]   (default build/windows-release)
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(Corvella VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
output_root=${1:-build/windows-release}
name="corvella-$version-windows"
release="$output_root/$name"

# preset, folder in the release, mingw tool prefix, llvm-dlltool machine and
# the .def that names the exports with the decoration the import library's
# symbols need (plain on 64-bit; with @N on 32-bit, written by the build
# from the linker's list).
targets=(
  "mingw64 x64 x86_64-w64-mingw32 i386:x86-64 library/corvella.def"
  "mingw32 x86 i686-w64-mingw32 i386 build/mingw32/library/corvella-stdcall.def"
)

rm -rf "$release"
mkdir -p "$release/include" "$release/pascal" "$release/python" "$release/csharp" "$release/vb" \
  "$release/reference" "$release/docs"
for target in "${targets[@]}"; do
  read -r preset arch prefix machine def <<<"$target"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target corvella corvella_cli demo -j "$(nproc)"
  mkdir -p "$release/$arch"
  cp "build/$preset/library/corvella.dll" "build/$preset/library/corvella.dll.a" \
    "build/$preset/cli/corvella.exe" "build/$preset/demo/corvella-demo.exe" "$release/$arch/"
  # Debug sections are for the build machine, not for users' programs.
  "$prefix-strip" --strip-debug "$release/$arch/corvella.dll" "$release/$arch/corvella.exe" \
    "$release/$arch/corvella-demo.exe"
  # corvella.lib for Microsoft's linker, in the short import format that it
  # takes under /safeseh (the default of Visual Studio's 32-bit projects);
  # -k keeps the @N symbols but imports the plain names the DLL exports.
  kill=
  [ "$arch" = x86 ] && kill=-k
  llvm-dlltool -m "$machine" $kill -d "$def" -D corvella.dll -l "$release/$arch/corvella.lib"
done
cp include/corvella.h "$release/include/"
cp hosts/pascal/corvella.pas "$release/pascal/"
cp hosts/python/corvella.py "$release/python/"
cp hosts/csharp/Corvella.cs "$release/csharp/"
cp hosts/vb/Corvella.bas "$release/vb/"
cp examples/reference/*.res examples/reference/SOURCES.md "$release/reference/"
cp docs/*.md "$release/docs/"
cp README.md "$release/docs/"
sed 's/$/\r/' LICENSE >"$release/LICENSE.txt"
# corvella.exe carries zlib, minizip, expat, pugixml and libxlsxwriter
# (third_party/): their notices.
mkdir -p "$release/licenses"
sed 's/$/\r/' third_party/zlib/LICENSE >"$release/licenses/zlib.txt"
sed 's/$/\r/' third_party/expat/COPYING >"$release/licenses/expat.txt"
sed 's/$/\r/' third_party/pugixml/LICENSE.md >"$release/licenses/pugixml.txt"
cat third_party/libxlsxwriter/License.txt - third_party/libxlsxwriter/debian-copyright <<<"" |
  sed 's/$/\r/' >"$release/licenses/libxlsxwriter.txt"

sed 's/$/\r/' >"$release/README.txt" <<EOF
Corvella $version for Windows
==============================

Corvella writes the Brazilian FCI tax file (Ficha de Conteudo de Importacao)
record by record: a program opens a session with Inicia_FCI, calls one
RegistroNNNN function per record, and closes it with Finaliza_FCI. The
output directory then holds FCI.txt, erro.txt (rejected records and notes)
and log.txt (statistics). The input directory must hold the reference
tables cfop.res, municipio.res, ncm.res and pais.res.

Contents
  x64\\corvella.dll        64-bit DLL (C calling convention)
  x86\\corvella.dll        32-bit DLL (__stdcall, plain export names)
  x64\\, x86\\ corvella.dll.a  import libraries for MinGW / GCC
  x64\\, x86\\ corvella.lib    import libraries for Microsoft Visual C++
  x64\\, x86\\ corvella.exe    the command line: an FCI file from a spreadsheet
                          (.xlsx, .ods or CSV) and the company's data,
                          see docs\\cli.md
  x64\\, x86\\ corvella-demo.exe
                          the demo window: a button for every function of
                          the DLL beside it, called with sample values;
                          see docs\\demo.md
  include\\corvella.h      the C header (declares every export)
  pascal\\corvella.pas     unit for Delphi and Free Pascal
  python\\corvella.py      ctypes binding
  csharp\\Corvella.cs      C# (.NET) declarations of every export
  vb\\Corvella.bas         VB6 / VBA module (Declare ... Lib "corvella.dll")
  reference\\            the four reference tables Inicia_FCI needs, with
                          their SOURCES.md
  docs\\                 the documentation
  LICENSE.txt             MIT licence
  licenses\\             the licences of zlib, minizip, expat, pugixml and
                          libxlsxwriter, which corvella.exe carries to read
                          workbooks and invoices and to write workbooks

The DLLs need nothing but Windows' own system DLLs. Put the one that
matches your program's bitness next to the program's .exe.

Text arguments are 8-bit strings in the Windows-1252 code page; a NULL
pointer is read as an empty text. Writers return 0 (written) or -1
(rejected, or no session open); validators return one byte, 1 or 0.
Messages are shown in a message box unless the program routes them
elsewhere with Define_Mensagens_FCI.

Making an FCI file from a spreadsheet (no programming)
  x64\\corvella.exe generate items.csv --company company.ini --input reference --output out
  (docs\\cli.md describes the columns, the company file and every option)

Building a C or C++ program
  MinGW:  gcc app.c -Iinclude x64\\corvella.dll.a
  MSVC:   cl app.c /Iinclude x64\\corvella.lib
EOF

(cd "$output_root" && rm -f "$name.zip" && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "Windows release: $release (and $output_root/$name.zip)"
