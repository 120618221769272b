// The library seen from the command line: its messages shown on the
// terminal, a generation session that is always closed again, and the check
// of a reference folder before the library is asked to use it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/or_failure.h"
#include "corvella.h"
#include "text/text_encoding.h"

namespace corvella::cli {

// While alive, receives every message the library would show in a box, turns
// it into UTF-8 and, if asked to, prints it on stderr.
class MessageRoute {
  public:
    MessageRoute(Encoding host_fields, bool echo);
    ~MessageRoute();
    MessageRoute(const MessageRoute&) = delete;
    MessageRoute& operator=(const MessageRoute&) = delete;

    const std::vector<std::string>& Messages() const { return messages_; }

  private:
    static void CORVELLA_CALL Receive(const char* text, void* context);

    Encoding host_fields_;
    bool echo_;
    std::vector<std::string> messages_;
};

// True for the library's "no session open" notice.
bool IsSessionGuardNotice(const std::string& utf8_message);

// Why folder cannot serve as the reference folder (missing, or one of the
// four tables missing); nothing when it can.
std::optional<std::string> ReferenceFolderProblem(const std::filesystem::path& folder);

// The reference folder to use: given, or else the tables installed with the
// program (share/corvella/reference beside its bin/); a failure saying
// --input is needed when none are installed.
struct ReferenceFolder {
    std::string path;
    bool installed = false;  // not given: the installed tables
};
OrFailure<ReferenceFolder> ChooseReferenceFolder(const std::string& given);

// A reference table's file in folder, found as the library finds it: by its
// name without regard to ASCII case ("CFOP.res"), the exact name first, else
// the first match in byte order; folder / name when there is none.
std::filesystem::path ReferenceTablePath(const std::filesystem::path& folder, std::string_view name);

// An open generation session; closing it (Finaliza_FCI) writes log.txt.
class LibrarySession {
  public:
    // Opens a session, or gives the library's reason for refusing.
    static OrFailure<std::unique_ptr<LibrarySession>> Open(const std::filesystem::path& output,
                                                           const std::filesystem::path& input,
                                                           const MessageRoute& route);
    ~LibrarySession();
    LibrarySession(const LibrarySession&) = delete;
    LibrarySession& operator=(const LibrarySession&) = delete;

  private:
    LibrarySession() = default;
};

}  // namespace corvella::cli
