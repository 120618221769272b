// Shared fixture: a temporary output and input directory, small reference
// files, and every library message captured instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corvella.h"

namespace corvella_test {

namespace fs = std::filesystem;

// The bytes of a file, or "<missing>" when it does not exist.
std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& contents);
// The file's lines, split at CR LF; the final CR LF ends the last line.
std::vector<std::string> ReadLines(const fs::path& path);
// Lines joined with CR LF after each, as the library writes them.
std::string JoinLines(const std::vector<std::string>& lines);

// The decimal separator the tests were started for (from the environment),
// or 0 when the run does not say.
char ExpectedDecimalSeparator();

class LibraryTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a session on the fixture directories; fails the test otherwise.
    void Start();
    std::string OutputDir() const { return output_dir_.string(); }
    std::string InputDir() const { return input_dir_.string(); }
    fs::path Output(const char* name) const { return output_dir_ / name; }
    fs::path Input(const char* name) const { return input_dir_ / name; }

    std::vector<std::string> messages_;
    fs::path root_, output_dir_, input_dir_;

  private:
    static void CORVELLA_CALL Capture(const char* text, void* context);
};

// The session guard's message.
inline const std::string kNoSession =
    "-0   Fun\xE7\xE3o Inicia_FCI n\xE3o foi chamada antes de chamar uma fun\xE7\xE3o de registro";

// Fixture reference files: a few real codes each.
inline constexpr const char* kFixtureNcm =
    "CODIGO;DESCRICAO\r\n84073490;Motores\r\n01012100;Reprodutores\r\n85181020;Microfones\r\n";

}  // namespace corvella_test
