// The eleven exported record writers, each as its layout plus its checks.
#include "corvella.h"
#include "formatter.h"
#include "output_files.h"
#include "record_protocol.h"
#include "reference_tables.h"
#include "texts.h"
#include "validators.h"

namespace corvella {

namespace {

// Adds "<message><field>" to the record's errors.
void RejectWith(Record& record, std::string_view message, std::string_view field) {
    std::string error(message);
    error += field;
    record.ErrorList.push_back(std::move(error));
}

std::string_view WithoutSeparator(std::string_view field) {
    std::string_view value(field);
    if (!value.empty() && value.back() == '|') value.remove_suffix(1);
    return value;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// ---- 0000: opening of the file ------------------------------------------

void Check0000(Record& record, FormattedFields f) {
    // An empty CNPJ passes here: only a number that is there can be wrong.
    if (!IsValidCnpj(f[0]) && !KeepNumericChars(f[0]).empty()) {
        RejectWith(record, texts::kTaxpayerCnpjInvalid, f[0]);
    }
    if (!IsLayoutCode(f[2])) {
        RejectWith(record, texts::kLayoutVersionInvalid, f[2]);
    }
}

constexpr RecordLayout k0000{RecordTypeAt("0000"), Check0000};

// ---- 0001: opening of block 0 -------------------------------------------

constexpr RecordLayout k0001{RecordTypeAt("0001"), nullptr};

// ---- 0010: identification of the establishment --------------------------

void Check0010(Record& record, FormattedFields f) {
    if (!IsValidCnpj(f[0])) RejectWith(record, texts::kCnpjInvalid, f[0]);
    if (!IsStateRegistration(f[2], f[6]) && TrimBlanks(WithoutSeparator(f[2])) != "ISENTO") {
        RejectWith(record, texts::kStateRegistrationInvalid, f[2]);
    }
    if (!IsCep(f[4])) {
        RejectWith(record, texts::kPostalCodeInvalid, f[4]);
    }
    if (!IsUf(f[6])) RejectWith(record, texts::kStateInvalid, f[6]);
}

constexpr RecordLayout k0010{RecordTypeAt("0010"), Check0010};

// ---- 5020: one item -----------------------------------------------------

void Check5020(Record& record, FormattedFields f) {
    if (!ReferenceCodeExists(kNcmTable, f[1])) RejectWith(record, texts::kNcmInvalid, f[1]);
}

constexpr RecordLayout k5020{RecordTypeAt("5020"), Check5020};

// ---- Openings of blocks 5 and 9: no field --------------------------------

constexpr RecordLayout k5001{RecordTypeAt("5001"), nullptr};
constexpr RecordLayout k9001{RecordTypeAt("9001"), nullptr};

// ---- Closing records: one computed count --------------------------------

constexpr RecordLayout k0990{RecordTypeAt("0990"), nullptr};
constexpr RecordLayout k5990{RecordTypeAt("5990"), nullptr};
constexpr RecordLayout k9990{RecordTypeAt("9990"), nullptr};

// The file's closing record reports missing mandatory types, as notes: the
// file is always closed, complete or not.
void ObserveMissingMandatoryTypes(Record& record, FormattedFields) {
    const RecordTypeTable& table = Session().RecordTypes;
    for (std::size_t i = 0; i < kRecordTypeCount; ++i) {
        const RecordType& type = kRecordTypes[i];
        if (type.Code == "9999" || !type.Mandatory || table[i].OkCount != 0) continue;
        std::string note = "-";
        note += std::to_string(NoteNumber(i));
        note += texts::kMandatoryRecordWord;
        note += type.Code;
        note += texts::kMandatoryMiddle;
        record.ObservationList.push_back(std::move(note));
    }
}

constexpr RecordLayout k9999{RecordTypeAt("9999"), ObserveMissingMandatoryTypes};

// Line counts: the accepted lines of the block ("" for the whole file) plus
// the lines they leave out: one for the closing line itself, and the 9900
// line that the 9900 counter leaves out (plus, for block 9, the 9999 line
// still to come). Counted under the lock, with the record.
std::int32_t WriteCount(const RecordLayout& layout, std::optional<char> block, std::int64_t not_counted) {
    return Serialized(std::int32_t{-1}, [&] {
        const std::string text = std::to_string(AcceptedLines(block) + not_counted);
        return WriteRecord(layout, {text});
    });
}

// ---- 9900: register of record types -------------------------------------

constexpr std::size_t k9900 = RecordTypeAt("9900");

// The lines of one call, built before any is written: they go to the FCI
// file in one append, all of them or none.
struct RegisterLines {
    std::string bytes;                 // every line, each ended by CR LF
    std::int64_t count = 0;            // lines in bytes
    std::vector<std::string> entries;  // error-file entries of observed lines
    TextList observations;             // all of them, for the entry of a refusal
};

// One type line. Its fields are formatted into storage that outlives the
// call's record, since the record's log points into it; the code is
// formatted before the count, so their log lines keep that order. A line
// whose formatting drew an observation gets its entry: the log lines since
// the previous line's (the header only with the first) and its
// observations.
void AddTypeLine(Record& record, const RecordTypeEntry& entry, const std::string& count_text,
                 std::string& storage, std::size_t& entry_start, RegisterLines& lines) {
    const RecordType& type = kRecordTypes[k9900];
    storage.resize(entry.Code.size() + count_text.size() + 2);
    const std::string_view code =
        FormatField(record, entry.Code, storage.data(), type.Fields[0], type.LabelWidth);
    const std::string_view count =
        FormatField(record, count_text, storage.data() + code.size(), type.Fields[1], type.LabelWidth);
    lines.bytes += "|9900|";
    lines.bytes += code;
    lines.bytes += count;
    lines.bytes += "\r\n";
    ++lines.count;
    if (!record.ObservationList.empty()) {
        Record observed;
        observed.Code = record.Code;
        observed.RecordLog.assign(record.RecordLog.begin() + static_cast<std::ptrdiff_t>(entry_start),
                                  record.RecordLog.end());
        observed.ObservationList = record.ObservationList;
        lines.entries.push_back(BuildErrorEntry(observed));
        lines.observations.insert(lines.observations.end(), record.ObservationList.begin(),
                                  record.ObservationList.end());
        record.ObservationList.clear();
    }
    entry_start = record.RecordLog.size();
}

void AddFixedLine(RegisterLines& lines, const std::string& line) {
    lines.bytes += line;
    lines.bytes += "\r\n";
    ++lines.count;
}

// One line per type already in the file, then the line of 9900 itself and
// the fixed lines for 9990 and 9999. The 9900 counter takes every line
// written but one; the closing totals add that line back.
std::int32_t WriteRecordTypeRegister() {
    if (!RequireSession()) return -1;
    SessionState& session = Session();
    RecordLease lease;
    Record& record = *lease;
    record.Code = kRecordTypes[k9900].Code;
    record.RecordLog.push_back(LogLine{kRecordTypes[k9900].LogHeader, 0, {}, {}, true});
    RecordTypeEntry& self = session.RecordTypes[k9900];

    std::vector<std::size_t> counted;
    for (std::size_t i = 0; i < kRecordTypeCount; ++i) {
        if (i != k9900 && session.RecordTypes[i].OkCount > 0) counted.push_back(i);
    }
    // Storage that the record's log lines point into, sized up front.
    std::vector<std::string> count_texts;
    count_texts.reserve(counted.size());
    std::vector<std::string> formatted(counted.size());

    RegisterLines lines;
    std::size_t entry_start = 0;
    for (std::size_t i = 0; i < counted.size(); ++i) {
        const RecordTypeEntry& entry = session.RecordTypes[counted[i]];
        count_texts.push_back(std::to_string(entry.OkCount));
        AddTypeLine(record, entry, count_texts.back(), formatted[i], entry_start, lines);
    }
    // The 9900 lines of this call: the type lines, its own, and the two fixed.
    const std::int64_t own_count =
        std::int64_t{self.OkCount} + static_cast<std::int64_t>(RegisterLineCount(counted.size()));
    AddFixedLine(lines, "|9900|9900|" + std::to_string(own_count) + "|");
    AddFixedLine(lines, "|9900|9990|1|");
    AddFixedLine(lines, "|9900|9999|1|");

    if (AppendToFile(session.FciPath, lines.bytes) && session.Started) {
        for (const std::string& observed_entry : lines.entries) WriteErrorEntry(record, observed_entry, 0);
        self.OkCount += static_cast<std::int32_t>(lines.count - 1);
        return 0;
    }
    // Nothing of the block is in the file: the whole call is refused, and a
    // later call writes it again from the same counters.
    record.ObservationList = std::move(lines.observations);
    record.ErrorList.push_back(std::string(texts::kWriteFailedError) +
                               platform::PathForMessage(session.FciPath));
    FlushRecordDiagnostics(record);
    ++self.ErrorCount;
    return -1;
}

}  // namespace

}  // namespace corvella

extern "C" {

using corvella::HostText;
using corvella::WriteRecord;

CORVELLA_API int32_t CORVELLA_CALL Registro0000(const char* cnpj, const char* name,
                                                const char* layoutVersion) {
    return WriteRecord(corvella::k0000, {HostText(cnpj), HostText(name), HostText(layoutVersion)});
}

CORVELLA_API int32_t CORVELLA_CALL Registro0001(const char* text) {
    return WriteRecord(corvella::k0001, {HostText(text)});
}

CORVELLA_API int32_t CORVELLA_CALL Registro0010(const char* cnpj, const char* name,
                                                const char* stateRegistration, const char* address,
                                                const char* cep, const char* municipality, const char* uf) {
    return WriteRecord(corvella::k0010,
                       {HostText(cnpj), HostText(name), HostText(stateRegistration), HostText(address),
                        HostText(cep), HostText(municipality), HostText(uf)});
}

CORVELLA_API int32_t CORVELLA_CALL Registro0990(void) {
    return corvella::WriteCount(corvella::k0990, '0', 1);
}

CORVELLA_API int32_t CORVELLA_CALL Registro5001(void) { return WriteRecord(corvella::k5001, {}); }

CORVELLA_API int32_t CORVELLA_CALL Registro5020(const char* description, const char* ncm,
                                                const char* itemCode, const char* gtin, const char* unit,
                                                const char* outputValue, const char* importedValue,
                                                const char* coefficient) {
    return WriteRecord(corvella::k5020, {HostText(description), HostText(ncm), HostText(itemCode),
                                         HostText(gtin), HostText(unit), HostText(outputValue),
                                         HostText(importedValue), HostText(coefficient)});
}

CORVELLA_API int32_t CORVELLA_CALL Registro5990(void) {
    return corvella::WriteCount(corvella::k5990, '5', 1);
}

CORVELLA_API int32_t CORVELLA_CALL Registro9001(void) { return WriteRecord(corvella::k9001, {}); }

CORVELLA_API int32_t CORVELLA_CALL Registro9900(void) {
    return corvella::Serialized(int32_t{-1}, corvella::WriteRecordTypeRegister);
}

CORVELLA_API int32_t CORVELLA_CALL Registro9990(void) {
    return corvella::WriteCount(corvella::k9990, '9', 3);
}

CORVELLA_API int32_t CORVELLA_CALL Registro9999(void) {
    return corvella::WriteCount(corvella::k9999, std::nullopt, 2);
}

}  // extern "C"
