#!/usr/bin/env python3
"""The browser page at scale, in headless Chromium: the time from "Gerar" to
the result for a spreadsheet of 100,000 rows (the rows bench/cli_bench.py
writes), against the native command line on the same file, and the
engine's memory (its WebAssembly heap, which holds the in-memory files).
With --invoices N, the same for "Calcular" on N invoices of typical size
in one ZIP archive (the invoices bench/compute_bench.py writes).

Usage: web_bench.py SITE_DIR CLI [--rows N | --invoices N] [--rounds R]
  (SITE_DIR: build/web/web/site; CLI: build/all/cli/corvella)

Not a test: it prints figures only. Run it with Debian's Python, which has
Debian's Selenium (/usr/bin/python3).
"""
import argparse
import functools
import http.server
import pathlib
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

SOURCE = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(SOURCE / "bench"))
import cli_bench  # noqa: E402  (the rows of the command line's benchmark)
import compute_bench  # noqa: E402  (the invoices of compute's benchmark)
COMPANY = {
    "cnpj": "47.318.562/0001-41", "name": "Metalurgica Vale do Paraiba Ltda.",
    "state_registration": "645.392.118.114", "address": "Avenida Cidade Jardim, 4500",
    "cep": "12233-002", "municipality": "Sao Jose dos Campos", "uf": "SP",
}


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def native_seconds(cli, csv, work):
    company = work / "company.ini"
    company.write_text("".join("%s = %s\n" % item for item in COMPANY.items()), encoding="utf-8")
    out = work / "native"
    subprocess.run(["rm", "-rf", str(out)], check=True)
    started = time.perf_counter()
    subprocess.run([cli, "generate", str(csv), "--company", str(company), "--input",
                    str(SOURCE / "examples" / "reference"), "--output", str(out), "--progress", "never"],
                   check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - started


def open_with_company(browser, url, fields):
    """The page loaded, its engine ready, and the company fields given filled in; its body."""
    browser.get(url)
    body = browser.find_element(By.TAG_NAME, "body")
    while body.get_attribute("data-engine") is None:
        time.sleep(0.05)
    for name in fields:
        field = browser.find_element(By.NAME, name)
        field.clear()
        field.send_keys(COMPANY[name])
    return body


def timed_click(browser, button, result_id):
    """Seconds from the click to the result; the result's exit code."""
    started = time.perf_counter()
    browser.find_element(By.ID, button).click()
    result = browser.find_element(By.ID, result_id)
    while result.get_attribute("data-exit-code") is None:
        time.sleep(0.02)
    return time.perf_counter() - started, result.get_attribute("data-exit-code")


def page_run(browser, url, csv):
    body = open_with_company(browser, url, COMPANY)
    browser.find_element(By.ID, "items-file").send_keys(str(csv))
    seconds, code = timed_click(browser, "generate", "result")
    assert code == "0", browser.find_element(By.ID, "problems").text
    return seconds, int(body.get_attribute("data-last-run-memory"))


def native_compute_seconds(cli, archive, bom, work):
    company = work / "company.ini"
    company.write_text("cnpj = %s\n" % COMPANY["cnpj"], encoding="utf-8")
    out = work / "native-compute"
    subprocess.run(["rm", "-rf", str(out)], check=True)
    started = time.perf_counter()
    subprocess.run([cli, "compute", "--month", "2026-10", "--company", str(company), "--bom", str(bom), "--nfe",
                    str(archive), "--output", str(out), "--progress", "never"], stdout=subprocess.DEVNULL)
    return time.perf_counter() - started


def page_compute(browser, url, archive, bom):
    open_with_company(browser, url, ["cnpj"])
    browser.execute_script("const month = document.getElementById('compute-month'); month.value = '2026-10';"
                           "month.dispatchEvent(new Event('input'));")
    browser.find_element(By.ID, "nfe-files").send_keys(str(archive))
    browser.find_element(By.ID, "bom-file").send_keys(str(bom))
    seconds, code = timed_click(browser, "compute", "compute-result")
    assert code in ("0", "1"), browser.find_element(By.ID, "compute-problems").text
    return seconds


def write_invoices(work, count):
    """count invoices in one ZIP archive, and a bill of materials."""
    import random
    import zipfile
    random.seed(1)
    archive = work / "notas.zip"
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as zip_file:
        for n in range(count):
            zip_file.writestr("%06d.xml" % n, compute_bench.invoice(n + 1, random.randint(1, 10)))
    bom = work / "ficha.csv"
    bom.write_text("produto;insumo;quantidade\nP-1;I-1;1\n", encoding="utf-8")
    return archive, bom


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("cli")
    parser.add_argument("--rows", type=int, default=100000)
    parser.add_argument("--invoices", type=int, help="Calcular on this many invoices instead of Gerar")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=args.site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu"):
        options.add_argument(argument)
    browser = webdriver.Chrome(service=Service(executable_path="/usr/bin/chromedriver"), options=options)
    try:
        with tempfile.TemporaryDirectory() as work:
            work = pathlib.Path(work)
            url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
            if args.invoices:
                archive, bom = write_invoices(work, args.invoices)
                native = [native_compute_seconds(args.cli, archive, bom, work) for _ in range(args.rounds)]
                page = [page_compute(browser, url, archive, bom) for _ in range(args.rounds)]
                print("Calcular against the native command line (wall seconds, medians of %d rounds)" % args.rounds)
                print("%10s %12s %12s %10s" % ("invoices", "native s", "page s", "page/cli"))
                print("%10d %12.2f %12.2f %10.2f" % (args.invoices, statistics.median(native), statistics.median(page),
                                                   statistics.median(page) / statistics.median(native)))
                return 0
            csv = work / "items.csv"
            cli_bench.write_csv(csv, args.rows, cli_bench.ncm_codes())
            url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
            native, page, memory = [], [], []
            for _ in range(args.rounds):
                native.append(native_seconds(args.cli, csv, work))
                seconds, heap = page_run(browser, url, csv)
                page.append(seconds)
                memory.append(heap)
            print("The page against the native command line (wall seconds, medians of %d rounds)" % args.rounds)
            print("%10s %12s %12s %10s %16s" % ("rows", "native s", "page s", "page/cli", "engine heap MiB"))
            print("%10d %12.2f %12.2f %10.2f %16.1f" % (args.rows, statistics.median(native), statistics.median(page),
                                                      statistics.median(page) / statistics.median(native),
                                                      max(memory) / 1048576))
    finally:
        browser.quit()
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
