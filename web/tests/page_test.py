#!/usr/bin/env python3
"""The browser page in a real browser (headless Chromium through Selenium):
the company form filled in, a spreadsheet uploaded, "Gerar" pressed, the files
downloaded and compared with what the command line writes for the same data;
a bad spreadsheet shows its line and column; the company data survives a
reload; and after the page has loaded, no request leaves it.

Usage: page_test.py --site BUILT_SITE_DIR --cli PATH_TO_corvella [unittest args]
"""
import argparse
import functools
import http.server
import json
import re
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

import openpyxl
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.select import Select

SOURCE = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "web"))
import serve as site_server  # noqa: E402  (the site's headers)
EXAMPLES = SOURCE / "examples"
FIXTURES = SOURCE / "cli" / "tests" / "fixtures"
ARGS = None
TIMEOUT = 120

# The example company file's values, as a user types them into the form.
COMPANY = {
    "cnpj": "47.318.562/0001-41",
    "name": "Metalúrgica Vale do Paraíba Indústria e Comércio Ltda.",
    "state_registration": "645.392.118.114",
    "address": "Avenida Cidade Jardim, 4.500 – Galpão 3, Jardim Satélite",
    "cep": "12233-002",
    "municipality": "São José dos Campos",
    "uf": "SP",
    "layout": "1.0",
}


SITE_HOST = "corvella.test"

# The browser's own services (updates, hints, form filling, reports...) off.
# Some still call home over HTTPS (sign-in, hints) at moments of their own;
# those connections, to the browser maker's domains only, are not counted as
# the page's. The page and its worker could not reach them anyway: both are
# served with policies that forbid every connection (web/serve.py).
BROWSER_SERVICE_DOMAINS = (".google.com", ".googleapis.com", ".gstatic.com", ".gvt1.com", ".gvt2.com")
BROWSER_QUIET = (
    "--disable-background-networking", "--disable-component-update", "--disable-domain-reliability",
    "--disable-client-side-phishing-detection", "--disable-sync", "--disable-default-apps", "--no-first-run",
    "--no-pings", "--metrics-recording-only",
    "--disable-features=AutofillServerCommunication,OptimizationHints,OptimizationHintsFetching,"
    "OptimizationGuideModelDownloading,OptimizationTargetPrediction,Translate,MediaRouter,"
    "CertificateTransparencyComponentUpdater,InterestFeedContentSuggestions",
)


class RecordingProxy(http.server.SimpleHTTPRequestHandler):
    """The browser's only way out: every request of the page and of its
    worker comes here (the browser is told to use this as its proxy), is
    recorded, and is answered from the built site for the site's host and
    refused for any other."""

    requests = []

    def log_message(self, *args):
        pass

    def end_headers(self):
        # Every load asks again: nothing comes from the browser's cache.
        self.send_header("Cache-Control", "no-store")
        # The headers the site is served with (web/serve.py), the worker's
        # policy that forbids connections among them.
        self.send_header("Content-Security-Policy", site_server.policy_for(self.path))
        super().end_headers()

    def do_CONNECT(self):
        host = self.path.rsplit(":", 1)[0]
        if not host.endswith(BROWSER_SERVICE_DOMAINS):
            self.requests.append("CONNECT " + self.path)
        self.send_error(502)

    def do_GET(self):
        self.requests.append(self.path)
        url = urllib.parse.urlsplit(self.path)
        if url.hostname != SITE_HOST:
            self.send_error(502)
            return
        self.path = url.path
        super().do_GET()

    do_HEAD = do_GET

    def do_POST(self):
        self.requests.append("POST " + self.path)
        self.send_error(502)


def serve(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(RecordingProxy, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# The browser's language: the page speaks Portuguese whatever it is, and
# log.txt writes its numbers as this language does.
BROWSER_LANGUAGE = "pt-BR"


def command_line_files(csv, work, encoding="utf8", extra=()):
    """What corvella generate writes for the example company and csv, run
    from the spreadsheet's folder (as the page names it: by its name alone)
    on a Brazilian machine."""
    out = work / ("cli-" + encoding)
    run = subprocess.run([str(pathlib.Path(ARGS.cli).resolve()), "generate", csv.name, "--company", str(EXAMPLES / "company.ini"), "--input",
                          str(EXAMPLES / "reference"), "--output", str(out), "--encoding", encoding,
                          "--progress", "never", *extra], capture_output=True, cwd=csv.parent,
                         env={"PATH": "/usr/bin:/bin", "LC_ALL": "pt_BR.UTF-8"})
    return run.returncode, out


def contrast(first, second):
    """The contrast ratio of two CSS rgb() colours (WCAG 2.1)."""
    def luminance(colour):
        red, green, blue = (int(part) / 255 for part in re.findall(r"\d+", colour)[:3])
        linear = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in (red, green, blue)]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    lighter, darker = sorted((luminance(first), luminance(second)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def workbook_cells(path):
    """Every sheet's rows of values, by the sheet's name."""
    book = openpyxl.load_workbook(path, read_only=True)
    return {sheet.title: list(sheet.iter_rows(values_only=True)) for sheet in book.worksheets}


def wait_until(condition, what):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = serve(ARGS.site)
        cls.url = "http://%s/index.html" % SITE_HOST
        cls.downloads = pathlib.Path(tempfile.mkdtemp(prefix="corvella-downloads-"))
        options = webdriver.ChromeOptions()
        options.binary_location = ARGS.chromium
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1200,1600",
                         "--lang=" + BROWSER_LANGUAGE,
                         *BROWSER_QUIET,
                         "--proxy-server=http://127.0.0.1:%d" % cls.server.server_address[1],
                         "--proxy-bypass-list=<-loopback>"):
            options.add_argument(argument)
        options.add_experimental_option("prefs", {"download.default_directory": str(cls.downloads),
                                                  "download.prompt_for_download": False,
                                                  "intl.accept_languages": BROWSER_LANGUAGE})
        cls.browser = webdriver.Chrome(service=Service(executable_path=ARGS.chromedriver), options=options)
        cls.browser.execute_cdp_cmd("Page.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": str(cls.downloads)})

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.downloads, ignore_errors=True)

    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="corvella-page-"))
        for old in self.downloads.iterdir():
            old.unlink()
        self.open_page()

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    # The page as a user works it.
    def element(self, id_or_name, by=By.ID):
        return self.browser.find_element(by, id_or_name)

    def open_page(self):
        self.browser.get(self.url)
        wait_until(lambda: self.element("body", By.TAG_NAME).get_attribute("data-engine") in ("ready", "failed"),
                   "the engine")
        self.assertEqual(self.element("body", By.TAG_NAME).get_attribute("data-engine"), "ready")

    def fill_company(self, values=COMPANY):
        for name, value in values.items():
            field = self.element(name, By.NAME)
            field.clear()
            field.send_keys(value)

    def generate(self, csv, encoding="utf8"):
        Select(self.element("encoding", By.NAME)).select_by_value(encoding)
        self.element("items-file").send_keys(str(csv))
        self.browser.execute_script("document.getElementById('result').removeAttribute('data-exit-code')")
        self.element("generate").click()
        code = wait_until(lambda: self.element("result").get_attribute("data-exit-code"), "the result")
        return int(code)

    def download_text(self, name):
        return self.download(name).decode("cp1252")

    def download(self, name):
        self.element("download-" + name.replace(".", "-")).click()
        target = self.downloads / name
        wait_until(lambda: target.exists() and not list(self.downloads.glob("*.crdownload")), "the download")
        return target.read_bytes()

    # The cases.
    def test_example_downloads_equal_the_command_lines_files(self):
        for encoding in ("utf8", "cp1252"):
            with self.subTest(encoding=encoding):
                self.open_page()
                self.fill_company()
                code, cli_out = command_line_files(EXAMPLES / "items.csv", self.work, encoding)
                self.assertEqual(self.generate(EXAMPLES / "items.csv", encoding), code)
                self.assertEqual(self.download("FCI.txt"), (cli_out / "FCI.txt").read_bytes())
                self.assertEqual(self.download("log.txt"), (cli_out / "log.txt").read_bytes())
                self.assertIn("itens gravados: 20, rejeitados: 0", self.element("summary").text)
                self.assertIn("0,00%", self.download_text("log.txt"), "a Brazilian browser's decimal comma")
                # fci-itens.xlsx, offered before the CSV: the command line's cells, every code a text cell.
                links = [link.get_attribute("id") for link in
                         self.browser.find_elements(By.CSS_SELECTOR, "#downloads a")]
                self.assertLess(links.index("download-fci-itens-xlsx"), links.index("download-fci-itens-csv"))
                self.download_from("download-", "fci-itens.xlsx")
                self.assertEqual(workbook_cells(self.downloads / "fci-itens.xlsx"),
                                 workbook_cells(cli_out / "fci-itens.xlsx"))
                sheet = openpyxl.load_workbook(self.downloads / "fci-itens.xlsx", read_only=True).worksheets[0]
                rows = list(sheet.iter_rows(min_row=2))
                self.assertEqual(len(rows), 20)
                for row in rows:
                    codes = [row[column] for column in (0, 1, 2) if row[column].value is not None]
                    self.assertEqual([cell.data_type for cell in codes], ["s"] * len(codes))
                    self.assertEqual(row[7].data_type, "n")
                self.assertEqual(rows[0][2].value, "7891234010018")
                self.assertFalse(self.element("problems").is_displayed())
                # The worker reported the progress through to the end of the writing.
                self.assertEqual(self.element("body", By.TAG_NAME).get_attribute("data-last-progress"),
                                 "writing 100")
                for old in self.downloads.iterdir():
                    old.unlink()

    def test_workbook_is_read_directly_with_a_choice_of_sheet(self):
        workbooks = SOURCE / "cli" / "tests" / "fixtures" / "workbooks"
        for name in ("items.xlsx", "items.ods"):
            with self.subTest(workbook=name):
                self.open_page()
                self.fill_company()
                workbook = self.work / name
                shutil.copy(workbooks / name, workbook)
                self.element("items-file").send_keys(str(workbook))
                wait_until(lambda: self.element("body", By.TAG_NAME).get_attribute("data-sheets") == "2",
                           "the list of sheets")
                choice = Select(self.element("sheet"))
                self.assertEqual([option.text for option in choice.options], ["Itens", "Data"])
                # The first sheet, as chosen by default: the command line's bytes.
                code, cli_out = command_line_files(workbook, self.work / "first")
                self.assertEqual(code, 0)
                self.assertEqual(self.generate(workbook), code)
                self.assertEqual(self.download("FCI.txt"), (cli_out / "FCI.txt").read_bytes())
                self.element("notes-title").click()
                self.assertIn("coeficientes formatados como porcentagem", self.element("notes").text)
                for old in self.downloads.iterdir():
                    old.unlink()
                # The other sheet, chosen: what the command line says of it.
                choice.select_by_visible_text("Data")
                code, _ = command_line_files(workbook, self.work / "second", extra=("--sheet", "Data"))
                self.browser.execute_script(
                    "document.getElementById('result').removeAttribute('data-exit-code')")
                self.element("generate").click()
                page_code = wait_until(lambda: self.element("result").get_attribute("data-exit-code"),
                                       "the result")
                self.assertEqual(int(page_code), code)
                self.assertIn(name + ", aba Data, célula E2 (valor_saida)", self.element("problems").text)

    def test_monthly_cycle_return_and_history_as_the_command_line(self):
        cli = str(pathlib.Path(ARGS.cli).resolve())
        env = {"PATH": "/usr/bin:/bin", "LC_ALL": "pt_BR.UTF-8"}
        shutil.copy(EXAMPLES / "retorno-exemplo.txt", self.work / "retorno-exemplo.txt")
        subprocess.run([cli, "return", "retorno-exemplo.txt", "--output", "ret", "--history", "historico-fci.csv"],
                       cwd=self.work, env=env, check=True, capture_output=True)
        # Step 3 on the page: the returned file, no history yet.
        self.element("returned-file").send_keys(str(self.work / "retorno-exemplo.txt"))
        self.element("read-return").click()
        self.assertEqual(wait_until(lambda: self.element("return-result").get_attribute("data-exit-code"),
                                    "the return's result"), "0")
        self.assertEqual(self.download_from("return-download-", "fci-itens.csv"),
                         (self.work / "ret" / "fci-itens.csv").read_bytes())
        self.download_from("return-download-", "fci-itens.xlsx")
        self.assertEqual(workbook_cells(self.downloads / "fci-itens.xlsx"),
                         workbook_cells(self.work / "ret" / "fci-itens.xlsx"))
        self.assertNotIn("/out/", self.element("return-summary").text, "no path of the engine's own")
        self.assertIn("fci-itens.csv", self.element("return-summary").text)
        history = self.download_from("return-download-", "historico-fci.csv")
        self.assertEqual(history, (self.work / "historico-fci.csv").read_bytes())
        # Step 4: next month with that history: only the items whose band changed, and the new one.
        shutil.copy(EXAMPLES / "items-mes-seguinte.csv", self.work / "items-mes-seguinte.csv")
        code, cli_out = command_line_files(self.work / "items-mes-seguinte.csv", self.work,
                                           extra=("--history", str(self.work / "historico-fci.csv")))
        self.assertEqual(code, 0)
        self.open_page()
        self.fill_company()
        self.element("history-file").send_keys(str(self.downloads / "historico-fci.csv"))
        self.assertEqual(self.generate(self.work / "items-mes-seguinte.csv"), 0)
        fci = self.download("FCI.txt")
        self.assertEqual(fci, (cli_out / "FCI.txt").read_bytes())
        self.assertEqual(fci.count(b"\r\n|5020|"), 2)
        self.assertIn("Deixados de fora", self.element("summary").text)

        # A damaged returned file is refused with its line, and nothing is offered.
        self.open_page()
        (self.work / "damaged.txt").write_bytes(b"|5020|Motor|84073490|\r\n")
        self.element("returned-file").send_keys(str(self.work / "damaged.txt"))
        self.element("read-return").click()
        self.assertEqual(wait_until(lambda: self.element("return-result").get_attribute("data-exit-code"),
                                    "the return's result"), "2")
        self.assertIn("damaged.txt: linha 1: o registro 5020 está incompleto", self.element("return-problems").text)
        self.assertEqual(self.browser.find_elements(By.CSS_SELECTOR, "#return-downloads a"), [])

    def test_files_past_the_engines_limits_are_refused_before_they_are_read(self):
        # A sparse history past the engine's 64 MB: the browser knows its size without reading it.
        history = self.work / "historico-enorme.csv"
        with open(history, "wb") as file:
            file.truncate(65 << 20)
        self.element("returned-file").send_keys(str(EXAMPLES / "retorno-exemplo.txt"))
        self.element("return-history-file").send_keys(str(history))
        self.element("read-return").click()
        message = wait_until(lambda: self.element("engine-state").text, "the refusal")
        self.assertIn("historico-enorme.csv tem 65,0 MB, mais do que a página aceita (64,0 MB)", message)
        self.assertTrue(self.element("return-result").get_attribute("hidden"))
        # The coefficient's files together: a sparse archive of invoices past 512 MB.
        archive = self.work / "notas-enormes.zip"
        with open(archive, "wb") as file:
            file.truncate(513 << 20)
        self.fill_company()
        self.browser.execute_script(
            "const month = document.getElementById('compute-month'); month.value = '2026-10';"
            "month.dispatchEvent(new Event('input'));")
        self.element("nfe-files").send_keys(str(archive))
        self.element("bom-file").send_keys(str(EXAMPLES / "compute" / "ficha-tecnica.csv"))
        self.element("compute").click()
        message = wait_until(lambda: "513,0" in self.element("engine-state").text and self.element("engine-state").text,
                             "the refusal of the invoices")
        self.assertIn("têm 513,0 MB juntas, mais do que a página aceita (512,0 MB)", message)
        self.assertTrue(self.element("compute-result").get_attribute("hidden"))

    def test_computed_items_go_straight_into_generate(self):
        """The example's invoices and bill of materials: the page computes the
        command line's itens.csv, puts it in place of the spreadsheet, and
        Gerar makes the example's FCI file."""
        examples = EXAMPLES / "compute"
        subprocess.run([str(pathlib.Path(ARGS.cli).resolve()), "compute", "--month", "2026-10", "--company",
                        str(EXAMPLES / "company.ini"), "--bom", str(examples / "ficha-tecnica.csv"), "--inputs",
                        str(examples / "insumos.csv"), "--nfe", str(examples / "notas"), "--output",
                        str(self.work / "calculo")], check=True, capture_output=True,
                       env={"PATH": "/usr/bin:/bin", "LC_ALL": "pt_BR.UTF-8"})
        self.fill_company()
        self.browser.execute_script(
            "const month = document.getElementById('compute-month'); month.value = '2026-10';"
            "month.dispatchEvent(new Event('input'));")
        self.element("nfe-files").send_keys("\n".join(str(path) for path in sorted((examples / "notas").glob("*.xml"))))
        self.element("bom-file").send_keys(str(examples / "ficha-tecnica.csv"))
        self.element("inputs-file").send_keys(str(examples / "insumos.csv"))
        self.element("compute").click()
        self.assertEqual(wait_until(lambda: self.element("compute-result").get_attribute("data-exit-code"),
                                    "the computation"), "0")
        self.assertIn("20 de 20 produtos", self.element("compute-summary").text)
        self.assertEqual(self.download_from("compute-download-", "itens.csv"),
                         (self.work / "calculo" / "itens.csv").read_bytes())
        # The working, cell for cell the command line's.
        self.download_from("compute-download-", "calculo-fci.xlsx")
        working = workbook_cells(self.downloads / "calculo-fci.xlsx")
        self.assertEqual(working, workbook_cells(self.work / "calculo" / "calculo-fci.xlsx"))
        self.assertGreater(len(working["Notas"]), 1, "the working has its invoice lines")
        # The computed file is now the spreadsheet of the items.
        self.assertIn("itens.csv", self.element("chosen-file").text)
        self.browser.execute_script("document.getElementById('result').removeAttribute('data-exit-code')")
        self.element("generate").click()
        self.assertEqual(wait_until(lambda: self.element("result").get_attribute("data-exit-code"), "the result"), "0")
        self.assertEqual(self.download("FCI.txt"), (FIXTURES / "example-FCI.txt").read_bytes())

    def download_from(self, prefix, name):
        target = self.downloads / name
        if target.exists():
            target.unlink()
        self.element(prefix + name.replace(".", "-")).click()
        wait_until(lambda: target.exists() and not list(self.downloads.glob("*.crdownload")), "the download")
        return target.read_bytes()

    def test_rejected_item_shows_its_reason_and_erro_txt(self):
        csv = self.work / "itens.csv"
        csv.write_bytes((EXAMPLES / "items.csv").read_bytes() +
                        b"Produto sem NCM valido;99999999;X-1;;UN;10,00;5,00;50,00\n")
        self.fill_company()
        code, cli_out = command_line_files(csv, self.work)
        self.assertEqual(code, 1)
        self.assertEqual(self.generate(csv), 1)
        summary = self.element("summary").text
        self.assertIn("rejeitados: 1", summary)
        self.assertIn("C\u00f3digo do NCM Inv\u00e1lido", summary)
        self.assertEqual(self.download("FCI.txt"), (cli_out / "FCI.txt").read_bytes())
        self.assertEqual(self.download("erro.txt"), (cli_out / "erro.txt").read_bytes())

    def write_items(self, name, *rows):
        """A spreadsheet of the work folder: the header and rows."""
        csv = self.work / name
        header = "descricao;ncm;codigo;gtin;unidade;valor_saida;valor_importado;coeficiente"
        csv.write_text("".join(line + "\n" for line in (header, *rows)), encoding="utf-8")
        return csv

    def test_bad_spreadsheet_names_line_and_column_and_offers_nothing(self):
        csv = self.write_items("planilha.csv", "Motor;84073490;A-1;;UN;100,00;50,00;50,00",
                               "Bomba;8413.70.10;B-2;7,89123E+12;UN;200,00;80,00;40,00")
        self.fill_company()
        self.assertEqual(self.generate(csv), 2)
        problems = self.element("problems").text
        # The page shows the engine's errors as the command line gives them
        # to a program, whatever the words of the catalog: the GTIN's cell,
        # then that nothing was written.
        run = subprocess.run([str(pathlib.Path(ARGS.cli).resolve()), "generate", csv.name, "--company",
                              str(EXAMPLES / "company.ini"), "--input", str(EXAMPLES / "reference"), "--output",
                              str(self.work / "cli-refused"), "--messages", "json"],
                             capture_output=True, cwd=csv.parent, check=False,
                             env={"PATH": "/usr/bin:/bin", "LC_ALL": "pt_BR.UTF-8"})
        self.assertEqual(run.returncode, 2)
        messages = [json.loads(line) for line in run.stderr.decode("utf-8").splitlines()]
        self.assertEqual([(m["level"], m["code"], m.get("file"), m.get("line"), m.get("column"), m.get("field"))
                          for m in messages],
                         [("error", "item", "planilha.csv", 3, 4, "gtin"),
                          ("error", "nothing-written", None, None, None, None)])
        self.assertEqual(problems.split("\n"), [m["text"] for m in messages])
        self.assertNotIn("/in/", problems)
        self.assertEqual(self.browser.find_elements(By.CSS_SELECTOR, "a.download"), [])
        # Nothing was written: no summary, no empty boxes.
        for box in ("summary-box", "warnings-box", "notes-box"):
            self.assertFalse(self.element(box).is_displayed(), box)

    def test_warnings_and_notes_have_their_own_places_and_warnings_txt(self):
        csv = self.write_items("itens.csv", "Motor;84073490;A-1;7891234010019;UN;100,00;50,00;50,00",
                               "Bomba;84137010;B-2;;UN;200,00;80,00;")
        self.fill_company()
        code, cli_out = command_line_files(csv, self.work)
        self.assertEqual(code, 0)
        self.assertEqual(self.generate(csv), 0)
        self.assertFalse(self.element("problems").is_displayed(), "no error: the red box stays closed")
        warnings = self.element("warnings").text
        self.assertIn("itens.csv: linha 2: GTIN 7891234010019: d\u00edgito verificador 9 incorreto", warnings)
        self.assertEqual(self.element("warnings-title").text, "Avisos (1)")
        self.assertEqual(self.element("result-title").text, "Arquivo FCI gerado, com 1 aviso: veja abaixo.")
        self.assertEqual(self.download("avisos.txt"), (cli_out / "warnings.txt").read_bytes())
        self.element("notes-title").click()
        self.assertIn("linha 3: coeficiente calculado como 40,00", self.element("notes").text)
        self.assertIn("avisos: 1", self.element("summary").text)

    def test_many_warnings_are_summed_up_in_a_bounded_box(self):
        rows = ["Motor %d;84073490;A-%d;7891234010019;UN;100,00;50,00;50,00" % (i, i) for i in range(1200)]
        csv = self.write_items("muitos.csv", *rows)
        self.fill_company()
        code, cli_out = command_line_files(csv, self.work)
        self.assertEqual(self.generate(csv), code)
        self.assertEqual(self.element("warnings-title").text, "Avisos (1.200)")
        self.assertIn("com 1.200 avisos", self.element("result-title").text)
        lines = self.element("warnings").text.split("\n")
        self.assertEqual(len(lines), 22)
        self.assertEqual(lines[0], "avisos por tipo: GTIN: 1.200")
        self.assertEqual(lines[-1], "\u2026 e mais 1.180 avisos: todos est\u00e3o no avisos.txt.")
        box = self.element("warnings")
        self.assertLessEqual(box.size["height"], 20 * 16 + 40, "the box's height is bounded")
        self.assertEqual(self.download("avisos.txt"), (cli_out / "warnings.txt").read_bytes())

    def test_refused_company_value_is_shown_at_its_field(self):
        self.fill_company(dict(COMPANY, cnpj="11.222.333/0001-00"))
        self.assertEqual(self.generate(EXAMPLES / "items.csv"), 2)
        field = self.element("cnpj", By.NAME)
        self.assertEqual(field.get_attribute("aria-invalid"), "true")
        self.assertIn("n\u00e3o \u00e9 um CNPJ v\u00e1lido", self.element("error-cnpj").text)
        # In the list of problems too, by the form's name of the field, not the engine's key.
        self.assertIn("CNPJ: \"11222333000100\" n\u00e3o \u00e9 um CNPJ v\u00e1lido", self.element("problems").text)
        self.assertNotIn("cnpj:", self.element("problems").text)
        self.assertIsNone(self.element("name", By.NAME).get_attribute("aria-invalid"))
        # Corrected and run again, the field's error goes away.
        self.fill_company()
        self.assertEqual(self.generate(EXAMPLES / "items.csv"), 0)
        self.assertIsNone(field.get_attribute("aria-invalid"))
        self.assertEqual(self.browser.find_elements(By.CLASS_NAME, "field-error"), [])

    def test_narrow_screens_cut_nothing_and_scroll_nothing_sideways(self):
        """At 400 and 320 pixels (a phone, a tablet held upright) the page is
        one column: the document is as wide as the window, and every visible
        element stays inside its fieldset. The sheet list stays hidden until
        a workbook has several sheets."""
        self.assertEqual(self.browser.execute_script(
            "return getComputedStyle(document.getElementById('sheet-choice')).display"), "none")
        try:
            for width in (400, 320):
                with self.subTest(width=width):
                    self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                                 {"width": width, "height": 900, "deviceScaleFactor": 1,
                                                  "mobile": True})
                    self.open_page()
                    widths = self.browser.execute_script(
                        "return [document.documentElement.scrollWidth, window.innerWidth]")
                    self.assertEqual(widths[0], widths[1], "document width equals window width")
                    sticking_out = self.browser.execute_script("""
                        const out = [];
                        for (const fieldset of document.querySelectorAll('fieldset')) {
                          const box = fieldset.getBoundingClientRect();
                          for (const element of fieldset.querySelectorAll('*')) {
                            if (element.offsetParent === null) continue;
                            const rect = element.getBoundingClientRect();
                            if (rect.right > box.right + 0.5 || rect.left < box.left - 0.5)
                              out.push(element.tagName + '#' + element.id + ' ' + element.textContent.slice(0, 30));
                          }
                        }
                        return out;""")
                    self.assertEqual(sticking_out, [])
        finally:
            self.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_every_control_is_named_and_reached_by_keyboard(self):
        """Read from Chromium's accessibility tree (the DevTools protocol):
        every control has a name; the drop zone is a button that opens the
        file choice with Enter and with Space; a refused company value is
        tied to its field, which gets the focus; the result is announced;
        the fields' borders have 3:1 contrast against white."""
        tree = self.browser.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        unnamed = [node for node in tree if not node.get("ignored")
                   and node.get("role", {}).get("value") in ("button", "textbox", "combobox", "checkbox")
                   and not node.get("name", {}).get("value")]
        self.assertEqual(unnamed, [])
        buttons = {node.get("name", {}).get("value") for node in tree
                   if not node.get("ignored") and node.get("role", {}).get("value") == "button"}
        self.assertIn("Escolha a planilha (.xlsx, .ods ou CSV) ou arraste-a para c\u00e1.", buttons)
        for key in (Keys.ENTER, Keys.SPACE):
            self.browser.execute_script(
                "delete document.body.dataset.chooser;"
                "document.getElementById('items-file').click = () => { document.body.dataset.chooser = 'open'; };")
            self.element("drop-zone").send_keys(key)
            self.assertEqual(self.element("body", By.TAG_NAME).get_attribute("data-chooser"), "open", repr(key))
        self.open_page()
        self.fill_company(dict(COMPANY, cnpj="11.222.333/0001-00"))
        self.assertEqual(self.generate(EXAMPLES / "items.csv"), 2)
        field = self.element("cnpj", By.NAME)
        self.assertEqual(field.get_attribute("aria-describedby"), "error-cnpj")
        self.assertEqual(self.browser.switch_to.active_element, field)
        field_object = self.browser.execute_cdp_cmd(
            "Runtime.evaluate", {"expression": "document.querySelector('input[name=cnpj]')"})["result"]["objectId"]
        node = self.browser.execute_cdp_cmd("Accessibility.getPartialAXTree",
                                            {"objectId": field_object, "fetchRelatives": False})["nodes"][0]
        self.assertIn("n\u00e3o \u00e9 um CNPJ v\u00e1lido", node.get("description", {}).get("value", ""))
        self.assertIn("invalid", [prop["name"] for prop in node.get("properties", [])])
        self.assertEqual(self.element("announcer").get_attribute("textContent"), self.element("result-title").text)
        border = self.browser.execute_script("return getComputedStyle(arguments[0]).borderTopColor", field)
        self.assertGreaterEqual(contrast(border, "rgb(255, 255, 255)"), 3.0, border)

    def test_a_bad_company_and_a_bad_row_are_reported_together(self):
        csv = self.write_items("itens.csv", "Valvula;84818099;V-1;1,2E+12;UN;98,00;44,10;45,00")
        self.fill_company(dict(COMPANY, cnpj="11.222.333/0001-00"))
        self.assertEqual(self.generate(csv), 2)
        self.assertIn("n\u00e3o \u00e9 um CNPJ v\u00e1lido", self.element("error-cnpj").text)
        self.assertIn("itens.csv: linha 2, coluna 4 (gtin)", self.element("problems").text)
        self.assertEqual(self.browser.find_elements(By.CSS_SELECTOR, "#downloads a"), [])

    def test_company_data_is_kept_in_the_browser(self):
        self.fill_company()
        self.browser.refresh()
        self.open_page()
        for name, value in COMPANY.items():
            self.assertEqual(self.element(name, By.NAME).get_attribute("value"), value, name)

    def test_no_request_leaves_the_page_after_it_has_loaded(self):
        RecordingProxy.requests.clear()
        self.open_page()
        loading = list(RecordingProxy.requests)
        # The proxy sees the page's requests and its worker's.
        for name in ("index.html", "files.js", "app.js", "worker.js", "corvella-engine.js"):
            self.assertIn("http://%s/%s" % (SITE_HOST, name), loading)
        RecordingProxy.requests.clear()
        self.fill_company()
        self.generate(EXAMPLES / "items.csv")
        self.download("FCI.txt")
        self.download("log.txt")
        self.assertEqual(RecordingProxy.requests, [])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
