#include "record_writer.h"

#include "texts.h"

namespace corvella {

namespace {

// The label padded with blanks to width. The formatter only reads it during
// one call, and calls are never concurrent, so one buffer serves every field
// instead of a new string per field.
std::string_view PaddedLabel(std::string_view label, std::size_t width) {
    if (label.size() >= width) return label;
    static std::string padded;
    padded.assign(label);
    padded.resize(width, ' ');
    return padded;
}

std::string OneOnlyMessage(std::string_view code) {
    std::string message(texts::kOneOnlyPrefix);
    message += code;
    message += texts::kOneOnlyMiddle;
    message += code;
    message += texts::kOneOnlySuffix;
    return message;
}

void ApplyOneOnlyRule(OneOnlyRule rule, const RecordTypeEntry& entry, std::string_view code) {
    SessionState& session = Session();
    if (rule == OneOnlyRule::None || entry.OkCount <= 0) return;
    if (rule == OneOnlyRule::RejectWhenOccurrenceIsOne && entry.Occurrence != "1") return;
    TextList& target = rule == OneOnlyRule::Observe ? session.ObservationList : session.ErrorList;
    target.push_back(OneOnlyMessage(code));
}

// Counts the outcome and hands the record to one of the two ends. A line
// that could not be appended is counted as rejected: the totals and the
// statistics then match what the file holds.
std::int32_t Decide(RecordTypeEntry& entry, std::string_view code, const FormattedFields& fields) {
    SessionState& session = Session();
    if (!session.ObservationList.empty()) ++entry.ObsCount;
    if (session.ErrorList.empty()) {
        std::size_t length = 2 + code.size();
        for (const std::string& field : fields) length += field.size();
        std::string line;
        line.reserve(length);
        line += '|';
        line += code;
        line += '|';
        for (const std::string& field : fields) line += field;
        if (AcceptLine(line)) {
            ++entry.OkCount;
            return 0;
        }
    } else {
        FlushRecordDiagnostics();
    }
    ++entry.ErrorCount;
    return -1;
}

std::int32_t WriteRecordUnguarded(const RecordLayout& layout,
                                  std::initializer_list<std::string_view> values) {
    if (!RequireSession()) return -1;
    SessionState& session = Session();
    if (!layout.header.empty()) session.RecordLog.emplace_back(layout.header);

    FormattedFields fields;
    fields.reserve(layout.fields.size());
    auto value = values.begin();
    for (const FieldLayout& field : layout.fields) {
        fields.push_back(
            FormatField(value != values.end() ? *value++ : std::string_view{}, field, layout.label_width));
    }

    RecordTypeEntry& entry = session.RecordTypes[FindRecordType(layout.code)];
    ApplyOneOnlyRule(layout.one_only, entry, layout.code);
    if (layout.checks != nullptr) layout.checks(fields);
    return Decide(entry, layout.code, fields);
}

}  // namespace

std::string FormatField(std::string_view value, const FieldLayout& field, std::size_t label_width) {
    std::string formatted;
    formatted.reserve(value.size() + 1);  // room for the closing "|"
    formatted.assign(value);
    const std::string_view label = PaddedLabel(field.label, label_width);
    if (field.format == FieldFormat::Text) {
        FormatTextField(formatted, field.width, label);
    } else {
        FormatNumericField(formatted, static_cast<std::uint8_t>(field.width), label);
    }
    return formatted;
}

std::int64_t AcceptedLines(std::string_view block) {
    std::int64_t sum = 0;
    for (const RecordTypeEntry& entry : Session().RecordTypes) {
        if (block.empty() || entry.Block == block) sum += entry.OkCount;
    }
    return sum;
}

std::int32_t WriteRecord(const RecordLayout& layout, std::initializer_list<std::string_view> values) {
    return Guarded(std::int32_t{-1}, [&] { return WriteRecordUnguarded(layout, values); });
}

}  // namespace corvella
