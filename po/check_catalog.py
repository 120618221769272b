#!/usr/bin/env python3
"""Checks the message catalogs against the messages the code marks.

Every message marked with Tr() or TrLater() in cli/src must have a
translation in each po/<language>.po, neither fuzzy nor empty; each
translation keeps the placeholders {1}, {2}... of its message and the blanks
and line breaks at its ends; msgfmt --check accepts the file.

    check_catalog.py SOURCE_DIR            check (exit 1 naming each fault)
    check_catalog.py SOURCE_DIR --update   write po/corvella.pot from the code
                                           and merge its messages into each .po
"""
import collections
import pathlib
import re
import subprocess
import sys
import tempfile

import polib

PLACEHOLDER = re.compile(r"\{\d+\}")


def extract(source: pathlib.Path, pot: pathlib.Path) -> None:
    files = sorted(str(p.relative_to(source)) for p in (source / "cli" / "src").rglob("*")
                   if p.suffix in (".cpp", ".h"))
    # The messages fill {1}, {2}...: none is a printf format, whatever "%"
    # it holds.
    subprocess.run(["xgettext", "--language=C++", "--from-code=UTF-8", "-k", "--keyword=Tr",
                    "--keyword=TrLater", "--flag=Tr:1:no-c-format", "--flag=TrLater:1:no-c-format",
                    "--no-wrap", "--sort-by-file", "--package-name=corvella",
                    "--output=" + str(pot), *files], cwd=source, check=True)


def edges(text: str) -> tuple:
    return (text[: len(text) - len(text.lstrip())], text[len(text.rstrip()):])


def faults(po_path: pathlib.Path, pot_path: pathlib.Path) -> list:
    found = []
    check = subprocess.run(["msgfmt", "--check", "--output-file=/dev/null", str(po_path)],
                           capture_output=True, text=True)
    if check.returncode != 0:
        found.append(f"msgfmt --check refuses it: {check.stderr.strip()}")
    catalog = {entry.msgid: entry for entry in polib.pofile(str(po_path))}
    for wanted in polib.pofile(str(pot_path)):
        entry = catalog.get(wanted.msgid)
        where = f"{wanted.occurrences[0][0]}:{wanted.occurrences[0][1]}" if wanted.occurrences else "?"
        if entry is None or entry.obsolete or not entry.msgstr:
            found.append(f"no translation for {wanted.msgid!r} ({where})")
            continue
        if "fuzzy" in entry.flags:
            found.append(f"fuzzy translation of {wanted.msgid!r} ({where})")
        if collections.Counter(PLACEHOLDER.findall(entry.msgid)) != \
                collections.Counter(PLACEHOLDER.findall(entry.msgstr)):
            found.append(f"placeholders differ in {wanted.msgid!r} -> {entry.msgstr!r}")
        if edges(entry.msgid) != edges(entry.msgstr):
            found.append(f"blanks at the ends differ in {wanted.msgid!r} -> {entry.msgstr!r}")
    return found


def main() -> int:
    source = pathlib.Path(sys.argv[1]).resolve()
    po_dir = source / "po"
    if "--update" in sys.argv[2:]:
        extract(source, po_dir / "corvella.pot")
        for po in sorted(po_dir.glob("*.po")):
            subprocess.run(["msgmerge", "--quiet", "--update", "--no-wrap", "--backup=none", str(po),
                            str(po_dir / "corvella.pot")], check=True)
        return 0
    with tempfile.TemporaryDirectory() as scratch:
        pot = pathlib.Path(scratch) / "corvella.pot"
        extract(source, pot)
        all_faults = []
        for po in sorted(po_dir.glob("*.po")):
            all_faults += [f"{po.name}: {fault}" for fault in faults(po, pot)]
    for fault in all_faults:
        print(fault)
    if not all_faults:
        print("every marked message has a translation")
    return 1 if all_faults else 0


if __name__ == "__main__":
    sys.exit(main())
