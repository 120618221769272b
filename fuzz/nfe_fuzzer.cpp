// An NF-e document on any bytes, read as compute reads each invoice. Rules
// checked: a document read as an invoice has a key of 44 digits, a month,
// and at most 990 lines; every value it gives is one the decimal type can
// write back and read again unchanged.
#include <string>

#include "coefficient/decimal.h"
#include "input/nfe/nfe_reader.h"
#include "reader_fuzzing.h"

namespace {

using namespace corvella::cli;
using fuzzing::Require;

void RequireRoundTrip(coefficient::Decimal value) {
    const auto again = coefficient::Decimal::Parse(value.Text(coefficient::Decimal::kDecimals, '.'));
    Require(again && *again == value, "a value reads back as written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto read = ReadNfe(std::string_view(reinterpret_cast<const char*>(data), size));
    if (std::holds_alternative<Failure>(read)) return 0;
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
    return 0;
}
