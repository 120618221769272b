/*
 * Turns company data and items into fields ready for the library's writers. Each value goes
 * through RecordComposer::Prepare, which fits it to its field and files cut warnings and problems
 * in the FciRecords passed in. Opening and closing records are appended to out.records, while an
 * item is returned as a ComposedItem that ItemRecord later turns into its record. A problem does
 * not stop the composing, so the caller must look at out.problems before it writes anything.
 */
#include "records/record_composer.h"

#include <algorithm>

#include "language/translation.h"
#include "records/field_preparation.h"
#include "records/library_writers.h"
#include "records/record_writer.h"

namespace corvella::cli {

namespace {

// Names of the host fields, for messages; in the writers' argument order.
const std::vector<std::string> k0000Names = {"cnpj", "name", "layout"};
// Read by the same index as the values in ComposeOpening: a name out of place would blame the
// wrong field, and a missing one would be read past the end.
const std::vector<std::string> k0010Names = {"cnpj",         "name", "state_registration", "address", "cep",
                                             "municipality", "uf"};

// How long a numeric field is once the library has kept only its digits and
// commas ("12233-002" is eight).
std::size_t DigitsAndCommas(std::string_view value) {
    return static_cast<std::size_t>(
        std::count_if(value.begin(), value.end(), [](char c) { return corvella::IsNumericChar(c); }));
}

class RecordComposer {
  public:
    // What every finding of these records shares: its code, and for an
    // item its file and line.
    struct Place {
        std::string_view code;
        // A view of the caller's string, which must outlive the composer.
        std::string_view file;
        std::size_t line = 0;
    };

    RecordComposer(Encoding encoding, FciRecords& out, Place place)
        : encoding_(encoding), out_(out), place_(place) {}

    // values (UTF-8) in the writer's argument order.
    void Add(std::string_view code, const std::vector<std::string>& values,
             const std::vector<std::string>& names, std::string label) {
        PendingRecord record;
        // The code must be one the layout has: the result is used below without a test for
        // nullptr.
        record.type = FindLibraryWriter(code);
        record.label = std::move(label);
        record.fields.reserve(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            // values may not outnumber the type's fields or names. The writer reads its arguments
            // by position, so a field that failed still takes its place, as an empty string.
            record.fields.push_back(
                Prepare(values[i], record.type->fields[i], record.label, names[i]).Bytes());
        }
        out_.records.push_back(std::move(record));
    }

    // The item's fields as its record will hold them, in UTF-8.
    void AddItem(const Item& item, const std::vector<std::string>& names, ComposedItem& composed) {
        const LibraryWriter* type = FindLibraryWriter("5020");
        for (std::size_t i = 0; i < composed.fields.size(); ++i) {
            // The UTF-8 text is kept here, though it was cut by its length in the output encoding.
            // composed.label must be set already, since the findings quote it.
            composed.fields[i] =
                std::move(Prepare(item.fields[i], type->fields[i], composed.label, names[i]).text);
        }
    }

  private:
    PreparedField Prepare(const std::string& value, const FieldLayout& layout, const std::string& where,
                          const std::string& name) {
        // A number too long is a problem and not a cut, as losing digits would make it another
        // number. Only what the library keeps is counted: in a field of eight, "12233-002" passes
        // and "122330021" does not.
        if (layout.Format == FieldFormat::Numeric && DigitsAndCommas(value) > WidthOf(layout)) {
            out_.problems.push_back(
                About(name, Fill(Tr("{1}: {2} \"{3}\" is longer than its field ({4} characters)"),
                                 {where, name, value, std::to_string(WidthOf(layout))})));
        }
        auto prepared = PrepareField(value, layout, encoding_);
        if (const auto* failure = std::get_if<Failure>(&prepared)) {
            // The pattern holds nothing but placeholders, so there is nothing to translate.
            out_.problems.push_back(About(name, Fill("{1}: {2}: {3}", {where, name, failure->message})));
            return {};
        }
        PreparedField& field = std::get<PreparedField>(prepared);
        // The count can exceed the plain excess: 101 bytes of UTF-8 in a field of 100, ending in a
        // two-byte character, lose 2 bytes and keep 99.
        if (field.dropped_bytes > 0) {
            Finding cut = About(name, Fill(Tr("{1}: {2} cut to its {3} bytes ({4} bytes dropped)"),
                                           {where, name, std::to_string(WidthOf(layout)),
                                            std::to_string(field.dropped_bytes)}));
            cut.code = "field-cut";
            out_.cut_warnings.push_back(std::move(cut));
        }
        // field refers into the local variant, so without std::move the strings would be copied.
        return std::move(field);
    }

    // A finding about the field name, in words that name the record too.
    Finding About(const std::string& name, std::string words) const {
        Finding finding(place_.code, "");
        finding.file = place_.file;
        finding.line = place_.line;
        finding.field = name;
        finding.text = std::move(words);
        return finding;
    }

    Encoding encoding_;
    FciRecords& out_;
    Place place_;
};

std::vector<std::string> ItemNames() {
    std::vector<std::string> names;
    for (std::size_t c = 0; c < kItemColumnCount; ++c)
        names.emplace_back(ColumnName(static_cast<ItemColumn>(c)));
    return names;
}

}  // namespace

void ComposeOpening(const Company& company, Encoding encoding, FciRecords& out) {
    RecordComposer composer(encoding, out, {"company", {}, 0});
    const char* company_label = Tr("company data, record {1}");
    const char* record_label = Tr("record {1}");
    composer.Add("0000", {company.cnpj, company.name, company.layout}, k0000Names,
                 Fill(company_label, {"0000"}));
    composer.Add("0001", {std::string(kStandardText0001)}, {Tr("standard text")},
                 Fill(record_label, {"0001"}));
    // The cnpj and the name are prepared a second time here, after 0000, so one bad value can give
    // two findings; their labels tell the records apart.
    composer.Add("0010",
                 {company.cnpj, company.name, company.state_registration, company.address, company.cep,
                  company.municipality, company.uf},
                 k0010Names, Fill(company_label, {"0010"}));
    composer.Add("0990", {}, {}, Fill(record_label, {"0990"}));
    composer.Add("5001", {}, {}, Fill(record_label, {"5001"}));
}

ComposedItem ComposeItem(const Item& item, Encoding encoding, const std::string& items_name,
                         FciRecords& out) {
    // Made at the first call and kept, like the label pattern below, which therefore stays in the
    // language in force at that call.
    static const std::vector<std::string> item_names = ItemNames();
    RecordComposer composer(encoding, out, {"item", items_name, item.line});
    // Once per run: the label is made for every item.
    static const std::string pattern = Tr("{1} line {2}, item {3}");
    ComposedItem composed;
    // The label comes before AddItem, which uses it in its findings.
    composed.label = Fill(pattern, {items_name, std::to_string(item.line), item.Field(ItemColumn::ItemCode)});
    composer.AddItem(item, item_names, composed);
    return composed;
}

// Fills record in place, leaving its line and original alone. The encoding must be the one given
// to ComposeItem, because the cut was measured in it: 100 characters of "ã" fill 100 bytes in
// Windows-1252 but 200 in UTF-8.
void ItemRecord(const ComposedItem& item, Encoding encoding, PendingRecord& record) {
    record.type = FindLibraryWriter("5020");
    record.label = item.label;
    record.fields.resize(item.fields.size());
    for (std::size_t i = 0; i < item.fields.size(); ++i) {
        if (encoding == Encoding::Utf8) {
            record.fields[i] = item.fields[i];
            continue;
        }
        // ComposeItem has seen that every character has its byte.
        auto encoded = EncodeText(item.fields[i], encoding);
        if (auto* bytes = std::get_if<std::string>(&encoded)) record.fields[i] = std::move(*bytes);
    }
}

void ComposeClosing(FciRecords& out) {
    // These records have no host fields, so the encoding given here is never used.
    RecordComposer composer(Encoding::Utf8, out, {"record", {}, 0});
    for (const char* code : {"5990", "9001", "9900", "9990", "9999"}) {
        composer.Add(code, {}, {}, Fill(Tr("record {1}"), {code}));
    }
}

}  // namespace corvella::cli
