// What compute reads, on any bytes, as compute reads it. The first byte
// chooses:
//   1, 2, 3   a table: the bill of materials, the input links, the price
//             list, its bytes after the first as a CSV, or as a workbook
//             when they start as one (.xlsx, flat .fods);
//   "PK"...   an archive of invoices, each member in turn;
//   anything else  one NF-e document.
// Rules checked: a document read as an invoice has a key of 44 digits, a
// month, at most 990 lines and no negative value, and every value reads
// back as written; an archive's failure names the archive; a table read
// gives what it says (codes not empty, quantities above zero), and a bill of
// materials expands to the sum over its paths of the products of their
// quantities, or is refused naming a cycle only when it has one, never past
// the limits.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "coefficient/calculation.h"
#include "coefficient/decimal.h"
#include "commands/compute/invoice_files.h"
#include "input/compute_tables.h"
#include "input/nfe/nfe_reader.h"
#include "reader_fuzzing.h"
#include "text/input_limits.h"

namespace {

using namespace corvella::cli;
using coefficient::Decimal;
using fuzzing::Require;

void RequireRoundTrip(Decimal value) {
    const auto again = Decimal::Parse(value.Text(Decimal::kDecimals, '.'));
    Require(again && *again == value, "a value reads back as written");
    Require(value >= Decimal(), "no invoice value is negative");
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
            for (const Decimal value : {line.quantity, line.values.product, line.values.discount, line.values.icms,
                                        line.values.fcp, line.values.freight, line.values.insurance,
                                        line.values.other, line.import_base})
                RequireRoundTrip(value);
            Require(!line.origin || (*line.origin >= 0 && *line.origin <= 9), "an origin is one digit");
        }
    }
}

// ---- The bill of materials' expansion, checked the slow way ---------------

bool HasCycle(const coefficient::BillOfMaterials& bill) {
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::pair<std::string, std::size_t>> stack;
    for (const auto& [root, rows] : bill) {
        if (state[root] != 0) continue;
        stack.push_back({root, 0});
        state[root] = 1;
        while (!stack.empty()) {
            auto& [product, next] = stack.back();
            const auto& inputs = bill.at(product);
            if (next == inputs.size()) {
                state[product] = 2;
                stack.pop_back();
                continue;
            }
            const std::string& input = inputs[next++].first;
            if (!bill.contains(input)) continue;
            if (state[input] == 1) return true;
            if (state[input] == 0) {
                state[input] = 1;
                stack.push_back({input, 0});
            }
        }
    }
    return false;
}

// Each path from product to a bought input, as the list of the quantities
// along it; false when there are more than `most` paths.
bool Paths(const coefficient::BillOfMaterials& bill, const std::string& product, std::vector<Decimal>& along,
           std::map<std::string, std::vector<std::vector<Decimal>>>& paths, std::size_t& count, std::size_t most) {
    for (const auto& [input, quantity] : bill.at(product)) {
        along.push_back(quantity);
        if (bill.contains(input)) {
            if (!Paths(bill, input, along, paths, count, most)) return false;
        } else {
            if (++count > most) return false;
            paths[input].push_back(along);
        }
        along.pop_back();
    }
    return true;
}

void RequireTheExpansionIsTheSumOfThePaths(const coefficient::BillOfMaterials& bill) {
    const auto expanded = coefficient::Expand(bill);
    if (const auto* failure = std::get_if<coefficient::ExpansionFailure>(&expanded)) {
        if (failure->message.find("goes round") != std::string::npos)
            Require(HasCycle(bill), "a cycle is named only when the bill has one");
        return;
    }
    Require(!HasCycle(bill), "a bill with a cycle is refused");
    const auto& result = std::get<coefficient::ExpandedBill>(expanded);
    std::size_t kept = 0;
    for (const auto& [product, inputs] : result) kept += inputs.size();
    Require(kept <= limits::kExpandedInputs, "the expansion keeps no more than its limit");
    Require(result.size() == bill.size(), "every product is expanded");
    for (const auto& [product, inputs] : result) {
        std::vector<Decimal> along;
        std::map<std::string, std::vector<std::vector<Decimal>>> paths;
        std::size_t count = 0;
        if (!Paths(bill, product, along, paths, count, 2'000)) continue;  // too many to check one by one
        Require(paths.size() == inputs.size(), "the expansion has the inputs its paths reach");
        for (const auto& [input, ways] : paths) {
            // The sum of the products along each way, each multiplication
            // rounded at the eighth decimal: within a hundred-millionth per
            // multiplication of the expansion's own rounding.
            Decimal sum;
            std::int64_t roundings = 0;
            bool fits = true;
            for (const auto& way : ways) {
                Decimal product_of_way = Decimal::Units(1);
                for (auto it = way.rbegin(); it != way.rend() && fits; ++it) {
                    const auto times = product_of_way.Times(*it);
                    fits = times.has_value();
                    if (fits) product_of_way = *times;
                    ++roundings;
                }
                const auto added = sum.Plus(product_of_way);
                fits = fits && added.has_value();
                if (fits) sum = *added;
            }
            if (!fits) continue;
            const auto found = inputs.find(input);
            Require(found != inputs.end(), "every input a path reaches is in the expansion");
            const auto difference = found->second.Minus(sum);
            Require(difference && difference->scaled() <= roundings + 1 && difference->scaled() >= -(roundings + 1),
                    "an expanded quantity is the sum over its paths");
        }
    }
}

// ---- The tables ---------------------------------------------------------------

void RequireATableAsRead(char kind, std::string_view bytes) {
    const char* name = bytes.starts_with("PK") ? "tabela.xlsx" : bytes.starts_with("<") ? "tabela.fods" : "tabela.csv";
    const std::string file = fuzzing::ScratchFile(name, bytes).string();
    if (kind == 1) {
        auto read = ReadBillOfMaterials(file);
        if (const auto* failure = std::get_if<Failure>(&read)) {
            Require(failure->message.find("tabela.") != std::string::npos, "a table's failure names it");
            return;
        }
        const auto& bill = std::get<coefficient::BillOfMaterials>(read);
        for (const auto& [product, inputs] : bill) {
            Require(!product.empty(), "a product has its code");
            for (const auto& [input, quantity] : inputs) {
                Require(!input.empty() && input != product, "an input has its code, not its product's");
                Require(quantity > Decimal(), "a quantity is above zero");
            }
        }
        RequireTheExpansionIsTheSumOfThePaths(bill);
    } else if (kind == 2) {
        auto read = ReadInputLinks(file);
        if (std::holds_alternative<Failure>(read)) return;
        for (const auto& [supplier, link] : std::get<InputLinks>(read)) {
            Require(!link.input.empty() && !supplier.second.empty(), "a link has its codes");
            Require(link.factor > Decimal(), "a factor is above zero");
        }
    } else {
        auto read = ReadPriceList(file);
        if (std::holds_alternative<Failure>(read)) return;
        for (const auto& [product, listed] : std::get<PriceList>(read)) {
            Require(!product.empty(), "a price has its product");
            Require(listed.price > Decimal(), "a price is above zero");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.empty() && bytes[0] >= 1 && bytes[0] <= 3) {
        RequireATableAsRead(bytes[0], bytes.substr(1));
        return 0;
    }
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
