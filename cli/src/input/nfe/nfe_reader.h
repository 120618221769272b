// An NF-e XML document (layout 4.00) as the coefficient needs it: an
// invoice with its lines, a cancellation event, or something else. Parsed
// whole in memory (pugixml: many small documents read several times faster
// than with a stream of events), within a memory budget; a document type is
// refused, so no entity is ever expanded or fetched. Only the fields below
// are kept, each of bounded length and UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/or_failure.h"
#include "coefficient/decimal.h"
#include "coefficient/invoice_rules.h"
#include "coefficient/law.h"

namespace corvella::cli {

struct NfeLine {
    std::string code;                  // prod/cProd
    std::string description;           // prod/xProd
    std::string ncm;                   // prod/NCM
    std::string gtin;                  // prod/cEAN, when it is a number
    std::string cfop;                  // prod/CFOP
    std::string unit;                  // prod/uCom
    coefficient::Decimal quantity;     // prod/qCom
    coefficient::PurchaseLine values;  // vProd, vDesc, vICMS, vFCP, vFrete, vSeg, vOutro
    coefficient::Decimal import_base;  // imposto/II/vBC: the customs value of an import
    std::optional<int> origin;         // imposto/ICMS/ICMSxx/orig
};

struct Nfe {
    std::string key;     // the 44 digits of infNFe's Id
    std::string number;  // ide/nNF
    std::string date;    // ide/dhEmi, its date part ("2026-08-14")
    coefficient::Month month = 0;
    coefficient::Environment environment = coefficient::Environment::Unknown;  // ide/tpAmb
    coefficient::Purpose purpose = coefficient::Purpose::Unknown;              // ide/finNFe
    coefficient::Destination destination = coefficient::Destination::Unknown;  // ide/idDest
    std::string issuer;                                                        // emit/CNPJ
    std::string recipient;                                                     // dest/CNPJ
    bool authorised = false;  // protNFe/infProt/cStat 100 or 150
    std::vector<NfeLine> lines;
};

// An event that cancels an invoice (tpEvento 110111, registered: cStat 135
// or 155).
struct NfeCancellation {
    std::string key;
};

// Any other XML: its root element's name (CT-e, NFS-e, other events).
struct OtherXml {
    std::string root;
};

using NfeDocument = std::variant<Nfe, NfeCancellation, OtherXml>;

// An NF-e is at most 1 MB by its layout; a document past this is refused
// unread.
inline constexpr std::size_t kNfeDocumentBytes = 16u << 20;

// Reads one document (at most kNfeDocumentBytes; the caller reads it).
// A failure says what is wrong and where (XML errors, a field that is not
// of its form, a document past the limits).
OrFailure<NfeDocument> ReadNfe(std::string_view xml);

}  // namespace corvella::cli
