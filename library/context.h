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
#include "reference_keys.h"
#include "session_state.h"

namespace corvella {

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

// The context's session.
SessionState& Session();

// Hands a message to the host's handler, or to the platform's message box.
void ShowMessage(std::string_view text);

// True while a session is open; otherwise shows the "-0" notice.
bool RequireSession();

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
