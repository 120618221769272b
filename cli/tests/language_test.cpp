// The command line in the user's language: the same runs under a Brazilian
// locale and under C end with the same status and the same files, with their
// messages in Portuguese and in English.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_runner.h"

namespace corvella::cli::testing {
namespace {

namespace fs = std::filesystem;

struct Language {
    const char* name;
    // Settings in the form NAME=value, handed to the program for that run.
    std::vector<std::string> environment;
};

// Both locales use UTF-8, so a difference between the two outputs comes from the language and not
// from the character set.
const Language kPortuguese{"Portuguese", {"LANG=pt_BR.UTF-8"}};
const Language kEnglish{"English", {"LANG=C.UTF-8"}};

struct LanguageCase {
    const char* name;
    // The arguments; "{out}" is the run's output folder, "{dir}" its scratch folder.
    std::vector<std::string> args;
    // One value for both runs: the language must not change how a run ends.
    int status;
    const char* english;     // in what the program prints under C
    const char* portuguese;  // the same under pt_BR
};

// Builds the usual command line with "{out}" still in it, because the case table is made before
// any scratch folder exists; Placed fills it in for each run. The extra options go last.
std::vector<std::string> Generate(std::vector<std::string> extra,
                                  const std::string& items = (ExamplesDir() / "items.csv").string()) {
    std::vector<std::string> args = {"generate",  items,
                                     "--company", (ExamplesDir() / "company.ini").string(),
                                     "--input",   (ExamplesDir() / "reference").string(),
                                     "--output",  "{out}"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Works on its own copy of the arguments, so one case can be placed in two folders.
std::vector<std::string> Placed(std::vector<std::string> args, const ScratchDir& scratch) {
    for (std::string& arg : args) {
        if (arg == "{out}") arg = (scratch / "out").string();
        // Cuts 6 characters, the mark and its slash: "{dir}/thousand.csv" leaves "thousand.csv".
        // With the slash kept, the rest would be an absolute path and replace the scratch folder
        // when joined. A bare "{dir}" is too short for the cut and would throw.
        if (arg.starts_with("{dir}")) arg = (scratch.Path() / arg.substr(6)).string();
    }
    return args;
}

// The check digit is wrong on purpose. The first twelve digits, weighted 1 and 3 in turn, add up
// to 62, and 8 are missing to 70, so the last digit should be 8 and not 9. That earns a warning,
// while the item is still accepted.
const std::string kBadGtinItems =
    "descricao;ncm;codigo;gtin;unidade;valor_saida;valor_importado;coeficiente\n"
    "Motor;84073490;A-1;7891234010019;UN;100,00;50,00;50,00\n";

// 1000 is the smallest count that needs a group mark, which tells the Portuguese "1.000" from the
// English "1000".
std::string ThousandItems() {
    std::string csv = "descricao;ncm;codigo;gtin;unidade;valor_saida;valor_importado;coeficiente\n";
    for (int i = 1; i <= 1000; ++i)
        csv += "Motor;84073490;A-" + std::to_string(i) + ";;UN;100,00;50,00;50,00\n";
    return csv;
}

TEST(Language, MessagesFollowTheLocaleWithTheSameStatusAndFiles) {
    // The row with the Portuguese option names expects status 0 under both locales, so those names
    // are not tied to the language. A wrong value given to --codificacao is reported under the
    // name --encoding. The bad GTIN appears twice: as a warning with status 0, and with --strict
    // as a run that writes nothing and ends with 2.
    const std::vector<LanguageCase> cases = {
        {"accepted file", Generate({}), 0, "20 items written, 0 rejected",
         "itens gravados: 20, rejeitados: 0"},
        {"counts grouped as the language writes them", Generate({}, "{dir}/thousand.csv"), 0,
         "1000 items written", "itens gravados: 1.000"},
        {"Portuguese names of the command and its options",
         {"gerar", (ExamplesDir() / "items.csv").string(), "--empresa",
          (ExamplesDir() / "company.ini").string(), "--entrada", (ExamplesDir() / "reference").string(),
          "--saida", "{out}", "--codificacao", "cp1252", "--separador-decimal", "comma", "--estrito"},
         0,
         "20 items written",
         "itens gravados: 20"},
        {"a Portuguese option name with a wrong value", Generate({"--codificacao", "latin1"}), 2,
         "--encoding must be utf8 or cp1252, not \"latin1\"", "--encoding deve ser utf8 ou cp1252"},
        {"summary table", Generate({}), 0, "record  written  rejected", "registro  gravados  rejeitados"},
        {"warning", Generate({}, "{dir}/bad-gtin.csv"), 0, "corvella: warning: ", "corvella: aviso: "},
        {"company refused", Generate({"--cnpj", "12.345.678/0001-00"}), 2,
         "company data:\n  cnpj: ", "dados da empresa:\n  cnpj: "},
        {"nothing written", Generate({"--strict"}, "{dir}/bad-gtin.csv"), 2, "corvella: nothing was written",
         "corvella: nada foi gravado"},
        {"unknown option", {"generate", "--nope"}, 2, "unknown option --nope", "--nope"},
        {"missing argument", {"generate"}, 2, "items is required", "items"},
        {"validator",
         {"check", "cpf", "111.444.777-35", "111.444.777-36"},
         1,
         "111.444.777-36: invalid",
         "111.444.777-36: inv\xC3\xA1lido"},
        {"help", {"generate", "--help"}, 0, "Exit status: 0 all records accepted", "Uso:"},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each language, so that the second run does not meet the first one's files
        // and add notices about them.
        ScratchDir english_dir, portuguese_dir;
        for (const ScratchDir* dir : {&english_dir, &portuguese_dir}) {
            WriteBytes(*dir / "bad-gtin.csv", kBadGtinItems);
            WriteBytes(*dir / "thousand.csv", ThousandItems());
        }
        const ProgramRun english = RunCorvella(Placed(c.args, english_dir), kEnglish.environment);
        const ProgramRun portuguese = RunCorvella(Placed(c.args, portuguese_dir), kPortuguese.environment);
        EXPECT_EQ(english.status, c.status) << english.err;
        EXPECT_EQ(portuguese.status, c.status) << portuguese.err;
        const std::string english_text = english.out + english.err;
        const std::string portuguese_text = portuguese.out + portuguese.err;
        EXPECT_NE(english_text.find(c.english), std::string::npos) << english_text;
        EXPECT_NE(portuguese_text.find(c.portuguese), std::string::npos) << portuguese_text;
        // Needed beside the two searches: for the unknown option and the missing argument the
        // Portuguese column holds only a word that the English text contains too, so an
        // untranslated message would slip past them.
        EXPECT_NE(english_text, portuguese_text) << "the same text in both languages";
        // The files are the same whatever the language (log.txt's decimal
        // separator follows the locale, as it should).
        for (const char* file : {"FCI.txt", "erro.txt", "warnings.txt"}) {
            const fs::path english_file = english_dir / "out" / file;
            const fs::path portuguese_file = portuguese_dir / "out" / file;
            // Also covers the refused runs, where the files must be absent in both folders.
            ASSERT_EQ(fs::exists(english_file), fs::exists(portuguese_file)) << file;
            // The text of warnings.txt follows the language, so only its presence is compared
            // here; the next test looks at its wording.
            if (fs::exists(english_file) && std::string(file) != "warnings.txt") {
                EXPECT_EQ(ReadBytes(english_file), ReadBytes(portuguese_file)) << file;
            }
        }
    }
}

// warnings.txt, which the user opens after the run, speaks the run's language.
TEST(Language, WarningsFileIsInTheUsersLanguage) {
    // The reference points at the constants above, which outlive the table.
    const struct {
        const Language& language;
        const char* says;
    } cases[] = {
        {kEnglish, "line 2: GTIN 7891234010019: wrong check digit 9, expected 8"},
        {kPortuguese,
         "linha 2: GTIN 7891234010019: d\xC3\xADgito verificador 9 incorreto; o esperado \xC3\xA9 8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.name);
        ScratchDir scratch;
        WriteBytes(scratch / "bad-gtin.csv", kBadGtinItems);
        const ProgramRun run =
            RunCorvella(Placed(Generate({}, "{dir}/bad-gtin.csv"), scratch), c.language.environment);
        // A wrong check digit is only a warning, so the run must succeed; otherwise there would be
        // no new warnings.txt to read.
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(ReadBytes(scratch / "out" / "warnings.txt").find(c.says), std::string::npos)
            << ReadBytes(scratch / "out" / "warnings.txt");
    }
}

}  // namespace
}  // namespace corvella::cli::testing
