#!/usr/bin/env python3
"""corvella generate at scale: time and peak memory for spreadsheets of
100,000 and 1,000,000 rows, against the library session alone for the same
items (corvella_bench's child mode).

Usage: cli_bench.py BUILD_DIR [--rows N,N] [--rounds R]

The CSV rows are the items corvella_bench writes (same fields, NCM codes
taken in turn from examples/reference/ncm.res), so that both sides write the
same FCI lines. Each run is a fresh process; its peak memory is the resident
set /usr/bin/time reports. Not a test: it prints figures only.
"""
import argparse
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile

SOURCE = pathlib.Path(__file__).resolve().parent.parent
REFERENCE = SOURCE / "examples" / "reference"
HEADER = "descricao;ncm;codigo;gtin;unidade;valor_saida;valor_importado;coeficiente\n"


def ncm_codes():
    codes = []
    with open(REFERENCE / "ncm.res", "rb") as table:
        next(table)
        for line in table:
            code = line[:8]
            if code.isdigit():
                codes.append(code.decode())
    return codes


def write_csv(path, rows, codes):
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write(HEADER)
        for i in range(rows):
            out.write("Mercadoria de teste n. %06d - parafuso sextavado de aco inoxidavel M8;%s;ITEM-%07d;"
                      "7891234567895;UN;1234,56;567,89;46,00\n" % (i, codes[i % len(codes)], i))


def timed(command):
    """Runs command under /usr/bin/time; gives (wall s, cpu s, peak KiB)."""
    result = subprocess.run(["/usr/bin/time", "-f", "@@ %e %U %S %M"] + command,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    wall, user, system, peak = re.search(r"@@ (\S+) (\S+) (\S+) (\d+)", result.stderr).groups()
    return float(wall), float(user) + float(system), int(peak)


def library_session(bench, rows, work):
    """CPU seconds of the library session alone, measured by corvella_bench."""
    out = subprocess.run([str(bench), "--child-items", str(rows), "--rounds", "1", "--reference", str(REFERENCE),
                          "--child-output", str(work)], check=True, capture_output=True, text=True).stdout.split()
    return float(out[3])  # start KiB, peak KiB, session wall, session CPU, ...


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rows", default="100000,1000000")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    build = pathlib.Path(args.build)
    cli, bench = build / "cli" / "corvella", build / "bench" / "corvella_bench"
    codes = ncm_codes()
    print("corvella generate against the library session alone (CPU seconds, medians of %d rounds)" % args.rounds)
    print("(the command line with --no-items-workbook: fci-itens.xlsx costs the time in the last column)")
    print("%10s %10s %10s %12s %12s %14s %16s" % ("rows", "cli s", "cli wall s", "cli peak MiB", "library s",
                                                  "cli/library", "+ workbook s"))
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        for rows in [int(n) for n in args.rows.split(",")]:
            csv = work / ("items-%d.csv" % rows)
            write_csv(csv, rows, codes)
            cli_runs, workbook_runs, library_runs = [], [], []
            for _ in range(args.rounds):
                out = work / "out"
                command = [str(cli), "generate", str(csv), "--company", str(SOURCE / "examples" / "company.ini"),
                           "--input", str(REFERENCE), "--output", str(out), "--progress", "never"]
                subprocess.run(["rm", "-rf", str(out)], check=True)
                cli_runs.append(timed(command + ["--no-items-workbook"]))
                subprocess.run(["rm", "-rf", str(out)], check=True)
                workbook_runs.append(timed(command))
                session = work / "session"
                subprocess.run(["rm", "-rf", str(session)], check=True)
                session.mkdir()
                library_runs.append(library_session(bench, rows, session))
            cli_cpu = statistics.median(run[1] for run in cli_runs)
            cli_wall = statistics.median(run[0] for run in cli_runs)
            peak = max(run[2] for run in cli_runs) / 1024
            library = statistics.median(library_runs)
            workbook = statistics.median(run[1] for run in workbook_runs) - cli_cpu
            print("%10d %10.2f %10.2f %12.1f %12.2f %14.2f %16.2f" % (rows, cli_cpu, cli_wall, peak, library,
                                                                      cli_cpu / library, workbook))
            csv.unlink()
    return 0


if __name__ == "__main__":
    sys.exit(main())
