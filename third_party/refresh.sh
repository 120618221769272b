#!/usr/bin/env bash
# Fetches Debian's zlib, expat, pugixml and libxlsxwriter source packages again (apt-get source, from
# the configured mirror's deb-src entries), checks them against the checksums
# in README.md, and copies the files the build uses over the ones here.
# A different checksum stops the copy: review the update, then write the new
# checksums into README.md and run again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get source --download-only zlib expat pugixml libxlsxwriter >/dev/null
sums=$(sed -n '/^```$/,/^```$/p' "$here/README.md" | grep -E '^[0-9a-f]{64}  ')
if ! sha256sum --check --quiet <<<"$sums"; then
  echo "refresh: the sources differ from README.md's checksums; the new ones are:" >&2
  sha256sum ./*.dsc ./*.tar.* >&2
  exit 1
fi
# The few comment lines this project words its own way (README.md, "What
# is here"): the same text, the W3C's and the IETF's own names for the
# documents.
reword() {
  sed -i -e 's/^\(   the XML 1\.0 namespaces \)[a-z]*)/\1recommendation)/' \
    -e 's/^\(   the XML\) [a-z]*\.$/\1 1.0 recommendation./' "$here/expat/lib/expat.h"
  sed -i 's/^\(    \/\/       namespaces \)[a-z]*)/\1recommendation)/' "$here/expat/lib/xmlparse.c"
  sed -i 's/^\( and zlib \)[a-z]*\( were written\)/\1formats (RFC 1951, RFC 1950)\2/' "$here/zlib/debian-copyright"
  sed -i -e 's/^\( \*      Deutsch, L\.P\.,\)"DEFLATE Compressed Data Format [A-Za-z]*"\.$/\1 RFC 1951, the DEFLATE compressed data format./' \
    "$here/zlib/deflate.c"
  sed -i -e 's/^\( \* in the deflate\) [a-z]*\.$/\1 format (RFC 1951)./' \
    -e "s/^\\( \\*      Deutsch, L\\.P\\.,\\)\"'Deflate' Compressed Data Format [A-Za-z]*\"\\.\$/\\1 deflate 1.1, the deflate compressed data format./" \
    "$here/zlib/trees.c"
  sed -i 's/(based on XML [a-z]*, Appendix F\.1)/(based on the XML 1.0 recommendation, Appendix F.1)/' "$here/pugixml/pugixml.cpp"
  sed -i 's/\(The Excel 2007\) [a-z]* says that/\1 file format documentation says that/' \
    "$here/libxlsxwriter/include/xlsxwriter/worksheet.h" "$here/libxlsxwriter/src/worksheet.c"
}

for dsc in ./*.dsc; do dpkg-source --no-check -x "$dsc" >/dev/null; done
zlib=$(echo zlib-*/)
expat=$(echo expat-*/)
pugixml=$(echo pugixml-*/)
xlsxwriter=$(echo libxlsxwriter-*/)
(cd "$zlib" && cp LICENSE adler32.c crc32.c crc32.h inffast.c inffast.h inffixed.h inflate.c inflate.h \
  inftrees.c inftrees.h zutil.c zutil.h zlib.h zconf.h gzguts.h deflate.c deflate.h trees.c trees.h "$here/zlib/")
(cd "$zlib/contrib/minizip" && cp ioapi.c ioapi.h unzip.c unzip.h zip.c zip.h iowin32.c iowin32.h crypt.h \
  "$here/zlib/contrib/minizip/")
(cd "$pugixml" && cp src/pugixml.cpp src/pugixml.hpp src/pugiconfig.hpp LICENSE.md "$here/pugixml/")
cp "$pugixml/debian/copyright" "$here/pugixml/debian-copyright"
(cd "$xlsxwriter" && cp src/*.c "$here/libxlsxwriter/src/" && cp include/xlsxwriter.h "$here/libxlsxwriter/include/" &&
  cp include/xlsxwriter/*.h "$here/libxlsxwriter/include/xlsxwriter/" &&
  cp include/xlsxwriter/third_party/{emyg_dtoa,md5,queue,tmpfileplus,tree}.h \
    "$here/libxlsxwriter/include/xlsxwriter/third_party/" &&
  cp third_party/tmpfileplus/tmpfileplus.[ch] "$here/libxlsxwriter/third_party/tmpfileplus/" &&
  cp License.txt "$here/libxlsxwriter/")
cp "$xlsxwriter/debian/copyright" "$here/libxlsxwriter/debian-copyright"
cp "$zlib/debian/copyright" "$here/zlib/debian-copyright"
cp "$expat/expat/COPYING" "$expat/expat/README.md" "$here/expat/"
cp "$expat/debian/copyright" "$here/expat/debian-copyright"
cp "$expat"/expat/lib/*.c "$expat"/expat/lib/*.h "$here/expat/lib/"
reword
echo "refresh: copied; review with git diff"
