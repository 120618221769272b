#!/usr/bin/env bash
# Makes MSVC import libraries of a corvella.dll with llvm-dlltool (the short
# import format, which MSVC's linker takes under /safeseh), links the no-CRT
# host with lld-link as Visual C++ would, and runs it under wine.
#
# Usage: build_and_run.sh ARCH DLL DEF WORK [WINE]
#   ARCH x64 or x86; DEF the .def naming the exports (with their @N on x86);
#   WORK a folder for the results; WINE the loader to run the host with
#   (the run is left out when empty).
set -euo pipefail
arch=$1 dll=$2 def=$3 work=$4 wine=${5:-}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$work"
cp "$dll" "$work/corvella.dll"

if [ "$arch" = x86 ]; then
  machine=i386 target=i686-pc-windows-msvc safeseh=/safeseh kill=-k exit_process=ExitProcess@4
else
  machine=i386:x86-64 target=x86_64-pc-windows-msvc safeseh= kill= exit_process=ExitProcess
fi
llvm-dlltool -m "$machine" $kill -d "$def" -D corvella.dll -l "$work/corvella.lib"
printf 'LIBRARY kernel32.dll\nEXPORTS\n    %s\n' "$exit_process" >"$work/kernel32.def"
llvm-dlltool -m "$machine" $kill -d "$work/kernel32.def" -D kernel32.dll -l "$work/kernel32.lib"

clang --target="$target" -ffreestanding -fno-stack-protector -O1 -Wall -Werror -I"$source_dir/include" \
  -c "$source_dir/hosts/msvc/msvc_host.c" -o "$work/msvc_host.obj"
lld-link /nologo /nodefaultlib /entry:HostEntry /subsystem:console $safeseh \
  "$work/msvc_host.obj" "$work/corvella.lib" "$work/kernel32.lib" /out:"$work/msvc_host.exe"

if [ -n "$wine" ]; then
  (cd "$work" && timeout 300 "$wine" msvc_host.exe)
fi
