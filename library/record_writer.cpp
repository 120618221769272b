/*
 * Turns a layout and a list of raw values into one output line, or into diagnostics when the
 * record is rejected. WriteRecord enters through Serialized; the fields are formatted first, then
 * the one-only rule and the layout's own checks add to the record's error and observation lists.
 * Decide reads those lists last, so whatever can reject a record must run before it. The counters
 * it updates feed the one-only rule of later records and the totals of AcceptedLines.
 */
#include "record_writer.h"

#include "texts.h"

namespace corvella {

namespace {

std::string OneOnlyMessage(std::string_view code) {
    std::string message(texts::kOneOnlyPrefix);
    message += code;
    message += texts::kOneOnlyMiddle;
    message += code;
    message += texts::kOneOnlySuffix;
    return message;
}

// OkCount still excludes the current record, so the first accepted one passes and earlier rejected
// attempts do not block a retry.
void ApplyOneOnlyRule(Record& record, OneOnlyRule rule, const RecordTypeEntry& entry, std::string_view code) {
    if (rule == OneOnlyRule::None || entry.OkCount <= 0) return;
    if (rule == OneOnlyRule::RejectWhenOccurrenceIsOne && entry.Occurrence != "1") return;
    TextList& target = rule == OneOnlyRule::Observe ? record.ObservationList : record.ErrorList;
    target.push_back(OneOnlyMessage(code));
}

// "|code|" and the formatted fields, built in the record's line buffer.
std::string_view AssembleLine(Record& record, std::string_view code, FormattedFields fields) {
    std::string& line = record.line;
    line.clear();
    line += '|';
    line += code;
    line += '|';
    // No separator is added here, so each formatted field must bring its own; with no fields the
    // line is just "|code|".
    for (const std::string& field : fields) line += field;
    return line;
}

// Counts the outcome and hands the record to one of the two ends. A line
// that could not be appended is counted as rejected: the totals and the
// statistics then match what the file holds.
std::int32_t Decide(Record& record, RecordTypeEntry& entry, std::string_view code, FormattedFields fields) {
    // Observations do not reject: a record that has them counts here and again under OkCount or
    // ErrorCount.
    if (!record.ObservationList.empty()) ++entry.ObsCount;
    if (record.ErrorList.empty()) {
        if (AcceptLine(record, AssembleLine(record, code, fields))) {
            ++entry.OkCount;
            return 0;
        }
    } else {
        FlushRecordDiagnostics(record);
    }
    ++entry.ErrorCount;
    return -1;
}

std::int32_t WriteRecordSerialized(const RecordLayout& layout,
                                   std::initializer_list<std::string_view> values) {
    if (!RequireSession()) return -1;
    RecordLease lease;
    Record& record = *lease;
    record.code = layout.code;
    if (!layout.header.empty()) record.RecordLog.push_back(LogLine{layout.header, 0, {}, {}, true});

    const std::size_t count = layout.fields.size();
    record.PrepareFields(count);
    auto value = values.begin();
    for (std::size_t i = 0; i < count; ++i) {
        // Missing trailing values are formatted as empty fields, and values beyond the layout's
        // fields are ignored.
        const std::string_view received = value != values.end() ? *value++ : std::string_view{};
        FormatField(record, received, record.fields[i], layout.fields[i], layout.label_width);
    }
    const FormattedFields fields(record.fields.data(), count);

    RecordTypeEntry& entry = Session().RecordTypes[FindRecordType(layout.code)];
    ApplyOneOnlyRule(record, layout.one_only, entry, layout.code);
    if (layout.checks != nullptr) layout.checks(record, fields);
    return Decide(record, entry, layout.code, fields);
}

}  // namespace

void FormatField(Record& record, std::string_view value, std::string& formatted, const FieldLayout& field,
                 std::size_t label_width) {
    if (field.format == FieldFormat::Text) {
        FormatTextField(record, value, formatted, field.width, field.label, label_width);
    } else {
        // The width is narrowed to 8 bits, so numeric layouts must stay at or below 255; 300 would
        // become 44.
        FormatNumericField(record, value, formatted, static_cast<std::uint8_t>(field.width), field.label,
                           label_width);
    }
}

std::int64_t AcceptedLines(std::string_view block) {
    std::int64_t sum = 0;
    for (const RecordTypeEntry& entry : Session().RecordTypes) {
        if (block.empty() || entry.Block == block) sum += entry.OkCount;
    }
    return sum;
}

std::int32_t WriteRecord(const RecordLayout& layout, std::initializer_list<std::string_view> values) {
    return Serialized(std::int32_t{-1}, [&] { return WriteRecordSerialized(layout, values); });
}

}  // namespace corvella
