"""The library's exports are listed once, in library/corvella.def; every other
list of them (the shared library's symbol table, the C header, the Windows
host's and the demo's table, generated from it, the Python and Pascal
bindings) must name exactly those.

Usage: export_list_test.py SOURCE_DIR SHARED_LIBRARY GENERATED_EXPORTS_HEADER
"""

import pathlib
import re
import subprocess
import sys
import unittest

SOURCE = pathlib.Path(sys.argv[1])
LIBRARY = sys.argv[2]
GENERATED_TABLE = pathlib.Path(sys.argv[3])


def def_file_exports():
    text = (SOURCE / "library/corvella.def").read_text()
    names = text.split("EXPORTS", 1)[1].split()
    return names


EXPORTS = def_file_exports()


class ExportList(unittest.TestCase):
    def test_def_file_lists_each_export_once(self):
        self.assertEqual(len(EXPORTS), len(set(EXPORTS)))
        self.assertIn("Define_Diagnosticos_FCI", EXPORTS)

    def test_shared_library_exports_exactly_the_def_file(self):
        out = subprocess.run(["nm", "-D", "--defined-only", LIBRARY], check=True, capture_output=True,
                             text=True).stdout
        functions = {line.split()[-1] for line in out.splitlines() if line.split()[1:2] == ["T"]}
        self.assertEqual(functions, set(EXPORTS))

    def test_header_declares_every_export(self):
        header = (SOURCE / "include/corvella.h").read_text()
        declared = set(re.findall(r"CORVELLA_API\s+[\w\s\*]+?CORVELLA_CALL\s+(\w+)\s*\(", header))
        self.assertEqual(declared, set(EXPORTS))

    def test_generated_binding_table_follows_the_def_file(self):
        table = GENERATED_TABLE.read_text()
        self.assertEqual(re.findall(r"X\((\w+)\)", table), EXPORTS)
        for user in ("hosts/windows/corvella_api.h", "demo/form/library_functions.h"):
            self.assertIn('#include "corvella_exports.h"', (SOURCE / user).read_text(), user)

    def test_python_binding_declares_every_export(self):
        module = (SOURCE / "hosts/python/corvella.py").read_text()
        declared = set(re.findall(r'_declare\(library, "(\w+)"', module))
        for table in ("_WRITERS", "_VALIDATORS"):
            body = re.search(table + r" = \{(.*?)\}", module, re.S).group(1)
            declared |= set(re.findall(r'"(\w+)":', body))
        self.assertEqual(declared, set(EXPORTS))

    def test_pascal_binding_declares_every_export(self):
        unit = (SOURCE / "hosts/pascal/corvella.pas").read_text(encoding="latin-1")
        self.assertEqual(set(re.findall(r"external CorvellaLibrary name '(\w+)'", unit)), set(EXPORTS))


    def test_csharp_declarations_name_every_export(self):
        source = (SOURCE / "hosts/csharp/Corvella.cs").read_text()
        self.assertEqual(sorted(re.findall(r"static extern [\w]+ (\w+)\(", source)), sorted(EXPORTS))

    def test_vb_module_declares_every_export_in_both_branches(self):
        module = (SOURCE / "hosts/vb/Corvella.bas").read_text(encoding="latin-1")
        vba7, classic = module.split("#Else")
        for branch in (vba7, classic):
            declared = re.findall(r"Declare (?:PtrSafe )?(?:Function|Sub) (\w+) Lib", branch)
            self.assertEqual(sorted(declared), sorted(EXPORTS))
        # The validators answer one byte; VB's Boolean is two.
        for line in module.splitlines():
            if re.search(r"Function v\w+ Lib", line):
                self.assertTrue(line.endswith("As Byte"), line)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
