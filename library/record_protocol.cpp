#include "record_protocol.h"

#include <algorithm>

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

void ApplyOccurrenceRule(Record& record, const RecordType& type, const RecordTypeEntry& entry) {
    if (type.Occurrence == OccurrenceRule::Any || entry.OkCount <= 0) return;
    TextList& target =
        type.Occurrence == OccurrenceRule::OneNoted ? record.ObservationList : record.ErrorList;
    target.push_back(OneOnlyMessage(type.Code));
}

// Counts the outcome and hands the record to one of the two ends. A line
// that could not be appended is counted as rejected: the totals and the
// statistics then match what the file holds.
std::int32_t Decide(Record& record, RecordTypeEntry& entry) {
    if (!record.ObservationList.empty()) ++entry.ObsCount;
    if (record.ErrorList.empty()) {
        if (AcceptLine(record, record.Line)) {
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
    const RecordType& type = kRecordTypes[layout.type];
    RecordLease lease;
    Record& record = *lease;
    record.Code = type.Code;
    if (!type.LogHeader.empty()) record.RecordLog.push_back(LogLine{type.LogHeader, 0, {}, {}, true});

    // The line is built in place: "|code|", then each field formatted
    // straight after the previous one. Sized once for the longest it can
    // be, so that the views of the fields stay valid.
    const std::size_t count = type.Fields.size();
    std::size_t room = type.Code.size() + 2;
    auto value = values.begin();
    for (std::size_t i = 0; i < count; ++i) room += (value != values.end() ? (value++)->size() : 0) + 1;
    std::string& line = record.Line;
    line.reserve(room + 2);  // and the CR LF that AcceptLine adds, in place
    line.resize(room);
    char* out = line.data();
    *out++ = '|';
    out = std::copy(type.Code.begin(), type.Code.end(), out);
    *out++ = '|';
    value = values.begin();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view received = value != values.end() ? *value++ : std::string_view{};
        const std::string_view formatted =
            FormatField(record, received, out, type.Fields[i], type.LabelWidth);
        record.Fields.push_back(formatted);
        out += formatted.size();
    }
    line.resize(static_cast<std::size_t>(out - line.data()));
    const FormattedFields fields(record.Fields);

    RecordTypeEntry& entry = Session().RecordTypes[layout.type];
    ApplyOccurrenceRule(record, type, entry);
    if (layout.checks != nullptr) layout.checks(record, fields);
    return Decide(record, entry);
}

}  // namespace

std::string_view FormatField(Record& record, std::string_view value, char* out, const FieldLayout& field,
                             std::size_t label_width) {
    if (field.Format == FieldFormat::Text) {
        return FormatTextField(record, value, out, field.Width, field.Label, label_width);
    }
    return FormatNumericField(record, value, out, static_cast<std::uint8_t>(field.Width), field.Label,
                              label_width);
}

std::int64_t AcceptedLines(std::optional<char> block) {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < kRecordTypeCount; ++i) {
        if (!block || kRecordTypes[i].Block() == *block) sum += Session().RecordTypes[i].OkCount;
    }
    return sum;
}

std::int32_t WriteRecord(const RecordLayout& layout, std::initializer_list<std::string_view> values) {
    return Serialized(std::int32_t{-1}, [&] { return WriteRecordSerialized(layout, values); });
}

}  // namespace corvella
