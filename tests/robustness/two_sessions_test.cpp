// Two host processes, one output folder: the second start is refused before
// it deletes anything, and a killed session frees the folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvella.h"
#include "session_harness.h"

// Runs two sessions against one output folder from two real processes: this test and a child probe
// that talks to it over pipes. One side takes the folder first, the other then tries to start on
// it, and the messages, results and contents of FCI.txt show who was let in. The fixture ends this
// process's session after each test, and the Probe destructor closes the child's input and waits
// for it.
extern char** environ;

namespace robustness {
namespace {

namespace fs = std::filesystem;
using Messages = std::vector<std::string>;

std::string InUseMessage(const fs::path& folder) {
    // The literal is split after \xED because a hex escape takes in every hex digit that follows
    // it, and the "d" and "a" of "da" are both hex digits.
    return "Erro. O diret\xF3rio de sa\xED"
           "da est\xE1 em uso por outra gera\xE7\xE3o do FCI. " +
           folder.string() + "/";
}

// The probe program, started with its standard input and output on pipes.
class Probe {
  public:
    Probe(const char* mode, const SessionDirectories& dirs) {
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        // The child must drop its copies of the parent's ends. If it kept to_child[1] open, its
        // own standard input would never reach end of file and a "hold" probe would not leave its
        // reading loop.
        posix_spawn_file_actions_addclose(&actions, to_child[1]);
        posix_spawn_file_actions_addclose(&actions, from_child[0]);
        // argv needs writable char pointers, so each argument is copied into a named string that
        // stays alive until the spawn call has returned.
        std::string program = CORVELLA_SESSION_PROBE, output = dirs.output.string(),
                    input = dirs.input.string();
        std::string mode_text = mode;
        char* argv[] = {program.data(), mode_text.data(), output.data(), input.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            throw std::runtime_error("cannot start " + program);
        }
        posix_spawn_file_actions_destroy(&actions);
        // The parent gives up the child's ends. With from_child[1] still open here, ReadAll would
        // wait forever after the probe had exited, because the pipe would still have a writer.
        close(to_child[0]);
        close(from_child[1]);
        input_ = to_child[1];
        output_ = fdopen(from_child[0], "r");
    }
    ~Probe() {
        // The order matters: end of file on its input is what lets a "hold" probe finish, so
        // waiting before this close would block for good. The reading end is closed last, so the
        // probe can still print while it ends.
        if (input_ >= 0) close(input_);
        if (pid_ > 0) Wait();
        if (output_ != nullptr) std::fclose(output_);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // The next line it printed, without its line end; empty at its end.
    std::string ReadLine() {
        char buffer[4096];
        if (std::fgets(buffer, sizeof buffer, output_) == nullptr) return {};
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    }
    std::vector<std::string> ReadAll() {
        std::vector<std::string> lines;
        // ReadLine returns an empty string both at end of output and for a blank line, so reading
        // stops at whichever comes first.
        for (std::string line; !(line = ReadLine()).empty();) lines.push_back(line);
        return lines;
    }
    void Kill() {
        // SIGKILL cannot be handled, so the probe never reaches Finaliza_FCI. Waiting afterwards
        // ensures that the process is gone, with its open files closed, before the test starts a
        // session. It also resets pid_, so the destructor does not wait a second time.
        kill(pid_, SIGKILL);
        Wait();
    }

  private:
    void Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    std::FILE* output_ = nullptr;
};

class TwoSessions : public ::testing::Test {
  protected:
    void TearDown() override { Finaliza_FCI(); }
    SessionDirectories dirs_;
    MessageCapture messages_;
};

TEST_F(TwoSessions, SecondProcessIsRefusedAndDeletesNothing) {
    ASSERT_EQ(Inicia_FCI(dirs_.output.c_str(), dirs_.input.c_str()), 0);
    ASSERT_EQ(Registro0000("58297038000239", "Primeiro", "1.0"), 0);
    const std::string before = ReadFile(dirs_.Fci()).value_or("");

    Probe other("start", dirs_);
    // The probe prints messages from the callback, during the call, so each message comes before
    // the result line of the call that caused it.
    EXPECT_EQ(other.ReadAll(), (Messages{"message: " + InUseMessage(dirs_.output), "start: 0",
                                         "message: -0   Fun\xE7\xE3o Inicia_FCI n\xE3o foi chamada antes de "
                                         "chamar uma fun\xE7\xE3o de registro",
                                         "record: -1"}));
    EXPECT_EQ(ReadFile(dirs_.Fci()), before);
    ASSERT_EQ(Registro0001("Texto"), 0) << "this session goes on";
    Finaliza_FCI();
    EXPECT_EQ(messages_.Take(), Messages{});

    // Ended here, the folder is free for the other process.
    Probe next("start", dirs_);
    EXPECT_EQ(next.ReadAll(), (Messages{"start: 0", "record: 0"}));
}

TEST_F(TwoSessions, KilledSessionFreesTheFolder) {
    Probe holder("hold", dirs_);
    EXPECT_EQ(holder.ReadLine(), "start: 0");
    EXPECT_EQ(holder.ReadLine(), "record: 0");
    // The probe flushes after "ready", when its record call has already returned, so from here
    // FCI.txt can be read without racing the other process.
    ASSERT_EQ(holder.ReadLine(), "ready");
    const std::string held = ReadFile(dirs_.Fci()).value_or("");
    ASSERT_FALSE(held.empty());

    // Refused like the other start checks: result 0, a message, no session.
    EXPECT_EQ(Inicia_FCI(dirs_.output.c_str(), dirs_.input.c_str()), 0);
    EXPECT_EQ(messages_.Take(), Messages{InUseMessage(dirs_.output)});
    EXPECT_EQ(Registro0001("Texto"), -1);
    EXPECT_EQ(messages_.Take().size(), 1u) << "the session guard's message";
    EXPECT_EQ(ReadFile(dirs_.Fci()), held) << "the other session's file is untouched";

    holder.Kill();
    EXPECT_EQ(Inicia_FCI(dirs_.output.c_str(), dirs_.input.c_str()), 0);
    EXPECT_EQ(messages_.Take(), Messages{}) << "the killed process left no lock behind";
    EXPECT_EQ(Registro0001("Texto"), 0);
    // Nothing of the lock stays in the folder.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dirs_.output)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    // There is no log.txt because the report is written when a session ends: the killed one never
    // ended and this one is still open. The file erro.txt is there because this start replaced the
    // killed session's FCI.txt and announced it.
    EXPECT_EQ(names, (std::vector<std::string>{"FCI.txt", "erro.txt"}));
}

}  // namespace
}  // namespace robustness
