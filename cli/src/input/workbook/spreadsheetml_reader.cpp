// Excel's "XML Spreadsheet 2003" (a single .xml file): the chosen
// Worksheet's rows and cells, their Data with its type, and the number
// format of their style, read in one pass.
#include <cstring>
#include <map>

#include "input/workbook/sheet_bounds.h"
#include "input/workbook/workbook_formats.h"
#include "language/translation.h"
#include "text/input_limits.h"

namespace corvella::cli {

namespace {

// The format names Excel writes besides format codes.
Shown ShownByName(std::string_view format) {
    // The names are tried before ShownBy, which takes whatever is left as a format code.
    if (format == "Percent") return Shown::Percent;
    for (const char* date :
         {"General Date", "Long Date", "Medium Date", "Short Date", "Long Time", "Medium Time", "Short Time"})
        if (format == date) return Shown::Date;
    for (const char* plain : {"General", "General Number", "Currency", "Euro Currency", "Fixed", "Standard",
                              "Scientific", "Yes/No", "True/False", "On/Off"})
        if (format == plain) return Shown::Plain;
    return ShownBy(format);
}

// Decides only for cells with a formula: the same text typed in by hand stays text.
bool IsErrorLiteral(std::string_view text) {
    for (const char* error : {"#N/A", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#NULL!"})
        if (text == error) return true;
    return false;
}

// Handles the parse as a small state machine: styles are gathered wherever they stand, the rest
// counts only while reading_ is set. A Cell's start fixes its place and style, its Data fills
// type_ and text_, and its end hands it on.
class SpreadsheetXml : public XmlHandler {
  public:
    SpreadsheetXml(std::string wanted, CellSink& sink) : sheets(std::move(wanted)), sink_(sink) {}
    SheetsAsTheyCome sheets;

    void Start(std::string_view element, const char** attributes) override {
        if (element == "Style") {
            const char* id = Attribute(attributes, "ID");
            // A style without an ID leaves style_ empty, and its NumberFormat is then passed over,
            // since no cell could name it.
            style_ = id != nullptr ? id : "";
        } else if (element == "NumberFormat" && !style_.empty()) {
            const char* format = Attribute(attributes, "Format");
            if (format != nullptr) styles_[style_] = ShownByName(format);
        } else if (element == "Worksheet") {
            StartWorksheet(attributes);
        } else if (!reading_) {
            // Everything below belongs to the chosen sheet; styles and Worksheet are tested above
            // because they come outside it.
            return;
        } else if (element == "Column" || element == "Row") {
            const char* hidden = Attribute(attributes, "Hidden");
            if (hidden != nullptr && std::strcmp(hidden, "1") == 0) hidden_ = true;
            if (element == "Row") {
                const char* index = Attribute(attributes, "Index");
                const auto number = PlaceNumber(index, limits::kSheetRows);
                if (index != nullptr && !number) failure = BadRowNumber(index);
                // A Row without Index follows the one before it: after rows 1 and 2, Index 7 gives
                // 7 and the next plain Row 8. A refused number gives 0, which is no row.
                row_ = index != nullptr ? number.value_or(0) : AdvancedPlace(row_, 1, limits::kSheetRows);
                column_ = 0;
            }
        } else if (element == "Cell") {
            const char* index = Attribute(attributes, "Index");
            const auto number = PlaceNumber(index, limits::kSheetColumns);
            if (index != nullptr && !number) failure = BadColumnNumber(index);
            column_ =
                index != nullptr ? number.value_or(0) : AdvancedPlace(column_, 1, limits::kSheetColumns);
            const char* style = Attribute(attributes, "StyleID");
            // Looked up at once, so a style has to come before the cells that use it; an unknown
            // one counts as plain.
            const auto shown = style != nullptr ? styles_.find(style) : styles_.end();
            shown_ = shown != styles_.end() ? shown->second : Shown::Plain;
            has_formula_ = Attribute(attributes, "Formula") != nullptr;
            // The last cell's type and text must go, or a cell without Data would be handed on
            // with its neighbour's value.
            type_.clear();
            text_.clear();
            // Merged cells to the right are empty; a span past the sheet's
            // last column is left to the check of the next cell's place.
            const char* merged = Attribute(attributes, "MergeAcross");
            // A missing or zero MergeAcross gives a span of 1, the cell alone.
            span_ = 1 + (merged != nullptr ? PlaceNumber(merged, limits::kSheetColumns).value_or(0) : 0);
        } else if (element == "Comment") {
            // A comment has a Data of its own, which must not add to the cell's text or change its
            // type.
            ++comment_;
        } else if (element == "Data" && comment_ == 0) {
            const char* type = Attribute(attributes, "Type");
            // Never left empty for want of a Type, because EmitCell takes an empty type_ as a cell
            // without Data.
            type_ = type != nullptr ? type : "String";
            in_data_ = true;
        }
    }

    void End(std::string_view element) override {
        // Done before the test of reading_, since styles close outside the sheet; otherwise a
        // later NumberFormat would still be put down to this style.
        if (element == "Style") style_.clear();
        if (!reading_) return;
        if (element == "Data" && comment_ == 0) {
            in_data_ = false;
        } else if (element == "Comment") {
            --comment_;
        } else if (element == "Cell") {
            // The cell stands in the first column of its span, so it is handed on before the
            // columns it covers are skipped: in column 2 with MergeAcross 3, column_ moves to 5
            // and the next cell is in 6.
            EmitCell();
            column_ = AdvancedPlace(column_, span_ - 1, limits::kSheetColumns);
        } else if (element == "Worksheet") {
            reading_ = false;
            sink_.End(hidden_);
        }
    }

    // Text outside a Data, such as the white space between elements, is dropped.
    void Text(std::string_view text) override {
        // Rich text's runs joined.
        if (reading_ && in_data_ && !AppendText(text_, text, limits::kCellBytes))
            failure = TextTooLong(limits::kCellBytes);
    }

  private:
    void StartWorksheet(const char** attributes) {
        const char* name = Attribute(attributes, "Name");
        // Every Worksheet's name goes to sheets, chosen or not, and the refusal is asked for after
        // that.
        const bool chosen = sheets.Next(name != nullptr ? name : "");
        if (auto refused = sheets.Refusal()) {
            failure = *refused;
            return;
        }
        if (chosen) {
            reading_ = true;
            // Rows without an Index count from the sheet's start.
            row_ = 0;
            sink_.Begin(name != nullptr ? name : "");
        }
    }

    // Gives the cell its kind and hands it to the sink, unless it is empty or something failed.
    void EmitCell() {
        SheetCell cell;
        cell.row = row_;
        cell.column = column_;
        cell.text = text_;
        if (type_.empty()) {
            // Neither a value nor a formula: a cell that has only a style or a comment.
            if (!has_formula_) return;
            cell.kind = CellKind::FormulaWithoutValue;
        } else if (type_ == "Number") {
            // The only type for which the style's number format counts.
            if (auto refused = SetNumber(cell, text_, shown_)) {
                failure = *refused;
                return;
            }
        } else if (type_ == "DateTime") {
            cell.kind = CellKind::Date;
        } else if (type_ == "Boolean") {
            cell.kind = CellKind::Boolean;
            // Anything but 1 reads as FALSE, empty text included.
            cell.text = text_ == "1" ? "TRUE" : "FALSE";
        } else if (type_ == "Error" || (has_formula_ && IsErrorLiteral(text_))) {
            // Excel writes a formula's error as an Error; LibreOffice as
            // the error's text.
            cell.kind = CellKind::Error;
        } else if (text_.empty()) {
            // The remaining types keep the default kind, Text, and are handed on only when they
            // hold something.
            return;
        }
        // A refused Index has left the place at 0; Check would replace the message that names the
        // bad number with a vaguer one.
        if (!failure.empty()) return;
        // Only cells with content get here, so empty ones past the sheet's edge do no harm.
        if (auto misplaced = order_.Check(cell.row, cell.column, cell.text.size())) {
            failure = *misplaced;
            return;
        }
        sink_.Cell(cell);
    }

    CellSink& sink_;
    // Style ID to how its numbers are shown.
    std::map<std::string, Shown> styles_;
    std::string style_;
    bool reading_ = false;
    bool hidden_ = false;
    std::size_t row_ = 0;
    std::size_t column_ = 0;
    // Columns the open cell covers, itself included.
    std::size_t span_ = 1;
    Shown shown_ = Shown::Plain;
    bool has_formula_ = false;
    std::string type_;
    std::string text_;
    bool in_data_ = false;
    // Comments now open; both ends are counted only while reading_ is set, so they stay in
    // balance.
    int comment_ = 0;
    CellOrder order_;
};

}  // namespace

OrFailure<SheetChoice> ReadSpreadsheetXml(const std::filesystem::path& file, const std::string& sheet,
                                          CellSink& sink) {
    SpreadsheetXml reader(sheet, sink);
    // The sink is fed during the parse, so it may already hold cells when a failure comes back.
    if (auto parsed = ParseFile(file, reader); std::holds_alternative<Failure>(parsed))
        return std::get<Failure>(parsed);
    return reader.sheets.Choice(file);
}

}  // namespace corvella::cli
