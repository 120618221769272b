#!/usr/bin/env python3
"""Writes the example's invoices: made-up NF-e (layout 4.00) of the example
company, Metalúrgica Vale do Paraíba (CNPJ 47.318.562/0001-41), for August
2026, from which `corvella compute --month 2026-10` gives examples/items.csv.
Every company, key and number here is invented; the keys' check digits are
not real ones.

Each item of examples/items.csv is sold once to another state at its output
value (ICMS left at zero, so that the value is the value without taxes).
Its imported value comes from the company's own import entry of one unit of
its input at that customs value; an item without imported content uses a
domestic input of origin 0, bought from a made-up supplier. The bill of
materials (ficha-tecnica.csv) takes one input per product; insumos.csv ties
the supplier's codes to the company's inputs.

Usage: make_invoices.py (writes notas/, ficha-tecnica.csv and insumos.csv
beside itself).
"""
import csv
import pathlib
from xml.sax.saxutils import escape

HERE = pathlib.Path(__file__).resolve().parent
COMPANY = "47318562000141"
CUSTOMER = "33444555000172"  # a made-up customer in another state
SUPPLIER = "11222333000181"  # a made-up supplier in the state


def key(number):
    return ("3526084731856200014155001" + str(100000000 + number)).ljust(43, "0") + "7"


def number_of(text):
    """'18.450,00' -> '18450.00'"""
    return text.replace(".", "").replace(",", ".")


def invoice(number, issuer, recipient, cfop, destination, line):
    code, description, ncm, gtin, unit, quantity, value, origin, customs = line
    tax = ("          <II>\n            <vBC>%s</vBC>\n            <vDespAdu>0.00</vDespAdu>\n"
           "            <vII>0.00</vII>\n            <vIOF>0.00</vIOF>\n          </II>\n" % customs) if customs else ""
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00">
  <NFe xmlns="http://www.portalfiscal.inf.br/nfe">
    <infNFe Id="NFe{key(number)}" versao="4.00">
      <ide>
        <cUF>35</cUF>
        <natOp>{"Compra para industrialização" if cfop.startswith("3") else "Venda de produção do estabelecimento"}</natOp>
        <mod>55</mod>
        <serie>1</serie>
        <nNF>{number}</nNF>
        <dhEmi>2026-08-{10 + number % 18:02d}T09:30:00-03:00</dhEmi>
        <tpNF>{0 if cfop.startswith("3") else 1}</tpNF>
        <idDest>{destination}</idDest>
        <tpAmb>1</tpAmb>
        <finNFe>1</finNFe>
      </ide>
      <emit>
        <CNPJ>{issuer}</CNPJ>
        <xNome>EMPRESA FICTICIA DE EXEMPLO</xNome>
      </emit>
      <dest>
{"        <CNPJ>" + recipient + "</CNPJ>" if recipient else "        <idEstrangeiro>EXEMPLO</idEstrangeiro>"}
        <xNome>DESTINATARIO FICTICIO</xNome>
      </dest>
      <det nItem="1">
        <prod>
          <cProd>{escape(code)}</cProd>
          <cEAN>{gtin or "SEM GTIN"}</cEAN>
          <xProd>{escape(description)}</xProd>
          <NCM>{ncm.replace(".", "")}</NCM>
          <CFOP>{cfop}</CFOP>
          <uCom>{unit}</uCom>
          <qCom>{quantity}</qCom>
          <vUnCom>{value}</vUnCom>
          <vProd>{value}</vProd>
        </prod>
        <imposto>
          <ICMS>
            <ICMS00>
              <orig>{origin}</orig>
              <CST>00</CST>
              <vICMS>0.00</vICMS>
            </ICMS00>
          </ICMS>
          <IPI>
            <cEnq>999</cEnq>
            <IPITrib>
              <vIPI>0.00</vIPI>
            </IPITrib>
          </IPI>
{tax}        </imposto>
      </det>
    </infNFe>
    <Signature xmlns="http://www.w3.org/2000/09/xmldsig#">
      <SignedInfo/>
      <SignatureValue>EXEMPLO</SignatureValue>
    </Signature>
  </NFe>
  <protNFe versao="4.00">
    <infProt>
      <tpAmb>1</tpAmb>
      <chNFe>{key(number)}</chNFe>
      <cStat>100</cStat>
    </infProt>
  </protNFe>
</nfeProc>
"""


def main():
    items = list(csv.reader(open(HERE.parent / "items.csv", encoding="utf-8"), delimiter=";"))[1:]
    notes = HERE / "notas"
    notes.mkdir(exist_ok=True)
    bill = ["produto;insumo;quantidade"]
    links = ["insumo;cnpj_fornecedor;codigo_fornecedor;fator"]
    number = 0
    for description, ncm, code, gtin, unit, output, imported, _ in items:
        number += 1
        sale = (code, description, ncm, gtin, unit, "1.0000", number_of(output), 0, "")
        (notes / f"venda-{code}.xml").write_text(invoice(number, COMPANY, CUSTOMER, "6101", 2, sale), encoding="utf-8")
        number += 1
        input_code = "INS-" + code[4:]
        if number_of(imported) != "0.00":
            entry = (input_code, "Insumo importado de " + code, ncm, "", "UN", "1.0000", number_of(imported), 1,
                     number_of(imported))
            (notes / f"importacao-{input_code}.xml").write_text(invoice(number, COMPANY, "", "3102", 3, entry),
                                                                 encoding="utf-8")
        else:
            supplier_code = "F-" + code[4:]
            purchase = (supplier_code, "Insumo nacional para " + code, ncm, "", "UN", "1.0000", "10.00", 0, "")
            (notes / f"compra-{supplier_code}.xml").write_text(invoice(number, SUPPLIER, COMPANY, "5101", 1, purchase),
                                                               encoding="utf-8")
            links.append(f"{input_code};{SUPPLIER};{supplier_code};")
        bill.append(f"{code};{input_code};1")
    (HERE / "ficha-tecnica.csv").write_text("\n".join(bill) + "\n", encoding="utf-8")
    (HERE / "insumos.csv").write_text("\n".join(links) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
