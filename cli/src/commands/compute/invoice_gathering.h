// The company's invoices gathered into the coefficient's month sums: each
// document taken as read (invoices, cancellations, anything else), the
// sums made once every document is in, since a cancellation may come after
// its invoice. Which invoices and lines count is the law's
// (coefficient/invoice_rules.h); this keeps what they say.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "base/or_failure.h"
#include "coefficient/calculation.h"
#include "commands/compute/used_lines.h"
#include "input/compute_tables.h"
#include "input/nfe/nfe_reader.h"

namespace corvella::cli {

// What a product's sale says of it, for the items file.
struct ProductFacts {
    std::string description, ncm, gtin, unit, date;
    // An order, for the facts kept once each (not <=>: not every standard
    // library this builds with orders strings by it).
    bool operator<(const ProductFacts& other) const {
        return std::tie(description, ncm, gtin, unit, date) <
               std::tie(other.description, other.ncm, other.gtin, other.unit, other.date);
    }
};

// The documents read and the invoices left out, by reason, for the summary.
struct GatheringCounts {
    std::size_t documents = 0, invoices = 0, not_authorised = 0, test_environment = 0, returns = 0,
                adjustments = 0, cancelled = 0, repeated = 0, other_companies = 0, other_xml = 0,
                lines_not_linked = 0, nested_archives = 0;
};

// What the gathering gives once every document is in.
struct GatheredSums {
    std::map<std::string, coefficient::ProductSales> sales;
    std::map<std::string, coefficient::InputCosts> costs;
    std::map<std::string, ProductFacts> facts;  // each product's latest sale not cancelled
};

class Gathering {
  public:
    Gathering(std::string company, const InputLinks& links, const coefficient::OpenPoints& open)
        : company_(std::move(company)), links_(links), open_(open) {}

    // One document, by the name that finds it; a failure names it.
    OrFailure<bool> Take(const std::string& name, std::string_view bytes);
    void CountNestedArchives(std::size_t count) { counts_.nested_archives += count; }

    // The sums; a failure names a product or input sold or bought in two
    // units, or whose sums pass what a Decimal holds.
    OrFailure<GatheredSums> Sum();

    const GatheringCounts& counts() const { return counts_; }

    // Each invoice line used in the sums, its invoice not cancelled; false
    // when the scratch file could not keep them all.
    bool ForEachUsedLine(const std::function<void(const WorkingInvoiceLine&)>& each);

  private:
    // One invoice line's part in the sums: a few numbers, its codes and unit
    // by their index in names_, so that 100,000 invoices keep a few tens of
    // megabytes.
    struct Contribution {
        enum class Kind : std::uint8_t { InterstateSale, InternalSale, Input } kind;
        bool unit_matters;   // a sale, or a purchase without a factor
        std::uint32_t code;  // a product's or an input's
        std::uint32_t unit;  // the unit its quantity is in
        coefficient::Month month;
        coefficient::Decimal value;
        coefficient::Decimal quantity;
    };
    // A sale that describes its product: its date, invoice and facts, each
    // by index (the facts of a product's sales are mostly the same).
    struct SaleMention {
        std::string date;
        std::uint32_t key;
        std::uint32_t facts;
    };

    OrFailure<bool> TakeInvoice(const Nfe& nfe, const std::string& name);
    OrFailure<bool> TakeLine(const Nfe& nfe, const NfeLine& line, bool own, std::vector<Contribution>& lines,
                             const std::string& name);
    OrFailure<bool> TakePurchase(const Nfe& nfe, const NfeLine& line, std::vector<Contribution>& lines,
                                 const std::string& name);
    OrFailure<bool> Record(const Nfe& nfe, const NfeLine& line, const Contribution& used,
                           std::string_view kind, const std::string& name);
    std::uint32_t Intern(const std::string& name);
    void MentionSale(std::uint32_t product, const Nfe& nfe, const NfeLine& line);

    std::string company_;
    const InputLinks& links_;
    coefficient::OpenPoints open_;
    UsedLines used_lines_;
    std::map<std::string, std::vector<Contribution>> by_key_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::uint32_t> index_;
    std::map<std::uint32_t, std::vector<SaleMention>> sales_by_product_;
    std::map<ProductFacts, std::uint32_t> facts_index_;
    std::vector<const ProductFacts*> facts_;
    std::set<std::string> cancelled_;
    GatheringCounts counts_;
};

}  // namespace corvella::cli
