/*
 * Reduces invoices to small contributions and adds them up per product, input and month. Take must
 * first see every document: it notes cancellations by key and passes invoices through TakeInvoice
 * and TakeLine, which keep the lines that count under the invoice's key and also record them for
 * the working. Only then can Sum and ForEachUsedLine leave out the cancelled invoices. Sum runs
 * once, since it adds to the counts of used and cancelled invoices, which are complete only after
 * it.
 */
#include "commands/compute/invoice_gathering.h"

#include <algorithm>

#include "coefficient/invoice_rules.h"
#include "language/translation.h"
#include "terminal/terminal_text.h"

namespace corvella::cli {

using coefficient::Decimal;

namespace {

// Leaving something out is not a failure: the answer is true, so that reading goes on with the
// next line or document.
OrFailure<bool> Skip(std::size_t& counter) {
    ++counter;
    return true;
}

}  // namespace

OrFailure<bool> Gathering::Take(const std::string& name, std::string_view bytes) {
    ++counts_.documents;
    auto read = ReadNfe(bytes);
    if (auto* failure = std::get_if<Failure>(&read)) return Failure{name + ": " + failure->message};
    NfeDocument& document = std::get<NfeDocument>(read);
    if (auto* cancellation = std::get_if<NfeCancellation>(&document)) {
        // Only the key is kept, as the invoice may come later or not at all. A cancellation given
        // twice changes nothing, and one whose invoice was not given has no effect on the sums.
        cancelled_.insert(cancellation->key);
        return true;
    }
    if (std::holds_alternative<OtherXml>(document)) return Skip(counts_.other_xml);
    return TakeInvoice(std::get<Nfe>(document), name);
}

OrFailure<bool> Gathering::TakeInvoice(const Nfe& nfe, const std::string& name) {
    // The issuer decides the side: an invoice the company issued is its own, and its lines can be
    // sales or imports; otherwise they are looked at as purchases.
    const bool own = nfe.issuer == company_;
    switch (coefficient::UseOfInvoice(
        {nfe.authorised, nfe.environment, nfe.purpose, own, nfe.recipient == company_})) {
        case coefficient::InvoiceUse::NotAuthorised:
            return Skip(counts_.not_authorised);
        case coefficient::InvoiceUse::TestEnvironment:
            return Skip(counts_.test_environment);
        case coefficient::InvoiceUse::Return:
            return Skip(counts_.returns);
        case coefficient::InvoiceUse::Adjustment:
            return Skip(counts_.adjustments);
        case coefficient::InvoiceUse::OtherCompanies:
            return Skip(counts_.other_companies);
        case coefficient::InvoiceUse::Counts:
            break;
    }
    // Tested after the use, so a second copy of a return counts as a return; only invoices that
    // count can be repeated.
    if (by_key_.contains(nfe.key)) return Skip(counts_.repeated);
    // This creates the entry even if no line is used in the end, so that a copy is still
    // recognised and Sum still counts the invoice.
    std::vector<Contribution>& lines = by_key_[nfe.key];
    for (const NfeLine& line : nfe.lines) {
        auto taken = TakeLine(nfe, line, own, lines, name);
        if (std::holds_alternative<Failure>(taken)) return taken;
    }
    return true;
}

OrFailure<bool> Gathering::TakeLine(const Nfe& nfe, const NfeLine& line, bool own,
                                    std::vector<Contribution>& lines, const std::string& name) {
    // Lines that are not used and purchases return from the switch; imports and sales leave it
    // with exactly one new contribution at the back of lines, which the closing Record call relies
    // on.
    const auto role =
        coefficient::RoleOfLine(own, coefficient::UseOfCfop(line.cfop), nfe.destination, line.quantity);
    switch (role) {
        case coefficient::LineRole::NotUsed:
            return true;
        case coefficient::LineRole::Purchase:
            return TakePurchase(nfe, line, lines, name);
        // The item's own code serves as the input code, without a look in the links, and the
        // quantity is taken as it stands, so its unit has to agree with the input's other lines.
        case coefficient::LineRole::OwnImport:
            // Imported by the company itself: the customs value (cl. 4ª).
            lines.push_back({Contribution::Kind::Input, true, Intern(line.code), Intern(line.unit), nfe.month,
                             line.import_base, line.quantity});
            break;
        case coefficient::LineRole::InterstateSale:
        case coefficient::LineRole::InternalSale: {
            const auto value = coefficient::SaleValue(line.values, open_);
            if (!value)
                return Failure{Fill(Tr("{1}: item {2}: the values are too large"), {name, line.code})};
            lines.push_back({role == coefficient::LineRole::InterstateSale
                                 ? Contribution::Kind::InterstateSale
                                 : Contribution::Kind::InternalSale,
                             true, Intern(line.code), Intern(line.unit), nfe.month, *value, line.quantity});
            // The facts are noted for both kinds of sale, under the same index as the
            // contribution, so that Sum can find the product's name from either.
            MentionSale(lines.back().code, nfe, line);
            break;
        }
    }
    return Record(nfe, line, lines.back(), WorkingKindOf(role), name);
}

OrFailure<bool> Gathering::TakePurchase(const Nfe& nfe, const NfeLine& line, std::vector<Contribution>& lines,
                                        const std::string& name) {
    // The key is the issuer together with the code, because two suppliers can use one code for
    // different goods. A line without a link is counted and passed over, before its origin is
    // looked at.
    const auto link = links_.find({nfe.issuer, line.code});
    if (link == links_.end()) return Skip(counts_.lines_not_linked);
    if (!line.origin)
        return Failure{Fill(Tr("{1}: item {2} has no origin code (ICMS orig)"), {name, line.code})};
    const auto share = coefficient::ImportedShareOfOrigin(*line.origin);
    if (!share)
        return Failure{Fill(Tr("{1}: item {2} has the unknown origin code {3}"),
                            {name, line.code, std::to_string(*line.origin)})};
    // The value without taxes is weighted by the imported share, and the quantity is brought to
    // the input's unit. With 1000.00 without taxes, a share of one half, 120 units and a factor of
    // 12, the line adds 500.00 and 10. Each step can give no result, which the test below turns
    // into a failure.
    const auto without_taxes = coefficient::ValueWithoutTaxes(line.values, open_);
    const auto counted = without_taxes ? without_taxes->Times(*share) : std::nullopt;
    const auto quantity = line.quantity.DividedBy(link->second.factor);
    if (!counted || !quantity)
        return Failure{Fill(Tr("{1}: item {2}: the values are too large"), {name, line.code})};
    // With a given factor the quantity is already in the input's unit, so the supplier's unit is
    // not compared and purchases in boxes and in kilos can be added together.
    lines.push_back({Contribution::Kind::Input, !link->second.factor_given, Intern(link->second.input),
                     Intern(line.unit), nfe.month, *counted, *quantity});
    return Record(nfe, line, lines.back(), WorkingKindOf(coefficient::LineRole::Purchase), name);
}

// The line used, for the working's sheet of invoice lines.
OrFailure<bool> Gathering::Record(const Nfe& nfe, const NfeLine& line, const Contribution& used,
                                  std::string_view kind, const std::string& name) {
    // Needed only for the working; the contribution already holds the value that enters the sums.
    const auto taken_off = coefficient::TakenOff(line.values);
    if (!taken_off) return Failure{Fill(Tr("{1}: item {2}: the values are too large"), {name, line.code})};
    // The line carries both the code on the invoice and the code it was counted under, which
    // differ for a linked purchase. It is written before all cancellations are known, so the
    // invoice key goes with it for the later filter.
    used_lines_.Add(WorkingInvoiceLine{nfe.key, nfe.number, nfe.date, line.cfop, std::string(kind), line.code,
                                       names_[used.code], line.unit, line.quantity, line.values.product,
                                       *taken_off, used.value, used.quantity, line.origin});
    return true;
}

// Product and input codes, units and invoice keys share this one table. A new name gets the next
// index, the first being 0, and a known one keeps its own; names_ and index_ must grow together or
// the indexes point to the wrong text.
std::uint32_t Gathering::Intern(const std::string& name) {
    const auto [at, inserted] = index_.emplace(name, static_cast<std::uint32_t>(names_.size()));
    if (inserted) names_.push_back(name);
    return at->second;
}

// Every sale is kept as a few indexes, so that a product whose latest
// sales were cancelled is described by the latest one that was not.
void Gathering::MentionSale(std::uint32_t product, const Nfe& nfe, const NfeLine& line) {
    ProductFacts facts{line.description, line.ncm, line.gtin, line.unit, nfe.date};
    // The facts are stored once as a map key and pointed to from facts_. This holds because a
    // std::map does not move its keys when others are added; a container that does would leave the
    // pointers dangling.
    const auto [at, inserted] =
        facts_index_.emplace(std::move(facts), static_cast<std::uint32_t>(facts_.size()));
    if (inserted) facts_.push_back(&at->first);
    sales_by_product_[product].push_back({nfe.date, Intern(nfe.key), at->second});
}

OrFailure<GatheredSums> Gathering::Sum() {
    GatheredSums sums;
    std::map<std::pair<bool, std::uint32_t>, std::uint32_t> units;  // (input?, code) -> unit
    for (const auto& [key, lines] : by_key_) {
        // Cancelled invoices are passed over before the unit check, so a wrong unit on one of them
        // cannot stop the run.
        if (cancelled_.contains(key)) {
            ++counts_.cancelled;
            continue;
        }
        ++counts_.invoices;
        for (const Contribution& line : lines) {
            const bool input = line.kind == Contribution::Kind::Input;
            const std::string& code = names_[line.code];
            if (line.unit_matters) {
                // The first unit met is kept and the later ones are compared with it, across all
                // months. An input and a product that share a code are held apart by the flag in
                // the key.
                auto [at, inserted] = units.emplace(std::pair{input, line.code}, line.unit);
                if (!inserted && at->second != line.unit) {
                    return Failure{
                        Fill(input ? Tr("the input {1} is bought in two units ({2} and {3}): give "
                                        "its factor in --inputs")
                                   : Tr("the product {1} is sold in two units ({2} and {3})"),
                             {Quoted(code), Quoted(names_[at->second]), Quoted(names_[line.unit])})};
                }
            }
            // Looking up the code also creates its entry, so a code appears in the sums only if a
            // line of an invoice not cancelled uses it.
            coefficient::MonthlySums& months =
                input ? sums.costs[code].counted
                      : (line.kind == Contribution::Kind::InterstateSale ? sums.sales[code].interstate
                                                                         : sums.sales[code].internal);
            coefficient::Sums& month = months[line.month];
            // Both sums are checked before either is stored, so a month is not left with a new
            // value beside an old quantity.
            const auto value = month.value.Plus(line.value);
            const auto quantity = month.quantity.Plus(line.quantity);
            if (!value || !quantity)
                return Failure{Fill(input ? Tr("the input {1}: its month's values are too large to add up")
                                          : Tr("the product {1}: its month's values are too large to add up"),
                                    {Quoted(code)})};
            month = {*value, *quantity};
        }
    }
    for (const auto& [product, mentions] : sales_by_product_) {
        // The latest sale not cancelled; of one day's, the last read.
        const SaleMention* latest = nullptr;
        for (const SaleMention& mention : mentions) {
            if (cancelled_.contains(names_[mention.key])) continue;
            // Dates are compared as text, which follows the calendar only while they are written
            // with the year first and at a fixed width.
            if (latest == nullptr || mention.date >= latest->date) latest = &mention;
        }
        // A product whose sales were all cancelled gets no facts, just as it gets no sales above.
        if (latest != nullptr) sums.facts[names_[product]] = *facts_[latest->facts];
    }
    return sums;
}

// Cancelled invoices are still in the scratch file and are filtered here, so a call before the
// last document is taken could hand out lines of an invoice cancelled later.
bool Gathering::ForEachUsedLine(const std::function<void(const WorkingInvoiceLine&)>& each) {
    return used_lines_.ForEach([&](const WorkingInvoiceLine& line) {
        if (!cancelled_.contains(line.key)) each(line);
    });
}

}  // namespace corvella::cli
