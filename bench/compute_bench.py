#!/usr/bin/env python3
"""corvella compute on many invoices: CPU time and peak memory for a folder
of made-up NF-e (1 to 10 items each, about 8 KB on average), and the floor
for the same files: reading them once (cat), as a ratio. Not a test: it
prints figures only.

Usage: compute_bench.py BUILD_DIR [--invoices N]
"""
import argparse
import pathlib
import random
import re
import subprocess
import sys
import tempfile

SOURCE = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(SOURCE / "examples" / "compute"))
import make_invoices  # noqa: E402


def invoice(number, items):
    """One sale of the example company with `items` lines, as the example's invoices are written."""
    one = make_invoices.invoice(number, make_invoices.COMPANY, make_invoices.CUSTOMER, "6101", 2,
                                ("P-1", "Produto de teste com descricao longa o bastante", "84073490", "",
                                 "UN", "2.0000", "1234.56", 0, ""))
    start, end = one.index("      <det "), one.index("    </infNFe>")
    det = one[start:end]
    lines = "".join(det.replace('nItem="1"', 'nItem="%d"' % (i + 1)).replace("P-1", "P-%d" % (i % 50))
                    for i in range(items))
    return one[:start] + lines + one[end:]


def timed(command, **kwargs):
    result = subprocess.run(["/usr/bin/time", "-f", "@@ %e %U %S %M"] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, **kwargs)
    wall, user, system, peak = re.search(r"@@ (\S+) (\S+) (\S+) (\d+)", result.stderr).groups()
    return float(user) + float(system), int(peak)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--invoices", type=int, default=10000)
    args = parser.parse_args()
    cli = pathlib.Path(args.build) / "cli" / "corvella"
    random.seed(1)
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        notes = work / "notas"
        notes.mkdir()
        total = 0
        for n in range(args.invoices):
            xml = invoice(n + 1, random.randint(1, 10))
            total += len(xml)
            (notes / ("%06d.xml" % n)).write_text(xml, encoding="utf-8")
        (work / "ficha.csv").write_text("produto;insumo;quantidade\nP-1;I-1;1\n", encoding="utf-8")
        floor, _ = timed(["sh", "-c", "find %s -name '*.xml' -exec cat {} + > /dev/null" % notes])
        cpu, peak = timed([str(cli), "compute", "--month", "2026-10", "--company",
                           str(SOURCE / "examples" / "company.ini"), "--bom", str(work / "ficha.csv"), "--nfe",
                           str(notes), "--output", str(work / "out")])
        mb = total / 1e6
        print("%d invoices, %.1f MB of XML" % (args.invoices, mb))
        print("floor (read once): %.2f s CPU, %.0f MB/s" % (floor, mb / max(floor, 1e-3)))
        print("compute:           %.2f s CPU, %.0f MB/s, peak %.1f MiB, %.2f of the floor's speed" %
              (cpu, mb / cpu, peak / 1024, floor / cpu))
    return 0


if __name__ == "__main__":
    sys.exit(main())
