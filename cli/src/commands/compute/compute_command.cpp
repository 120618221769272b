/*
 * Runs the computation of a month's coefficients from command-line options to two output files,
 * the items CSV and the working. RunCompute reads the tables, feeds each invoice document to one
 * Gathering, takes its sums, adds the price list and computes one result per product of the bill.
 * Only then does it prepare the output stage, write both files there and commit them. The
 * Gathering is shared throughout: it collects while invoices are read, yields the sums, and later
 * replays the used lines for the working. Failures travel as Failure values and end the run at the
 * first one; overflow arrives as an exception.
 */
#include "commands/compute/compute_command.h"

#include <cstdio>
#include <filesystem>

#include "coefficient/calculation.h"
#include "commands/compute/compute_report.h"
#include "commands/compute/invoice_files.h"
#include "commands/compute/invoice_gathering.h"
#include "input/company_file.h"
#include "input/compute_tables.h"
#include "input/input_file.h"
#include "language/translation.h"
#include "output/exit_status.h"
#include "output/input_errors.h"
#include "output/output_stage.h"
#include "output/working/calculation_working.h"
#include "terminal/messages.h"
#include "terminal/progress_bar.h"
#include "terminal/terminal_text.h"
#include "text/csv_writer.h"
#include "text/input_limits.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace fs = std::filesystem;
using coefficient::Decimal;
using coefficient::Month;

namespace {

// The FCI began in 2013; a month before it, or past year 9999, is a typing
// mistake.
constexpr int kFirstYear = 2013;

// "2026-10" as a month; nothing for any other text.
std::optional<Month> ParseMonth(std::string_view text) {
    // The digit checks come before std::stoi, which would throw on text without digits and would
    // accept a sign or leading blanks.
    if (text.size() != 7 || text[4] != '-' || !AllDigits(text.substr(0, 4)) || !AllDigits(text.substr(5)))
        return std::nullopt;
    const int year = std::stoi(std::string(text.substr(0, 4)));
    const int month = std::stoi(std::string(text.substr(5)));
    if (month < 1 || month > 12 || year < kFirstYear) return std::nullopt;
    return coefficient::MonthOf(year, month);
}

// Only the CNPJ is taken from the company file. Marks are removed first, so a punctuated number
// and a plain one give the same 14 digits, the form the Gathering is given to recognise the
// company.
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

// Every file the run reads, that none of them is one it replaces.
std::optional<std::string> InputAmongOutputs(const ComputeOptions& options) {
    const std::vector<std::string> outputs = {kComputedItemsFileName, kWorkingFileName};
    std::vector<std::string> inputs = {options.company_file, options.bom_file, options.inputs_file,
                                       options.prices_file};
    // These are the paths as the user gave them, before InvoiceFiles makes its list of files from
    // them.
    inputs.insert(inputs.end(), options.nfe.begin(), options.nfe.end());
    // The inputs and prices files are optional, and their empty paths are passed over.
    for (const std::string& input : inputs)
        if (!input.empty())
            if (auto clash = OutputNameClash(input, options.output_folder, outputs)) return clash;
    return std::nullopt;
}

// Everything the run reads, before anything is written.
struct ComputeInputs {
    // Fourteen digits without marks, as CompanyCnpj returns them.
    std::string company;
    // Keyed by product. Its entries decide which products get a result, whatever else the invoices
    // or the price list mention.
    coefficient::ExpandedBill bill;
    // Stays empty when no inputs file is given, as prices does without a price list.
    InputLinks links;
    PriceList prices;
};

// Stops at the first table that fails, so the user sees one problem at a time. An expansion
// failure gets the bill's file name put in front here; the messages of the readers are passed on
// as they are.
OrFailure<ComputeInputs> ReadTables(const ComputeOptions& options) {
    ComputeInputs inputs;
    auto company = CompanyCnpj(options.company_file);
    if (auto* failure = std::get_if<Failure>(&company)) return *failure;
    inputs.company = std::get<std::string>(company);
    auto bill = ReadBillOfMaterials(options.bom_file);
    if (auto* failure = std::get_if<Failure>(&bill)) return *failure;
    auto expanded = coefficient::Expand(std::get<coefficient::BillOfMaterials>(bill));
    if (auto* failure = std::get_if<coefficient::ExpansionFailure>(&expanded))
        return Failure{Fill("{1}: {2}", {options.bom_file, failure->message})};
    inputs.bill = std::move(std::get<coefficient::ExpandedBill>(expanded));
    if (!options.inputs_file.empty()) {
        auto read = ReadInputLinks(options.inputs_file);
        if (auto* failure = std::get_if<Failure>(&read)) return *failure;
        inputs.links = std::move(std::get<InputLinks>(read));
    }
    if (!options.prices_file.empty()) {
        auto read = ReadPriceList(options.prices_file);
        if (auto* failure = std::get_if<Failure>(&read)) return *failure;
        inputs.prices = std::move(std::get<PriceList>(read));
    }
    return inputs;
}

// The true returned carries no information; what was read is left in gathering. Any failure ends
// the reading, so the caller must not go on to Sum after one.
OrFailure<bool> ReadInvoices(const ComputeOptions& options, Gathering& gathering) {
    auto files = InvoiceFiles(options.nfe);
    if (auto* failure = std::get_if<Failure>(&files)) return *failure;
    const std::vector<std::string>& invoice_files = std::get<std::vector<std::string>>(files);
    ProgressBar progress(stderr, invoice_files.size(), options.progress, TrLater("reading"));
    std::size_t done = 0;
    for (const std::string& file : invoice_files) {
        // One file may hold several documents, each handed to Take. The progress bar counts files,
        // not documents, so a large archive moves it by one step.
        auto gathered =
            ForEachXmlDocument(file, [&gathering](const std::string& name, std::string_view bytes) {
                return gathering.Take(name, bytes);
            });
        if (auto* failure = std::get_if<Failure>(&gathered)) return *failure;
        // Added up over all files here, and shown as a single warning once the outputs are
        // committed.
        gathering.CountNestedArchives(std::get<ArchiveSkips>(gathered).nested_archives);
        progress.Update(++done);
    }
    progress.Finish();
    return true;
}

// itens.csv, as generate reads it: the products with a coefficient.
std::string ItemsCsv(const std::vector<coefficient::ProductResult>& results,
                     const std::map<std::string, ProductFacts>& facts) {
    std::string csv = CsvLine({"Descrição", "NCM", "Código", "GTIN", "Unidade", "Valor de saída",
                               "Parcela importada", "Coeficiente"});
    for (const auto& result : results) {
        // This skip also protects the facts.at below, which throws for a missing product:
        // RunCompute gives a problem to every result that has no facts.
        if (!result.problem.empty()) continue;
        const ProductFacts& product = facts.at(result.product);
        // The values are printed with two decimals while the coefficient comes from the exact
        // ones, so dividing the printed columns can differ slightly from the printed coefficient.
        // CoefficientAgrees allows for this.
        csv += CsvLine({AsSpreadsheetText(product.description), product.ncm, result.product, product.gtin,
                        AsSpreadsheetText(product.unit), result.output.value.Text(2), result.imported.Text(2),
                        result.in_file.Text(2)});
    }
    return csv;
}

OrFailure<bool> WriteItems(const fs::path& file, const std::string& csv) {
    std::FILE* out = platform::CreateNewFile(file);
    const bool written = out != nullptr && std::fwrite(csv.data(), 1, csv.size(), out) == csv.size();
    // Closing counts as part of writing, because buffered bytes may reach the disk only then and a
    // full disk shows up here. It is done even after a short write, so the handle is not leaked.
    const bool closed = out != nullptr && std::fclose(out) == 0;
    if (!written || !closed)
        return Failure{Fill(Tr("{1}: cannot be written (the disk may be full)"), {kComputedItemsFileName})};
    return true;
}

// Unlike the items file, the working includes products with a problem. Products are added first,
// then the invoice lines, which gathering reads back from its temporary copy.
OrFailure<bool> WriteWorking(const fs::path& file, const std::vector<coefficient::ProductResult>& results,
                             const ComputeInputs& inputs, const std::map<std::string, ProductFacts>& facts,
                             Gathering& gathering, std::size_t& invoice_sheets) {
    auto created = CalculationWorking::Create(file);
    if (auto* failure = std::get_if<Failure>(&created)) return *failure;
    CalculationWorking& working = *std::get<std::unique_ptr<CalculationWorking>>(created);
    for (const auto& result : results) {
        // A product with a problem may have no facts, hence find and an empty description instead
        // of at. The bill.at below does find its key, since each result was made from an entry of
        // the bill.
        const auto described = facts.find(result.product);
        working.AddProduct(result, described == facts.end() ? std::string() : described->second.description,
                           inputs.bill.at(result.product));
    }
    if (!gathering.ForEachUsedLine(
            [&working](const WorkingInvoiceLine& line) { working.AddInvoiceLine(line); }))
        return Failure{Tr("the temporary copy of the invoice lines could not be read back")};
    // Set only when every line was read back; on an earlier failure the caller's value stays as it
    // was.
    invoice_sheets = working.InvoiceSheets();
    return working.Close();
}

}  // namespace

int RunCompute(const ComputeOptions& options) {
    const auto fci_month = ParseMonth(options.month);
    if (!fci_month)
        return ReportInputError(
            Fill(Tr("--month \"{1}\" is not a month such as 2026-10"), {OnOneLine(Quoted(options.month))}));
    // 2026-10 is 24321, and two less is 24319, or 2026-08. Years need no special case: 2026-01 is
    // 24312 and gives 24310, or 2025-11.
    const Month source = coefficient::SourceMonth(*fci_month);
    // Checked before any reading, so a path clash is reported at once and not after a long run
    // over the invoices.
    if (auto clash = InputAmongOutputs(options)) return ReportInputError(*clash);
    try {
        auto read = ReadTables(options);
        if (auto* failure = std::get_if<Failure>(&read)) return ReportInputError(failure->message);
        const ComputeInputs& inputs = std::get<ComputeInputs>(read);

        Gathering gathering(inputs.company, inputs.links, options.open_points);
        auto gathered = ReadInvoices(options, gathering);
        if (auto* failure = std::get_if<Failure>(&gathered))
            return ReportInputErrors(std::vector<Finding>{failure->message});
        // Has to follow the last invoice, and come before the price list is merged into its
        // result.
        auto summed = gathering.Sum();
        if (auto* failure = std::get_if<Failure>(&summed))
            return ReportInputErrors(std::vector<Finding>{failure->message});
        GatheredSums& sums = std::get<GatheredSums>(summed);
        for (const auto& [product, listed] : inputs.prices) {
            // The index operator creates a sales entry when no invoice sold the product, so
            // ComputeProduct receives the list price in that case too.
            sums.sales[product].list_price = listed.price;
            // A product never sold is described by the list, when it says enough.
            if (!sums.facts.contains(product) && !listed.description.empty() && !listed.ncm.empty() &&
                !listed.unit.empty())
                sums.facts[product] =
                    ProductFacts{listed.description, listed.ncm, listed.gtin, listed.unit, {}};
        }

        std::vector<coefficient::ProductResult> results;
        for (const auto& [product, product_inputs] : inputs.bill) {
            results.push_back(
                coefficient::ComputeProduct(product, product_inputs, sums.sales, sums.costs, source));
            // Set only when ComputeProduct found no problem, so its own reason is not overwritten.
            // A product with a coefficient but no description cannot become a row of the items
            // file.
            if (results.back().problem.empty() && !sums.facts.contains(product))
                results.back().problem = Tr(
                    "no invoice of the company's describes it, nor the price list (description, NCM, unit)");
        }

        // Prepared after all reading and computing, so bad input ends the run before the stage
        // exists.
        auto stage = OutputStage::Prepare(options.output_folder, {kComputedItemsFileName, kWorkingFileName});
        if (auto* failure = std::get_if<Failure>(&stage)) return ReportInputError(failure->message);
        OutputStage& output = *std::get<std::unique_ptr<OutputStage>>(stage);
        if (auto written =
                WriteItems(output.Folder() / kComputedItemsFileName, ItemsCsv(results, sums.facts));
            std::holds_alternative<Failure>(written))
            return ReportInputError(std::get<Failure>(written).message);
        // One is the usual case and shows no note; WriteWorking replaces it with the real count.
        std::size_t invoice_sheets = 1;
        auto working = WriteWorking(output.Folder() / kWorkingFileName, results, inputs, sums.facts,
                                    gathering, invoice_sheets);
        if (auto* failure = std::get_if<Failure>(&working))
            return ReportInputError(Fill("{1}: {2}", {kWorkingFileName, failure->message}));
        // Comes after both files are written and closed: a failure in either returns before this
        // point, so the two are delivered together or not at all.
        auto committed = output.Commit();
        if (auto* failure = std::get_if<Failure>(&committed)) return ReportInputError(failure->message);

        if (gathering.counts().nested_archives > 0)
            ShowWarning(
                Finding("nested-archive",
                        Fill(Tr("{1} ZIP archives inside the archives were not opened: unpack them and "
                                "give their invoices"),
                             {Count(gathering.counts().nested_archives)})));
        if (invoice_sheets > 1)
            ShowNote(
                Finding("working-sheets",
                        Fill(Tr("{1}: the invoice lines take {2} sheets (Notas, Notas 2, ...): more than "
                                "one sheet holds"),
                             {kWorkingFileName, std::to_string(invoice_sheets)})));
        ShowProductFindings(results);
        PrintComputeSummary({options.month, coefficient::MonthText(source), results, gathering.counts(),
                             (fs::path(options.output_folder) / kComputedItemsFileName).string(),
                             (fs::path(options.output_folder) / kWorkingFileName).string()});
        // Each empty problem adds one. With three products and one problem, 2 is not 3 and the
        // exit status is kExitRejected, although both files have been committed with what could be
        // computed.
        std::size_t computed = 0;
        for (const auto& result : results) computed += result.problem.empty();
        return computed == results.size() ? kExitAccepted : kExitRejected;
    } catch (const coefficient::DecimalOverflow&) {
        // One handler covers the sums, the bill's expansion and the products, so the steps above
        // need no overflow checks of their own. Other exceptions pass through to the caller.
        return ReportInputError(
            Tr("values too large: a sum of the invoices or the bill of materials passes "
               "92 billion; nothing was written"));
    }
}

}  // namespace corvella::cli
