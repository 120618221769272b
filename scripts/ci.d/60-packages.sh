#!/usr/bin/env bash
# The Debian packages as a user gets them: packed from the tested tree
# (build/all, configured with prefix /usr), checked by lintian (no errors),
# installed with apt-get (which brings their dependencies), used from the
# installed files alone, and removed again.
#   - corvella generate on the example without --input: the installed
#     reference tables, named in the summary, and the example's FCI.txt;
#   - the example consumer built against libcorvella-dev with CMake
#     (find_package) and with pkg-config, and run;
#   - purged: no file of theirs left.
set -euo pipefail
cd "$(dirname "$0")/../.."
source=$PWD
failures=0
pass() { echo "ok: $*"; }
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

dpkg-query -W -f='${Status}' lintian 2>/dev/null | grep -q "install ok installed" ||
  { export DEBIAN_FRONTEND=noninteractive; apt-get -o DPkg::Lock::Timeout=900 install -y -qq lintian dpkg-dev fakeroot >/dev/null; }
bash scripts/build-packages.sh --from build/all

# The Windows wheels, by their contents: the right DLL in each (the Linux
# wheel is installed and used by ctest's host_python_wheel).
for entry in "win_amd64 pei-x86-64" "win32 pei-i386"; do
  read -r platform format <<<"$entry"
  wheel=$(ls dist/corvella-*-py3-none-"$platform".whl 2>/dev/null || true)
  if [ -z "$wheel" ]; then
    fail "no $platform wheel (the Windows DLLs are built by 20-windows.sh)"
    continue
  fi
  /usr/bin/python3 -m zipfile -e "$wheel" "build/wheel-$platform"
  if objdump -f "build/wheel-$platform/corvella/corvella.dll" | grep -q "file format $format" &&
    grep -qx "Tag: py3-none-$platform" build/wheel-"$platform"/corvella-*.dist-info/WHEEL &&
    [ -s "build/wheel-$platform/corvella/__init__.py" ] && [ -s "build/wheel-$platform/corvella/binding.py" ]; then
    pass "the $platform wheel carries its $format corvella.dll, the binding and the Pythonic layer"
  else
    fail "the $platform wheel lacks its DLL, its tag or its modules"
  fi
done

# Warnings kept (docs/packages.md says why): the changelog closes no Debian
# bug (these are not uploaded to Debian); CPack's postinst also calls
# ldconfig beside the trigger; the demo window has no manual page.
if lintian --fail-on error --tag-display-limit 0 dist/*.deb; then
  pass "lintian reports no error"
else
  fail "lintian reports errors"
fi

export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=900 install -y -qq ./dist/*.deb >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/items.csv examples/company.ini "$work/"
if (cd "$work" && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 corvella generate items.csv --company company.ini \
  --output out >generate.out 2>&1) &&
  cmp -s "$work/out/FCI.txt" cli/tests/fixtures/example-FCI.txt &&
  grep -q "reference tables: /usr/share/corvella/reference (installed)" "$work/generate.out"; then
  pass "the installed corvella writes the example's FCI.txt with the installed tables"
else
  fail "the installed corvella does not write the example's FCI.txt"
  cat "$work/generate.out"
fi
if env -i PATH=/usr/bin:/bin LANG=pt_BR.UTF-8 corvella --help | grep -q "Comandos"; then
  pass "the installed corvella speaks Portuguese with its installed catalog"
else
  fail "the installed corvella has no Portuguese"
fi
[ -s /usr/share/man/man1/corvella.1.gz ] && pass "man page installed" || fail "no man page"

cp -r hosts/package/consumer "$work/consumer"
if cmake -S "$work/consumer" -B "$work/consumer/build" >/dev/null && cmake --build "$work/consumer/build" >/dev/null &&
  "$work/consumer/build/consumer" >/dev/null; then
  pass "the consumer builds with find_package(Corvella) from libcorvella-dev and runs"
else
  fail "the consumer does not build or run with find_package(Corvella)"
fi
# shellcheck disable=SC2046 # pkg-config's flags are words
if cc "$work/consumer/consumer.c" $(pkg-config --cflags --libs corvella) -o "$work/pkg_config_consumer" &&
  "$work/pkg_config_consumer" >/dev/null; then
  pass "the consumer builds with pkg-config from libcorvella-dev and runs"
else
  fail "the consumer does not build or run with pkg-config"
fi

apt-get -o DPkg::Lock::Timeout=900 purge -y -qq corvella-demo corvella libcorvella-dev libcorvella3 >/dev/null
if [ ! -e /usr/share/corvella ] && ! command -v corvella >/dev/null && [ ! -e /usr/include/corvella.h ]; then
  pass "purged without a file left"
else
  fail "files left after the purge"
fi
cd "$source"

if [ "$failures" -ne 0 ]; then
  echo "packages: $failures check(s) failed"
  exit 1
fi
echo "packages: all checks passed"
