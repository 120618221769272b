"""Runs the library through the ctypes binding as a Python host would.

Environment: CORVELLA_LIBRARY, the path of the built library;
CORVELLA_DECIMAL, the decimal separator that the environment's regional
settings give the statistics report.
"""

import os
import pathlib
import tempfile
import unittest

import corvella

LIBRARY = corvella.load(os.environ["CORVELLA_LIBRARY"])
DECIMAL = os.environ.get("CORVELLA_DECIMAL", ".").encode("ascii")

CNPJ = "58297038000239"
RULE = b"-" * 53
GUARD_MESSAGE = (b"-0   Fun\xe7\xe3o Inicia_FCI n\xe3o foi chamada antes de chamar uma fun\xe7\xe3o"
                 b" de registro")
REFERENCE_FILES = {
    "cfop.res": [b"CODIGO;DESCRICAO", b"5101;Venda"],
    "municipio.res": [b"CODIGO;MUNICIPIO;UF", b"2927408;Salvador;BA"],
    "ncm.res": [b"CODIGO;DESCRICAO", b"84073490;Motores"],
    "pais.res": [b"CODIGO;DESCRICAO", b"1058;BRASIL"],
}


def crlf(lines):
    return b"".join(line + b"\r\n" for line in lines)


def log_row(code, ok):
    return b"Registro %s\t%d\t0\t0\t0%s00%%\t%d" % (code, ok, DECIMAL, ok)


class CorvellaHostTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.output = pathlib.Path(self.work.name, "out")
        self.input = pathlib.Path(self.work.name, "in")
        self.output.mkdir()
        self.input.mkdir()
        for name, lines in REFERENCE_FILES.items():
            (self.input / name).write_bytes(crlf(lines))
        self.collector = corvella.MessageCollector(LIBRARY)

    def tearDown(self):
        self.collector.close()
        self.work.cleanup()

    def test_complete_file_with_one_item(self):
        fci = LIBRARY
        self.assertEqual(fci.Inicia_FCI(str(self.output), str(self.input)), 0)
        results = [
            fci.Registro0000(CNPJ, "Corvella Teste Ltda", "1.0"),
            fci.Registro0001("Texto padrão"),
            fci.Registro0010(CNPJ, "Corvella Teste Ltda", "ISENTO", "Rua A, 10", "41720-050",
                             "Salvador", "BA"),
            fci.Registro0990(),
            fci.Registro5001(),
            fci.Registro5020("Motor de pistão", "8407.34.90", "MOT-001", None, "UN", "9.123,45",
                             "4567,89", "50,07"),
        ]
        results += [writer() for writer in (fci.Registro5990, fci.Registro9001, fci.Registro9900,
                                            fci.Registro9990, fci.Registro9999)]
        fci.Finaliza_FCI()

        self.assertEqual(results, [0] * 11)
        self.assertEqual(self.collector.messages, [])
        self.assertEqual((self.output / "FCI.txt").read_bytes(), crlf([
            b"|0000|58297038000239|Corvella Teste Ltda|1.0|",
            b"|0001|Texto padr\xe3o|",
            b"|0010|58297038000239|Corvella Teste Ltda|ISENTO|Rua A, 10|41720050|Salvador|BA|",
            b"|0990|4|",
            b"|5001|",
            b"|5020|Motor de pist\xe3o|84073490|MOT-001||UN|9123,45|4567,89|50,07|",
            b"|5990|3|",
            b"|9001|",
            *[b"|9900|%s|1|" % code for code in
              (b"0000", b"0001", b"0010", b"0990", b"5001", b"5020", b"5990", b"9001")],
            b"|9900|9900|11|",
            b"|9900|9990|1|",
            b"|9900|9999|1|",
            b"|9990|14|",
            b"|9999|21|",
        ]))
        self.assertFalse((self.output / "erro.txt").exists())
        codes = [b"0000", b"0001", b"0010", b"0990", b"5001", b"5020", b"5990", b"9001"]
        self.assertEqual((self.output / "log.txt").read_bytes(), crlf([
            b"Estast\xedsticas dos Registros:",
            b"",
            b"REGISTROS\tOK\tOBS\tERROS\t%ERRO\tTOTAL",
            RULE,
            *[log_row(code, 1) for code in codes],
            log_row(b"9900", 10),
            log_row(b"9990", 1),
            log_row(b"9999", 1),
            RULE,
            b"Total\t\t20\t0\t0\t0%s00%%\t20" % DECIMAL,
        ]))

    def test_every_validator_answers_true_or_false(self):
        # One valid and one invalid value per validator: a validator missing
        # from the binding's table, or declared with the wrong result type,
        # gives a wrong answer here.
        cases = [
            ("vCNPJ", (CNPJ,), True),
            ("vCNPJ", ("58297038000238",), False),
            ("vCNPJ", (None,), True),  # the empty text
            ("vCPF", ("52998224725",), True),
            ("vCPF", ("52998224724",), False),
            ("vUF", ("ba",), True),
            ("vUF", (b"ZZ",), False),
            ("vCEP", ("41720050",), True),
            ("vCEP", ("4172005",), False),
            ("vCod_Leiaute", ("1.0",), True),
            ("vCod_Leiaute", ("2.0",), False),
            ("vInd_tipo_transporte", ("9|",), True),
            ("vInd_tipo_transporte", ("7|",), False),
            ("vInd_origem_processo", ("9",), True),
            ("vInd_origem_processo", ("3",), False),
            ("vInd_origem", ("3|",), True),
            ("vInd_origem", ("4|",), False),
            ("vInd_tipo_operacao", ("1",), True),
            ("vInd_tipo_operacao", ("2",), False),
            ("vMovimento", ("0",), True),
            ("vMovimento", ("5",), False),
            ("vInscEst", ("ISENTO", "BA"), True),
        ]
        for name, arguments, expected in cases:
            with self.subTest(name=name, arguments=arguments):
                self.assertIs(getattr(LIBRARY, name)(*arguments), expected)
        self.assertEqual(LIBRARY.Info_Versao(), 307)

    def test_table_validators_look_codes_up_in_a_session(self):
        self.assertEqual(LIBRARY.Inicia_FCI(self.output, self.input), 0)
        try:
            for name, known, unknown in [("vCOD_CFOP", "5101|", "9999|"), ("vCOD_NCM", "84073490|", "84073499|"),
                                         ("vCOD_PAIS", "1058|", "9999|"),
                                         ("vCod_Municipio", "2927408|", "2927409|")]:
                with self.subTest(name=name):
                    self.assertIs(getattr(LIBRARY, name)(known), True)
                    self.assertIs(getattr(LIBRARY, name)(unknown), False)
        finally:
            LIBRARY.Finaliza_FCI()

    def test_folders_are_paths_in_the_file_systems_encoding(self):
        # An accented folder exists on the file system under its UTF-8 name
        # (on Windows, under its ANSI code page name): str, bytes and
        # pathlib paths all reach it.
        accented = pathlib.Path(self.work.name, "sa\u00edda")
        accented.mkdir()
        for given in (str(accented), os.fsencode(accented), accented):
            with self.subTest(given=type(given).__name__):
                self.assertEqual(LIBRARY.Inicia_FCI(given, self.input), 0)
                self.assertEqual(LIBRARY.Registro0001("texto"), 0)
                LIBRARY.Finaliza_FCI()
                self.assertEqual(self.collector.messages, [])
                self.assertEqual((accented / "FCI.txt").read_bytes(), b"|0001|texto|\r\n")

    def test_diagnostics_receive_each_entry_as_written_to_erro_txt(self):
        diagnostics = corvella.DiagnosticsCollector(LIBRARY)
        try:
            self.assertEqual(LIBRARY.Inicia_FCI(str(self.output), str(self.input)), 0)
            self.assertEqual(LIBRARY.Registro0010(CNPJ, "Corvella", "ISENTO", "Rua A", "41720050",
                                                  "Salvador", "ZZ"), -1)
            self.assertEqual(LIBRARY.Registro0001("x" * 160), 0)
            LIBRARY.Finaliza_FCI()
        finally:
            diagnostics.close()
        self.assertEqual([(code, result) for code, result, _ in diagnostics.entries],
                         [(b"0010", -1), (b"0001", 0)])
        written = (self.output / "erro.txt").read_bytes()
        self.assertEqual(b"".join(entry + b"\r\n" for _, _, entry in diagnostics.entries), written)
        self.assertIn(b"-7   Unidade da Federa\xe7\xe3o Inv\xe1lida : ZZ|", diagnostics.entries[0][2])

    def test_calls_without_a_session_report_through_the_handler(self):
        self.assertEqual(LIBRARY.Registro0001("x"), -1)
        self.assertIs(LIBRARY.vCOD_NCM("84073490|"), False)
        self.assertEqual(self.collector.messages, [GUARD_MESSAGE, GUARD_MESSAGE])

    def test_returned_file_gives_each_item_with_its_fci_number(self):
        returned = pathlib.Path(self.work.name, "retorno çã.txt")
        number = "B01F70AF-10BF-4B1F-848C-65FF57F616FE"
        returned.write_bytes(crlf([
            b"|0000|58297038000239|Corvella Teste Ltda|1.0|",
            b"|5020|Motor de pist\xe3o|84073490|MOT-001||UN|9123,45|4567,89|50,07|" + number.lower().encode() + b"|",
            b"|9999|3|",
        ]))
        items = corvella.returned_items(LIBRARY, returned)
        self.assertEqual(items, [{
            "description": b"Motor de pist\xe3o", "ncm": b"84073490", "item_code": b"MOT-001", "gtin": b"",
            "unit": b"UN", "output_value": b"9123,45", "imported_value": b"4567,89", "coefficient": b"50,07",
            "fci_number": number, "line": 2,
        }])
        self.assertEqual(LIBRARY.Origem_FCI(items[0]["coefficient"]), 3)
        self.assertEqual(self.collector.messages, [])

        returned.write_bytes(b"|5020|Motor|84073490|MOT-001|\r\n")
        self.assertIsNone(corvella.returned_items(LIBRARY, returned))
        self.assertEqual(self.collector.messages,
                         [b"Erro. Arquivo de retorno, linha 1: o registro 5020 est\xe1 incompleto (faltam campos do item)."])

    def test_origin_code_follows_the_coefficients_band(self):
        for coefficient, origin in (("40,00", 5), ("40,01", 3), ("70,00", 3), ("70,01", 8), ("x", -1), (None, -1)):
            self.assertEqual(LIBRARY.Origem_FCI(coefficient), origin, coefficient)


if __name__ == "__main__":
    unittest.main()
