/*
 * Looks messages up directly in the bytes of a .mo file, copying nothing. The constructor checks
 * the header and both tables once, and sets count_ only when they fit, so a rejected file leaves a
 * search over zero entries. Find then bisects the originals through Entry and takes the
 * translation at the same index.
 */
#include "language/message_catalog.h"

#include <cstring>

namespace corvella::cli {

namespace {

constexpr std::uint32_t kMagic = 0x950412DE;
constexpr std::uint32_t kMagicSwapped = 0xDE120495;
constexpr std::uint32_t kHeaderSize = 28;  // magic, revision, count, two table offsets, hash size and offset

std::uint32_t Swap(std::uint32_t word) {
    return (word >> 24) | ((word >> 8) & 0xFF00) | ((word << 8) & 0xFF0000) | (word << 24);
}

}  // namespace

MessageCatalog::MessageCatalog(std::string_view mo_bytes) : bytes_(mo_bytes) {
    if (bytes_.size() < kHeaderSize) return;
    const std::uint32_t magic = Word(0);
    if (magic != kMagic && Swap(magic) != kMagic) return;
    // Word(0) was read with swapped_ still false; from here on Word swaps each value for a file of
    // the other byte order.
    swapped_ = magic == kMagicSwapped;
    const std::uint32_t count = Word(8);
    const std::uint32_t originals = Word(12);
    const std::uint32_t translations = Word(16);
    const auto fits = [&](std::uint32_t table) {
        // Dividing avoids the overflow that count * 8 could cause, and the first test keeps the
        // subtraction from wrapping. In a file of 100 bytes, a table at 28 has room for (100 - 28)
        // / 8 = 9 entries.
        return table <= bytes_.size() && count <= (bytes_.size() - table) / 8;
    };
    if (!fits(originals) || !fits(translations)) return;
    count_ = count;
    originals_ = originals;
    translations_ = translations;
}

std::uint32_t MessageCatalog::Word(std::uint32_t offset) const {
    std::uint32_t word;
    std::memcpy(&word, bytes_.data() + offset, sizeof word);
    return swapped_ ? Swap(word) : word;
}

std::string_view MessageCatalog::Entry(std::uint32_t table_offset, std::uint32_t index) const {
    const std::uint32_t length = Word(table_offset + index * 8);
    const std::uint32_t offset = Word(table_offset + index * 8 + 4);
    // The >= keeps one byte beyond the string inside the file, for the NUL that Find's callers
    // rely on.
    if (offset > bytes_.size() || length >= bytes_.size() - offset) return {};
    return bytes_.substr(offset, length);
}

// msgfmt writes the original messages sorted by their bytes: a binary search.
const char* MessageCatalog::Find(std::string_view message) const {
    std::uint32_t low = 0;
    std::uint32_t high = count_;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        const std::string_view original = Entry(originals_, middle);
        // A plural entry holds "singular\0plural": compare the singular.
        const std::string_view singular = original.substr(0, original.find('\0'));
        const int order = singular.compare(message);
        if (order == 0) {
            const std::string_view translation = Entry(translations_, middle);
            // An untranslated entry counts as not found, so that the caller falls back to the
            // original.
            if (translation.empty()) return nullptr;
            return translation.data();  // msgfmt ends every string with a NUL
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return nullptr;
}

}  // namespace corvella::cli
