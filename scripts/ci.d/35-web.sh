#!/usr/bin/env bash
# The browser page: builds the library and the command line for WebAssembly
# and drives the page in headless Chromium (web/tests/page_test.py): its
# downloads equal the Linux command line's files byte for byte, a bad
# spreadsheet shows its line and column, and no request leaves the page.
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
# Debian's Python, which has Debian's Selenium.
/usr/bin/python3 web/tests/page_test.py --site build/web/web/site --cli build/all/cli/corvella
