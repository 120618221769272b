/*
 * Turns the rows of an items table into items, cleaning and checking each cell and adding
 * problems, warnings and notes to the caller's ItemsResult. ReadHeader must come before ReadRow,
 * which finds its cells through the stored positions and header. A row with a number whose decimal
 * mark cannot be told yet gives no item and sets last_row_pending_. Meanwhile the clear numbers
 * set seen_comma_ and seen_point_, from which FileMark names the file's mark; if there is none at
 * the end, ReportUnresolved turns the ambiguous values into problems.
 */
#include "input/item_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "language/translation.h"
#include "terminal/terminal_text.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace {

// One item column and the header names that lead to it. A name listed under two columns would go
// to the one that stands first in the table.
struct ColumnNames {
    ItemColumn column;
    // Compared with the normalised header just as the aliases are, so it must be in that form;
    // ColumnName also gives it to the messages.
    std::string_view canonical;
    // Whether the header must have the column. Whether its cells may be empty is decided by
    // Required: the two values and the coefficient need a column, yet a cell of theirs may be
    // empty.
    bool required;
    // The name the documentation and the page suggest for the column.
    std::string_view suggested;
    // Other header names, already normalised (see NormaliseHeader).
    std::vector<std::string_view> aliases;
};

// The entries must stand in the order of ItemColumn, because ColumnName uses the enum's value as
// an index. Their order is also that of the suggested header in MapHeader's message.
const std::vector<ColumnNames>& ColumnTable() {
    static const std::vector<ColumnNames> table = {
        {ItemColumn::Description,
         "description",
         true,
         "descricao",
         {"descricao", "descricao_da_mercadoria", "descricao_mercadoria", "mercadoria", "produto"}},
        {ItemColumn::Ncm, "ncm", true, "ncm", {"codigo_ncm", "cod_ncm"}},
        {ItemColumn::ItemCode,
         "item_code",
         true,
         "codigo",
         {"codigo", "codigo_item", "codigo_do_item", "cod_item", "codigo_interno", "code", "sku"}},
        {ItemColumn::Gtin, "gtin", false, "gtin", {"ean", "codigo_de_barras", "codigo_barras", "cod_barras"}},
        {ItemColumn::Unit, "unit", true, "unidade", {"unidade", "unid", "un"}},
        {ItemColumn::OutputValue,
         "output_value",
         true,
         "valor_saida",
         {"valor_saida", "valor_de_saida", "valor_da_saida", "valor_venda"}},
        {ItemColumn::ImportedValue,
         "imported_value",
         true,
         "valor_importado",
         {"valor_importado", "parcela_importada", "valor_parcela_importada", "valor_da_parcela_importada"}},
        {ItemColumn::Coefficient,
         "coefficient",
         true,
         "coeficiente",
         {"coeficiente", "cci", "coeficiente_importacao", "conteudo_importacao",
          "coeficiente_de_importacao"}},
    };
    return table;
}

// Accented Latin letters of UTF-8 header names, without their accents.
constexpr std::pair<std::string_view, char> kAccentFree[] = {
    {"á", 'a'}, {"à", 'a'}, {"â", 'a'}, {"ã", 'a'}, {"ä", 'a'}, {"é", 'e'}, {"ê", 'e'},
    {"è", 'e'}, {"í", 'i'}, {"ì", 'i'}, {"î", 'i'}, {"ó", 'o'}, {"ô", 'o'}, {"õ", 'o'},
    {"ò", 'o'}, {"ö", 'o'}, {"ú", 'u'}, {"ù", 'u'}, {"û", 'u'}, {"ü", 'u'}, {"ç", 'c'},
    {"ñ", 'n'}, {"Á", 'a'}, {"À", 'a'}, {"Â", 'a'}, {"Ã", 'a'}, {"É", 'e'}, {"Ê", 'e'},
    {"Í", 'i'}, {"Ó", 'o'}, {"Ô", 'o'}, {"Õ", 'o'}, {"Ú", 'u'}, {"Ü", 'u'}, {"Ç", 'c'},
};

// "Valor de Saída (R$)" -> "valor_de_saida_r": lower case, no accents, runs of
// anything else than letters and digits made one "_", none at the ends.
std::string NormaliseHeader(std::string_view header) {
    std::string out;
    bool pending_gap = false;
    for (std::size_t at = 0; at < header.size();) {
        char letter = 0;
        std::size_t length = 1;
        // An accented letter takes more than one byte in UTF-8, so the match also sets how far to
        // step.
        for (const auto& [accented, plain] : kAccentFree) {
            if (header.substr(at).starts_with(accented)) {
                letter = plain;
                length = accented.size();
                break;
            }
        }
        const char c = header[at];
        if (letter == 0 && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) letter = c;
        if (letter == 0 && c >= 'A' && c <= 'Z') letter = AsciiLower(c);
        if (letter != 0) {
            // A gap is written only once another letter or digit follows, which keeps "_" off both
            // ends: in "Valor (R$)" the blank and the bracket become one "_" before the r, and the
            // closing "$)" adds nothing, giving "valor_r".
            if (pending_gap && !out.empty()) out += '_';
            pending_gap = false;
            out += letter;
        } else {
            pending_gap = true;
        }
        // A character outside the table is passed byte by byte, all within the same gap: "Nº Item"
        // becomes "n_item".
        at += length;
    }
    return out;
}

bool IsTextColumn(ItemColumn column) {
    return column == ItemColumn::Description || column == ItemColumn::ItemCode || column == ItemColumn::Unit;
}

// Where one cell of a row is, for its problems and warnings.
struct CellPlace {
    std::size_t line;
    std::size_t column;
    // A reference into the reader's stored header, so a place is good only while that header stays
    // unchanged.
    const std::string& header;
};

// A text cell as the FCI can hold it: trimmed; a line break or tab inside
// (Alt+Enter in a spreadsheet) made one blank, and "|" and "!" (which no
// field may hold) left out, each with a warning.
std::string TextCell(const std::string& cell, const CellPlace& place, ItemsResult& result) {
    const std::string_view text = Trimmed(cell);
    // Most cells hold none of the characters below: taken as they are.
    static constexpr ByteSet kToMend("\r\n\t|!");
    if (!kToMend.AnyIn(text)) return std::string(text);
    std::string out;
    bool joined = false, dropped = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\r' || c == '\n' || c == '\t') {
            // In a CR LF pair the LF does the work, so the pair counts as one break.
            if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
            joined = true;
            // No blank is added after another or at the start: "a", a blank, a line break, a tab
            // and "b" become "a b".
            if (!out.empty() && out.back() != ' ') out += ' ';
            continue;
        }
        if (c == '|' || c == '!') {
            dropped = true;
            continue;
        }
        out += c;
    }
    if (joined) {
        result.warnings.push_back({place.line, place.column, place.header,
                                   Tr("a line break or tab inside the cell was made one blank")});
    }
    if (dropped) {
        result.warnings.push_back({place.line, place.column, place.header,
                                   Tr("\"|\" and \"!\" cannot stand in an FCI field and were left out")});
    }
    return out;
}

// Needs both the letter and the plus sign: "7.89E+12" is caught, while a code that merely contains
// an E is not.
bool LooksScientific(std::string_view code) {
    static constexpr ByteSet kExponent("eE");
    return kExponent.AnyIn(code) && code.find('+') != std::string_view::npos;
}

// A GTIN or NCM cell: without its group marks; spreadsheet damage refused.
std::string CodeCell(ItemColumn column, const std::string& cell, const CellPlace& place,
                     const NcmCodes& ncm_codes, ItemsResult& result) {
    // The library keeps only the digits anyway; the checks here need them
    // alone.
    const std::string code = WithoutMarks(Trimmed(cell));
    if (LooksScientific(code)) {
        result.problems.push_back(
            {place.line, place.column, place.header,
             Fill(Tr("\"{1}\" is a number in scientific notation, which has lost digits: "
                     "format the column as text in the spreadsheet and export it again"),
                  {Quoted(cell)})});
        // The code is returned all the same; the problem just added is what makes ReadRow drop the
        // item.
        return code;
    }
    // Seven digits are refused whether or not the padded code is known; "1012100" is looked up as
    // "01012100", and the result only chooses the message.
    if (column == ItemColumn::Ncm && IsDigitString(code) && code.size() == 7) {
        const std::string padded = "0" + code;
        // The binary search relies on ncm_codes being sorted.
        const bool known = std::binary_search(ncm_codes.begin(), ncm_codes.end(), padded);
        result.problems.push_back(
            {place.line, place.column, place.header,
             Fill(known ? Tr("\"{1}\" has 7 digits: the spreadsheet may have dropped its "
                             "leading zero ({2}, which ncm.res has); format the column as text")
                        : Tr("\"{1}\" has 7 digits: the spreadsheet may have dropped its "
                             "leading zero ({2}); format the column as text"),
                  {code, padded})});
    }
    return code;
}

// The cells that may not be empty. The GTIN may be missing, and so may the three numbers, of which
// the coefficient can then be computed.
bool Required(ItemColumn column) {
    return column == ItemColumn::Description || column == ItemColumn::Ncm || column == ItemColumn::ItemCode ||
           column == ItemColumn::Unit;
}

// An empty coefficient with both values present is computed: imported /
// output x 100, two decimals.
void ComputeMissingCoefficient(Item& item, ItemsResult& result) {
    // A coefficient the file gives is never replaced. The test is written as "not above zero" so
    // that zero, negative and NaN output values all stop before the division.
    if (item.coefficient || !item.output_value || !item.imported_value || !(*item.output_value > 0.0)) return;
    // Scaled by a further 100 for the rounding and back again: 100 imported of 300 gives
    // 33.333..., then 3333 after rounding, then 33.33.
    const double coefficient = std::round(*item.imported_value / *item.output_value * 100.0 * 100.0) / 100.0;
    item.coefficient = coefficient;
    // The text and the number are set together, so that an item's field and its value agree.
    item.fields[static_cast<std::size_t>(ItemColumn::Coefficient)] = TwoDecimalsWithComma(coefficient);
    result.notes.push_back(
        Fill(Tr("line {1}: coefficient computed as {2} (imported value / output value x 100)"),
             {std::to_string(item.line), TwoDecimalsWithComma(coefficient)}));
}

using ColumnPositions = std::array<std::optional<std::size_t>, kItemColumnCount>;

// Gives each item column its zero-based place in the file. An unknown header is only noted,
// whereas a repeated or missing column is a problem and makes ReadHeader return false.
ColumnPositions MapHeader(const CsvRow& header, ItemsResult& result) {
    ColumnPositions positions;
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const auto column = ColumnForHeader(header.fields[i]);
        if (!column) {
            result.notes.push_back(Fill(Tr("column {1} \"{2}\" is not an item field and is ignored"),
                                        {std::to_string(i + 1), Quoted(header.fields[i])}));
            continue;
        }
        auto& position = positions[static_cast<std::size_t>(*column)];
        if (position) {
            // The first column keeps its place; the message counts columns from 1.
            result.problems.push_back({header.line, i + 1, header.fields[i],
                                       Fill(Tr("a second column for {1}"), {ColumnName(*column)})});
            continue;
        }
        position = i;
    }
    // Missing columns are named as the documentation suggests them; a
    // header with none of them (another table, another sheet) is told so
    // once, with the names it should have.
    std::vector<const ColumnNames*> missing;
    std::string suggested;
    for (const ColumnNames& names : ColumnTable()) {
        suggested += (suggested.empty() ? "" : ";") + std::string(names.suggested);
        if (names.required && !positions[static_cast<std::size_t>(names.column)]) missing.push_back(&names);
    }
    // Tests whether a place is held and not its value, so a field in the file's first column,
    // place 0, counts as found.
    const bool none = std::none_of(positions.begin(), positions.end(), [](const auto& at) { return at; });
    if (none) {
        // Tells the caller that this looks like another table. Returning here gives one problem
        // instead of one for each of the seven required columns.
        result.foreign_header = true;
        result.problems.push_back(
            {header.line, 0, "",
             Fill(Tr("the header has none of the items' columns, which are {1}"), {suggested})});
        return positions;
    }
    for (const ColumnNames* names : missing) {
        result.problems.push_back({header.line, 0, std::string(names->canonical),
                                   Fill(Tr("the header has no column {1}"), {names->suggested})});
    }
    return positions;
}

// Any column but the two values falls through to the coefficient, so it may be called for the
// three number columns only.
std::optional<double>& NumberSlot(Item& item, ItemColumn column) {
    if (column == ItemColumn::OutputValue) return item.output_value;
    if (column == ItemColumn::ImportedValue) return item.imported_value;
    return item.coefficient;
}

void Store(Item& item, ItemColumn column, const NumberReading& reading) {
    item.fields[static_cast<std::size_t>(column)] = reading.LibraryForm();
    NumberSlot(item, column) = reading.Value();
}

// The layout's values carry two decimals. More are written as given, never
// rounded here (the spreadsheet's rounding is the user's to choose), with a
// warning naming the cell; zeros past the second do not count.
void WarnPastTwoDecimals(const NumberReading& reading, std::string_view number, const CellPlace& place,
                         ItemsResult& out) {
    // Finds the last decimal that is not zero: "12,3400" has it at index 1 and passes, "12,3450"
    // has it at index 2 and is reported with 3 decimals. No decimals, or zeros alone, give npos.
    const std::size_t last = reading.decimal_digits.find_last_not_of('0');
    if (last == std::string::npos || last < 2) return;
    out.warnings.push_back(
        {place.line, place.column, place.header,
         Fill(Tr("\"{1}\" has {2} decimals, where the FCI's values carry two: it is written as given; round "
                 "it in the spreadsheet if it should have two"),
              {Quoted(number), std::to_string(last + 1)})});
}

// The file's own decimal mark, when its unambiguous values agree on one.
std::optional<DecimalMark> FileDecimalMark(bool seen_comma, bool seen_point) {
    // Equal flags mean that no value showed a mark or that both marks were seen; neither settles
    // it.
    if (seen_comma == seen_point) return std::nullopt;
    return seen_comma ? DecimalMark::Comma : DecimalMark::Point;
}

}  // namespace

// Rebuilds an item from fields that already stand in the order of ItemColumn. Missing fields stay
// empty and surplus ones are ignored.
Item ItemFromRecordFields(std::size_t line, const std::vector<std::string>& fields) {
    Item item;
    item.line = line;
    for (std::size_t c = 0; c < kItemColumnCount && c < fields.size(); ++c) item.fields[c] = fields[c];
    for (const ItemColumn column :
         {ItemColumn::OutputValue, ItemColumn::ImportedValue, ItemColumn::Coefficient}) {
        const std::string& text = item.Field(column);
        if (text.empty()) continue;
        // Read with a decimal comma, whatever mark the items file used. A text that cannot be read
        // stays in the item's field, while its number is left unset.
        const ParsedNumber parsed = ParseNumber(text, DecimalMark::Comma);
        if (!parsed.error) NumberSlot(item, column) = parsed.reading.Value();
    }
    return item;
}

std::string_view ColumnName(ItemColumn column) {
    return ColumnTable()[static_cast<std::size_t>(column)].canonical;
}

std::optional<ItemColumn> ColumnForHeader(std::string_view header) {
    const std::string key = NormaliseHeader(header);
    for (const ColumnNames& names : ColumnTable()) {
        if (key == names.canonical ||
            std::find(names.aliases.begin(), names.aliases.end(), key) != names.aliases.end()) {
            return names.column;
        }
    }
    return std::nullopt;
}

ItemReader::ItemReader(DecimalMark mark, const NcmCodes& ncm_codes) : mark_(mark), ncm_codes_(ncm_codes) {}

// The header is kept because ReadRow names its columns in messages. Success is judged by the
// problems added here, so those already in the result do not count.
bool ItemReader::ReadHeader(const CsvRow& header, ItemsResult& out) {
    header_ = header;
    const std::size_t before = out.problems.size();
    positions_ = MapHeader(header, out);
    return out.problems.size() == before;
}

// Ends in one of three ways: an item, nothing with new problems added, or nothing with
// last_row_pending_ set and no problem, when the row has to wait for the file's decimal mark.
std::optional<Item> ItemReader::ReadRow(const CsvRow& row, ItemsResult& out) {
    ++rows_;
    last_row_pending_ = false;
    const std::size_t problems_before = out.problems.size();
    const std::size_t warnings_before = out.warnings.size();
    const std::size_t notes_before = out.notes.size();
    Item item;
    item.line = row.line;
    bool pending = false;
    // Goes through the columns in the item's order, not the file's, so a row's problems are listed
    // in that order too.
    for (std::size_t c = 0; c < kItemColumnCount; ++c) {
        if (!positions_[c]) continue;
        const auto column = static_cast<ItemColumn>(c);
        const std::size_t csv_column = *positions_[c] + 1;
        // A short row's missing last fields are empty.
        static const std::string kMissing;
        const std::string& cell = *positions_[c] < row.fields.size() ? row.fields[*positions_[c]] : kMissing;
        const std::string& header = header_.fields[*positions_[c]];
        const CellPlace place{row.line, csv_column, header};
        if (Required(column) && Trimmed(cell).empty()) {
            out.problems.push_back(
                {row.line, csv_column, header,
                 Fill(Tr("the cell is empty; an item needs its {1}"), {ColumnName(column)})});
            continue;
        }
        if (column == ItemColumn::Ncm || column == ItemColumn::Gtin) {
            item.fields[c] = CodeCell(column, cell, place, ncm_codes_, out);
            continue;
        }
        if (IsTextColumn(column)) {
            item.fields[c] = TextCell(cell, place, out);
            continue;
        }
        if (Trimmed(cell).empty()) continue;  // an empty number stays empty
        std::string_view number = Trimmed(cell);
        // "38,01 %": a percent sign after the coefficient.
        if (column == ItemColumn::Coefficient && number.ends_with('%')) {
            // Trimmed again, as "38,01 %" leaves a blank behind once the sign is gone.
            number = Trimmed(number.substr(0, number.size() - 1));
        }
        const ParsedNumber parsed = ParseNumber(number, mark_);
        if (parsed.error) {
            out.problems.push_back(
                {row.line, csv_column, header, Fill("\"{1}\": {2}", {Quoted(cell), *parsed.error})});
            continue;
        }
        // Counts even if another cell of the row is refused, since it tells about the whole file.
        if (parsed.evidence) (*parsed.evidence == DecimalMark::Comma ? seen_comma_ : seen_point_) = true;
        if (parsed.ambiguous) {
            // Read once the rest of the file has told its decimal mark.
            pending = true;
            ++ambiguous_count_;
            // Only the first kAmbiguousKept values are kept for the messages, which bounds the
            // memory on a large file; the count goes on, so ReportUnresolved can say how many more
            // there were.
            if (ambiguous_.size() < kAmbiguousKept)
                ambiguous_.push_back({row.line, csv_column, header, std::string(number)});
            continue;
        }
        Store(item, column, parsed.reading);
        WarnPastTwoDecimals(parsed.reading, number, place, out);
    }
    // Comes before the pending test: a row with a real problem is refused at once and does not
    // wait for the mark.
    if (out.problems.size() != problems_before) return std::nullopt;
    if (pending) {
        // Takes back what this row added, or reading it again with the mark known would give the
        // same warnings twice.
        out.warnings.resize(warnings_before);
        out.notes.resize(notes_before);
        last_row_pending_ = true;
        return std::nullopt;
    }
    // Left to the end because it needs both values, which may stand after the coefficient in the
    // column order.
    ComputeMissingCoefficient(item, out);
    return item;
}

// A mark given to the reader wins over what the values show. Otherwise the answer rests on the
// rows read so far and may change until the last one.
std::optional<DecimalMark> ItemReader::FileMark() const {
    if (mark_ != DecimalMark::Auto) return mark_;
    return FileDecimalMark(seen_comma_, seen_point_);
}

// To be called after the last row, as a later value could still settle the mark. It adds nothing
// when a mark is known.
void ItemReader::ReportUnresolved(ItemsResult& out) const {
    if (ambiguous_count_ == 0 || FileMark()) return;
    // These entries hold the number's text in message, to be quoted in the real message here.
    for (const InputProblem& number : ambiguous_) {
        out.problems.push_back(
            {number.line, number.column, number.column_name,
             Fill(Tr("\"{1}\" may have a thousands separator or three decimals, and the other values "
                     "do not tell which: give --decimal-separator comma or point"),
                  {number.message})});
    }
    // If 5 more were counted than kept, one closing problem without a line or column says so.
    if (ambiguous_count_ > ambiguous_.size()) {
        out.problems.push_back(
            {0, 0, "",
             Fill(Tr("{1} more values of the same kind"), {Count(ambiguous_count_ - ambiguous_.size())})});
    }
}

}  // namespace corvella::cli
