// Starting and ending a generation session.
#include "context.h"
#include "corvella.h"
#include "file_names.h"
#include "output_files.h"
#include "reference_tables.h"
#include "statistics_report.h"
#include "texts.h"

namespace corvella {

namespace {

// The session's counters, zero for every record type.
void SetUpRecordTypeTable() {
    RecordTypeTable& table = Session().RecordTypes;
    for (std::size_t i = 0; i < kRecordTypeCount; ++i)
        table[i] = RecordTypeEntry{std::string(kRecordTypes[i].Code)};
}

// The directory as given followed by the separator, made absolute once: a
// host that changes its current directory later changes nothing.
std::string AbsoluteDirectory(std::string_view directory) {
    std::string with_separator(directory);
    with_separator += platform::PathSeparator();
    return platform::AbsoluteDirectory(with_separator);
}

// The reference files are found without regard to case in their names, as
// on Windows; one notice for each name that more than one file matches.
std::string ReferencePath(std::string_view name, std::string_view shown_name, const std::string& input_dir,
                          TextList& notices) {
    platform::FoundFile found = platform::FindFileIgnoringCase(input_dir, name);
    if (!found.other_names.empty()) {
        std::string notice = std::string(texts::kReferenceCaseChoicePrefix) + std::string(shown_name) +
                             std::string(texts::kReferenceCaseChoiceUsed) +
                             platform::PathForMessage(found.path.substr(input_dir.size())) +
                             std::string(texts::kReferenceCaseChoiceOthers);
        for (std::size_t i = 0; i < found.other_names.size(); ++i)
            notice += (i ? ", " : "") + platform::PathForMessage(found.other_names[i]);
        notices.push_back(notice + std::string(texts::kReferenceCaseChoiceEnd));
    }
    return found.path;
}

// The notices of names that differ only in case, for erro.txt once the
// session opens.
TextList FormPaths(SessionState& session, const std::string& output_dir, const std::string& input_dir) {
    session.ErrorPath = output_dir + std::string(files::kErrors);
    session.FciPath = output_dir + std::string(files::kFci);
    session.LogPath = output_dir + std::string(files::kLog);
    TextList notices;
    const auto reference = [&](const files::ReferenceFile& file) {
        return ReferencePath(file.name, file.shown, input_dir, notices);
    };
    session.CfopPath = reference(files::kCfop);
    session.MunicipioPath = reference(files::kMunicipio);
    session.NcmPath = reference(files::kNcm);
    session.PaisPath = reference(files::kPais);
    return notices;
}

// The first failed check, as the message to show; empty when all pass.
// Both directories end with the separator.
std::string FirstFailedStartCheck(const SessionState& session, const std::string& output_dir,
                                  const std::string& input_dir) {
    using platform::PathForMessage;
    if (!platform::DirectoryExists(output_dir))
        return std::string(texts::kOutputDirMissing) + PathForMessage(output_dir);
    if (!platform::DirectoryExists(input_dir))
        return std::string(texts::kInputDirMissing) + PathForMessage(input_dir);
    const struct {
        std::string_view shown_name;
        const std::string& path;
    } reference_files[] = {{files::kCfop.shown, session.CfopPath},
                           {files::kMunicipio.shown, session.MunicipioPath},
                           {files::kNcm.shown, session.NcmPath},
                           {files::kPais.shown, session.PaisPath}};
    for (const auto& file : reference_files) {
        if (!platform::FileExists(file.path)) {
            return std::string(texts::kReferenceMissingPrefix) + std::string(file.shown_name) +
                   std::string(texts::kReferenceMissingSuffix) + PathForMessage(file.path);
        }
    }
    return {};
}

// Whatever stands at an output name (a file, a link, a FIFO) is the old
// output: removed, never followed, with its notice; the notices of the
// start follow.
void ReplaceOldOutputFiles(SessionState& session, const TextList& start_notices) {
    const struct {
        const std::string& path;
        std::string_view notice;
    } outputs[] = {{session.FciPath, texts::kFciReplaced},
                   {session.ErrorPath, texts::kErrorReplaced},
                   {session.LogPath, texts::kLogReplaced}};
    RecordLease notices;
    for (const auto& output : outputs) {
        if (platform::EntryExists(output.path)) {
            platform::RemoveFile(output.path);
            notices->ObservationList.emplace_back(output.notice);
        }
    }
    for (const std::string& notice : start_notices) notices->ObservationList.push_back(notice);
    FlushRecordDiagnostics(*notices, 0);
}

std::int32_t StartSession(std::string_view given_output_dir, std::string_view given_input_dir) {
    Context& context = Ctx();
    SessionState& session = context.session;
    if (session.Started) return -1;

    const std::string output_dir = AbsoluteDirectory(given_output_dir);
    const std::string input_dir = AbsoluteDirectory(given_input_dir);
    const TextList start_notices = FormPaths(session, output_dir, input_dir);

    std::string failure = FirstFailedStartCheck(session, output_dir, input_dir);
    // Another live session writing here would lose its files to this one:
    // refused before anything is deleted.
    if (failure.empty() &&
        context.output_folder_lock.Acquire(output_dir) == platform::FolderLock::Outcome::InUse) {
        failure = std::string(texts::kOutputDirInUse) + platform::PathForMessage(output_dir);
    }
    if (!failure.empty()) {
        // The session stays closed, so the host can fix the problem and
        // simply call again.
        ShowMessage(failure);
        return 0;
    }

    session.Started = true;
    context.regular_output_files.clear();
    ReplaceOldOutputFiles(session, start_notices);
    SetUpRecordTypeTable();
    return 0;
}

}  // namespace

}  // namespace corvella

extern "C" {

CORVELLA_API int32_t CORVELLA_CALL Inicia_FCI(const char* outputDir, const char* inputDir) {
    using namespace corvella;
    return Serialized(int32_t{0}, [&] { return StartSession(HostText(outputDir), HostText(inputDir)); });
}

CORVELLA_API void CORVELLA_CALL Finaliza_FCI(void) {
    using namespace corvella;
    Serialized([] {
        Context& context = Ctx();
        if (context.finishing) return;  // a handler's call during the report
        context.finishing = true;
        if (context.session.Started) {
            try {
                WriteStatisticsReport();
            } catch (...) {
                // Out of memory: the report is lost, the session still ends.
            }
            DropReferenceTables();
        }
        context.session.Started = false;
        context.output_folder_lock.Release();
        context.finishing = false;
    });
}

}  // extern "C"
