#!/usr/bin/env python3
"""corvella generate on a workbook against the same rows as CSV: wall time,
CPU time and peak memory for .xlsx (written by openpyxl) and, when
LibreOffice is installed, .ods (converted by it from the .xlsx).

Usage: workbook_bench.py BUILD_DIR [--rows N] [--rounds R]

The rows are cli_bench.py's, with the numbers stored as numbers. Not a test:
it prints figures only.
"""
import argparse
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile

import openpyxl

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import cli_bench  # noqa: E402  (the rows and the timing)

SOURCE = cli_bench.SOURCE


def write_xlsx(path, rows, codes):
    workbook = openpyxl.Workbook(write_only=True)
    sheet = workbook.create_sheet("Itens")
    sheet.append(cli_bench.HEADER.strip().split(";"))
    for i in range(rows):
        sheet.append(["Mercadoria de teste n. %06d - parafuso sextavado de aco inoxidavel M8" % i,
                      codes[i % len(codes)], "ITEM-%07d" % i, "7891234567895", "UN", 1234.56, 567.89, 46.0])
    workbook.save(path)


def generate(cli, items, out):
    shutil.rmtree(out, ignore_errors=True)
    return cli_bench.timed([str(cli), "generate", str(items), "--company", str(SOURCE / "examples" / "company.ini"),
                            "--input", str(cli_bench.REFERENCE), "--output", str(out), "--progress", "never"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rows", type=int, default=100000)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    cli = pathlib.Path(args.build) / "cli" / "corvella"
    codes = cli_bench.ncm_codes()
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        files = {"csv": work / "items.csv", "xlsx": work / "items.xlsx"}
        cli_bench.write_csv(files["csv"], args.rows, codes)
        write_xlsx(files["xlsx"], args.rows, codes)
        if shutil.which("soffice"):
            subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://%s/profile" % work,
                            "--convert-to", "ods", "--outdir", str(work), str(files["xlsx"])],
                           check=True, capture_output=True)
            files["ods"] = work / "items.ods"
        print("corvella generate, %d rows (medians of %d rounds)" % (args.rows, args.rounds))
        print("%6s %10s %10s %10s %12s %10s" % ("input", "file MiB", "wall s", "cpu s", "peak MiB", "wall/csv"))
        csv_wall = None
        for kind, path in files.items():
            runs = [generate(cli, path, work / "out") for _ in range(args.rounds)]
            wall = statistics.median(run[0] for run in runs)
            cpu = statistics.median(run[1] for run in runs)
            peak = max(run[2] for run in runs) / 1024
            csv_wall = csv_wall or wall
            print("%6s %10.1f %10.2f %10.2f %12.1f %10.2f" % (kind, path.stat().st_size / 2**20, wall, cpu, peak,
                                                             wall / csv_wall))
    return 0


if __name__ == "__main__":
    sys.exit(main())
