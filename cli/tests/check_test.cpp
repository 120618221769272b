// corvella check, end to end: exit status and answer per kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_runner.h"

namespace corvella::cli::testing {
namespace {

struct CheckCase {
    std::vector<std::string> args;  // after "check"
    int status;
    // The last line of stdout: whole ("cnpj 1: valid"), or only its verdict
    // ("valid", "invalid"); empty: nothing on stdout.
    std::string out;
};

std::string LastLine(const std::string& out) {
    std::string text = out;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

// What the case expects of the last line, compared exactly: "valid" never
// matches inside "invalid".
std::string Expected(const CheckCase& c, const std::string& last_line) {
    if (c.out.empty() || c.out.find(':') != std::string::npos) return c.out;
    const std::size_t verdict = last_line.rfind(": ");
    return verdict == std::string::npos ? c.out : last_line.substr(0, verdict + 2) + c.out;
}

std::string Describe(const CheckCase& c) {
    std::string text;
    for (const std::string& arg : c.args) text += arg + " ";
    return text;
}

TEST(Check, ExitStatusTellsValidFromInvalid) {
    const std::string reference = (ExamplesDir() / "reference").string();
    const std::vector<CheckCase> cases = {
        {{"cnpj", "47318562000141"}, 0, "cnpj 47318562000141: valid"},
        {{"cnpj", "47.318.562/0001-42"}, 1, "cnpj 47.318.562/0001-42: invalid"},
        {{"cpf", "71538492628"}, 0, "valid"},
        {{"cpf", "71538492627"}, 1, "invalid"},
        {{"cep", "12233002"}, 0, "valid"},
        // Prepared as generate prepares them: punctuation as people write it.
        {{"cep", "12233-002"}, 0, "cep 12233-002: valid"},
        {{"ncm", "8407.34.90", "--input", reference}, 0, "ncm 8407.34.90: valid"},
        {{"cnpj", "12.abc.345/01de-35"}, 0, "valid"},
        {{"cep", "01000000"}, 1, "invalid"},
        {{"uf", "sp"}, 0, "valid"},
        {{"uf", "XX"}, 1, "invalid"},
        {{"layout", "1.0"}, 0, "valid"},
        // Validators of formatted fields drop the last character: the program
        // adds the separator, so a bare digit is checked as that digit.
        {{"origem", "3"}, 0, "origem 3: valid"},
        {{"origem", "4"}, 1, "invalid"},
        {{"tipo-transporte", "9"}, 0, "valid"},
        {{"ie", "645392118114", "SP"}, 0, "ie 645392118114 SP: valid"},
        {{"gtin", "7891234010018"}, 0, "valid"},
        {{"gtin", "7891234010019"}, 1, "invalid"},
        {{"cnpj", "47318562000141", "11111111111111", "47318562000142"}, 1, "cnpj 47318562000142: invalid"},
        {{"ncm", "84073490", "--input", reference}, 0, "ncm 84073490: valid"},
        {{"ncm", "8407349", "--input", reference}, 1, "invalid"},
        {{"cfop", "5102", "--input", reference}, 0, "valid"},
        {{"pais", "1058", "--input", reference}, 0, "valid"},
        {{"municipio", "3549904", "--input", reference}, 0, "valid"},
        {{"municipio", "3549905", "--input", reference}, 1, "invalid"},
        {{"ncm", "84073490"}, 0, "ncm 84073490: valid"},  // the tables installed beside the program
        {{"ie", "645392118114"}, 2, ""},
        {{"rg", "123"}, 2, ""},
    };
    for (const CheckCase& c : cases) {
        std::vector<std::string> args = {"check"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = RunCorvella(args);
        EXPECT_EQ(run.status, c.status) << Describe(c) << run.err;
        const std::string last_line = LastLine(run.out);
        EXPECT_EQ(last_line, Expected(c, last_line)) << Describe(c) << run.out;
        EXPECT_EQ(run.err.find("Inicia_FCI"), std::string::npos) << "session notice leaked: " << run.err;
    }
}

TEST(Check, TableLookupLeavesNoScratchFilesBehind) {
    ScratchDir temp;
    const ProgramRun run =
        RunCorvella({"check", "ncm", "84073490", "--input", (ExamplesDir() / "reference").string()},
                    {"TMPDIR=" + temp.Path().string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}

TEST(Check, EveryCommandHasHelp) {
    for (const std::string command : {"generate", "replay", "check"}) {
        const ProgramRun run = RunCorvella({command, "--help"});
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_NE(run.out.find("Usage:"), std::string::npos) << command;
    }
    EXPECT_EQ(RunCorvella({}).status, 2);
}

}  // namespace
}  // namespace corvella::cli::testing
