// corvella: the command-line generator of FCI files, a host of the library
// like any other.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands/check_command.h"
#include "commands/exit_status.h"
#include "commands/generate_command.h"
#include "commands/replay_command.h"
#include "corvella.h"
#include "input/company_file.h"
#include "text/text_helpers.h"

namespace {

using namespace corvella::cli;

const std::map<std::string, Encoding> kEncodings = {{"utf8", Encoding::Utf8},
                                                    {"utf-8", Encoding::Utf8},
                                                    {"cp1252", Encoding::Cp1252},
                                                    {"windows-1252", Encoding::Cp1252}};
const std::map<std::string, DecimalMark> kDecimalMarks = {
    {"auto", DecimalMark::Auto}, {"comma", DecimalMark::Comma}, {"point", DecimalMark::Point}};
const std::map<std::string, ProgressMode> kProgressModes = {{"auto", ProgressMode::Auto},
                                                            {"always", ProgressMode::Always},
                                                            {"never", ProgressMode::Never},
                                                            {"lines", ProgressMode::Lines}};

// A named choice, shown in the help by its option's type name only.
template <class T>
CLI::Validator Choices(const std::map<std::string, T>& names) {
    return CLI::CheckedTransformer(names, CLI::ignore_case).description("");
}

// "state_registration" -> "--state-registration"
std::string OptionName(std::string_view key) {
    std::string name = "--" + std::string(key);
    for (char& c : name) c = c == '_' ? '-' : c;
    return name;
}

void AddFolderOptions(CLI::App& command, std::string& input, std::string& output) {
    command
        .add_option("-i,--input,--reference", input, "Folder with cfop.res, municipio.res, ncm.res, pais.res")
        ->required();
    command
        .add_option("-o,--output", output, "Folder for FCI.txt, erro.txt and log.txt (created if missing)")
        ->required();
}

void AddEncodingOption(CLI::App& command, Encoding& encoding, const std::string& help) {
    command.add_option("--encoding", encoding, help)
        ->transform(Choices(kEncodings))
        ->type_name("utf8|cp1252")
        ->default_str("utf8");
}

void AddProgressOption(CLI::App& command, ProgressMode& mode) {
    command
        .add_option("--progress", mode,
                    "Progress bar: auto (on a terminal, long runs), always, never; lines: one \"label N%\" "
                    "line per step, for a program that shows the progress")
        ->transform(Choices(kProgressModes))
        ->type_name("auto|always|never|lines")
        ->default_str("auto");
}

void SetUpGenerate(CLI::App& app, GenerateOptions& options, std::map<std::string, std::string>& company) {
    CLI::App* generate =
        app.add_subcommand("generate", "Write a complete FCI file from a company file and a CSV of items");
    generate->add_option("items", options.items_file, "CSV of items (header row; ';' ',' or tab)")
        ->required()
        ->check(CLI::ExistingFile);
    generate->add_option("-c,--company", options.company_file, "Company file (key = value lines)")
        ->check(CLI::ExistingFile);
    for (const CompanyKey& key : CompanyKeys()) {
        generate->add_option(OptionName(key.names.front()), company[std::string(key.names.front())],
                             "Company " + std::string(key.names.front()) + " (overrides the company file)");
    }
    AddFolderOptions(*generate, options.input_folder, options.output_folder);
    AddEncodingOption(*generate, options.encoding,
                      "Encoding of the fields written: utf8 (official) or cp1252");
    generate
        ->add_option("--input-encoding", options.input_encoding,
                     "Encoding of the CSV and company files (default: detected for each file)")
        ->transform(Choices(kEncodings))
        ->type_name("utf8|cp1252");
    generate
        ->add_option("--decimal-separator", options.decimal_mark,
                     "Decimal separator of the CSV's numbers: auto, comma or point")
        ->transform(Choices(kDecimalMarks))
        ->type_name("auto|comma|point")
        ->default_str("auto");
    generate->add_flag("--strict", options.strict,
                       "Treat warnings (GTIN, coefficient, empty values) as errors");
    AddProgressOption(*generate, options.progress);
    generate->footer("Exit status: 0 all records accepted, 1 some rejected, 2 usage or input error.");
}

void SetUpReplay(CLI::App& app, ReplayOptions& options) {
    CLI::App* replay = app.add_subcommand(
        "replay", "Pass the record lines of an FCI file through the library again and recompute its totals");
    replay->add_option("file", options.file, "FCI file (\"|CODE|field|...|\" lines, CR LF or LF)")
        ->required()
        ->check(CLI::ExistingFile);
    AddFolderOptions(*replay, options.input_folder, options.output_folder);
    AddEncodingOption(*replay, options.encoding, "Encoding of the file's fields: utf8 or cp1252");
    AddProgressOption(*replay, options.progress);
    replay->footer(
        "Exit status: 0 all records accepted, 1 some rejected or unknown, 2 usage or input error.");
}

void SetUpCheck(CLI::App& app, CheckOptions& options) {
    CLI::App* check = app.add_subcommand("check", "Run one validator on values; exit 0 when all are valid");
    check->add_option("kind", options.kind, "What to check")
        ->required()
        ->check(CLI::IsMember(CheckKinds()).description(""))
        ->type_name("KIND");
    check->add_option("values", options.values, "Values to check (ie takes pairs: number state)")->required();
    check->add_option("-i,--input,--reference", options.input_folder,
                      "Reference folder, for ncm, cfop, pais and municipio");
    check->footer(CheckKindsHelp() + "Exit status: 0 all valid, 1 some invalid, 2 usage error.");
}

// The allowed values of each choice option, for a plain message when a
// value is not one of them.
struct ChoiceOption {
    std::string_view name;
    std::string_view allowed;  // as shown to a person
    std::vector<std::string> values;
};

template <class T>
std::vector<std::string> Names(const std::map<std::string, T>& choices) {
    std::vector<std::string> names;
    for (const auto& entry : choices) names.push_back(entry.first);
    return names;
}

std::vector<ChoiceOption> ChoiceOptions() {
    return {{"--encoding", "utf8 or cp1252", Names(kEncodings)},
            {"--input-encoding", "utf8 or cp1252", Names(kEncodings)},
            {"--decimal-separator", "auto, comma or point", Names(kDecimalMarks)},
            {"--progress", "auto, always, never or lines", Names(kProgressModes)}};
}

std::string Lowercase(std::string text) { return AsciiLower(text); }

// Names what is wrong with the command line in plain words, before CLI11
// reports something less direct (a missing argument for an unknown option,
// "a subcommand is required" for an unknown command); nothing when all is
// known.
std::optional<std::string> PlainUsageProblem(CLI::App& app, int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    const std::string command = argv[1];
    if (command.starts_with("-")) return std::nullopt;  // --help, --version
    CLI::App* sub = nullptr;
    try {
        sub = app.get_subcommand(command);
    } catch (const CLI::OptionNotFound&) {
        return "unknown command \"" + command + "\": the commands are generate, replay and check";
    }
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!arg.starts_with("-") || arg == "-" || arg == "--") continue;
        if (arg.size() > 1 && (arg[1] >= '0' && arg[1] <= '9')) continue;  // a negative number
        const std::string name = arg.substr(0, arg.find('='));
        if (name == "-h" || name == "--help") return std::nullopt;
        if (sub->get_option_no_throw(name) == nullptr) {
            return "unknown option " + name + " for " + command + " (see corvella " + command + " --help)";
        }
        for (const ChoiceOption& choice : ChoiceOptions()) {
            if (name != choice.name) continue;
            const std::size_t equals = arg.find('=');
            const std::string value =
                equals != std::string::npos ? arg.substr(equals + 1) : (i + 1 < argc ? argv[i + 1] : "");
            if (std::find(choice.values.begin(), choice.values.end(), Lowercase(value)) ==
                choice.values.end()) {
                return std::string(choice.name) + " must be " + std::string(choice.allowed) + ", not \"" +
                       value + "\"";
            }
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"corvella: writes and checks FCI files (Ficha de Conteudo de Importacao)"};
    app.set_version_flag("--version", "corvella " CORVELLA_CLI_VERSION " (library version " +
                                          std::to_string(Info_Versao()) + ")");
    app.require_subcommand(1);

    GenerateOptions generate;
    std::map<std::string, std::string> company;
    ReplayOptions replay;
    CheckOptions check;
    SetUpGenerate(app, generate, company);
    SetUpReplay(app, replay);
    SetUpCheck(app, check);

    if (const auto problem = PlainUsageProblem(app, argc, argv)) {
        std::fprintf(stderr, "corvella: %s\n", problem->c_str());
        return kExitInputError;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? kExitAccepted : kExitInputError;
    }

    if (app.got_subcommand("generate")) {
        for (const auto& [key, value] : company) {
            if (app.get_subcommand("generate")->count(OptionName(key)) > 0)
                generate.company_values[key] = value;
        }
        return RunGenerate(generate);
    }
    if (app.got_subcommand("replay")) return RunReplay(replay);
    return RunCheck(check);
}
