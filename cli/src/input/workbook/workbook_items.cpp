/*
 * Writes one sheet of a workbook as a semicolon-separated CSV in a temporary file, so that a table
 * reader can take it from there. The workbook reader pushes cells into a sink, which gathers a
 * row, judges each value by its column's use and writes the row once the next begins. The first
 * row with cells is the header and settles those uses for all rows below. Values that do not fit
 * are collected as problems instead of stopping the run, so a result can succeed and still carry
 * problems. The caller gets the file open and rewound.
 */
#include "input/workbook/workbook_items.h"

#include <optional>

#include "input/item_reader.h"
#include "input/workbook/number_formats.h"
#include "language/translation.h"
#include "platform/cli_platform.h"
#include "terminal/terminal_text.h"
#include "text/csv_writer.h"
#include "text/input_limits.h"

namespace corvella::cli {

namespace {

// A field of the CSV, its line breaks made tabs, which keep the CSV's lines
// the sheet's rows (the item reader makes either one blank, with its
// warning).
std::string SheetCsvField(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = '\t';
    return CsvField(text);
}

std::string WithDecimalComma(std::string number) {
    for (char& c : number)
        if (c == '.') c = ',';
    return number;
}

// Relies on cells coming in row and column order: a change of row number is what ends a row, and
// the last cell of a row gives its width.
class ItemsCsvSink : public CellSink {
  public:
    ItemsCsvSink(std::FILE* out, std::string file, const ColumnUseOf& use_of)
        : out_(out), file_(std::move(file)), use_of_(use_of) {}

    // The public fields are collected by WorkbookToTableCsv once the reading is over.
    std::vector<std::string> notes;
    std::vector<std::string> problems;
    bool write_failed = false;
    std::uintmax_t bytes = 0;

    void Begin(const std::string& sheet) override { sheet_ = sheet; }

    void Cell(const SheetCell& cell) override {
        // For the very first cell row_ is 0 and nothing is gathered, so this only notes the row.
        if (cell.row != row_) FinishRow(cell.row);
        row_cells_.push_back(cell);
    }

    void End(bool hidden) override {
        // No further cell comes to push out the last row. It has to be written before the notes,
        // because percent_cells_ is counted while writing.
        FinishRow(0);
        if (percent_cells_ > 0) {
            notes.push_back(Fill(Tr("{1}, sheet {2}: {3} coefficients formatted as a percentage were read as "
                                    "percentages (0.4 shown as 40 % is 40)"),
                                 {file_, sheet_, Count(percent_cells_)}));
        }
        if (hidden) {
            notes.push_back(
                Fill(Tr("{1}, sheet {2}: the sheet has hidden rows or columns; they were read like "
                        "the others"),
                     {file_, sheet_}));
        }
    }

  private:
    void FinishRow(std::size_t next_row) {
        if (!row_cells_.empty()) WriteRow();
        row_cells_.clear();
        row_ = next_row;
    }

    void WriteRow() {
        const std::size_t row = row_cells_.front().row;
        // Rows without cells never arrive here, so the header may stand below empty rows.
        const bool header_row = !header_;
        if (header_row) {
            header_.emplace();
            for (const SheetCell& cell : row_cells_) {
                // Columns without a header cell stay empty in the list, which means no use.
                if (cell.column > header_->size()) header_->resize(cell.column);
                (*header_)[cell.column - 1] = use_of_(HeaderField(cell));
            }
            names_.resize(header_->size());
            // The raw header text, kept only to name the column in problems.
            for (const SheetCell& cell : row_cells_) names_[cell.column - 1] = cell.text;
            // With five header columns of which the first and third have a use, item_width_
            // becomes 3.
            for (std::size_t c = 0; c < header_->size(); ++c)
                if ((*header_)[c]) item_width_ = c + 1;
        }
        // Blank lines up to the row: the CSV's line numbers are the sheet's
        // (the readers keep rows below the sheet's limit: a million bytes
        // at most).
        WriteBlankLinesUpTo(row);
        // The header is written whole, for its notes; an item row only up
        // to its last cell in an item column: the columns past it hold no
        // item field, and a lone cell far to the right must not make every
        // row as wide as the sheet, here or in the scratch file. The reader
        // takes a row's missing last fields as empty. Every cell is judged
        // all the same (a true/false value is refused wherever it stands).
        const std::size_t width = header_row ? header_->size() : std::min(header_->size(), item_width_);
        std::vector<std::string> fields(width);
        std::size_t used = 0;
        for (const SheetCell& cell : row_cells_) {
            if (cell.column > header_->size()) continue;  // beyond the header: no item field
            std::string value = header_row ? HeaderField(cell) : Field(cell);
            // Comes after Field on purpose: a bad value past the width is still reported, though
            // not written.
            if (cell.column > width) continue;
            fields[cell.column - 1] = std::move(value);
            // Cells come in ascending columns, so the last one set is the rightmost.
            used = cell.column;
        }
        if (!header_row) {
            // With a width of 6 and cells in columns 2 and 4, four fields remain, and the two
            // empty ones count as padding. A row with no cell inside the width becomes a bare line
            // break.
            fields.resize(used);
            // Added up over all item rows, since many modest gaps can fill the disk as well as one
            // wide one.
            for (const std::string& field : fields) padding_ += field.empty();
            if (padding_ > limits::kSheetPadding && !refused_padding_) {
                refused_padding_ = true;
                if (problems.size() < limits::kProblemsKept)
                    problems.push_back(
                        Fill(Tr("{1}, sheet {2}: its rows leave more than {3} MB of empty cells between "
                                "their cells: refused"),
                             {file_, OnOneLine(sheet_), std::to_string(limits::kSheetPadding >> 20)}));
            }
            // Later rows still pass through Field above, so their problems are found although
            // nothing more of them is written.
            if (refused_padding_) return;
        }
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i)
            line += (i ? ";" : "") + SheetCsvField(std::move(fields[i]));
        line += '\n';
        // One row is one line only because SheetCsvField has removed the line breaks within
        // fields.
        ++written_rows_;
        // A failed write is remembered and turned into a failure after the reading.
        if (std::fwrite(line.data(), 1, line.size(), out_) != line.size()) write_failed = true;
        bytes += line.size();
    }

    void WriteBlankLinesUpTo(std::size_t row) {
        // Nothing to do when the next line is already this row; the test also keeps the
        // subtraction below from wrapping. With row 1 written and a cell in row 4, 4 - 1 - 1 = 2
        // blank lines follow and written_rows_ becomes 3.
        if (written_rows_ + 1 >= row) return;
        const std::string blank(row - written_rows_ - 1, '\n');
        if (std::fwrite(blank.data(), 1, blank.size(), out_) != blank.size()) write_failed = true;
        bytes += blank.size();
        written_rows_ = row - 1;
    }

    // A header names its column: whatever the cell holds, as text.
    static std::string HeaderField(const SheetCell& cell) {
        return cell.kind == CellKind::Number ? WithDecimalComma(cell.text) : cell.text;
    }

    // Gives an item cell's CSV text, or notes a problem and gives an empty field. The column must
    // lie within the header, which WriteRow has checked.
    std::string Field(const SheetCell& cell) {
        // A column without a use is treated as text: dates pass there, while errors and true/false
        // values are still refused.
        const ColumnUse use = (*header_)[cell.column - 1].value_or(ColumnUse::Text);
        const auto refuse = [&](const char* why) {
            // Past the cap the message is dropped, but the value is refused all the same.
            if (problems.size() < limits::kProblemsKept)
                // Each problem is one line: the sheet's own texts cannot
                // start another.
                problems.push_back(
                    Fill("{1}: {2}", {WorkbookPlace(file_, OnOneLine(sheet_), cell.row, cell.column,
                                                    OnOneLine(names_[cell.column - 1])),
                                      Fill(why, {OnOneLine(Quoted(cell.text))})}));
            return std::string();
        };
        switch (cell.kind) {
            case CellKind::Text:
                return cell.text;
            case CellKind::Number:
                return WithDecimalComma(cell.text);
            case CellKind::Percent:
                // Only a coefficient is scaled, 0.4 to 40; in other columns the stored fraction
                // stays, written 0,4.
                if (use == ColumnUse::Coefficient) {
                    ++percent_cells_;
                    return WithDecimalComma(TimesHundred(cell.text));
                }
                return WithDecimalComma(cell.text);
            case CellKind::Date:
                if (use == ColumnUse::Text) return cell.text;
                return refuse(Tr("a date or time where a number or code belongs"));
            case CellKind::Boolean:
                return refuse(Tr("a true/false value ({1}) where an item value belongs"));
            case CellKind::Error:
                return refuse(Tr("the formula's result is an error ({1}): correct it in the spreadsheet"));
            case CellKind::FormulaWithoutValue:
                return refuse(
                    Tr("a formula saved without its result: open the workbook in the spreadsheet "
                       "program, let it calculate, and save it again"));
        }
        // Each listed kind has returned by now; this covers a value outside the list.
        return cell.text;
    }

    std::FILE* out_;
    std::string file_;
    std::string sheet_;
    std::size_t row_ = 0;
    std::vector<SheetCell> row_cells_;
    // Held by reference, so it must outlive the sink.
    const ColumnUseOf& use_of_;
    // Empty until the first row is written; then one entry for each header column, empty where the
    // column has no use.
    std::optional<std::vector<std::optional<ColumnUse>>> header_;
    std::vector<std::string> names_;
    std::size_t item_width_ = 0;  // up to the header's last column read
    std::uint64_t padding_ = 0;   // empty fields written so far
    bool refused_padding_ = false;
    // Lines in the file so far, blank ones included, which equals the last sheet row written.
    std::size_t written_rows_ = 0;
    std::size_t percent_cells_ = 0;
};

}  // namespace

// Nothing and Text differ: an unknown header does not widen what is written of the item rows,
// while a known one without special treatment does.
std::optional<ColumnUse> UseOfItemColumn(std::string_view header) {
    const std::optional<ItemColumn> column = ColumnForHeader(header);
    if (!column) return std::nullopt;
    switch (*column) {
        case ItemColumn::Ncm:
        case ItemColumn::ItemCode:
        case ItemColumn::Gtin:
            return ColumnUse::Code;
        case ItemColumn::OutputValue:
        case ItemColumn::ImportedValue:
            return ColumnUse::Number;
        case ItemColumn::Coefficient:
            return ColumnUse::Coefficient;
        default:
            return ColumnUse::Text;
    }
}

OrFailure<WorkbookItems> WorkbookToItemsCsv(const std::filesystem::path& file, WorkbookKind kind,
                                            const std::string& sheet) {
    return WorkbookToTableCsv(file, kind, sheet, UseOfItemColumn);
}

OrFailure<WorkbookItems> WorkbookToTableCsv(const std::filesystem::path& file, WorkbookKind kind,
                                            const std::string& sheet, const ColumnUseOf& use_of) {
    auto scratch = platform::CreateTempFile();
    if (const auto* failure = std::get_if<Failure>(&scratch)) return *failure;
    WorkbookItems items;
    // From here on the file has to be closed on every failure; on success it passes to the caller.
    items.csv = std::get<std::FILE*>(scratch);
    const std::string name = file.filename().string();
    ItemsCsvSink sink(items.csv, name, use_of);
    auto read = ReadWorkbook(file, kind, sheet, sink);
    if (const auto* failure = std::get_if<Failure>(&read)) {
        std::fclose(items.csv);
        return *failure;
    }
    const SheetChoice& used = std::get<SheetChoice>(read);
    items.sheet = used.name;
    for (const std::string& other : used.all)
        if (other != used.name) items.other_sheets.push_back(other);
    // Said only when the caller named no sheet and there was a choice to make.
    if (used.all.size() > 1 && sheet.empty()) {
        items.notes.push_back(
            Fill(Tr("{1}: read sheet \"{2}\", the first of the workbook's {3} sheets (the others: "
                    "{4}); choose another with --sheet"),
                 {name, used.name, std::to_string(used.all.size()), QuotedSheetNames(items.other_sheets)}));
    }
    // Moved in after the note on the sheet's choice, which therefore comes first.
    for (std::string& note : sink.notes) items.notes.push_back(std::move(note));
    items.problems = std::move(sink.problems);
    items.csv_bytes = sink.bytes;
    // Written bytes may still sit in the stream's buffer, so a full disk can show up only at the
    // flush. The seek lets the caller read from the start.
    if (sink.write_failed || std::fflush(items.csv) != 0 || std::fseek(items.csv, 0, SEEK_SET) != 0) {
        std::fclose(items.csv);
        return Failure{Tr("the temporary file could not be written (is the disk full?)")};
    }
    return items;
}

}  // namespace corvella::cli
