/*
 * Turns a finished computation into text for the user. Both functions walk the same results and
 * split them on whether problem is empty: a failed product gets only its message, a computed one
 * gets its figures and, where rounding misleads, a note. Nothing passed in is changed and nothing
 * is computed beyond counts, so every figure shown is the one the calculation left in the result.
 */
#include "commands/compute/compute_report.h"

#include <cstdio>

#include "fci_cycle.h"
#include "language/translation.h"
#include "terminal/messages.h"
#include "terminal/terminal_text.h"
#include "text/input_limits.h"

namespace corvella::cli {

void ShowProductFindings(const std::vector<coefficient::ProductResult>& results) {
    std::size_t errors = 0;
    for (const auto& result : results) {
        if (!result.problem.empty()) {
            // The count goes on past the cap because the closing line needs the full number: were
            // the cap 3, five failures would show three messages and then "2 more".
            if (++errors <= limits::kProblemsKept)
                Show(Level::Error,
                     Finding("product", Fill(Tr("product {1}: {2}"),
                                             {OnOneLine(Quoted(result.product)), result.problem})));
            continue;
        }
        // The exact value is shown to four decimals beside the two of the items file, so that the
        // difference can be seen: 40.0012 against 40.00. The band named is the result's own, not
        // one read again from the rounded figure.
        if (result.rounding_moves_band) {
            Show(Level::Note,
                 Finding("band-rounding",
                         Fill(Tr("product {1}: {2} % rounds to {3} %, which reads as another band; "
                                 "its band is {4}"),
                              {OnOneLine(Quoted(result.product)), result.exact.Text(4),
                               result.in_file.Text(2), std::string(cycle::BandLabel(result.band))})));
        }
    }
    if (errors > limits::kProblemsKept)
        Show(Level::Error, Finding("product", Fill(Tr("{1} more products without a coefficient"),
                                                   {Count(errors - limits::kProblemsKept)})));
}

void PrintComputeSummary(const ComputeReport& report) {
    std::size_t computed = 0;
    // The comparison adds 1 for a product with a coefficient and 0 for one without.
    for (const auto& result : report.results) computed += result.problem.empty();
    std::printf("%s\n",
                Fill(Tr("Coefficients for the FCI of {1} from the invoices of {2}: {3} of {4} products"),
                     {report.fci_month, report.source_month, Count(computed), Count(report.results.size())})
                    .c_str());
    for (const auto& result : report.results) {
        // Failed products have no figures to print; they show only in the gap between the two
        // totals above.
        if (!result.problem.empty()) continue;
        std::printf("  %s\n",
                    Fill(Tr("{1}: output {2}, imported {3}, coefficient {4} % (band {5}, origin {6}); "
                            "output value from {7}"),
                         {OnOneLine(result.product), result.output.value.Text(2), result.imported.Text(2),
                          result.in_file.Text(2), std::string(cycle::BandLabel(result.band)),
                          std::to_string(cycle::NfeOrigin(result.band)),
                          Tr(coefficient::WordsOfSource(result.output.source))})
                        .c_str());
    }
    const GatheringCounts& counts = report.counts;
    // The arguments follow the numbers in the text, not its reading order: {11}, the other
    // companies, is printed before {9} and {10} but stays last in the list. A new count goes at
    // the end with the next number, or the existing ones shift.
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
    if (counts.nested_archives > 0)
        std::printf("  %s\n", Fill(Tr("{1} ZIP archives inside the archives were not opened: unpack them and "
                                      "give their invoices"),
                                   {Count(counts.nested_archives)})
                                  .c_str());
    std::printf("  %s\n", Fill(Tr("items file: {1}"), {OnOneLine(report.items_file)}).c_str());
    if (!report.working_file.empty())
        std::printf("  %s\n", Fill(Tr("working: {1}"), {OnOneLine(report.working_file)}).c_str());
}

}  // namespace corvella::cli
