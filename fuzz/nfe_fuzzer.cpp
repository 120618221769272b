// An NF-e document on any bytes, read as compute reads each invoice; bytes
// that start as a ZIP archive are read as an archive of invoices, each member
// in turn. Rules checked: a document read as an invoice has a key of 44
// digits, a month, and at most 990 lines; every value it gives is one the
// decimal type can write back and read again unchanged; an archive's
// failure names the archive.
#include <string>

#include "coefficient/decimal.h"
#include "commands/compute/invoice_files.h"
#include "input/nfe/nfe_reader.h"
#include "reader_fuzzing.h"

namespace {

using namespace corvella::cli;
using fuzzing::Require;

void RequireRoundTrip(coefficient::Decimal value) {
    const auto again = coefficient::Decimal::Parse(value.Text(coefficient::Decimal::kDecimals, '.'));
    Require(again && *again == value, "a value reads back as written");
}

void RequireAnInvoiceAsRead(std::string_view bytes) {
    auto read = ReadNfe(bytes);
    if (std::holds_alternative<Failure>(read)) return;
    const NfeDocument& document = std::get<NfeDocument>(read);
    if (const auto* nfe = std::get_if<Nfe>(&document)) {
        Require(nfe->key.size() == 44, "an invoice's key has 44 digits");
        Require(nfe->date.size() >= 7, "an invoice has its date");
        Require(nfe->lines.size() <= 990, "an invoice has at most 990 lines");
        for (const NfeLine& line : nfe->lines) {
            RequireRoundTrip(line.quantity);
            RequireRoundTrip(line.values.product);
            RequireRoundTrip(line.import_base);
            Require(!line.origin || (*line.origin >= 0 && *line.origin <= 9), "an origin is one digit");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.starts_with("PK")) {
        RequireAnInvoiceAsRead(bytes);
        return 0;
    }
    const auto archive = fuzzing::ScratchFile("notas.zip", bytes);
    auto read = ForEachXmlDocument(archive.string(), [](const std::string&, std::string_view member) {
        RequireAnInvoiceAsRead(member);
        return OrFailure<bool>(true);
    });
    if (const auto* failure = std::get_if<Failure>(&read))
        Require(failure->message.find("notas.zip") != std::string::npos, "an archive's failure names it");
    return 0;
}
