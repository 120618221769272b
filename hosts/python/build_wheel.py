#!/usr/bin/env python3
"""Builds the wheel of the Python package `corvella`: the Pythonic layer
(hosts/python/wheel/corvella/__init__.py), the ctypes binding
(hosts/python/corvella.py, as corvella.binding) and the library it loads,
for one platform. The version is the project's (CMakeLists.txt).

Usage: build_wheel.py --library FILE --platform linux_x86_64|win_amd64|win32 --out DIR [--strip TOOL]
(--strip: the binutils strip for the library's platform, run on a copy.)
"""
import argparse
import base64
import hashlib
import pathlib
import re
import shutil
import subprocess
import tempfile
import zipfile

SOURCE = pathlib.Path(__file__).resolve().parents[2]
LIBRARY_NAME = {"linux_x86_64": "libcorvella.so.3", "win_amd64": "corvella.dll", "win32": "corvella.dll"}


def project_version():
    text = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"project\(Corvella VERSION ([0-9.]+)", text).group(1)


def record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d" % (name, digest, len(data))


def stripped(library, strip):
    """The library's bytes, without symbols and debug sections when strip is given."""
    if not strip:
        return pathlib.Path(library).read_bytes()
    with tempfile.TemporaryDirectory() as work:
        copy = pathlib.Path(work) / "library"
        shutil.copyfile(library, copy)
        subprocess.run([strip, "--strip-unneeded", str(copy)], check=True)
        return copy.read_bytes()


def build(library, platform, out, strip=None):
    version = project_version()
    dist_info = "corvella-%s.dist-info" % version
    files = {
        "corvella/__init__.py": (SOURCE / "hosts/python/wheel/corvella/__init__.py").read_bytes(),
        "corvella/binding.py": (SOURCE / "hosts/python/corvella.py").read_bytes(),
        "corvella/py.typed": b"",
        "corvella/" + LIBRARY_NAME[platform]: stripped(library, strip),
        dist_info + "/METADATA": (
            "Metadata-Version: 2.1\nName: corvella\nVersion: %s\n"
            "Summary: Writes the Brazilian FCI tax file (Ficha de Conteudo de Importacao)\n"
            "License: MIT\nRequires-Python: >=3.8\n" % version).encode(),
        dist_info + "/WHEEL": (
            "Wheel-Version: 1.0\nGenerator: corvella build_wheel.py\nRoot-Is-Purelib: false\n"
            "Tag: py3-none-%s\n" % platform).encode(),
        dist_info + "/top_level.txt": b"corvella\n",
        dist_info + "/LICENSE": (SOURCE / "LICENSE").read_bytes(),
    }
    record = [record_line(name, data) for name, data in files.items()] + [dist_info + "/RECORD,,"]
    files[dist_info + "/RECORD"] = ("\n".join(record) + "\n").encode()
    out = pathlib.Path(out)
    out.mkdir(parents=True, exist_ok=True)
    wheel = out / ("corvella-%s-py3-none-%s.whl" % (version, platform))
    with zipfile.ZipFile(wheel, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in files.items():
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.external_attr = (0o755 if name.endswith((".so.3", ".dll")) else 0o644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)
    return wheel


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--library", required=True)
    parser.add_argument("--platform", required=True, choices=sorted(LIBRARY_NAME))
    parser.add_argument("--out", required=True)
    parser.add_argument("--strip")
    args = parser.parse_args()
    print(build(args.library, args.platform, args.out, args.strip))


if __name__ == "__main__":
    main()
