#!/usr/bin/env python3
"""The Linux wheel as a Python developer gets it: built, installed with pip
into a fresh virtual environment (no path to the source or build tree), and
used through the Pythonic layer: the example's records written in a
`with corvella.Session(...)` block give the command line's FCI.txt byte for
byte; a refused start and a rejected record behave as documented; the
session ends when the block is left by an exception; a returned file is
read.

Usage: wheel_test.py LIBRARY STRIP
"""
import pathlib
import subprocess
import sys
import tempfile
import textwrap

SOURCE = pathlib.Path(__file__).resolve().parents[2]
library, strip = sys.argv[1], sys.argv[2]

USE = textwrap.dedent(r'''
    import pathlib, sys
    import corvella

    examples, expected = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    assert "corvella" in corvella.__file__ and "site-packages" in corvella.__file__, corvella.__file__
    assert corvella.__version__ == sys.argv[3], corvella.__version__

    # The example's records, as a host writes them (the totals are the library's).
    records = [line.split("|")[1:-1] for line in expected.read_bytes().decode("utf-8").split("\r\n") if line]
    with corvella.Session("out2", examples / "reference") as fci:
        for code, *fields in records:
            if code in ("0000", "0001", "0010"):
                getattr(fci, "record_" + code)(*(f.encode("utf-8") for f in fields))
        fci.record_0990()
        fci.record_5001()
        for code, *fields in records:
            if code == "5020":
                fci.record_5020(*(f.encode("utf-8") for f in fields))
        assert fci.close_blocks()
    assert pathlib.Path("out2/FCI.txt").read_bytes() == expected.read_bytes(), "FCI.txt differs"

    # A start refused raises, naming why.
    try:
        corvella.Session("out3", "missing-folder").start()
        raise AssertionError("no exception")
    except corvella.StartRefused as refused:
        assert "entrada" in str(refused), refused

    # A rejected record is False, with its reasons; leaving by an exception ends the session.
    try:
        with corvella.Session("out4", examples / "reference") as fci:
            assert fci.record_0010("1", "x", "ISENTO", "Rua", "1", "Lugar", "ZZ") is False
            assert any(d.code == "0010" and d.result == -1 for d in fci.diagnostics), fci.diagnostics
            raise KeyError("leaving")
    except KeyError:
        pass
    assert pathlib.Path("out4/log.txt").exists(), "the session did not end"
    with corvella.Session("out5", examples / "reference"):  # a new session opens: the last one ended
        pass

    # A line that cannot be written (the file size limit reached) raises WriteFailed.
    import resource, signal
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    with corvella.Session("out6", examples / "reference") as fci:
        fci.record_0000(*(f.encode("utf-8") for f in records[0][1:]))
        soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
        resource.setrlimit(resource.RLIMIT_FSIZE, (pathlib.Path("out6/FCI.txt").stat().st_size + 10, hard))
        try:
            fci.record_0001(b"a text longer than the ten bytes the file may still grow by")
            raise AssertionError("no exception")
        except corvella.WriteFailed as failed:
            assert "Erro ao tentar escrever" in str(failed), failed
        finally:
            resource.setrlimit(resource.RLIMIT_FSIZE, (soft, hard))

    items = list(corvella.returned_items(examples / "retorno-exemplo.txt"))
    assert len(items) == 20 and items[0].item_code == "MVP-0001", items[:1]
    assert items[0].fci_number == "00000000-0000-4000-8000-000000000001"
    assert corvella.origin_code(items[0].coefficient) == 5 and corvella.origin_code("70,01") == 8
    print("wheel: the Pythonic layer works from the installed wheel")
''')


def main():
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        wheel = subprocess.run([sys.executable, str(SOURCE / "hosts/python/build_wheel.py"), "--library", library,
                                "--platform", "linux_x86_64", "--out", str(work / "dist"), "--strip", strip],
                               check=True, capture_output=True, text=True).stdout.strip()
        subprocess.run(["/usr/bin/python3", "-m", "venv", str(work / "venv")], check=True)
        python = str(work / "venv/bin/python")
        subprocess.run([python, "-m", "pip", "install", "--no-index", "--quiet", wheel], check=True)
        version = [line.split()[2] for line in (SOURCE / "CMakeLists.txt").read_text().splitlines()
                   if line.startswith("project(Corvella VERSION")][0]
        (work / "use.py").write_text(USE)
        (work / "run").mkdir()
        subprocess.run([python, str(work / "use.py"), str(SOURCE / "examples"),
                        str(SOURCE / "cli/tests/fixtures/example-FCI.txt"), version],
                       check=True, cwd=work / "run", env={"PATH": "/usr/bin:/bin"})


if __name__ == "__main__":
    main()
