#!/usr/bin/env bash
# The monthly cycle exactly as the README tells it, on the example: this
# month's file, the example returned file into the history, next month's
# file with only the item whose band changed and the new item.
# Usage: readme_cycle.sh CORVELLA SOURCE_DIR
set -euo pipefail
corvella=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp -r "$source_dir/examples" examples

"$corvella" generate examples/items.csv --company examples/company.ini --input examples/reference --output out
"$corvella" return examples/retorno-exemplo.txt --submitted out/FCI.txt --history historico-fci.csv --output retorno
"$corvella" generate examples/items-mes-seguinte.csv --history historico-fci.csv \
  --company examples/company.ini --input examples/reference --output out-seguinte

fail() { echo "readme_cycle: $*" >&2; exit 1; }
[ "$(grep -c '^|5020|' retorno/../out/FCI.txt)" = 20 ] || fail "this month's file lacks items"
[ "$(grep -c ';retornado.$' retorno/fci-itens.csv)" = 20 ] || fail "fci-itens.csv lacks the returned numbers"
[ "$(grep -c '00000000-0000-4000-8000-' historico-fci.csv)" = 20 ] || fail "the history lacks the numbers"
items=$(grep '^|5020|' out-seguinte/FCI.txt | cut -d'|' -f5 | tr '\n' ' ')
[ "$items" = "MVP-0001 MVP-0021 " ] || fail "next month's file has '$items', not the band change and the new item"
grep -q '^MVP-0002;.*;00000000-0000-4000-8000-000000000002;mantido.$' out-seguinte/fci-itens.csv ||
  fail "MVP-0002 (changed within its band) does not keep its number"
echo "readme_cycle: the README's cycle runs"
