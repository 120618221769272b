#include "commands/compute/compute_command.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "coefficient/calculation.h"
#include "commands/compute/invoice_files.h"
#include "input/company_file.h"
#include "input/compute_tables.h"
#include "input/input_file.h"
#include "input/nfe/nfe_reader.h"
#include "language/translation.h"
#include "output/exit_status.h"
#include "output/input_errors.h"
#include "output/output_stage.h"
#include "output/table_workbook.h"
#include "terminal/messages.h"
#include "terminal/progress_bar.h"
#include "text/csv_writer.h"
#include "text/input_limits.h"
#include "text/temp_file.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace fs = std::filesystem;
using coefficient::Decimal;
using coefficient::Month;

namespace {

// "2026-10" as a month; nothing for any other text.
std::optional<Month> ParseMonth(std::string_view text) {
    if (text.size() != 7 || text[4] != '-' || !AllDigits(text.substr(0, 4)) || !AllDigits(text.substr(5)))
        return std::nullopt;
    const int month = std::stoi(std::string(text.substr(5)));
    if (month < 1 || month > 12) return std::nullopt;
    return coefficient::MonthOf(std::stoi(std::string(text.substr(0, 4))), month);
}

std::string MonthText(Month month) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d", coefficient::YearOf(month),
                  coefficient::MonthNumberOf(month));
    return text;
}

// What a product's latest sale says of it, for the items file.
struct ProductFacts {
    std::string description, ncm, gtin, unit, date;
};

// One invoice line's part in the sums, kept until every document is read
// (a cancellation may come after its invoice): a few numbers, its codes
// and unit by their index in the gathering's names, so that 100,000
// invoices keep a few tens of megabytes.
struct Contribution {
    enum class Kind : std::uint8_t { InterstateSale, InternalSale, Input } kind;
    bool unit_matters;   // a sale, or a purchase without a factor
    std::uint32_t code;  // a product's or an input's
    std::uint32_t unit;  // the unit its quantity is in
    Month month;
    Decimal value;
    Decimal quantity;
};

// A sale's description of its product, with the invoice it came from.
struct SaleFacts {
    std::string date;
    std::string key;
    ProductFacts facts;
};
// Of each product's sales, the latest few are kept for their description:
// the latest one not cancelled describes it.
constexpr std::size_t kSaleFactsKept = 3;

struct Counts {
    std::size_t documents = 0, invoices = 0, not_authorised = 0, test_environment = 0, returns = 0,
                adjustments = 0, cancelled = 0, repeated = 0, other_companies = 0, other_xml = 0,
                lines_not_linked = 0;
};

class Gathering {
  public:
    Gathering(std::string company, const InputLinks& links, const coefficient::OpenPoints& open)
        : company_(std::move(company)), links_(links), open_(open) {}

    OrFailure<bool> Take(const std::string& name, std::string_view bytes) {
        ++counts_.documents;
        auto read = ReadNfe(bytes);
        if (auto* failure = std::get_if<Failure>(&read)) return Failure{name + ": " + failure->message};
        NfeDocument& document = std::get<NfeDocument>(read);
        if (auto* cancellation = std::get_if<NfeCancellation>(&document)) {
            cancelled_.insert(cancellation->key);
            return true;
        }
        if (std::holds_alternative<OtherXml>(document)) {
            ++counts_.other_xml;
            return true;
        }
        return TakeInvoice(std::get<Nfe>(document), name);
    }

    // The sums, once every document is in; a failure names a product or
    // input with two units.
    OrFailure<bool> Sum(std::map<std::string, coefficient::ProductSales>& sales,
                        std::map<std::string, coefficient::InputCosts>& costs,
                        std::map<std::string, ProductFacts>& facts) {
        std::map<std::pair<bool, std::uint32_t>, std::uint32_t> units;  // (input?, code) -> unit
        for (const auto& [key, lines] : by_key_) {
            if (cancelled_.contains(key)) {
                ++counts_.cancelled;
                continue;
            }
            ++counts_.invoices;
            for (const Contribution& line : lines) {
                const bool input = line.kind == Contribution::Kind::Input;
                if (line.unit_matters) {
                    auto [at, inserted] = units.emplace(std::pair{input, line.code}, line.unit);
                    if (!inserted && at->second != line.unit) {
                        return Failure{
                            Fill(input ? Tr("the input {1} is bought in two units ({2} and {3}): give "
                                            "its factor in --inputs")
                                       : Tr("the product {1} is sold in two units ({2} and {3})"),
                                 {names_[line.code], names_[at->second], names_[line.unit]})};
                    }
                }
                coefficient::MonthlySums& months = input ? costs[names_[line.code]].counted
                                                         : (line.kind == Contribution::Kind::InterstateSale
                                                                ? sales[names_[line.code]].interstate
                                                                : sales[names_[line.code]].internal);
                coefficient::Sums& sums = months[line.month];
                sums.value += line.value;
                sums.quantity += line.quantity;
            }
        }
        for (const auto& [code, kept] : sale_facts_) {
            for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
                if (cancelled_.contains(it->key)) continue;
                facts[names_[code]] = it->facts;
                break;
            }
        }
        return true;
    }

    const Counts& counts() const { return counts_; }

    // Each invoice line used in the sums, as Record wrote it, its invoice
    // not cancelled; false when the scratch file could not keep them all.
    bool ForEachUsedLine(const std::function<void(const std::vector<std::string>&)>& each) {
        if (!used_lines_.Rewind()) return false;
        std::string pending;
        std::vector<std::string> fields;
        char buffer[1 << 16];
        for (std::size_t got; (got = used_lines_.ReadSome(buffer, sizeof buffer)) > 0;) {
            pending.append(buffer, got);
            std::size_t start = 0;
            for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
                fields.clear();
                std::string_view line(pending.data() + start, end - start);
                for (std::size_t at; (at = line.find(kFieldEnd)) != std::string_view::npos;
                     line.remove_prefix(at + 1))
                    fields.emplace_back(line.substr(0, at));
                if (!fields.empty() && !cancelled_.contains(fields.front())) each(fields);
            }
            pending.erase(0, start);
        }
        return used_lines_.usable();
    }

  private:
    OrFailure<bool> TakeInvoice(const Nfe& nfe, const std::string& name) {
        if (!nfe.authorised) return Skip(counts_.not_authorised);
        if (nfe.environment == 2) return Skip(counts_.test_environment);
        if (nfe.purpose == 4) return Skip(counts_.returns);
        if (nfe.purpose == 3 || nfe.purpose == 2) return Skip(counts_.adjustments);
        const bool own = nfe.issuer == company_;
        // Neither the company's sale nor its purchase (a folder shared with another company's files).
        if (!own && nfe.recipient != company_) return Skip(counts_.other_companies);
        if (by_key_.contains(nfe.key)) return Skip(counts_.repeated);
        std::vector<Contribution>& lines = by_key_[nfe.key];
        for (const NfeLine& line : nfe.lines) {
            if (line.quantity <= Decimal()) continue;
            const auto use = coefficient::UseOfCfop(line.cfop);
            if (own && use == coefficient::CfopUse::ImportEntry) {
                // Imported by the company itself: the customs value (cl. 4ª).
                lines.push_back({Contribution::Kind::Input, true, Intern(line.code), Intern(line.unit),
                                 nfe.month, line.import_base, line.quantity});
                Record(nfe, line, lines.back(), "importação");
            } else if (own && (use == coefficient::CfopUse::InterstateSale ||
                               use == coefficient::CfopUse::InternalSale)) {
                const bool interstate = use == coefficient::CfopUse::InterstateSale && nfe.destination == 2;
                lines.push_back(
                    {interstate ? Contribution::Kind::InterstateSale : Contribution::Kind::InternalSale, true,
                     Intern(line.code), Intern(line.unit), nfe.month,
                     coefficient::SaleValue(line.values, open_), line.quantity});
                KeepFacts(lines.back().code, nfe, line);
                Record(nfe, line, lines.back(), interstate ? "venda interestadual" : "venda interna");
            } else if (!own) {
                auto taken = TakePurchase(nfe, line, lines, name);
                if (std::holds_alternative<Failure>(taken)) return taken;
            }
        }
        return true;
    }

    OrFailure<bool> TakePurchase(const Nfe& nfe, const NfeLine& line, std::vector<Contribution>& lines,
                                 const std::string& name) {
        const auto link = links_.find({nfe.issuer, line.code});
        if (link == links_.end()) return Skip(counts_.lines_not_linked);
        if (!line.origin)
            return Failure{Fill(Tr("{1}: item {2} has no origin code (ICMS orig)"), {name, line.code})};
        const auto share = coefficient::ImportedShareOfOrigin(*line.origin);
        if (!share)
            return Failure{Fill(Tr("{1}: item {2} has the unknown origin code {3}"),
                                {name, line.code, std::to_string(*line.origin)})};
        const auto counted = coefficient::ValueWithoutTaxes(line.values, open_).Times(*share);
        const auto quantity = line.quantity.DividedBy(link->second.factor);
        if (!counted || !quantity)
            return Failure{Fill(Tr("{1}: item {2}: the values are too large"), {name, line.code})};
        lines.push_back({Contribution::Kind::Input, !link->second.factor_given, Intern(link->second.input),
                         Intern(line.unit), nfe.month, *counted, *quantity});
        Record(nfe, line, lines.back(), "compra");
        return true;
    }

    // The line used, for the working's sheet of invoice lines: kept in a
    // scratch file (a field a line, fields apart by US), read back once the
    // cancellations are known.
    void Record(const Nfe& nfe, const NfeLine& line, const Contribution& used, std::string_view kind) {
        record_.clear();
        const auto field = [this](std::string_view text) {
            for (const char c : text) record_ += c == kFieldEnd || c == '\n' ? ' ' : c;
            record_ += kFieldEnd;
        };
        for (const std::string& text : {nfe.key, nfe.number, nfe.date, line.cfop, std::string(kind),
                                        line.code, names_[used.code], line.unit})
            field(text);
        for (const Decimal number :
             {line.quantity, line.values.product, line.values.discount + line.values.icms + line.values.fcp,
              used.value, used.quantity})
            field(number.Text(Decimal::kDecimals, '.'));
        field(line.origin ? std::to_string(*line.origin) : std::string());
        record_ += '\n';
        used_lines_.Write(record_);
    }

    // A code's or unit's index in names_.
    std::uint32_t Intern(const std::string& name) {
        const auto [at, inserted] = index_.emplace(name, static_cast<std::uint32_t>(names_.size()));
        if (inserted) names_.push_back(name);
        return at->second;
    }

    // The sale's description of its product, among the latest kept.
    void KeepFacts(std::uint32_t product, const Nfe& nfe, const NfeLine& line) {
        std::vector<SaleFacts>& kept = sale_facts_[product];
        auto at = std::upper_bound(
            kept.begin(), kept.end(), nfe.date,
            [](const std::string& date, const SaleFacts& facts) { return date < facts.date; });
        if (at == kept.begin() && kept.size() >= kSaleFactsKept) return;  // older than all those kept
        kept.insert(at, {nfe.date, nfe.key,
                         ProductFacts{line.description, line.ncm, line.gtin, line.unit, nfe.date}});
        if (kept.size() > kSaleFactsKept) kept.erase(kept.begin());
    }

    static OrFailure<bool> Skip(std::size_t& counter) {
        ++counter;
        return true;
    }

    std::string company_;
    const InputLinks& links_;
    coefficient::OpenPoints open_;
    static constexpr char kFieldEnd = '\x1F';
    TempFile used_lines_;
    std::string record_;  // the line being recorded, its room kept
    std::map<std::string, std::vector<Contribution>> by_key_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::uint32_t> index_;
    std::map<std::uint32_t, std::vector<SaleFacts>> sale_facts_;
    std::set<std::string> cancelled_;
    Counts counts_;
};

OrFailure<std::string> CompanyCnpj(const std::string& file) {
    auto text = ReadTextFile(file, std::nullopt, limits::kCompanyFileBytes);
    if (auto* failure = std::get_if<Failure>(&text)) return *failure;
    CompanyResult company;
    ReadCompanyText(std::get<TextFile>(text).text, company);
    const std::string cnpj = WithoutMarks(company.company.cnpj);
    if (cnpj.size() != 14 || !AllDigits(cnpj))
        return Failure{Fill(Tr("{1}: the company's CNPJ is needed to tell its own invoices apart"), {file})};
    return cnpj;
}

std::string ItemsCsv(const std::vector<coefficient::ProductResult>& results,
                     const std::map<std::string, ProductFacts>& facts) {
    std::string csv = CsvLine({"Descrição", "NCM", "Código", "GTIN", "Unidade", "Valor de saída",
                               "Parcela importada", "Coeficiente"});
    for (const auto& result : results) {
        if (!result.problem.empty()) continue;
        const ProductFacts& product = facts.at(result.product);
        csv += CsvLine({AsSpreadsheetText(product.description), product.ncm, result.product, product.gtin,
                        AsSpreadsheetText(product.unit), result.output.value.Text(2), result.imported.Text(2),
                        result.in_file.Text(2)});
    }
    return csv;
}

std::string MonthOrNone(const coefficient::UnitValue& value) {
    return value.source == coefficient::ValueSource::PriceList ? std::string() : MonthText(value.month);
}

TableCell Text(std::string text) { return TableCell{std::move(text), std::nullopt, 0}; }
TableCell Number(Decimal value, int decimals) { return TableCell{{}, value, decimals}; }
TableCell NumberText(const std::string& text, int decimals) {
    return TableCell{text, Decimal::Parse(text), decimals};
}

const char* SourceText(coefficient::ValueSource source);

// calculo-fci.xlsx: the working an accountant or an auditor checks, a sheet
// of products, one of their inputs and one of every invoice line used.
OrFailure<bool> WriteWorking(const fs::path& file, const std::vector<coefficient::ProductResult>& results,
                             const coefficient::ExpandedBill& bill,
                             const std::map<std::string, ProductFacts>& facts, Gathering& gathering) {
    auto created = TableWorkbook::Create(file);
    if (auto* failure = std::get_if<Failure>(&created)) return *failure;
    TableWorkbook& book = *std::get<std::unique_ptr<TableWorkbook>>(created);
    const std::size_t products =
        book.AddSheet("Produtos", {"Código", "Descrição", "Valor de saída", "Parcela importada",
                                   "Coeficiente exato", "Coeficiente (arquivo)", "Faixa", "Origem",
                                   "Mês do valor de saída", "Valor de saída de", "Observação"});
    const std::size_t inputs = book.AddSheet("Insumos", {"Produto", "Insumo", "Quantidade por unidade",
                                                         "Valor importado por unidade", "Mês", "Valor de"});
    const std::size_t lines =
        book.AddSheet("Notas", {"Chave", "Número", "Data", "CFOP", "Tipo", "Código na nota", "Conta como",
                                "Unidade", "Quantidade", "vProd", "Descontos e impostos tirados",
                                "Valor contado", "Quantidade contada", "Origem"});
    for (const auto& result : results) {
        const auto described = facts.find(result.product);
        const std::string description =
            described == facts.end() ? std::string() : described->second.description;
        if (!result.problem.empty()) {
            book.AddRow(products, {Text(result.product),
                                   Text(description),
                                   {},
                                   {},
                                   {},
                                   {},
                                   {},
                                   {},
                                   {},
                                   {},
                                   Text(result.problem)});
            continue;
        }
        book.AddRow(
            products,
            {Text(result.product), Text(description), Number(result.output.value, 2),
             Number(result.imported, 2), Number(result.exact, 8), Number(result.in_file, 2),
             Text(std::string(cycle::BandLabel(result.band))),
             Text(std::to_string(cycle::NfeOrigin(result.band))), Text(MonthOrNone(result.output)),
             Text(Tr(SourceText(result.output.source))),
             Text(result.rounding_moves_band ? Tr("rounding to two decimals reads as another band") : "")});
        const auto& per_unit = bill.at(result.product);
        for (const auto& [input, value] : result.inputs) {
            book.AddRow(inputs, {Text(result.product), Text(input), Number(per_unit.at(input), 8),
                                 Number(value.value, 8), Text(MonthOrNone(value)),
                                 Text(value.source == coefficient::ValueSource::SourceMonth
                                          ? Tr("the month")
                                          : Tr("an earlier month"))});
        }
    }
    const bool all_lines = gathering.ForEachUsedLine([&](const std::vector<std::string>& f) {
        if (f.size() < 14) return;
        book.AddRow(lines, {Text(f[0]), Text(f[1]), Text(f[2]), Text(f[3]), Text(f[4]), Text(f[5]),
                            Text(f[6]), Text(f[7]), NumberText(f[8], 4), NumberText(f[9], 2),
                            NumberText(f[10], 2), NumberText(f[11], 4), NumberText(f[12], 4), Text(f[13])});
    });
    if (!all_lines) return Failure{Tr("the temporary copy of the invoice lines could not be read back")};
    return book.Close();
}

const char* SourceText(coefficient::ValueSource source) {
    switch (source) {
        case coefficient::ValueSource::SourceMonth:
            return TrLater("interstate sales");
        case coefficient::ValueSource::InternalSales:
            return TrLater("internal sales");
        case coefficient::ValueSource::EarlierMonth:
            return TrLater("an earlier month");
        case coefficient::ValueSource::PriceList:
            break;
    }
    return TrLater("the price list");
}

}  // namespace

int RunCompute(const ComputeOptions& options) {
    const auto fci_month = ParseMonth(options.month);
    if (!fci_month)
        return ReportInputError(Fill(Tr("--month \"{1}\" is not a month such as 2026-10"), {options.month}));
    const Month source = coefficient::SourceMonth(*fci_month);
    auto company = CompanyCnpj(options.company_file);
    if (auto* failure = std::get_if<Failure>(&company)) return ReportInputError(failure->message);
    auto bill = ReadBillOfMaterials(options.bom_file);
    if (auto* failure = std::get_if<Failure>(&bill)) return ReportInputError(failure->message);
    auto expanded = coefficient::Expand(std::get<coefficient::BillOfMaterials>(bill));
    if (auto* cycle = std::get_if<std::string>(&expanded))
        return ReportInputError(
            Fill(Tr("{1}: the bill of materials goes round: {2}"), {options.bom_file, *cycle}));
    InputLinks links;
    if (!options.inputs_file.empty()) {
        auto read = ReadInputLinks(options.inputs_file);
        if (auto* failure = std::get_if<Failure>(&read)) return ReportInputError(failure->message);
        links = std::move(std::get<InputLinks>(read));
    }
    PriceList prices;
    if (!options.prices_file.empty()) {
        auto read = ReadPriceList(options.prices_file);
        if (auto* failure = std::get_if<Failure>(&read)) return ReportInputError(failure->message);
        prices = std::move(std::get<PriceList>(read));
    }

    Gathering gathering(std::get<std::string>(company), links, options.open_points);
    auto files = InvoiceFiles(options.nfe);
    if (auto* failure = std::get_if<Failure>(&files)) return ReportInputError(failure->message);
    {
        const std::vector<std::string>& invoice_files = std::get<std::vector<std::string>>(files);
        ProgressBar progress(stderr, invoice_files.size(), options.progress, TrLater("reading"));
        std::size_t done = 0;
        for (const std::string& file : invoice_files) {
            auto gathered =
                ForEachXmlDocument(file, [&gathering](const std::string& name, std::string_view bytes) {
                    return gathering.Take(name, bytes);
                });
            if (auto* failure = std::get_if<Failure>(&gathered))
                return ReportInputErrors(std::vector<Finding>{failure->message});
            progress.Update(++done);
        }
        progress.Finish();
    }
    std::map<std::string, coefficient::ProductSales> sales;
    std::map<std::string, coefficient::InputCosts> costs;
    std::map<std::string, ProductFacts> facts;
    auto summed = gathering.Sum(sales, costs, facts);
    if (auto* failure = std::get_if<Failure>(&summed))
        return ReportInputErrors(std::vector<Finding>{failure->message});
    for (const auto& [product, listed] : prices) {
        sales[product].list_price = listed.price;
        // A product never sold is described by the list, when it says enough.
        if (!facts.contains(product) && !listed.description.empty() && !listed.ncm.empty() &&
            !listed.unit.empty())
            facts[product] = ProductFacts{listed.description, listed.ncm, listed.gtin, listed.unit, {}};
    }

    std::vector<coefficient::ProductResult> results;
    for (const auto& [product, inputs] : std::get<coefficient::ExpandedBill>(expanded)) {
        results.push_back(coefficient::ComputeProduct(product, inputs, sales, costs, source));
        if (results.back().problem.empty() && !facts.contains(product))
            results.back().problem =
                Tr("no invoice of the company's describes it, nor the price list (description, NCM, unit)");
    }

    auto stage = OutputStage::Prepare(options.output_folder, {kComputedItemsFileName, kWorkingFileName});
    if (auto* failure = std::get_if<Failure>(&stage)) return ReportInputError(failure->message);
    OutputStage& output = *std::get<std::unique_ptr<OutputStage>>(stage);
    {
        std::ofstream items(output.Folder() / kComputedItemsFileName, std::ios::binary);
        items << ItemsCsv(results, facts);
        if (!items.flush())
            return ReportInputError(
                Fill(Tr("{1}: cannot be written (the disk may be full)"), {kComputedItemsFileName}));
    }
    if (TableWorkbook::Available()) {
        auto working = WriteWorking(output.Folder() / kWorkingFileName, results,
                                    std::get<coefficient::ExpandedBill>(expanded), facts, gathering);
        if (auto* failure = std::get_if<Failure>(&working))
            return ReportInputError(Fill("{1}: {2}", {kWorkingFileName, failure->message}));
    } else {
        ShowNote(Finding(
            "no-workbook",
            Fill(Tr("{1} is not written: this build cannot write .xlsx workbooks"), {kWorkingFileName})));
    }
    auto committed = output.Commit();
    if (auto* failure = std::get_if<Failure>(&committed)) return ReportInputError(failure->message);

    std::size_t computed = 0;
    for (const auto& result : results) {
        if (!result.problem.empty()) {
            Show(Level::Error,
                 Finding("product", Fill(Tr("product {1}: {2}"), {result.product, result.problem})));
            continue;
        }
        ++computed;
        if (result.rounding_moves_band) {
            Show(Level::Note,
                 Finding("band-rounding",
                         Fill(Tr("product {1}: {2} % rounds to {3} %, which reads as another band; "
                                 "its band is {4}"),
                              {result.product, result.exact.Text(4), result.in_file.Text(2),
                               std::string(cycle::BandLabel(result.band))})));
        }
    }
    const Counts& counts = gathering.counts();
    std::printf("%s\n",
                Fill(Tr("Coefficients for the FCI of {1} from the invoices of {2}: {3} of {4} products"),
                     {options.month, MonthText(source), Count(computed), Count(results.size())})
                    .c_str());
    for (const auto& result : results) {
        if (!result.problem.empty()) continue;
        std::printf(
            "  %s\n",
            Fill(Tr("{1}: output {2}, imported {3}, coefficient {4} % (band {5}, origin {6}); "
                    "output value from {7}"),
                 {result.product, result.output.value.Text(2), result.imported.Text(2),
                  result.in_file.Text(2), std::string(cycle::BandLabel(result.band)),
                  std::to_string(cycle::NfeOrigin(result.band)), Tr(SourceText(result.output.source))})
                .c_str());
    }
    std::printf("%s\n",
                Fill(Tr("Documents read: {1}; invoices used: {2}; left out: {3} cancelled, {4} not "
                        "authorised, {5} from the test environment, {6} returns, {7} adjustments, {8} "
                        "repeated, {11} of other companies; {9} other XML; {10} purchase lines tied to no "
                        "input"),
                     {Count(counts.documents), Count(counts.invoices), Count(counts.cancelled),
                      Count(counts.not_authorised), Count(counts.test_environment), Count(counts.returns),
                      Count(counts.adjustments), Count(counts.repeated), Count(counts.other_xml),
                      Count(counts.lines_not_linked), Count(counts.other_companies)})
                    .c_str());
    std::printf("  %s\n", Fill(Tr("items file: {1}"),
                               {(fs::path(options.output_folder) / kComputedItemsFileName).string()})
                              .c_str());
    if (TableWorkbook::Available()) {
        std::printf("  %s\n",
                    Fill(Tr("working: {1}"), {(fs::path(options.output_folder) / kWorkingFileName).string()})
                        .c_str());
    }
    return computed == results.size() ? kExitAccepted : kExitRejected;
}

}  // namespace corvella::cli
