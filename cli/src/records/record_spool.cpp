/*
 * Stores composed items, unread rows and warnings one after another in a scratch file and gives
 * them back in the same order. Put builds an entry in buffer_ through Begin, the Add functions and
 * Finish; Get loads an entry into the same buffer and takes it apart. The parts carry no names, so
 * Get must read them in exactly the order Put adds them. All entries are put first, then Rewind is
 * called, then Get until it returns false. Numbers are in the machine's own byte order.
 */
#include "records/record_spool.h"

#include <cstring>

namespace corvella::cli {

namespace {

using Size = std::uint64_t;

// Reads one length-prefixed number or text off the front of rest.
bool TakeNumber(std::string_view& rest, Size& number) {
    if (rest.size() < sizeof number) return false;
    // Copied with memcpy because a number can start at any offset in the buffer, aligned or not.
    std::memcpy(&number, rest.data(), sizeof number);
    rest.remove_prefix(sizeof number);
    return true;
}

bool TakeText(std::string_view& rest, std::string& text) {
    Size size = 0;
    // The length is checked against what is left before it is used, so a damaged one cannot reach
    // past the entry.
    if (!TakeNumber(rest, size) || rest.size() < size) return false;
    text.assign(rest.substr(0, size));
    rest.remove_prefix(size);
    return true;
}

// The alternative T of entry, reused when it holds one already: its strings
// keep their capacity from one entry to the next.
template <typename T>
T& Hold(RecordSpool::Entry& entry) {
    if (T* held = std::get_if<T>(&entry)) return *held;
    return entry.emplace<T>();
}

bool TakeTexts(std::string_view& rest, std::vector<std::string>& texts, std::size_t count) {
    texts.resize(count);
    for (std::string& text : texts) {
        if (!TakeText(rest, text)) return false;
    }
    return true;
}

}  // namespace

// Each entry: its size, its kind, then its parts, each length-prefixed;
// written and read back with one call.
void RecordSpool::Begin(Kind kind) {
    // Room for the size, which is known only in Finish.
    buffer_.assign(sizeof(Size), '\0');
    buffer_ += static_cast<char>(kind);
}

void RecordSpool::AddNumber(Size number) {
    buffer_.append(reinterpret_cast<const char*>(&number), sizeof number);
}

void RecordSpool::AddText(std::string_view text) {
    AddNumber(text.size());
    buffer_ += text;
}

void RecordSpool::Finish() {
    // The size does not count its own eight bytes: a kind and the text "abc" make 8 + 1 + 8 + 3 =
    // 20 bytes in the buffer and a size of 12.
    const Size size = buffer_.size() - sizeof(Size);
    std::memcpy(buffer_.data(), &size, sizeof size);
    file_.Write(buffer_);
}

void RecordSpool::Put(const ComposedItem& item) {
    Begin(kItem);
    AddText(item.label);
    // No count is written, as the array's length is fixed; a row has to store its own.
    for (const std::string& field : item.fields) AddText(field);
    Finish();
}

void RecordSpool::Put(const CsvRow& row) {
    Begin(kRow);
    AddNumber(row.line);
    AddNumber(row.fields.size());
    for (const std::string& field : row.fields) AddText(field);
    Finish();
}

void RecordSpool::Put(const Finding& warning) {
    Begin(kWarning);
    for (const std::string* text : {&warning.code, &warning.file, &warning.sheet, &warning.cell,
                                    &warning.field, &warning.text, &warning.shown})
        AddText(*text);
    AddNumber(warning.line);
    AddNumber(warning.column);
    Finish();
}

// After a false result entry may be partly overwritten and must not be used.
bool RecordSpool::Get(Entry& entry) {
    Size size = 0;
    // A size of 0 is refused because the kind byte is read without a further check.
    if (!file_.Read(reinterpret_cast<char*>(&size), sizeof size) || size == 0) return false;
    buffer_.resize(size);
    if (!file_.Read(buffer_.data(), size)) return false;
    std::string_view rest = buffer_;
    const char kind = rest.front();
    rest.remove_prefix(1);
    if (kind == kItem) {
        ComposedItem& item = Hold<ComposedItem>(entry);
        if (!TakeText(rest, item.label)) return false;
        for (std::string& field : item.fields) {
            if (!TakeText(rest, field)) return false;
        }
        // Bytes left over mean that the entry is not one that Put wrote.
        return rest.empty();
    }
    if (kind == kWarning) {
        Finding& warning = Hold<Finding>(entry);
        for (std::string* text : {&warning.code, &warning.file, &warning.sheet, &warning.cell, &warning.field,
                                  &warning.text, &warning.shown})
            if (!TakeText(rest, *text)) return false;
        Size line = 0, column = 0;
        if (!TakeNumber(rest, line) || !TakeNumber(rest, column)) return false;
        warning.line = line;
        warning.column = column;
        return rest.empty();
    }
    if (kind != kRow) return false;
    CsvRow& row = Hold<CsvRow>(entry);
    Size line = 0, count = 0;
    // Every text takes at least the eight bytes of its length, so a count above the bytes left
    // must be wrong. It is refused before the vector is resized to it.
    if (!TakeNumber(rest, line) || !TakeNumber(rest, count) || count > rest.size()) return false;
    row.line = line;
    return TakeTexts(rest, row.fields, count) && rest.empty();
}

}  // namespace corvella::cli
