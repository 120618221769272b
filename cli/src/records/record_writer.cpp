/*
 * Passes records to the library's writers and builds the report of what was written and what was
 * rejected. While a writer runs, the library calls Receive, which collects the diagnostics in
 * entries_; if the writer then answers other than 0, Write extracts the reasons from them. The
 * callback is bound to one RecordWriter from its construction to its destruction.
 */
#include "records/record_writer.h"

#include <utility>

#include "text/text_helpers.h"
#include "texts.h"

namespace corvella::cli {

namespace {

using corvella::texts::kErrorsHeading;
using corvella::texts::kItemPrefix;

// Rejections kept with their reasons; past them, rejections are counted.
constexpr std::size_t kRejectionsKept = 200;

}  // namespace

std::size_t RunReport::Rejected() const {
    std::size_t total = 0;
    for (const auto& [code, count] : rejected) total += count;
    return total;
}

std::vector<std::string> ErrorLinesOf(std::string_view piece) {
    std::vector<std::string> lines;
    bool in_errors = false;
    ForEachLine(piece, [&](std::string_view line, bool) {
        // With its '\r' left on, the heading would not compare equal.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line == kErrorsHeading) {
            // Only item lines directly below the heading count: after heading, item, item, blank,
            // item, the first two are returned, since the blank line ends the block.
            in_errors = true;
        } else if (in_errors && line.starts_with(kItemPrefix)) {
            lines.emplace_back(line.substr(kItemPrefix.size()));
        } else {
            in_errors = false;
        }
    });
    return lines;
}

RecordWriter::RecordWriter(Encoding host_fields) : host_fields_(host_fields) {
    Define_Diagnosticos_FCI(&RecordWriter::Receive, this);
}

RecordWriter::~RecordWriter() { Define_Diagnosticos_FCI(nullptr, nullptr); }

void CORVELLA_CALL RecordWriter::Receive(const char*, int32_t, const char* entry, void* context) {
    auto& entries = static_cast<RecordWriter*>(context)->entries_;
    entries += entry != nullptr ? entry : "";
    // The line break keeps entries apart, so that a heading in the next one starts its own line.
    entries += "\r\n";
}

bool RecordWriter::Write(const PendingRecord& record) {
    // Otherwise the reasons of an earlier record would be given for this one.
    entries_.clear();
    if (record.type->write(record.fields) == 0) {
        CountWritten(*record.type);
        return true;
    }
    const std::string code(record.type->code);
    // Counted before the limit is tested: 250 rejections give a count of 250 and 200 kept with
    // reasons.
    ++report_.rejected[code];
    if (report_.rejections.size() < kRejectionsKept) {
        Rejection rejection{code, record.label, {}};
        // The lines are picked out in the library's own bytes and converted only afterwards.
        for (const std::string& line : ErrorLinesOf(entries_)) {
            rejection.reasons.push_back(LibraryTextForTerminal(line, host_fields_));
        }
        report_.rejections.push_back(std::move(rejection));
    }
    return false;
}

void RecordWriter::CountWritten(const LibraryWriter& type) {
    // type must be an element of LibraryWriters() itself, as FindLibraryWriter returns; a copy
    // would give a meaningless index.
    const std::size_t index = static_cast<std::size_t>(&type - LibraryWriters().data());
    if (type.code != "9900") {
        ++report_.written[index];
        return;
    }
    std::size_t other_types = 0;
    // Types are counted, not lines: with 0000, 0001 and seven 5020 written, other_types is 3. The
    // result depends on the other records having been written before the 9900.
    for (std::size_t i = 0; i < report_.written.size(); ++i)
        other_types += i != index && report_.written[i] > 0;
    report_.written[index] += corvella::RegisterLineCount(other_types);
}

RunReport RunRecords(std::span<const PendingRecord> records, Encoding host_fields, ProgressBar& progress) {
    RecordWriter writer(host_fields);
    std::size_t done = 0;
    for (const PendingRecord& record : records) {
        // The result is ignored on purpose: a rejection is in the report, and the run and its
        // progress go on.
        writer.Write(record);
        progress.Update(++done);
    }
    progress.Finish();
    return writer.report();
}

}  // namespace corvella::cli
