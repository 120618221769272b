// The invoices, tables and runs of the compute tests: NF-e invoices written
// by a small generator that follows the NF-e 4.00 layout (namespace, nfeProc
// with protNFe, the signature element, whitespace as real files have it), a
// bill of materials and the example company.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli_runner.h"
#include "coefficient/decimal.h"
#include "zip_writer.h"

namespace corvella::cli::testing {

namespace fs = std::filesystem;
using coefficient::Decimal;

constexpr const char* kCompany = "47318562000141";   // examples/company.ini
constexpr const char* kSupplier = "11222333000181";  // made up
constexpr const char* kForeign = "";                 // an exporter abroad has no CNPJ

// The amounts are text because NfeXml copies them as they are: a test can give "-1.0000" or a
// character reference that no number type would hold.
struct Line {
    std::string code;
    std::string cfop;
    std::string quantity;
    std::string value;  // vProd
    std::string icms = "0.00";
    std::string ipi = "0.00";
    int origin = 0;
    // Left empty, the line gets no II group at all, rather than one with an empty vBC.
    std::string customs_value;  // II/vBC, for an import entry
    std::string unit = "UN";
};

struct Invoice {
    std::string issuer = kCompany;
    std::string recipient = kSupplier;
    std::string date = "2026-08-14";
    std::vector<Line> lines;
    int destination = 2;  // idDest
    int environment = 1;  // tpAmb
    int purpose = 1;      // finNFe
    std::string status = "100";
    int number = 0;  // its key's number; 0: given by the writer
};

// The parse result is dereferenced unchecked, so text must be a number that Decimal::Parse
// accepts.
inline Decimal D(const char* text) { return *Decimal::Parse(text); }

// Short form of a Line, so that a test's table of lines stays readable. Its parameters follow the
// order of the fields, because the aggregate is filled by position.
inline Line L(std::string code, std::string cfop, std::string quantity, std::string value,
              std::string icms = "0.00", std::string ipi = "0.00", int origin = 0, std::string customs = "",
              std::string unit = "UN") {
    return Line{std::move(code), std::move(cfop), std::move(quantity), std::move(value), std::move(icms),
                std::move(ipi),  origin,          std::move(customs),  std::move(unit)};
}

// Unlike Invoice itself, this asks for the destination each time: the tests pass 3 for an import,
// 2 for a sale to another state and 1 for the supplier's own invoice.
inline Invoice I(std::string issuer, std::string recipient, std::string date, std::vector<Line> lines,
                 int destination, int environment = 1, int purpose = 1, std::string status = "100",
                 int number = 0) {
    return Invoice{std::move(issuer), std::move(recipient), std::move(date),
                   std::move(lines),  destination,          environment,
                   purpose,           std::move(status),    number};
}

// Builds the 44 digits of an access key: 25 fixed ones, nine from 100000000 + number, zeros up to
// 43 and a closing 7. Number 5 gives the fixed part, 100000005, nine zeros and 7. The fixed part
// does not follow the invoice's issuer or date; distinct numbers are what keep keys apart, and the
// nine digits hold for numbers from 0 to 899999999.
inline std::string Key(int number) {
    std::string digits = "3526084731856200014155001" + std::to_string(100000000 + number);
    digits.resize(43, '0');
    return digits + "7";
}

inline std::string NfeXml(const Invoice& invoice, int number) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">\n"
        "  <NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">\n    <infNFe Id=\"NFe" +
        Key(number) +
        "\" versao=\"4.00\">\n      <ide>\n        <cUF>35</cUF>\n        <natOp>Venda</natOp>\n"
        "        <mod>55</mod>\n        <serie>1</serie>\n        <nNF>" +
        std::to_string(number) + "</nNF>\n        <dhEmi>" + invoice.date +
        "T10:15:00-03:00</dhEmi>\n        <tpNF>1</tpNF>\n        <idDest>" +
        std::to_string(invoice.destination) + "</idDest>\n        <tpAmb>" +
        std::to_string(invoice.environment) + "</tpAmb>\n        <finNFe>" + std::to_string(invoice.purpose) +
        "</finNFe>\n      </ide>\n      <emit>\n        <CNPJ>" + invoice.issuer +
        "</CNPJ>\n        <xNome>Emitente</xNome>\n      </emit>\n      <dest>\n" +
        (invoice.recipient.empty() ? "" : "        <CNPJ>" + invoice.recipient + "</CNPJ>\n") +
        "        <xNome>Destinat&#225;rio</xNome>\n      </dest>\n";
    int item = 0;
    // The NCM, the cEAN and the "Peça" description are the same for each line apart from its code,
    // and tests expect these values in the items file. Items are numbered from 1.
    for (const Line& line : invoice.lines) {
        xml += "      <det nItem=\"" + std::to_string(++item) + "\">\n        <prod>\n          <cProd>" +
               line.code + "</cProd>\n          <cEAN>7891234010018</cEAN>\n          <xProd>Pe&#231;a " +
               line.code + "</xProd>\n          <NCM>84073490</NCM>\n          <CFOP>" + line.cfop +
               "</CFOP>\n          <uCom>" + line.unit + "</uCom>\n          <qCom>" + line.quantity +
               "</qCom>\n          <vProd>" + line.value +
               "</vProd>\n        </prod>\n        <imposto>\n          <ICMS>\n            <ICMS00>\n       "
               "       <orig>" +
               std::to_string(line.origin) + "</orig>\n              <CST>00</CST>\n              <vICMS>" +
               line.icms +
               "</vICMS>\n            </ICMS00>\n          </ICMS>\n          <IPI>\n            <IPITrib>\n"
               "              <vIPI>" +
               line.ipi + "</vIPI>\n            </IPITrib>\n          </IPI>\n" +
               (line.customs_value.empty() ? ""
                                           : "          <II>\n            <vBC>" + line.customs_value +
                                                 "</vBC>\n            <vII>0.00</vII>\n          </II>\n") +
               "        </imposto>\n      </det>\n";
    }
    // The key is repeated here and must equal the one in the Id of infNFe. The invoice's status
    // appears nowhere but in this cStat, and the tpAmb here stays 1 whatever the invoice's
    // environment is.
    xml +=
        "    </infNFe>\n    <Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">\n      <SignedInfo/>\n"
        "      <SignatureValue>AAAA</SignatureValue>\n    </Signature>\n  </NFe>\n"
        "  <protNFe versao=\"4.00\">\n    <infProt>\n      <tpAmb>1</tpAmb>\n      <chNFe>" +
        Key(number) + "</chNFe>\n      <cStat>" + invoice.status +
        "</cStat>\n    </infProt>\n  </protNFe>\n</nfeProc>\n";
    return xml;
}

// The event is tied to its invoice by the key alone, so number must be the one the invoice was
// written with. A test that cancels invoices can set Invoice::number to know it.
inline std::string CancellationXml(int number) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<procEventoNFe "
           "xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
           "versao=\"1.00\">\n  <evento versao=\"1.00\">\n    <infEvento Id=\"ID110111" +
           Key(number) + "01\">\n      <chNFe>" + Key(number) +
           "</chNFe>\n      <tpEvento>110111</tpEvento>\n    </infEvento>\n  </evento>\n  <retEvento "
           "versao=\"1.00\">\n"
           "    <infEvento>\n      <tpEvento>110111</tpEvento>\n      <cStat>135</cStat>\n    </infEvento>\n"
           "  </retEvento>\n</procEventoNFe>\n";
}

// A folder of invoices and the run's files.
class Compute : public ::testing::Test {
  public:
    void Add(const Invoice& invoice) {
        fs::create_directories(notes());
        // An explicit number leaves the counter where it is, so it should lie beyond those the
        // counter will reach: the first automatic invoice gets 1, and an explicit 1 beside it
        // would repeat its key.
        const int number = invoice.number != 0 ? invoice.number : ++numbers_;
        // File names count separately from keys. A test that empties the folder can reset files_
        // to get nota-1.xml again while the keys go on rising.
        WriteBytes(notes() / ("nota-" + std::to_string(++files_) + ".xml"), NfeXml(invoice, number));
    }
    // An import entry of the company's own (CFOP 3.102): its customs value.
    void Import(const std::string& input, const std::string& quantity, const std::string& customs,
                const std::string& date = "2026-08-05") {
        // The customs value is written twice, as the line's vProd and as its II/vBC, with origin 1
        // and destination 3. A test that needs the two to differ builds the invoice through Add.
        Add(I(kCompany, kForeign, date, {L(input, "3102", quantity, customs, "0.00", "0.00", 1, customs)},
              3));
    }
    void Sale(const std::string& product, const std::string& quantity, const std::string& value,
              const std::string& date = "2026-08-20", const std::string& cfop = "6102", int destination = 2) {
        // The line keeps L's defaults: no ICMS or IPI, origin 0 and the unit UN.
        Add(I(kCompany, kSupplier, date, {L(product, cfop, quantity, value)}, destination));
    }
    void Bill(const std::string& rows) {
        WriteBytes(scratch_ / "ficha.csv", "produto;insumo;quantidade\n" + rows);
    }
    // The invoices written so far, moved into notas.zip under prefix, with
    // more members after them; the members, for another archive.
    std::vector<std::pair<std::string, std::string>> ZipTheNotes(
        const std::string& prefix, std::vector<std::pair<std::string, std::string>> more) {
        std::vector<std::pair<std::string, std::string>> members;
        // The order of a directory iteration is unspecified, so the notes may come in any order
        // among themselves; the members in more come after them all.
        for (const auto& entry : fs::directory_iterator(notes()))
            members.emplace_back(prefix + entry.path().filename().string(), ReadBytes(entry.path()));
        members.insert(members.end(), more.begin(), more.end());
        // The loose files go once their bytes are in members, so that the run meets each invoice
        // in the archive alone and not a second time beside it.
        fs::remove_all(notes());
        fs::create_directories(notes());
        WriteZip(notes() / "notas.zip", members);
        return members;
    }
    void Links(const std::string& rows) {
        // Written under the default name of inputs_file_, so Args passes it without further
        // setting.
        WriteBytes(scratch_ / "insumos.csv", "insumo;cnpj_fornecedor;codigo_fornecedor;fator\n" + rows);
    }

    // compute's arguments for the scratch folder's files.
    std::vector<std::string> Args(const std::vector<std::string>& extra = {}) {
        // The paths are taken from the members at the time of the call, so a test changes
        // bom_file_, inputs_file_ or prices_file_ before Run.
        std::vector<std::string> args = {"compute",
                                         "--month",
                                         "2026-10",
                                         "--company",
                                         (ExamplesDir() / "company.ini").string(),
                                         "--bom",
                                         (scratch_ / bom_file_).string(),
                                         "--nfe",
                                         notes().string(),
                                         "--output",
                                         (scratch_ / "out").string()};
        // The option follows from the file's presence: a links or prices file left by an earlier
        // case in the same test is passed again unless the test removes it.
        if (fs::exists(scratch_ / inputs_file_))
            args.insert(args.end(), {"--inputs", (scratch_ / inputs_file_).string()});
        if (fs::exists(scratch_ / prices_file_))
            args.insert(args.end(), {"--prices", (scratch_ / prices_file_).string()});
        // Extra arguments come last, after the options built here.
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    ProgramRun Run(const std::vector<std::string>& extra = {}) { return RunCorvella(Args(extra)); }
    // The items file's line of a product.
    std::string ItemLine(const std::string& product) {
        // A missing items file reads as empty and so gives "", the same as a product that is not
        // listed.
        const std::string items = ReadBytes(scratch_ / "out" / "itens.csv");
        // The semicolons on both sides keep P1 from matching P10. The first line with the text as
        // a whole middle field is taken, whichever column it is in.
        const std::size_t at = items.find(";" + product + ";");
        if (at == std::string::npos) return "";
        // With no line break before the match, rfind gives npos, and adding 1 wraps it to 0, the
        // start of the file. The line is cut at its carriage return, so the result holds no line
        // ending.
        const std::size_t start = items.rfind('\n', at) + 1;
        return items.substr(start, items.find('\r', at) - start);
    }

    // Add creates this folder on first use; a test that writes into it without Add has to create
    // it.
    fs::path notes() const { return scratch_ / "notas"; }
    // The tables Run gives, in the scratch folder (the links and prices
    // only when they are there).
    std::string bom_file_ = "ficha.csv", inputs_file_ = "insumos.csv", prices_file_ = "precos.csv";
    // GoogleTest makes a new fixture object for each test, so each starts with an empty folder and
    // its counters at zero.
    ScratchDir scratch_;
    // The last automatic invoice number and the last file number given; both are raised before
    // use, so they start at 1.
    int numbers_ = 0, files_ = 0;
};

}  // namespace corvella::cli::testing
