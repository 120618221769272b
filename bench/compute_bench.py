#!/usr/bin/env python3
"""corvella compute on many invoices of typical size (8 to 10 KB: 1 to 10
items each, with the taxes, totals, payment and the signature with its
certificate that real ones carry), in a folder and in one ZIP
archive: CPU time and peak memory, against the floor measured in the same
run (bench/read_floor.cpp: the same documents opened and read once, with
one pass over their bytes). Two figures each: the whole command, and the
reading alone (the same run for a company that issued and received none of
the invoices, so that nothing is summed nor written into the working).
Not a test: it prints figures only.

Usage: compute_bench.py BUILD_DIR [--invoices N] [--keep DIR]
"""
import argparse
import pathlib
import random
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

SOURCE = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(SOURCE / "examples" / "compute"))
import make_invoices  # noqa: E402

# A signature's certificate and value are base64: made-up bytes of the
# same length as a real one's.
random.seed(1)
BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
CERTIFICATE = "".join(random.choice(BASE64) for _ in range(1800))
SIGNATURE = "".join(random.choice(BASE64) for _ in range(344))

ITEM_TAXES = """          <PIS>
            <PISAliq><CST>01</CST><vBC>1234.56</vBC><pPIS>1.6500</pPIS><vPIS>20.37</vPIS></PISAliq>
          </PIS>
          <COFINS>
            <COFINSAliq><CST>01</CST><vBC>1234.56</vBC><pCOFINS>7.6000</pCOFINS><vCOFINS>93.83</vCOFINS></COFINSAliq>
          </COFINS>
"""

TOTALS = """      <total>
        <ICMSTot>
          <vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>
          <vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet>
          <vProd>1234.56</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc>
          <vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>20.37</vPIS>
          <vCOFINS>93.83</vCOFINS><vOutro>0.00</vOutro><vNF>1234.56</vNF>
        </ICMSTot>
      </total>
      <transp>
        <modFrete>0</modFrete>
      </transp>
      <pag>
        <detPag><tPag>15</tPag><vPag>1234.56</vPag></detPag>
      </pag>
      <infAdic>
        <infCpl>Documento emitido por empresa ficticia, somente para medir o programa.</infCpl>
      </infAdic>
"""

SIGNATURE_BLOCK = f"""    <Signature xmlns="http://www.w3.org/2000/09/xmldsig#">
      <SignedInfo>
        <CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>
        <SignatureMethod Algorithm="http://www.w3.org/2000/09/xmldsig#rsa-sha1"/>
        <Reference URI="#NFe">
          <Transforms>
            <Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/>
            <Transform Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>
          </Transforms>
          <DigestMethod Algorithm="http://www.w3.org/2000/09/xmldsig#sha1"/>
          <DigestValue>{SIGNATURE[:28]}</DigestValue>
        </Reference>
      </SignedInfo>
      <SignatureValue>{SIGNATURE}</SignatureValue>
      <KeyInfo>
        <X509Data>
          <X509Certificate>{CERTIFICATE}</X509Certificate>
        </X509Data>
      </KeyInfo>
    </Signature>
"""


def invoice(number, items):
    """One sale of the example company with `items` lines, padded as real invoices are."""
    one = make_invoices.invoice(number, make_invoices.COMPANY, make_invoices.CUSTOMER, "6101", 2,
                                ("P-1", "Produto de teste com descricao longa o bastante", "84073490", "",
                                 "UN", "2.0000", "1234.56", 0, ""))
    start, end = one.index("      <det "), one.index("    </infNFe>")
    det = one[start:end].replace("        </imposto>", ITEM_TAXES + "        </imposto>")
    lines = "".join(det.replace('nItem="1"', 'nItem="%d"' % (i + 1)).replace("P-1", "P-%d" % (i % 50))
                    for i in range(items))
    signature_start = one.index("    <Signature")
    signature_end = one.index("  </NFe>")
    return one[:start] + lines + TOTALS + one[end:signature_start] + SIGNATURE_BLOCK + one[signature_end:]


def timed(command, **kwargs):
    result = subprocess.run(["/usr/bin/time", "-f", "@@ %e %U %S %M"] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, **kwargs)
    wall, user, system, peak = re.search(r"@@ (\S+) (\S+) (\S+) (\d+)", result.stderr).groups()
    return float(user) + float(system), int(peak)


def best(runs, command):
    """The least CPU time of a few runs (the machine's noise only adds), and the peak of that run."""
    return min(timed(command) for _ in range(runs))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--invoices", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--keep", help="a folder to write the invoices into and keep")
    args = parser.parse_args()
    build = pathlib.Path(args.build)
    cli, floor_program = build / "cli" / "corvella", build / "bench" / "corvella_read_floor"
    random.seed(1)
    work = pathlib.Path(args.keep) if args.keep else pathlib.Path(tempfile.mkdtemp())
    try:
        notes = work / "notas"
        notes.mkdir(parents=True, exist_ok=True)
        total = 0
        with zipfile.ZipFile(work / "notas.zip", "w", zipfile.ZIP_DEFLATED) as archive:
            for n in range(args.invoices):
                xml = invoice(n + 1, random.randint(1, 10))
                total += len(xml.encode("utf-8"))
                (notes / ("%06d.xml" % n)).write_text(xml, encoding="utf-8")
                archive.writestr("%06d.xml" % n, xml)
        (work / "ficha.csv").write_text("produto;insumo;quantidade\nP-1;I-1;1\n", encoding="utf-8")
        elsewhere = work / "outra-empresa.ini"
        elsewhere.write_text("cnpj = 11.222.333/0001-81\n", encoding="utf-8")
        mb = total / 1e6
        print("%d invoices, %.1f MB of XML (%.1f KB each on average); the least CPU time of %d runs" %
              (args.invoices, mb, total / args.invoices / 1e3, args.runs))
        for label, source in (("folder", notes), ("one ZIP", work / "notas.zip")):
            floor, _ = best(args.runs, [str(floor_program), str(source)])
            print("%s: floor (read once): %.2f s CPU, %.0f MB/s" % (label, floor, mb / floor))
            for what, company in (("compute", SOURCE / "examples" / "company.ini"), ("reading alone", elsewhere)):
                cpu, peak = best(args.runs, [str(cli), "compute", "--month", "2026-10", "--company", str(company),
                                             "--bom", str(work / "ficha.csv"), "--nfe", str(source), "--output",
                                             str(work / "out")])
                print("  %-13s %.2f s CPU, %4.0f MB/s, peak %.1f MiB, %.2f of the floor's speed" %
                      (what + ":", cpu, mb / cpu, peak / 1024, floor / cpu))
    finally:
        if not args.keep:
            shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
