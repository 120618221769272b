/*
 * Ties the command line to the library: a callback gathers its messages, two helpers locate the
 * reference tables, and an object holds a generation session and closes it on destruction. A
 * MessageRoute must exist before LibrarySession::Open is called, because Open learns of some
 * refusals only from messages that reach the route during the call. The folder helpers report
 * trouble as a text or a Failure and leave it to the caller to stop.
 */
#include "records/library_session.h"

#include <cstdio>

#include "corvella.h"
#include "file_names.h"
#include "language/translation.h"
#include "platform/cli_platform.h"
#include "reference_file.h"
#include "terminal/messages.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {}  // namespace

MessageRoute::MessageRoute(Encoding host_fields, bool echo) : host_fields_(host_fields), echo_(echo) {
    // The library keeps this as the callback's context, so the route has to stay at its address. A
    // copy would not be the registered object, and its destructor would still unset the callback.
    Define_Mensagens_FCI(&MessageRoute::Receive, this);
}

MessageRoute::~MessageRoute() { Define_Mensagens_FCI(nullptr, nullptr); }

void CORVELLA_CALL MessageRoute::Receive(const char* text, void* context) {
    auto* route = static_cast<MessageRoute*>(context);
    // A null text is stored as an empty message, not skipped: Open judges by the number of
    // messages, so each call has to add one.
    std::string message = LibraryTextForTerminal(text == nullptr ? "" : text, route->host_fields_);
    if (route->echo_) Show(Level::Library, Finding("library", message));
    route->messages_.push_back(std::move(message));
}

bool IsSessionGuardNotice(const std::string& utf8_message) { return utf8_message.starts_with("-0 "); }

fs::path ReferenceTablePath(const fs::path& folder, std::string_view name) {
    std::error_code error;
    if (fs::is_regular_file(folder / name, error)) return folder / name;
    std::vector<std::string> matches;
    // With the error_code overloads an unreadable folder ends the loop instead of throwing; what
    // was found up to then still counts.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::string candidate = entry->path().filename().string();
        if (SameNameIgnoringCase(candidate, name) && entry->is_regular_file(error))
            matches.push_back(std::move(candidate));
    }
    // An index equal to matches.size() stands for no match, which also covers an empty list (0 ==
    // 0).
    const std::size_t used = ChosenCaseMatch(matches, name);
    return used == matches.size() ? folder / name : folder / matches[used];
}

std::optional<std::string> ReferenceFolderProblem(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return Fill(Tr("reference folder {1} does not exist"), {folder.string()});
    for (const corvella::files::ReferenceFile& table : corvella::files::kReferences) {
        // A table that was not found comes back as folder / name, which is no regular file, so
        // this one test covers that case too.
        if (!fs::is_regular_file(ReferenceTablePath(folder, table.name), error)) {
            return Fill(Tr("reference folder {1} has no {2}"), {folder.string(), table.name});
        }
    }
    return std::nullopt;
}

OrFailure<ReferenceFolder> ChooseReferenceFolder(const std::string& given) {
    // A folder given by the user is passed on unchecked; only the installed one is tested here.
    if (!given.empty()) return ReferenceFolder{given, false};
    const fs::path installed = platform::SharedDataFolder() / "corvella" / "reference";
    if (ReferenceFolderProblem(installed)) {
        return Failure{
            Fill(Tr("no reference folder given, and no reference tables are installed in {1}: give "
                    "--input FOLDER (with cfop.res, municipio.res, ncm.res and pais.res)"),
                 {installed.string()})};
    }
    return ReferenceFolder{installed.string(), true};
}

OrFailure<std::unique_ptr<LibrarySession>> LibrarySession::Open(const fs::path& output, const fs::path& input,
                                                                const MessageRoute& route) {
    // Earlier messages must not count as a refusal: with 3 before the call and 4 after it, the
    // fourth is the reason returned below.
    const std::size_t messages_before = route.Messages().size();
    if (Inicia_FCI(output.string().c_str(), input.string().c_str()) != 0) {
        return Failure{Tr("a generation session is already open")};
    }
    // The library answers 0 even when a start check fails; its message is the
    // only sign, and the session then stays closed.
    if (route.Messages().size() > messages_before) return Failure{route.Messages().back()};
    // The constructor is private, so std::make_unique cannot reach it. The object is made only
    // after both checks, so a refused start never runs Finaliza_FCI from the destructor.
    return std::unique_ptr<LibrarySession>(new LibrarySession());
}

LibrarySession::~LibrarySession() { Finaliza_FCI(); }

}  // namespace corvella::cli
