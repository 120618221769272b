// The reference tables as the session keeps them: which table, the set of
// its codes, and the file it was read from. Data only; reading and looking
// up are reference_tables.h.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

namespace corvella {

enum TableIndex { kCfopTable, kNcmTable, kPaisTable, kMunicipioTable, kTableCount };

// The keys of a reference file: codes of at most eight characters, packed
// into numbers and kept sorted, so that a table of ten thousand codes is
// one block of memory, built without an allocation per code and searched
// without a copy of the key.
class KeySet {
  public:
    static constexpr std::size_t kMaxKeyLength = 8;

    void Reserve(std::size_t count) { keys_.reserve(count); }
    // Longer keys cannot be held; the tables' keys are at most 8 characters.
    void Add(std::string_view key) {
        if (key.size() <= kMaxKeyLength) keys_.push_back(Pack(key));
    }
    // Call once after the last Add. The tables come sorted by code, and
    // keys are packed so that their order is the codes' order: the sort is
    // then only a check.
    void Seal() {
        if (!std::is_sorted(keys_.begin(), keys_.end())) std::sort(keys_.begin(), keys_.end());
        keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
    }
    bool Contains(std::string_view key) const {
        return key.size() <= kMaxKeyLength && std::binary_search(keys_.begin(), keys_.end(), Pack(key));
    }

  private:
    struct Packed {
        std::uint64_t bytes = 0;
        std::uint8_t length = 0;  // "12" and "12\0" differ
        auto operator<=>(const Packed&) const = default;
    };
    // The first character in the highest byte: comparing the numbers
    // compares the codes character by character.
    static Packed Pack(std::string_view key) {
        Packed packed;
        for (std::size_t i = 0; i < key.size(); ++i) {
            packed.bytes |= std::uint64_t{static_cast<unsigned char>(key[i])}
                            << (8 * (kMaxKeyLength - 1 - i));
        }
        packed.length = static_cast<std::uint8_t>(key.size());
        return packed;
    }
    std::vector<Packed> keys_;
};

// A reference file read into the set of its keys, with the identity of the
// file it was read from.
struct ReferenceTable {
    std::string path;
    platform::FileIdentity identity;
    KeySet keys;
};

}  // namespace corvella
