// Starting and ending a generation session.
#include "corvella.h"

#include "Unit_Validacao_FCI.h"
#include "platform.h"
#include "texts.h"

namespace corvella {

namespace {

// The separator goes in without a look at how directory ends: with "/" as separator, "out" and
// "FCI.txt" give "out/FCI.txt", and an empty directory gives "/FCI.txt".
std::string JoinPath(std::string_view directory, std::string_view file) {
    std::string path(directory);
    path += platform::PathSeparator();
    path += file;
    return path;
}

// Must run before FirstFailedStartCheck, which reads the four reference paths from the session. A
// refused start leaves these paths set; the next start overwrites them.
void FormPaths(SessionState& session, std::string_view output_dir, std::string_view input_dir) {
    session.ErrorPath = JoinPath(output_dir, "erro.txt");
    session.FciPath = JoinPath(output_dir, "FCI.txt");
    session.LogPath = JoinPath(output_dir, "log.txt");
    session.CfopPath = JoinPath(input_dir, "cfop.res");
    session.MunicipioPath = JoinPath(input_dir, "municipio.res");
    session.NcmPath = JoinPath(input_dir, "ncm.res");
    session.PaisPath = JoinPath(input_dir, "pais.res");
}

// The first failed check, as the message to show; empty when all pass.
std::string FirstFailedStartCheck(const SessionState& session, std::string_view output_dir,
                                  std::string_view input_dir) {
    // Joining an empty file name just puts the separator at the end, so "out" becomes "out/". The
    // same text is tested and then shown in the message.
    const std::string output_with_separator = JoinPath(output_dir, "");
    if (!platform::DirectoryExists(output_with_separator)) {
        return std::string(texts::kOutputDirMissing) + output_with_separator;
    }
    const std::string input_with_separator = JoinPath(input_dir, "");
    if (!platform::DirectoryExists(input_with_separator)) {
        return std::string(texts::kInputDirMissing) + input_with_separator;
    }
    // The path members refer to the session's own strings, so the table copies none of them. Its
    // order decides which file is named when several are missing: CFOP.RES comes first.
    const struct {
        std::string_view shown_name;
        const std::string& path;
    } reference_files[] = {{"CFOP.RES", session.CfopPath},
                           {"MUNICIPIO.RES", session.MunicipioPath},
                           {"NCM.RES", session.NcmPath},
                           {"PAIS.RES", session.PaisPath}};
    for (const auto& file : reference_files) {
        if (!platform::FileExists(file.path)) {
            return std::string(texts::kReferenceMissingPrefix) + std::string(file.shown_name) +
                   std::string(texts::kReferenceMissingSuffix) + file.path;
        }
    }
    return {};
}

// The notices are gathered first and flushed after the loop, because they go to erro.txt. Written
// inside the loop, the one about FCI.txt would be deleted together with the old erro.txt.
void ReplaceOldOutputFiles(SessionState& session) {
    const struct {
        const std::string& path;
        std::string_view notice;
    } outputs[] = {{session.FciPath, texts::kFciReplaced},
                   {session.ErrorPath, texts::kErrorReplaced},
                   {session.LogPath, texts::kLogReplaced}};
    for (const auto& output : outputs) {
        if (platform::FileExists(output.path)) {
            platform::RemoveFile(output.path);
            session.ObservationList.emplace_back(output.notice);
        }
    }
    if (!session.ObservationList.empty()) FlushRecordDiagnostics();
}

std::int32_t StartSession(std::string_view output_dir, std::string_view input_dir) {
    SessionState& session = Session();
    // Refusing before anything is touched keeps the paths and counters of the open session intact.
    if (session.Started) return -1;

    ClearRecordLists();
    FormPaths(session, output_dir, input_dir);

    const std::string failure = FirstFailedStartCheck(session, output_dir, input_dir);
    if (!failure.empty()) {
        // The session stays closed, so the host can fix the directory and
        // simply call again.
        ShowMessage(failure);
        return 0;
    }

    // Set only once every check has passed, since RequireSession and Finaliza_FCI go by this flag
    // alone.
    session.Started = true;
    ReplaceOldOutputFiles(session);
    // Counters restart at zero here, so records of an earlier session in the same process don't
    // reach this session's statistics.
    SetUpRecordTypeTable();
    return 0;
}

}  // namespace

}  // namespace corvella

extern "C" {

CORVELLA_API int32_t CORVELLA_CALL Inicia_FCI(const char* outputDir, const char* inputDir) {
    using namespace corvella;
    return Guarded(int32_t{0}, [&] { return StartSession(HostText(outputDir), HostText(inputDir)); });
}

CORVELLA_API void CORVELLA_CALL Finaliza_FCI(void) {
    using namespace corvella;
    SessionState& session = Session();
    if (session.Started) {
        // The report comes first because it needs the session's counters and log path. The
        // reference tables go afterwards, as the next session may name another input directory.
        Guarded(WriteStatisticsReport);
        ClearRecordLists();
        DropReferenceTables();
    }
    session.Started = false;
}

}  // extern "C"
