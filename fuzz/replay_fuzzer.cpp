// The lines of an FCI file as replay reads them, on any bytes: split into
// records with their fields, checked against the layout, then the file's
// structure and totals verified. Rules checked: every record planned has
// the fields of its type and its line among the file's; nothing but the
// plan's own problems stops it.
#include <string>

#include "commands/replay_command.h"
#include "reader_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace corvella::cli;
    using fuzzing::Require;
    if (size == 0) return 0;
    const Encoding encoding = (data[0] & 1) != 0 ? Encoding::Cp1252 : Encoding::Utf8;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const ReplayPlan plan = PlanReplay(bytes, encoding, "FCI.txt");
    for (const PendingRecord& record : plan.records) {
        Require(record.type != nullptr, "a record has its type");
        Require(record.fields.size() == record.type->fields.size(), "a record has its type's fields");
        Require(record.line >= 1, "a record has its line");
    }
    Require(plan.records.size() <= plan.lines.size(), "every record is one of the file's lines");
    if (plan.problems.empty()) VerifyReplay(plan, bytes, "FCI.txt");
    return 0;
}
