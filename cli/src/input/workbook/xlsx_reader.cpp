// Office Open XML workbooks (.xlsx, .xlsm): the workbook's list of sheets,
// their relationships to the sheet files, the shared strings, the cell
// formats (to tell percentages and dates), then the chosen sheet's cells.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

#include "input/workbook/sheet_bounds.h"
#include "input/workbook/workbook_formats.h"
#include "input/workbook/xml_stream.h"
#include "language/translation.h"
#include "text/input_limits.h"

namespace corvella::cli {

namespace {

struct SheetEntry {
    std::string name;
    std::string relation;
};

class WorkbookList : public XmlHandler {
  public:
    std::vector<SheetEntry> sheets;
    void Start(std::string_view element, const char** attributes) override {
        if (element != "sheet") return;
        const char* name = Attribute(attributes, "name");
        const char* relation = Attribute(attributes, "id");
        sheets.push_back({name != nullptr ? name : "", relation != nullptr ? relation : ""});
        if (auto refused = SheetListRefusal(sheets.size(), sheets.back().name.size())) failure = *refused;
    }
    void End(std::string_view) override {}
    void Text(std::string_view) override {}
};

class Relationships : public XmlHandler {
  public:
    std::map<std::string, std::string> targets;
    void Start(std::string_view element, const char** attributes) override {
        if (element != "Relationship") return;
        const char* id = Attribute(attributes, "Id");
        const char* target = Attribute(attributes, "Target");
        if (id != nullptr && target != nullptr) targets[id] = target;
    }
    void End(std::string_view) override {}
    void Text(std::string_view) override {}
};

// The shared strings, kept as one block of text and the offsets into it: a
// table of a million short strings costs their bytes and 8 bytes each.
class SharedStrings : public XmlHandler {
  public:
    std::string_view At(std::size_t index) const {
        if (index + 1 >= offsets_.size()) return {};
        return std::string_view(text_).substr(offsets_[index], offsets_[index + 1] - offsets_[index]);
    }
    std::size_t size() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }

    void Start(std::string_view element, const char**) override {
        if (offsets_.empty()) offsets_.push_back(0);
        if (element == "rPh") ++phonetic_;  // a reading guide, not the text
        if (element == "t" && phonetic_ == 0) in_text_ = true;
    }
    void End(std::string_view element) override {
        if (element == "t") in_text_ = false;
        if (element == "rPh") --phonetic_;
        if (element != "si") return;
        if (size() == limits::kSharedStrings) {
            failure = Fill(Tr("the workbook has more than {1} shared strings: refused"),
                           {Count(limits::kSharedStrings)});
            return;
        }
        offsets_.push_back(text_.size());
    }
    void Text(std::string_view text) override {
        if (!in_text_) return;
        if (text_.size() - offsets_.back() + text.size() > limits::kCellBytes) {
            failure = TextTooLong(limits::kCellBytes);
        } else if (!AppendText(text_, text, limits::kSharedStringBytes)) {
            failure = Fill(Tr("the workbook's shared strings hold more than {1} MB of text: refused"),
                           {std::to_string(limits::kSharedStringBytes >> 20)});
        }
    }

  private:
    std::string text_;
    std::vector<std::uint64_t> offsets_;
    bool in_text_ = false;
    int phonetic_ = 0;
};

Shown BuiltInFormat(std::size_t id) {
    if (id == 9 || id == 10) return Shown::Percent;
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return Shown::Date;
    return Shown::Plain;
}

class Styles : public XmlHandler {
  public:
    std::vector<Shown> styles;  // by the cell's s attribute
    void Start(std::string_view element, const char** attributes) override {
        if (element == "numFmt") {
            const char* id = Attribute(attributes, "numFmtId");
            const char* code = Attribute(attributes, "formatCode");
            const auto number = IndexNumber(id);
            if (number && code != nullptr) formats_[*number] = ShownBy(code);
        } else if (element == "cellXfs") {
            in_cell_formats_ = true;
        } else if (element == "xf" && in_cell_formats_) {
            const std::size_t format = IndexNumber(Attribute(attributes, "numFmtId")).value_or(0);
            const auto custom = formats_.find(format);
            styles.push_back(custom != formats_.end() ? custom->second : BuiltInFormat(format));
        }
    }
    void End(std::string_view element) override {
        if (element == "cellXfs") in_cell_formats_ = false;
    }
    void Text(std::string_view) override {}

  private:
    std::map<std::size_t, Shown> formats_;
    bool in_cell_formats_ = false;
};

// The sheet: rows, cells, and whether anything is hidden.
class SheetReader : public XmlHandler {
  public:
    SheetReader(const SharedStrings& strings, const Styles& styles, CellSink& sink)
        : strings_(strings), styles_(styles), sink_(sink) {}

    bool hidden = false;

    void Start(std::string_view element, const char** attributes) override {
        if (element == "row") {
            const char* r = Attribute(attributes, "r");
            const auto number = PlaceNumber(r, limits::kSheetRows);
            if (r != nullptr && !number) failure = BadRowNumber(r);
            row_ = r != nullptr ? number.value_or(0) : AdvancedPlace(row_, 1, limits::kSheetRows);
            column_ = 0;
            if (IsTrue(Attribute(attributes, "hidden"))) hidden = true;
        } else if (element == "col") {
            if (IsTrue(Attribute(attributes, "hidden"))) hidden = true;
        } else if (element == "c") {
            const char* r = Attribute(attributes, "r");
            const std::size_t column = r != nullptr ? ColumnOfReference(r) : 0;
            if (r != nullptr && (column == 0 || column > limits::kSheetColumns))
                failure = Fill(Tr("the cell reference \"{1}\" is no cell of a sheet"),
                               {std::string(r).substr(0, 24)});
            column_ = column != 0 ? column : AdvancedPlace(column_, 1, limits::kSheetColumns);
            const char* type = Attribute(attributes, "t");
            type_ = type != nullptr ? type : "n";
            const std::size_t index = IndexNumber(Attribute(attributes, "s")).value_or(0);
            shown_ = index < styles_.styles.size() ? styles_.styles[index] : Shown::Plain;
            value_.clear();
            inline_text_.clear();
            has_value_ = has_formula_ = false;
        } else if (element == "v") {
            in_ = In::Value;
            has_value_ = true;
        } else if (element == "f") {
            has_formula_ = true;
        } else if (element == "rPh") {
            ++phonetic_;
        } else if (element == "t" && phonetic_ == 0) {
            in_ = In::InlineText;
        }
    }

    void End(std::string_view element) override {
        if (element == "v" || element == "t") in_ = In::Nothing;
        if (element == "rPh") --phonetic_;
        if (element == "c") EmitCell();
    }

    void Text(std::string_view text) override {
        std::string* into = in_ == In::Value ? &value_ : in_ == In::InlineText ? &inline_text_ : nullptr;
        if (into != nullptr && !AppendText(*into, text, limits::kCellBytes))
            failure = TextTooLong(limits::kCellBytes);
    }

  private:
    enum class In { Nothing, Value, InlineText };

    static bool IsTrue(const char* value) {
        return value != nullptr && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
    }

    void EmitCell() {
        SheetCell cell;
        cell.row = row_;
        cell.column = column_;
        if (type_ == "inlineStr") {
            if (inline_text_.empty()) return;
            cell.text = inline_text_;
        } else if (!has_value_ || value_.empty()) {
            if (!has_formula_) return;  // an empty cell with a style
            cell.kind = CellKind::FormulaWithoutValue;
        } else if (type_ == "s") {
            const std::size_t index = IndexNumber(value_.c_str()).value_or(SIZE_MAX);
            if (index >= strings_.size()) {
                failure = Fill(Tr("cell {1} names a shared string the workbook does not have"),
                               {CellReference(row_, column_)});
                return;
            }
            cell.text = std::string(strings_.At(index));
            if (cell.text.empty()) return;
        } else if (type_ == "str") {
            cell.text = value_;  // a formula's text result
        } else if (type_ == "b") {
            cell.kind = CellKind::Boolean;
            cell.text = value_ == "1" ? "TRUE" : "FALSE";
        } else if (type_ == "e") {
            cell.kind = CellKind::Error;
            cell.text = value_;
        } else if (type_ == "d") {
            cell.kind = CellKind::Date;
            cell.text = value_;
        } else {
            if (auto refused = SetNumber(cell, value_, shown_)) {
                failure = *refused;
                return;
            }
        }
        if (!failure.empty()) return;
        if (auto misplaced = order_.Check(cell.row, cell.column, cell.text.size())) {
            failure = *misplaced;
            return;
        }
        sink_.Cell(cell);
    }

    const SharedStrings& strings_;
    const Styles& styles_;
    CellSink& sink_;
    std::size_t row_ = 0;
    std::size_t column_ = 0;
    std::string type_;
    Shown shown_ = Shown::Plain;
    std::string value_;
    std::string inline_text_;
    bool has_value_ = false;
    bool has_formula_ = false;
    In in_ = In::Nothing;
    int phonetic_ = 0;
    CellOrder order_;
};

// "worksheets/sheet1.xml" or "/xl/worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml".
std::string MemberOfTarget(const std::string& target) {
    if (!target.empty() && target.front() == '/') return target.substr(1);
    return "xl/" + target;
}

}  // namespace

OrFailure<SheetChoice> ReadXlsx(ZipArchive& archive, const std::filesystem::path& file,
                                const std::string& sheet, CellSink& sink) {
    WorkbookList list;
    if (auto parsed = ParseMember(archive, file, "xl/workbook.xml", list);
        std::holds_alternative<Failure>(parsed))
        return std::get<Failure>(parsed);
    Relationships relations;
    if (auto parsed = ParseMember(archive, file, "xl/_rels/workbook.xml.rels", relations);
        std::holds_alternative<Failure>(parsed))
        return std::get<Failure>(parsed);

    std::vector<std::string> names;
    for (const SheetEntry& entry : list.sheets) names.push_back(entry.name);
    auto chosen = ChooseSheet(file, names, sheet);
    if (const auto* failure = std::get_if<Failure>(&chosen)) return *failure;
    SheetChoice choice = std::get<SheetChoice>(chosen);
    const auto target = relations.targets.find(list.sheets[choice.number - 1].relation);
    if (target == relations.targets.end() || !archive.Has(MemberOfTarget(target->second)))
        return Failure{Fill(Tr("{1}: the workbook is damaged: sheet \"{2}\" has no data"),
                            {file.string(), choice.name})};

    SharedStrings strings;
    if (archive.Has("xl/sharedStrings.xml")) {
        if (auto parsed = ParseMember(archive, file, "xl/sharedStrings.xml", strings);
            std::holds_alternative<Failure>(parsed))
            return std::get<Failure>(parsed);
    }
    Styles styles;
    if (archive.Has("xl/styles.xml")) {
        if (auto parsed = ParseMember(archive, file, "xl/styles.xml", styles);
            std::holds_alternative<Failure>(parsed))
            return std::get<Failure>(parsed);
    }
    sink.Begin(choice.name);
    SheetReader reader(strings, styles, sink);
    if (auto parsed = ParseMember(archive, file, MemberOfTarget(target->second), reader);
        std::holds_alternative<Failure>(parsed))
        return std::get<Failure>(parsed);
    sink.End(reader.hidden);
    return choice;
}

}  // namespace corvella::cli
