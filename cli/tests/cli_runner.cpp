/*
 * Starts the corvella program as a child process, waits for it to end and returns its exit status
 * with what it wrote to stdout and stderr. The three RunCorvella functions are thin calls to one
 * Run, differing in the wrapper, the extra environment and the optional signal. Output is captured
 * in files of a ScratchDir rather than in pipes, so a child that prints a lot is not held up by an
 * unread pipe. WithFileSizeLimit works around such a run, through limits the child inherits. The
 * remaining helpers read and write files and build the inputs that runs are given.
 */
#include "cli_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace corvella::cli::testing {

namespace fs = std::filesystem;

namespace {

// ready and interrupted go together: either both are null, for a plain run, or both are set, as
// interrupted is written through whenever ready is given. With a wrapper the spawned process is
// the wrapper, so the signal and the exit status are the wrapper's too.
ProgramRun Run(const std::vector<std::string>& args, const std::vector<std::string>& environment,
               const std::function<bool()>* ready, int signal_number, bool* interrupted,
               const std::vector<std::string>& wrapper = {}) {
    ScratchDir capture;
    const std::string out_file = (capture / "stdout").string();
    const std::string err_file = (capture / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);

    std::vector<std::string> argv_strings = wrapper;
    argv_strings.push_back(CORVELLA_CLI_PATH);
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into argv_strings, so that vector must not change or go away before posix_spawn
    // has returned.
    for (std::string& arg : argv_strings) argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_strings = environment;
    std::vector<char*> env;
    // The test's own entries go before the inherited ones, so a lookup from the start meets the
    // test's value first when a name is in both.
    for (std::string& entry : env_strings) env.push_back(entry.data());
    // The language and regional settings are the test's to give: none is
    // inherited from the machine that runs the tests.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        const bool locale =
            variable.starts_with("LANG=") || variable.starts_with("LANGUAGE=") || variable.starts_with("LC_");
        if (!locale) env.push_back(*entry);
    }
    env.push_back(nullptr);

    pid_t child = 0;
    // posix_spawn does not search PATH, so argv[0], the wrapper or the program, has to be a path.
    // It returns the error number instead of setting errno.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + argv_strings[0]);
    int wait_status = 0;
    if (ready != nullptr) {
        *interrupted = false;
        // WNOHANG gives 0 while the child runs. Any other result ends the loop, and when the child
        // has ended its status is already in wait_status.
        while (waitpid(child, &wait_status, WNOHANG) == 0) {
            if ((*ready)()) {
                kill(child, signal_number);
                *interrupted = true;
                break;
            }
            usleep(200);
        }
    }
    // A child that ended during the polling is already reaped and must not be waited for again.
    if (ready == nullptr || *interrupted) waitpid(child, &wait_status, 0);

    ProgramRun run;
    // A child ended by a signal has no exit code and is reported as -1.
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    run.out = ReadBytes(out_file);
    run.err = ReadBytes(err_file);
    return run;
}

}  // namespace

ProgramRun WithFileSizeLimit(std::uintmax_t limit, const std::function<ProgramRun()>& run) {
    rlimit before{};
    if (getrlimit(RLIMIT_FSIZE, &before) != 0) throw std::runtime_error("cannot read the file size limit");
    rlimit limited = before;
    // Lowering just the soft limit keeps the hard one, so the old value can be put back without
    // privileges.
    limited.rlim_cur = static_cast<rlim_t>(limit);
    // An ignored signal stays ignored across exec, so the child too sees a failed write instead of
    // being killed.
    const auto previous_handler = signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limited) != 0) throw std::runtime_error("cannot limit the file size");
    const ProgramRun result = run();
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous_handler);
    return result;
}

ProgramRun RunCorvella(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    return Run(args, environment, nullptr, 0, nullptr);
}

ProgramRun RunCorvellaUnder(const std::vector<std::string>& wrapper, const std::vector<std::string>& args) {
    return Run(args, {}, nullptr, 0, nullptr, wrapper);
}

ProgramRun RunCorvellaUntil(const std::vector<std::string>& args, const std::function<bool()>& ready,
                            int signal_number, bool& interrupted) {
    return Run(args, {}, &ready, signal_number, &interrupted);
}

ScratchDir::ScratchDir() {
    // mkdtemp replaces the six X in place, so it needs a writable buffer, which then holds the
    // real name.
    std::string pattern = (fs::temp_directory_path() / "corvella-cli-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // The error_code overload reports a failed removal without throwing, as a destructor must not
    // throw.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

fs::path ExamplesDir() { return CORVELLA_EXAMPLES_DIR; }
fs::path FixturesDir() { return CORVELLA_FIXTURES_DIR; }

std::vector<std::string> GenerateArgs(const std::filesystem::path& items,
                                      const std::filesystem::path& output) {
    return {"generate",   items.string(),
            "--company",  (ExamplesDir() / "company.ini").string(),
            "--input",    (ExamplesDir() / "reference").string(),
            "--output",   output.string(),
            "--progress", "never"};
}

std::string ManyItemsCsv(int rows) {
    std::string csv = "descricao;ncm;codigo;gtin;unidade;valor_saida;valor_importado;coeficiente\n";
    for (int i = 0; i < rows; ++i)
        csv +=
            "Motor " + std::to_string(i) + ";84073490;A-" + std::to_string(i) + ";;UN;100,00;50,00;50,00\n";
    return csv;
}

bool StagingBeingWritten(const std::filesystem::path& output) {
    // With an error_code, an output folder that does not exist yet gives an empty iteration, so
    // the answer is false and the caller can poll again.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(output, error)) {
        // When FCI.txt is not there yet, file_size returns the largest uintmax_t, which is over
        // 1000; the !error after it rejects that case.
        if (entry.path().filename().string().starts_with(".corvella-") &&
            std::filesystem::file_size(entry.path() / "FCI.txt", error) > 1000 && !error)
            return true;
    }
    return false;
}

}  // namespace corvella::cli::testing
