// OpenDocument spreadsheets (.ods): content.xml holds every sheet
// (table:table); the chosen one's rows and cells, with their repeats, their
// value types and the text of their paragraphs.
#include <cstring>

#include "input/workbook/sheet_bounds.h"
#include "input/workbook/workbook_formats.h"
#include "language/translation.h"
#include "text/input_limits.h"

namespace corvella::cli {

namespace {

// Both constants are compared in StartCell with the namespace of a value-type attribute: the two
// namespaces use the same local name, so the name alone does not tell a cell's type from
// LibreOffice's error mark.
constexpr std::string_view kOfficeNamespace = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
// LibreOffice's own extension names the type of a formula's result, an
// error among them, which OpenDocument itself writes as an empty string.
constexpr std::string_view kCalcExtensionNamespace =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

// A repeat count ("number-rows-repeated"), 1 when absent or no count; a
// sheet's trailing empty rows are often repeated a million times, which
// costs nothing: only repeated cells with something in them are expanded,
// within the sheet's limits and the repeat budget.
std::uint64_t RepeatCount(const char* value) {
    if (value == nullptr) return 1;
    const auto count = IndexNumber(value);
    return count && *count > 0 ? *count : 1;
}

// For a text:s element without a count this gives 1, a single blank.
std::uint64_t Repeats(const char** attributes, std::string_view name) {
    return RepeatCount(Attribute(attributes, name));
}

// Turns the parser's events into cells for the sink. StartTable switches reading on for the chosen
// sheet; StartCell, Text and EndCell gather one cell at a time into row_cells_; EndRow gives the
// cells their row number and passes them on. Cells wait for the end of their row because the whole
// row may be repeated. Refusals are left in failure.
class OdsSheet : public XmlHandler {
  public:
    // The sheet is chosen as the tables come: one pass over content.xml.
    OdsSheet(std::string wanted, CellSink& sink) : sheets(std::move(wanted)), sink_(sink) {}
    // Set by a column or a filled row of the chosen sheet whose visibility is anything but
    // "visible", so collapsed and filtered ones count too. Hidden rows without content leave it
    // alone.
    bool hidden = false;
    SheetsAsTheyCome sheets;

    void Start(std::string_view element, const char** attributes) override {
        if (element == "table") StartTable(attributes);
        // Tested after StartTable, so that the chosen table's own start tag already counts as read
        // and the other sheets are skipped.
        if (!reading_) return;
        if (element == "table-row") {
            row_repeats_ = Repeats(attributes, "number-rows-repeated");
            const char* visibility = Attribute(attributes, "visibility");
            row_hidden_ = visibility != nullptr && std::strcmp(visibility, "visible") != 0;
            column_ = 0;
            row_bytes_ = 0;
            row_cells_.clear();
        } else if (element == "table-column") {
            const char* visibility = Attribute(attributes, "visibility");
            if (visibility != nullptr && std::strcmp(visibility, "visible") != 0) hidden = true;
        } else if (element == "table-cell" || element == "covered-table-cell") {
            // A cell covered by a merged one still takes its column: without it the cells to its
            // right would move left.
            StartCell(attributes);
        } else if (in_cell_ && element == "annotation") {
            ++annotation_;  // a comment on the cell, not its text
        } else if (in_cell_ && annotation_ == 0) {
            if (element == "p") {
                // The line break goes before each paragraph but the first: "a" and "b" become
                // "a\nb", with none at the end.
                if (paragraphs_++ > 0) AddText("\n");
            } else if (element == "s") {
                const std::uint64_t blanks = Repeats(attributes, "c");
                // Checked before the string is built: a few bytes of XML can ask for billions of
                // blanks.
                if (blanks > limits::kCellBytes) {
                    failure = TextTooLong(limits::kCellBytes);
                } else if (auto spent = budget_.Spend(1, 0, blanks)) {
                    failure = *spent;
                } else {
                    AddText(std::string(static_cast<std::size_t>(blanks), ' '));
                }
            } else if (element == "tab") {
                AddText("\t");
            } else if (element == "line-break") {
                AddText("\n");
            }
        }
    }

    void End(std::string_view element) override {
        if (!reading_) return;
        if (element == "annotation") {
            --annotation_;
        } else if (element == "table-cell" || element == "covered-table-cell") {
            EndCell();
        } else if (element == "table-row") {
            EndRow();
        } else if (element == "table") {
            // Tables after this one are skipped until StartTable chooses again. The sink hears of
            // hidden only here, once the rows and columns have been seen.
            reading_ = false;
            sink_.End(hidden);
        }
    }

    void Text(std::string_view text) override {
        // A number's text is how it is shown: its value is the attribute.
        if (in_cell_ && annotation_ == 0 && paragraphs_ > 0 && reading_ && !numeric_) AddText(text);
    }

  private:
    void AddText(std::string_view text) {
        if (!AppendText(text_, text, limits::kCellBytes)) failure = TextTooLong(limits::kCellBytes);
    }

    // Each table is announced to sheets, chosen or not. A refusal returns before reading_ is set,
    // so the sink never begins a sheet for it.
    void StartTable(const char** attributes) {
        const char* name = Attribute(attributes, "name");
        const bool chosen = sheets.Next(name != nullptr ? name : "");
        if (auto refused = sheets.Refusal()) {
            failure = *refused;
            return;
        }
        if (chosen) {
            reading_ = true;
            sink_.Begin(name != nullptr ? name : "");
        }
    }

    // One pass over the cell's attributes: a sheet has a million cells.
    void StartCell(const char** attributes) {
        // The state is reset for each cell, since an absent attribute would otherwise leave the
        // previous cell's value, such as its repeat count, in force.
        in_cell_ = true;
        column_repeats_ = 1;
        text_.clear();
        paragraphs_ = 0;
        type_.clear();
        value_.clear();
        has_formula_ = false;
        // The date and the error mark are kept aside until the loop ends: attributes come in any
        // order, so the type may not be known yet.
        const char* date = nullptr;
        bool error = false;
        for (const char** at = attributes; *at != nullptr; at += 2) {
            const std::string_view qualified = at[0];
            // A name arrives as namespace, \x01, local name. Without the separator the namespace
            // is empty and the whole is the local name.
            const std::size_t separator = qualified.rfind('\x01');
            const std::string_view space =
                qualified.substr(0, separator == std::string_view::npos ? 0 : separator);
            const std::string_view name =
                qualified.substr(separator == std::string_view::npos ? 0 : separator + 1);
            const char* value = at[1];
            if (name == "number-columns-repeated") {
                column_repeats_ = RepeatCount(value);
            } else if (name == "formula") {
                has_formula_ = true;
            } else if (name == "value-type" && space == kOfficeNamespace) {
                type_ = value;
            } else if (name == "value-type" && space == kCalcExtensionNamespace) {
                error = std::strcmp(value, "error") == 0;
            } else if (name == "value" || name == "boolean-value") {
                value_ = value;
            } else if (name == "date-value" || name == "time-value") {
                date = value;
            }
        }
        // Overrides the office type, whichever attribute came first. "error" is not among the
        // numeric types below, so Text keeps the shown "#N/A".
        if (error) type_ = "error";
        if ((type_ == "date" || type_ == "time") && date != nullptr) value_ = date;
        numeric_ = type_ == "float" || type_ == "currency" || type_ == "percentage" || type_ == "date" ||
                   type_ == "time" || type_ == "boolean";
    }

    // Picks the cell's kind from its type, then puts one copy per repeat into row_cells_. The
    // checks come before the copies, so a refused cell adds nothing to the row.
    void EndCell() {
        in_cell_ = false;
        SheetCell cell;
        bool present = true;
        if (type_ == "float" || type_ == "currency" || type_ == "percentage") {
            cell.row = row_ + 1;  // for the failure: the row and column are set as the row ends
            cell.column = column_ + 1;
            if (auto refused =
                    SetNumber(cell, value_, type_ == "percentage" ? Shown::Percent : Shown::Plain)) {
                failure = *refused;
                return;
            }
        } else if (type_ == "date" || type_ == "time") {
            cell.kind = CellKind::Date;
            cell.text = value_;
        } else if (type_ == "boolean") {
            cell.kind = CellKind::Boolean;
            cell.text = value_ == "true" ? "TRUE" : "FALSE";
        } else if (type_.empty() && has_formula_ && text_.empty()) {
            // The cell has no text but stays present, so the sink learns of a formula that was
            // saved without a result.
            cell.kind = CellKind::FormulaWithoutValue;
        } else if (type_ == "error") {
            cell.kind = CellKind::Error;  // "#N/A", "Err:502" as the program shows it
            cell.text = text_;
        } else {
            cell.text = text_;
            present = !text_.empty();
        }
        if (!present) {  // LibreOffice ends each row with a thousand empty cells, repeated
            // Empty cells only move the place on: after a filled first cell and three empty ones,
            // the next stands in column 5.
            column_ = AdvancedPlace(column_, column_repeats_, limits::kSheetColumns);
            return;
        }
        // Every cell with something in it stands within the sheet, repeated
        // or not: a row of them is bounded before it ends.
        if (column_repeats_ > limits::kSheetColumns - std::min(column_, limits::kSheetColumns)) {
            failure =
                column_repeats_ > 1
                    ? Fill(Tr("row {1}: a cell repeated {2} times passes the last column a sheet can have "
                              "({3})"),
                           {std::to_string(row_ + 1), std::to_string(column_repeats_),
                            Count(limits::kSheetColumns)})
                    : Fill(Tr("row {1}: a cell stands past the last column a sheet can have ({2}, XFD)"),
                           {std::to_string(row_ + 1), Count(limits::kSheetColumns)});
            return;
        }
        // Only the copies beyond the first are charged: a cell repeated 5 times spends 4, an
        // unrepeated one 0.
        if (auto spent = budget_.Spend(column_repeats_ - 1, 1, cell.text.size())) {
            failure = *spent;
            return;
        }
        // Counts the first copy too, unlike the budget: a formula without value repeated 5 times
        // adds 5 bytes.
        row_bytes_ +=
            column_repeats_ * std::max<std::size_t>(cell.text.size(), 1);  // a cell costs a byte at least
        if (row_bytes_ > limits::kRowBytes) {
            failure = Fill(Tr("row {1}: its cells hold more than {2} MB of text: refused"),
                           {std::to_string(row_ + 1), std::to_string(limits::kRowBytes >> 20)});
            return;
        }
        for (std::uint64_t i = 0; i < column_repeats_; ++i) {
            cell.column = ++column_;
            row_cells_.push_back(cell);
        }
    }

    void EndRow() {
        // A row whose cells are all empty counts as empty too, because EndCell stored none of
        // them.
        if (row_cells_.empty()) {  // and the sheet with a million empty rows
            row_ = AdvancedPlace(row_, row_repeats_, limits::kSheetRows);
            return;
        }
        // A row that is not repeated is not refused here, whatever its place; it goes on to
        // order_.Check.
        if (row_repeats_ > 1 && row_repeats_ > limits::kSheetRows - std::min(row_, limits::kSheetRows)) {
            failure =
                Fill(Tr("row {1}: a row repeated {2} times passes the last row a sheet can have ({3})"),
                     {std::to_string(row_ + 1), std::to_string(row_repeats_), Count(limits::kSheetRows)});
            return;
        }
        // The cells are already expanded by column, so this charges rows times columns: 3 cells
        // repeated over 10 rows ask for 9 further copies of 3.
        std::uint64_t row_text = 0;
        for (const SheetCell& cell : row_cells_) row_text += cell.text.size();
        if (auto spent = budget_.Spend(row_repeats_ - 1, row_cells_.size(), row_text)) {
            failure = *spent;
            return;
        }
        // A failure already met in one of the row's cells keeps the whole row from the sink.
        for (std::uint64_t i = 0; i < row_repeats_ && failure.empty(); ++i) {
            ++row_;
            if (row_hidden_) hidden = true;
            // The same stored cells serve every repeat, with only their row number changed.
            for (SheetCell& cell : row_cells_) {
                cell.row = row_;
                if (auto misplaced = order_.Check(cell.row, cell.column, cell.text.size())) {
                    failure = *misplaced;
                    return;
                }
                sink_.Cell(cell);
            }
        }
    }

    // Not owned: it must outlive the reader.
    CellSink& sink_;
    bool reading_ = false;
    // Rows passed so far, 0 before the first; while EndRow hands out cells it is the current row's
    // number, counted from 1. column_ works the same way within a row.
    std::size_t row_ = 0;
    std::uint64_t row_repeats_ = 1;
    bool row_hidden_ = false;
    std::size_t column_ = 0;
    std::uint64_t column_repeats_ = 1;
    std::uint64_t row_bytes_ = 0;
    std::vector<SheetCell> row_cells_;
    bool in_cell_ = false;
    int annotation_ = 0;
    int paragraphs_ = 0;
    std::string type_;
    std::string value_;
    std::string text_;
    bool has_formula_ = false;
    bool numeric_ = false;
    CellOrder order_;
    // Shared by blanks, cells and rows and not reset between them, so many small repeats add up.
    RepeatBudget budget_;
};

}  // namespace

// The content function drives the reader through the XML, and the sink receives rows as they end.
// When a failure comes back the sink may already hold part of the sheet, so its cells count only
// once a choice is returned.
OrFailure<SheetChoice> ReadOds(const ParseContent& content, const std::filesystem::path& file,
                               const std::string& sheet, CellSink& sink) {
    OdsSheet reader(sheet, sink);
    if (auto parsed = content(reader); std::holds_alternative<Failure>(parsed))
        return std::get<Failure>(parsed);
    return reader.sheets.Choice(file);
}

}  // namespace corvella::cli
