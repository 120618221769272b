// corvella: the command-line generator of FCI files, a host of the library
// like any other.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/check_command.h"
#include "commands/compute/compute_command.h"
#include "commands/generate/generate_command.h"
#include "commands/replay_command.h"
#include "commands/return_command.h"
#include "commands/sheets_command.h"
#include "corvella.h"
#include "input/company_file.h"
#include "language/translation.h"
#include "output/exit_status.h"
#include "platform/cli_platform.h"
#include "terminal/messages.h"
#include "terminal/terminal_text.h"
#include "text/text_helpers.h"

namespace {

using namespace corvella::cli;

// Keys stay in lower case: MessageFormatAsked and PlainUsageProblem lower what the user typed and
// then look for an exact match, so a key with a capital letter would not be found there. Two
// spellings may share one value, as "utf8" and "utf-8" do.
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
const std::map<std::string, MessageFormat> kMessageFormats = {{"text", MessageFormat::Text},
                                                              {"json", MessageFormat::Json}};

// The names come out in the map's sorted order, not the order written above: kEncodings gives
// cp1252, utf-8, utf8, windows-1252. Second spellings are included, so PlainUsageProblem accepts
// the same words as the parser.
template <class T>
std::vector<std::string> Names(const std::map<std::string, T>& choices) {
    std::vector<std::string> names;
    for (const auto& entry : choices) names.push_back(entry.first);
    return names;
}

// An option whose value is one of a few names: its option names (CLI11's
// form, the English one first), its type in the help, the allowed values
// as a person reads them (a gettext key) and as given.
struct ChoiceOption {
    std::string_view names;
    std::string_view type_name;
    const char* allowed;
    std::vector<std::string> values;

    // "--encoding,--codificacao" gives "--encoding". Where there is no comma, find returns npos
    // and substr keeps the whole text.
    std::string_view FirstName() const { return names.substr(0, names.find(',')); }
};

// Every choice option once, for the options and for a plain message when a
// value is not one of them.
enum class Choice { Encoding, InputEncoding, DecimalSeparator, Progress, Messages };
// The entries stand in the order of the Choice enumerators, because OptionOf uses the enumerator
// as an index. A new choice goes in the same place in both lists.
const std::vector<ChoiceOption>& ChoiceOptions() {
    static const std::vector<ChoiceOption> options = {
        {"--encoding,--codificacao", "utf8|cp1252", TrLater("utf8 or cp1252"), Names(kEncodings)},
        {"--input-encoding,--codificacao-entrada", "utf8|cp1252", TrLater("utf8 or cp1252"),
         Names(kEncodings)},
        {"--decimal-separator,--separador-decimal", "auto|comma|point", TrLater("auto, comma or point"),
         Names(kDecimalMarks)},
        {"--progress,--progresso", "auto|always|never|lines", TrLater("auto, always, never or lines"),
         Names(kProgressModes)},
        {"--messages,--mensagens", "text|json", TrLater("text or json"), Names(kMessageFormats)},
    };
    return options;
}
// The index is not checked against the size of the list: Choice::Progress is 3 and takes the
// fourth entry, so each enumerator needs its entry.
const ChoiceOption& OptionOf(Choice choice) { return ChoiceOptions()[static_cast<std::size_t>(choice)]; }

// The option on command, its values checked against choices (value may
// be an optional T).
template <class Value, class T>
CLI::Option* AddChoice(CLI::App& command, const ChoiceOption& choice, Value& value,
                       const std::map<std::string, T>& choices, const std::string& help) {
    // The transformer replaces the word typed by the value it stands for before CLI11 converts it
    // into `value`, which is bound by reference and must outlive the parse. The option is returned
    // so that callers can chain default_str onto it.
    return command.add_option(std::string(choice.names), value, help)
        ->transform(CLI::CheckedTransformer(choices, CLI::ignore_case).description(""))
        ->type_name(std::string(choice.type_name));
}

// An existing file that is not a folder, with the reason in the user's
// language when it is not.
CLI::Validator ExistingFile() {
    // CLI11 takes an empty result as accepted and any other text as the reason for refusal.
    return CLI::Validator(
        [](std::string& path) -> std::string {
            // With an error_code these calls report a failure through their result instead of
            // throwing. A path that cannot be examined therefore ends as "file not found".
            std::error_code error;
            if (!std::filesystem::exists(path, error)) return Fill(Tr("file not found: {1}"), {path});
            // Only folders are turned away, so anything else that exists passes, a pipe for
            // instance.
            if (std::filesystem::is_directory(path, error))
                return Fill(Tr("{1} is a folder, not a file"), {path});
            return {};
        },
        "");
}

// "state_registration" -> "--state-registration"
std::string OptionName(std::string_view key) {
    std::string name = "--" + std::string(key);
    // The two leading dashes are already dashes and stay as they are; only underscores change.
    for (char& c : name) c = c == '_' ? '-' : c;
    return name;
}

// Every name of a company key as an option: "--name,--nome,--razao-social".
std::string OptionNames(const std::vector<std::string_view>& keys) {
    // The order of the keys is kept. The first one matters: SetUpGenerate stores the value under
    // it, and RunGenerateGiven asks for the option by it.
    std::string names;
    for (const std::string_view key : keys) {
        if (!names.empty()) names += ',';
        names += OptionName(key);
    }
    return names;
}

// The strings are bound by reference and filled during the parse. An input folder that is not
// given leaves `input` as the options struct set it, while a missing output folder is a usage
// error.
void AddFolderOptions(CLI::App& command, std::string& input, std::string& output) {
    command.add_option(
        "-i,--input,--reference,--entrada,--referencia", input,
        Tr("Folder with cfop.res, municipio.res, ncm.res, pais.res (default: the tables installed "
           "with corvella)"));
    command
        .add_option("-o,--output,--saida", output,
                    Tr("Folder for FCI.txt, erro.txt and log.txt (created if missing)"))
        ->required();
}

// default_str sets only the text the help shows. Without the option, the encoding is whatever the
// options struct already holds, so the two have to agree.
void AddEncodingOption(CLI::App& command, Encoding& encoding, const std::string& help) {
    AddChoice(command, OptionOf(Choice::Encoding), encoding, kEncodings, help)->default_str("utf8");
}

// fci-itens.xlsx is written unless asked not to: a program that reads only
// the CSV saves the time of the workbook (about 1.4 s of CPU per 100,000
// items).
void AddItemsWorkbookOption(CLI::App& command, bool& items_workbook) {
    // The callback runs only when the flag is given; otherwise the bool keeps its initial value.
    // It holds a reference, so the bool must still exist when the command line is parsed.
    command.add_flag_callback(
        "--no-items-workbook,--sem-planilha-itens", [&items_workbook] { items_workbook = false; },
        Tr("Do not write fci-itens.xlsx (the CSV alone, for a program)"));
}

void AddProgressOption(CLI::App& command, ProgressMode& mode) {
    AddChoice(command, OptionOf(Choice::Progress), mode, kProgressModes,
              Tr("Progress bar: auto (on a terminal, long runs), always, never; lines: one \"label N%\" "
                 "line per step, for a program that shows the progress"))
        ->default_str("auto");
}

// Every command takes --messages; its value is read before the command line
// is parsed (MessageFormatAsked), so that a usage error comes as asked too.
void AddMessagesOption(CLI::App& command) {
    // Static because CLI11 writes to it during the parse, long after this function has returned.
    // All commands share it, and its value is not read: the option is declared so that the parser
    // accepts it and the help lists it.
    static MessageFormat parsed = MessageFormat::Text;
    AddChoice(command, OptionOf(Choice::Messages), parsed, kMessageFormats,
              Tr("Errors, warnings and notes on stderr: text, for a person, or json, one JSON object a "
                 "line for a program (see the manual)"))
        ->default_str("text");
}

// The format --messages asks for, from the raw arguments.
MessageFormat MessageFormatAsked(int argc, char** argv) {
    // Text holds until a known value is found. Nothing is reported from here: after "--messages
    // xml" the format stays Text, and PlainUsageProblem names the bad value.
    MessageFormat format = MessageFormat::Text;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // "--messages=json" gives "--messages"; without an equals sign, the whole argument is the
        // name.
        const std::string name = arg.substr(0, arg.find('='));
        bool messages = false;
        // Each turn compares one name and cuts it off: "--messages,--mensagens" becomes
        // "--mensagens", then empty, which ends the loop.
        for (std::string_view names = OptionOf(Choice::Messages).names; !names.empty();) {
            const std::size_t comma = names.find(',');
            messages = messages || names.substr(0, comma) == name;
            names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
        }
        if (!messages) continue;
        // Both ways of giving a value are read: the text after the equals sign, or else the next
        // argument if there is one.
        const std::string value = arg.find('=') != std::string::npos ? arg.substr(arg.find('=') + 1)
                                  : i + 1 < argc                     ? argv[i + 1]
                                                                     : "";
        // The last known value wins, and an unknown one leaves the earlier choice alone:
        // "--messages json --messages xml" stays JSON, so the complaint about xml comes as JSON
        // too.
        if (const auto found = kMessageFormats.find(AsciiLower(value)); found != kMessageFormats.end())
            format = found->second;
    }
    return format;
}

// What the command line gives each command.
struct CommandOptions {
    // The set-up functions bind CLI11 options to these members by reference, so the object must
    // stay where it is from set-up until the command has run.
    GenerateOptions generate;
    // Every company key has an entry here, given or not; RunGenerateGiven picks out the ones
    // really given.
    std::map<std::string, std::string> company;  // generate's company values given as options
    ReplayOptions replay;
    CheckOptions check;
    SheetsOptions sheets;
    ComputeOptions compute;
    // `return` is a keyword of the language, so this member cannot bear its command's name.
    ReturnOptions returned;
};

// Declares the options and binds them to `all`; no value is there to read until Run parses the
// command line.
void SetUpGenerate(CLI::App* generate, CommandOptions& all) {
    GenerateOptions& options = all.generate;
    std::map<std::string, std::string>& company = all.company;
    generate
        ->add_option("items", options.items_file,
                     Tr("The items: a CSV (header row; ';' ',' or tab) or a workbook (.xlsx, .ods)"))
        ->required()
        ->check(ExistingFile());
    generate
        ->add_option("-c,--company,--empresa", options.company_file, Tr("Company file (key = value lines)"))
        ->check(ExistingFile());
    for (const CompanyKey& key : CompanyKeys()) {
        // operator[] makes the entry, and the option keeps a reference to its value. That holds
        // because a std::map does not move its entries when others are added; a vector in its
        // place would leave earlier options pointing at freed memory.
        generate->add_option(OptionNames(key.names), company[std::string(key.names.front())],
                             Fill(Tr("{1} (overrides the company file)"), {Tr(key.about)}));
    }
    AddFolderOptions(*generate, options.input_folder, options.output_folder);
    AddEncodingOption(*generate, options.encoding,
                      Tr("Encoding of the fields written: utf8 (official) or cp1252"));
    // No default_str here: without the option the encoding is detected for each file, so there is
    // no single default to show.
    AddChoice(*generate, OptionOf(Choice::InputEncoding), options.input_encoding, kEncodings,
              Tr("Encoding of the CSV and company files (default: detected for each file)"));
    AddChoice(*generate, OptionOf(Choice::DecimalSeparator), options.decimal_mark, kDecimalMarks,
              Tr("Decimal separator of the CSV's numbers: auto, comma or point"))
        ->default_str("auto");
    generate
        ->add_option("--sheet,--aba", options.sheet,
                     Tr("A workbook's sheet to read, by its name or its number (default: the first)"))
        ->type_name(Tr("SHEET"));
    // No ExistingFile check, unlike the items and company files: a path with nothing there passes
    // the parse and is left to the command.
    generate->add_option(
        "--history,--historico", options.history_file,
        Tr("History of FCI numbers (historico-fci.csv): items whose band already has a number "
           "are left out of the file"));
    generate->add_flag("--strict,--estrito", options.strict,
                       Tr("Treat warnings (GTIN, coefficient, empty values) as errors"));
    AddItemsWorkbookOption(*generate, options.items_workbook);
    AddProgressOption(*generate, options.progress);
    generate->footer(Tr("Exit status: 0 all records accepted, 1 some rejected, 2 usage or input error."));
}

void SetUpReplay(CLI::App* replay, CommandOptions& all) {
    ReplayOptions& options = all.replay;
    replay->add_option("file", options.file, Tr("FCI file (\"|CODE|field|...|\" lines, CR LF or LF)"))
        ->required()
        ->check(ExistingFile());
    AddFolderOptions(*replay, options.input_folder, options.output_folder);
    AddEncodingOption(*replay, options.encoding, Tr("Encoding of the file's fields: utf8 or cp1252"));
    AddProgressOption(*replay, options.progress);
    replay->footer(
        Tr("Exit status: 0 all records accepted, 1 some rejected or unknown, 2 usage or input error."));
}

void SetUpCheck(CLI::App* check, CommandOptions& all) {
    CheckOptions& options = all.check;
    check->add_option("kind", options.kind, Tr("What to check"))
        ->required()
        ->check(CLI::IsMember(CheckKinds()).description(""))
        ->type_name("KIND");
    check->add_option("values", options.values, Tr("Values to check (ie takes pairs: number state)"))
        ->required();
    // AddFolderOptions does not fit here, since it would also demand an output folder, and this
    // command has none.
    check->add_option("-i,--input,--reference", options.input_folder,
                      Tr("Reference folder, for ncm, cfop, pais and municipio (default: the tables installed "
                         "with corvella)"));
    check->footer(CheckKindsHelp() + Tr("Exit status: 0 all valid, 1 some invalid, 2 usage error."));
}

void SetUpReturn(CLI::App* command, CommandOptions& all) {
    ReturnOptions& options = all.returned;
    command->add_option("file", options.returned_file, Tr("The file returned for the FCI file handed in"))
        ->required()
        ->check(ExistingFile());
    command
        ->add_option("-o,--output,--saida", options.output_folder,
                     Tr("Folder for fci-itens.csv (created if missing)"))
        ->required();
    // Optional, but when given the file must exist. The history below has no such check because it
    // may be created by this run.
    command
        ->add_option("--submitted,--enviado", options.submitted_file,
                     Tr("The FCI file handed in: the returned file must answer it item for item"))
        ->check(ExistingFile());
    command->add_option(
        "--history,--historico", options.history_file,
        Tr("History of FCI numbers (historico-fci.csv) to add the items to (created if missing)"));
    AddItemsWorkbookOption(*command, options.items_workbook);
    command->footer(
        Tr("Exit status: 0 written, 1 the returned file does not answer the one handed in, 2 usage or "
           "input error; nothing is written unless the status is 0."));
}

void SetUpCompute(CLI::App* compute, CommandOptions& all) {
    ComputeOptions& options = all.compute;
    compute
        ->add_option("--month,--mes", options.month,
                     Tr("The month the FCI is for (2026-10): its values come from the "
                        "second month before"))
        ->required();
    compute
        ->add_option("-c,--company,--empresa", options.company_file,
                     Tr("Company file: its CNPJ tells its own invoices"))
        ->required()
        ->check(ExistingFile());
    compute
        ->add_option("--bom,--ficha-tecnica", options.bom_file,
                     Tr("Bill of materials: product;input;quantity (CSV or workbook)"))
        ->required()
        ->check(ExistingFile());
    // ExistingFile is not used because it refuses folders, which are allowed here.
    compute
        ->add_option("--nfe", options.nfe, Tr("NF-e XML files, folders of them, or ZIP archives (repeat it)"))
        ->required();
    compute
        ->add_option(
            "--inputs,--insumos", options.inputs_file,
            Tr("Suppliers' item codes as the company's inputs: input;supplier_cnpj;supplier_code;factor"))
        ->check(ExistingFile());
    compute
        ->add_option("--prices,--precos", options.prices_file,
                     Tr("Prices without ICMS and IPI of products never sold: product;price"))
        ->check(ExistingFile());
    compute
        ->add_option("-o,--output,--saida", options.output_folder,
                     Tr("Folder for itens.csv (created if missing)"))
        ->required();
    compute->add_flag("--count-freight,--contar-frete", options.open_points.count_freight,
                      Tr("Count an input's freight (vFrete) in its value"));
    compute->add_flag("--count-insurance,--contar-seguro", options.open_points.count_insurance,
                      Tr("Count an input's insurance (vSeg) in its value"));
    compute->add_flag("--count-other-charges,--contar-outras-despesas",
                      options.open_points.count_other_charges,
                      Tr("Count an input's other charges (vOutro) in its value"));
    AddProgressOption(*compute, options.progress);
    compute->footer(
        Tr("Exit status: 0 every product computed, 1 some product named with its reason, 2 usage or "
           "input error; nothing is written then."));
}

void SetUpSheets(CLI::App* sheets, CommandOptions& all) {
    SheetsOptions& options = all.sheets;
    sheets->add_option("workbook", options.file, Tr("Workbook (.xlsx, .xlsm, .ods, .fods, .xml)"))
        ->required()
        ->check(ExistingFile());
    sheets->footer(Tr("Exit status: 0 listed, 2 not a workbook, or one that cannot be read."));
}

// An empty string in all.company could mean "not given" or "given as empty", so the option's count
// decides. Only options that were given reach company_values, which lets the rest come from the
// company file.
int RunGenerateGiven(CommandOptions& all, CLI::App& command) {
    for (const auto& [key, value] : all.company) {
        // The key is the first name of the company key, so OptionName gives the option's first
        // name: "state_registration" is counted as "--state-registration". A use under another of
        // its names counts as well, since they are one option. CLI11 throws for a name it does not
        // know, so each key here must have been registered by SetUpGenerate.
        if (command.count(OptionName(key)) > 0) all.generate.company_values[key] = value;
    }
    return RunGenerate(all.generate);
}

// Every command once, in the order the help lists them: its names (English,
// then Portuguese), what it does, its options and how it runs. The help, the
// lists of commands in the messages and the choice of what runs are all
// made from this table.
struct Command {
    // Run registers the command under this name and looks it up by the same name after the parse.
    std::string_view name;
    std::string_view alias;
    // Kept as a key because the table is a compile-time constant, made before SetUpTranslation has
    // run; Run translates it when it adds the command.
    const char* about;  // a gettext key
    // Called for every command before the parse, whichever one the user asked for.
    void (*set_up)(CLI::App* command, CommandOptions& options);
    // Called for the one command that was parsed; its result becomes the exit status of the
    // program.
    int (*run)(CommandOptions& options, CLI::App& command);
};

// The lambdas capture nothing, which is what lets them turn into plain function pointers. Each
// picks its command's own options out of CommandOptions. generate has a named function because it
// also needs the parsed command, to see which company options were given.
constexpr Command kCommands[] = {
    {"generate", "gerar", TrLater("Write a complete FCI file from a company file and a CSV of items"),
     SetUpGenerate, RunGenerateGiven},
    {"replay", "reprocessar",
     TrLater("Pass the record lines of an FCI file through the library again and recompute its totals"),
     SetUpReplay, [](CommandOptions& all, CLI::App&) { return RunReplay(all.replay); }},
    {"check", "verificar", TrLater("Run one validator on values; exit 0 when all are valid"), SetUpCheck,
     [](CommandOptions& all, CLI::App&) { return RunCheck(all.check); }},
    {"sheets", "abas", TrLater("List a workbook's sheets, one per line, as --sheet names them"), SetUpSheets,
     [](CommandOptions& all, CLI::App&) { return RunSheets(all.sheets); }},
    {"compute", "calcular",
     TrLater("Compute each product's import-content coefficient from NF-e invoices and a bill of materials"),
     SetUpCompute, [](CommandOptions& all, CLI::App&) { return RunCompute(all.compute); }},
    {"return", "retorno",
     TrLater("Make the returned file's FCI numbers fci-itens.csv and keep them in a history"), SetUpReturn,
     [](CommandOptions& all, CLI::App&) { return RunReturn(all.returned); }},
};

// "generate, replay, check, sheets, compute, return"
std::string CommandNames() {
    std::string names;
    for (const Command& command : kCommands) names += (names.empty() ? "" : ", ") + std::string(command.name);
    return names;
}

std::string Lowercase(std::string text) { return AsciiLower(text); }

// Names what is wrong with the command line in plain words, before CLI11
// reports something less direct (a missing argument for an unknown option,
// "a subcommand is required" for an unknown command); nothing when all is
// known.
std::optional<std::string> PlainUsageProblem(CLI::App& app, int argc, char** argv) {
    // With no argument at all, the parser's own "A subcommand is required" is translated by
    // PlainParseError.
    if (argc < 2) return std::nullopt;
    const std::string command = argv[1];
    if (command.starts_with("-")) return std::nullopt;  // --help, --version
    CLI::App* sub = nullptr;
    try {
        // Aliases are found too, so "gerar" gives the same command as "generate". An unknown name
        // is thrown as OptionNotFound.
        sub = app.get_subcommand(command);
    } catch (const CLI::OptionNotFound&) {
        return Fill(Tr("unknown command \"{1}\": the commands are {2}"),
                    {OnOneLine(command), CommandNames()});
    }
    // Only arguments that start with a dash are looked at; missing or surplus plain arguments are
    // left to the parser.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!arg.starts_with("-") || arg == "-" || arg == "--") continue;
        if (arg.size() > 1 && (arg[1] >= '0' && arg[1] <= '9')) continue;  // a negative number
        const std::string name = arg.substr(0, arg.find('='));
        // A request for help ends the check, so mistakes after it do not hide the help. An unknown
        // option before it is still reported first.
        if (name == "-h" || name == "--help") return std::nullopt;
        // Returns a null pointer for an unknown name, where get_option would throw.
        const CLI::Option* option = sub->get_option_no_throw(name);
        if (option == nullptr) {
            return Fill(Tr("unknown option {1} for {2} (see corvella {2} --help)"), {name, command});
        }
        // Options are compared by address, since all names of an option lead to the same object. A
        // choice this command does not have is looked up as null, which never equals `option`, so
        // it is skipped.
        for (const ChoiceOption& choice : ChoiceOptions()) {
            // By any of the option's names ("--codificacao" is "--encoding").
            if (option != sub->get_option_no_throw(std::string(choice.FirstName()))) continue;
            const std::size_t equals = arg.find('=');
            // For "--progress=bar" the value is "bar", and the message reads: --progress must be
            // auto, always, never or lines, not "bar".
            const std::string value =
                equals != std::string::npos ? arg.substr(equals + 1) : (i + 1 < argc ? argv[i + 1] : "");
            // The value is lowered first because the parser ignores case: "UTF8" must pass here as
            // it does there.
            if (std::find(choice.values.begin(), choice.values.end(), Lowercase(value)) ==
                choice.values.end()) {
                return Fill(Tr("{1} must be {2}, not \"{3}\""),
                            {std::string(choice.FirstName()), Tr(choice.allowed), OnOneLine(value)});
            }
        }
    }
    // Nothing found here does not mean the command line is valid: the parser still checks required
    // options, files and the number of values.
    return std::nullopt;
}

// CLI11's own texts in the help, in the user's language.
void TranslateHelp(CLI::App& app) {
    // The commands inherit this formatter from the app, so setting the labels once serves the help
    // of all of them.
    const auto formatter = app.get_formatter();
    for (const char* label :
         {TrLater("Usage"), TrLater("OPTIONS"), TrLater("SUBCOMMAND"), TrLater("SUBCOMMANDS"),
          TrLater("Positionals"), TrLater("REQUIRED"), TrLater("TEXT"), TrLater("FILE"), TrLater("KIND")})
        formatter->label(label, Tr(label));
    const auto translate_options = [](CLI::App& command) {
        command.set_help_flag("-h,--help", Tr("Print this help message and exit"));
        for (CLI::Option* option : command.get_options()) {
            // Compared with the untranslated name, so it has to happen before the group is
            // renamed; options in any other group keep theirs.
            if (option->get_group() == "Options") option->group(Tr("Options"));
        }
    };
    translate_options(app);
    // The empty filter asks for all commands. Without an argument, get_subcommands lists only
    // those already parsed, and before the parse there are none.
    for (CLI::App* command : app.get_subcommands({})) {
        translate_options(*command);
        command->group(Tr("Subcommands"));
    }
}

// CLI11's report of a command line it refused, in the user's language
// where it is one of the usual ones.
std::string PlainParseError(const CLI::ParseError& error) {
    // The cases below rely on CLI11's English wording as well as its error types. A text that
    // matches none of them is returned unchanged, so a change of wording costs a translation, not
    // the message.
    const std::string what = error.what();
    constexpr std::string_view required = " is required";
    // Must come before the next test: this text also ends in " is required" and would be reported
    // as an option called "A subcommand".
    if (what == "A subcommand is required")
        return Fill(Tr("a command is required: {1} (see corvella --help)"), {CommandNames()});
    // "--output is required" is cut to "--output" and put into the translated sentence.
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && what.ends_with(required))
        return Fill(Tr("{1} is required"), {what.substr(0, what.size() - required.size())});
    // The arguments follow the first ": " of CLI11's text; the 2 skips the colon and the space.
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr)
        return Fill(Tr("unexpected arguments: {1}"), {what.substr(what.find(": ") + 2)});
    // "--output: 1 required TEXT missing" gives "--output", the part before the colon.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr &&
        what.find(" required ") != std::string::npos)
        return Fill(Tr("{1} needs a value"), {what.substr(0, what.find(": "))});
    return what;
}

int ReportParseError(CLI::App& app, const CLI::ParseError& error) {
    // CLI11 also throws to stop the parse for help and version; those carry exit code 0 and are
    // not errors.
    if (error.get_exit_code() == 0) {
        app.exit(error);  // --help, --version
        return kExitAccepted;
    }
    ShowFollowing(Level::Error, "usage", PlainParseError(error));
    // Text only: in JSON mode stderr holds one JSON object a line, and this plain line would break
    // a program reading it.
    if (CurrentMessageFormat() == MessageFormat::Text)
        std::fprintf(stderr, "%s\n", Tr("Run with --help for more information."));
    // CLI11's own exit code is dropped, so that every refused command line ends with the same
    // status.
    return kExitInputError;
}

}  // namespace

// The order matters. Translation is set up before any Tr call, because help texts are translated
// as the options are made. The message format is settled before anything can fail. Commands are
// then built from the table, the command line is checked and parsed, and the chosen command runs.
static int Run(int argc, char** argv) {
    platform::UseUtf8Terminal();
    SetUpTranslation();
    SetMessageFormat(MessageFormatAsked(argc, argv));
    CLI::App app{Tr("corvella: writes and checks FCI files (Ficha de Conteudo de Importacao)")};
    app.set_version_flag(
        "--version",
        Fill(Tr("corvella {1} (library version {2})"), {CORVELLA_CLI_VERSION, std::to_string(Info_Versao())}),
        Tr("Display program version information and exit"));
    app.require_subcommand(1);

    // Has to outlive the parse and the command's run: the options registered below write straight
    // into it.
    CommandOptions options;
    for (const Command& command : kCommands) {
        CLI::App* sub = app.add_subcommand(std::string(command.name), Tr(command.about));
        sub->alias(std::string(command.alias));
        command.set_up(sub, options);
    }
    // A loop of its own after the set-up, so no command can miss the option and it comes last in
    // each one's list.
    for (CLI::App* command : app.get_subcommands({})) AddMessagesOption(*command);
    // Only options and commands that already exist are renamed, so this follows the last one
    // added.
    TranslateHelp(app);

    // Asked before the parse, so that these plainer messages win over CLI11's for the same
    // mistake.
    if (const auto problem = PlainUsageProblem(app, argc, argv)) {
        ShowFollowing(Level::Error, "usage", *problem);
        return kExitInputError;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return ReportParseError(app, error);
    }

    // Names are matched against the table again to find what to run; require_subcommand(1) lets no
    // more than one command be parsed.
    for (const Command& command : kCommands) {
        CLI::App* sub = app.get_subcommand(std::string(command.name));
        if (sub->parsed()) return command.run(options, *sub);
    }
    return kExitInputError;  // CLI11 asks for one command: not reached
}

// What still escapes a command (memory exhausted on input past every limit,
// a fault of the program's own) ends it with one clear line and the input
// error's status; the commands' staging folders are gone with the unwinding,
// so nothing is left written.
static int OutOfMemory() {
    // Serves both bad_alloc, when an allocation fails, and length_error, when a container is asked
    // to grow beyond its greatest possible size.
    Show(Level::Error,
         Finding("out-of-memory",
                 Tr("out of memory: the input is too large for this machine; nothing was written")));
    return kExitInputError;
}

// The two specific handlers come before std::exception, their base class, which would otherwise
// take them first and call them internal errors. Catching here also makes sure the stack is
// unwound, which the language does not promise for an exception nobody catches.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    } catch (const std::length_error&) {
        return OutOfMemory();
    } catch (const std::exception& error) {
        // Mistakes in setting up the options land here too, such as one option name registered
        // twice in a command: CLI11 throws those outside the try block in Run.
        Show(Level::Error,
             Finding("internal", Fill(Tr("internal error ({1}); nothing was written"), {error.what()})));
    }
    return kExitInputError;
}
