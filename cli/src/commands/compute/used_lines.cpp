/*
 * Keeps the used invoice lines in a scratch file instead of in memory. Add packs a line into one
 * binary record and appends it; ForEach rewinds and unpacks as many records as were added. The
 * records carry no field names or marks, so writing and reading must agree on the order and width
 * of each field.
 */
#include "commands/compute/used_lines.h"

#include <cstdint>
#include <cstring>

namespace corvella::cli {

namespace {

using coefficient::Decimal;

// ---- One record's fields, written and read in this one order ---------------
template <typename Line, typename Visit>
void EachTextField(Line& line, Visit visit) {
    for (auto* text : {&line.key, &line.number, &line.date, &line.cfop, &line.kind, &line.code,
                       &line.counted_as, &line.unit})
        visit(*text);
}

// Line is const when writing and not when reading, so one list serves both, and a number added
// here is stored and restored alike.
template <typename Line, typename Visit>
void EachNumberField(Line& line, Visit visit) {
    for (auto* number :
         {&line.quantity, &line.product_value, &line.taken_off, &line.counted_value, &line.counted_quantity})
        visit(*number);
}

template <typename T>
void Put(std::string& record, T value) {
    // The bytes are in the machine's own order and as wide as T, so Get must be called with the
    // same type.
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    record.append(bytes, sizeof value);
}

class RecordReader {
  public:
    explicit RecordReader(TempFile& file) : file_(file) {}
    template <typename T>
    bool Get(T& value) {
        char bytes[sizeof value];
        if (!file_.Read(bytes, sizeof bytes)) return false;
        std::memcpy(&value, bytes, sizeof value);
        return true;
    }
    bool GetText(std::string& text) {
        std::uint32_t size;
        if (!Get(size)) return false;
        text.resize(size);
        // An empty text has no bytes after its length, so nothing is read for it.
        return size == 0 || file_.Read(text.data(), size);
    }

  private:
    TempFile& file_;
};

}  // namespace

void UsedLines::Add(const WorkingInvoiceLine& line) {
    record_.clear();
    EachTextField(line, [this](const std::string& text) {
        // The length goes before the text, which may then hold any byte: "kg" takes four bytes for
        // the length and two for itself.
        Put(record_, static_cast<std::uint32_t>(text.size()));
        record_ += text;
    });
    EachNumberField(line, [this](const Decimal& number) { Put(record_, number.scaled()); });
    // -1 stands for a line without an origin code, which keeps the record's shape the same either
    // way.
    Put(record_, static_cast<std::int32_t>(line.origin ? *line.origin : -1));
    file_.Write(record_);
    ++count_;
}

bool UsedLines::ForEach(const std::function<void(const WorkingInvoiceLine&)>& each) {
    if (!file_.Rewind()) return false;
    RecordReader reader(file_);
    // One line is filled again for each record, so a callback that keeps it must copy it.
    WorkingInvoiceLine line;
    for (std::size_t record = 0; record < count_; ++record) {
        bool whole = true;
        EachTextField(line, [&](std::string& text) { whole = whole && reader.GetText(text); });
        EachNumberField(line, [&](Decimal& number) {
            std::int64_t scaled = 0;
            // Once a read fails, whole stays false and the remaining reads are skipped; the
            // half-filled line is not handed out, though the records before it already were.
            whole = whole && reader.Get(scaled);
            number = Decimal::Raw(scaled);
        });
        std::int32_t origin = -1;
        whole = whole && reader.Get(origin);
        if (!whole) return false;
        line.origin = origin < 0 ? std::nullopt : std::optional<int>(origin);
        each(line);
    }
    return file_.usable();
}

}  // namespace corvella::cli
