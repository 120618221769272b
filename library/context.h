// The library's one context: every piece of mutable state, and the lock that
// makes the exports run one at a time.
//
// Every export enters through Serialized (or SerializedAnswer): it takes the
// process-wide recursive lock, so calls from several threads run one after
// the other, each in full, and a message or diagnostics handler may call
// back into the library from the same thread. No exception leaves an export
// (only running out of memory can raise one): the export gives its failure
// value instead.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "corvella.h"
#include "platform.h"
#include "record.h"
#include "reference_tables.h"
#include "session_state.h"

namespace corvella {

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

struct Context {
    std::recursive_mutex lock;

    SessionState session;
    std::array<std::optional<ReferenceTable>, kTableCount> references;
    platform::FolderLock output_folder_lock;

    // Where messages and diagnostics go (no handler: the platform default,
    // and nowhere).
    Corvella_Mensagem message_handler = nullptr;
    void* message_context = nullptr;
    Corvella_Diagnostico diagnostics_handler = nullptr;
    void* diagnostics_context = nullptr;

    // Output files that held a regular file at their last append in this
    // session: their next append spares the check of the kind of file.
    std::vector<std::string> regular_output_files;

    // True while Finaliza_FCI runs: a handler's call to it does nothing.
    bool finishing = false;

    // Records in progress, one per nesting level (a handler may write a
    // record while another is being written); reused from call to call.
    std::vector<std::unique_ptr<Record>> records;
    std::size_t records_in_use = 0;

    // Scratch for labels padded to their log width.
    std::string padded_label;
};

Context& Ctx();

// A record in progress for the length of one writer call.
class RecordLease {
  public:
    RecordLease();
    ~RecordLease();
    RecordLease(const RecordLease&) = delete;
    RecordLease& operator=(const RecordLease&) = delete;
    Record& operator*() const { return *record_; }
    Record* operator->() const { return record_; }

  private:
    Record* record_;
};

template <typename Result, typename Body>
Result Serialized(Result failure, Body&& body) noexcept {
    try {
        std::lock_guard<std::recursive_mutex> guard(Ctx().lock);
        return body();
    } catch (...) {
        return failure;
    }
}

template <typename Body>
void Serialized(Body&& body) noexcept {
    try {
        std::lock_guard<std::recursive_mutex> guard(Ctx().lock);
        body();
    } catch (...) {
    }
}

// A validator's answer, 1 or 0; an exception inside one means "invalid".
template <typename Body>
std::uint8_t SerializedAnswer(Body&& body) noexcept {
    return Serialized(std::uint8_t{0}, [&] { return static_cast<std::uint8_t>(body() ? 1 : 0); });
}

}  // namespace corvella
