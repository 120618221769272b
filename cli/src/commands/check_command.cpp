#include "commands/check_command.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include "corvella.h"
#include "input/item_rules.h"
#include "language/translation.h"
#include "output/exit_status.h"
#include "platform/cli_platform.h"
#include "record_table.h"
#include "records/library_session.h"
#include "terminal/messages.h"
#include "terminal/terminal_text.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

using Values = std::vector<std::string>;

// How the validator wants its value.
enum class Argument {
    Bare,          // as given
    WithSeparator  // followed by "|", as in a record field: the validator drops the last character
};

// How generate makes a value of this kind ready before the library sees it;
// check does the same, so that both judge "12233-002" alike.
enum class Preparation {
    AsGiven,
    NumericField,  // digits and commas only, as the library's numeric fields keep
    Code,          // without dots, slashes, hyphens and blanks, upper-cased (CNPJ, state)
};

struct CheckKind {
    std::string_view name;
    std::string_view meaning;
    std::size_t arity;     // values per check
    bool needs_reference;  // looks the value up in a table of the reference folder
    Argument argument;
    std::function<bool(const Values&)> check;  // gets arity values, already in the wanted form
    Preparation preparation = Preparation::AsGiven;
};

std::string Prepared(const std::string& value, Preparation preparation) {
    if (preparation == Preparation::Code) return AsciiUpper(WithoutMarks(value));
    std::string out;
    for (const char c : value) {
        if (preparation == Preparation::NumericField && !corvella::IsNumericChar(c)) continue;
        out += c;
    }
    return out;
}

template <uint8_t(CORVELLA_CALL* Validator)(const char*)>
bool One(const Values& v) {
    return Validator(v[0].c_str()) != 0;
}

const std::vector<CheckKind>& Kinds() {
    static const std::vector<CheckKind> kinds = {
        {"cpf", TrLater("CPF by its check digits"), 1, false, Argument::Bare, One<vCPF>},
        {"cnpj", TrLater("CNPJ by its check digits (empty is valid)"), 1, false, Argument::Bare, One<vCNPJ>,
         Preparation::Code},
        {"cep", TrLater("eight-digit postal code"), 1, false, Argument::Bare, One<vCEP>,
         Preparation::NumericField},
        {"uf", TrLater("state code or EX"), 1, false, Argument::Bare, One<vUF>, Preparation::Code},
        {"layout", TrLater("layout version (1.0)"), 1, false, Argument::Bare, One<vCod_Leiaute>},
        {"ie", TrLater("state registration, then the state (accepts every value)"), 2, false, Argument::Bare,
         [](const Values& v) { return vInscEst(v[0].c_str(), v[1].c_str()) != 0; }},
        {"origem", TrLater("origin indicator (0 to 3)"), 1, false, Argument::WithSeparator, One<vInd_origem>},
        {"origem-processo", TrLater("process origin indicator (0, 1, 2, 9)"), 1, false, Argument::Bare,
         One<vInd_origem_processo>},
        {"tipo-transporte", TrLater("transport type indicator (0 to 5, 9)"), 1, false,
         Argument::WithSeparator, One<vInd_tipo_transporte>},
        {"tipo-operacao", TrLater("operation type indicator (0, 1)"), 1, false, Argument::Bare,
         One<vInd_tipo_operacao>},
        {"movimento", TrLater("movement flag (0, 1)"), 1, false, Argument::Bare, One<vMovimento>},
        {"ncm", TrLater("NCM code in ncm.res (eight digits; dots allowed)"), 1, true, Argument::WithSeparator,
         One<vCOD_NCM>, Preparation::NumericField},
        {"cfop", TrLater("CFOP code in cfop.res (four digits)"), 1, true, Argument::WithSeparator,
         One<vCOD_CFOP>},
        {"pais", TrLater("country code in pais.res"), 1, true, Argument::WithSeparator, One<vCOD_PAIS>},
        {"municipio", TrLater("IBGE municipality code in municipio.res"), 1, true, Argument::WithSeparator,
         One<vCod_Municipio>},
        {"gtin", TrLater("GTIN-8/12/13/14 by its GS1 check digit (empty is valid)"), 1, false, Argument::Bare,
         [](const Values& v) { return !GtinProblem(v[0]).has_value(); }},
    };
    return kinds;
}

const CheckKind* FindKind(std::string_view name) {
    for (const CheckKind& kind : Kinds()) {
        if (kind.name == name) return &kind;
    }
    return nullptr;
}

int UsageError(const std::string& message) {
    if (CurrentMessageFormat() == MessageFormat::Json) {
        Show(Level::Error, Finding("usage", message));
    } else {
        std::fprintf(stderr, "corvella check: %s\n", message.c_str());  // translated by the caller
    }
    return kExitInputError;
}

// A scratch output folder for the session the table lookups need; removed
// with everything the session wrote into it.
class ScratchFolder {
  public:
    // Made new and exclusively (never an existing folder or link of the
    // same name), readable by the user alone.
    ScratchFolder() {
        auto made = platform::MakeUniqueFolder(fs::temp_directory_path(), "corvella-check-");
        if (const auto* failure = std::get_if<Failure>(&made)) throw std::runtime_error(failure->message);
        path_ = std::get<fs::path>(made);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

std::string Joined(const Values& values) {
    std::string out;
    // Each value on one line, escaped: a value is the user's (or a script's) text.
    for (const std::string& value : values) out += (out.empty() ? "" : " ") + OnOneLine(value);
    return out;
}

bool RunChecks(const CheckKind& kind, const Values& values) {
    bool all_valid = true;
    for (std::size_t at = 0; at < values.size(); at += kind.arity) {
        const Values given(values.begin() + static_cast<std::ptrdiff_t>(at),
                           values.begin() + static_cast<std::ptrdiff_t>(at + kind.arity));
        Values passed = given;
        passed[0] = Prepared(passed[0], kind.preparation);
        if (kind.argument == Argument::WithSeparator) passed[0] += '|';
        const bool valid = kind.check(passed);
        all_valid = all_valid && valid;
        std::printf("%s %s: %s\n", std::string(kind.name).c_str(), Joined(given).c_str(),
                    valid ? Tr("valid") : Tr("invalid"));
    }
    return all_valid;
}

}  // namespace

std::vector<std::string> CheckKinds() {
    std::vector<std::string> names;
    for (const CheckKind& kind : Kinds()) names.emplace_back(kind.name);
    return names;
}

std::string CheckKindsHelp() {
    std::string help = std::string(Tr("Kinds:")) + "\n";
    for (const CheckKind& kind : Kinds()) {
        std::string name(kind.name);
        name.resize(16, ' ');
        help += "  " + name + Tr(std::string(kind.meaning).c_str()) +
                (kind.needs_reference ? Tr(" [needs --input]") : "") + "\n";
    }
    return help;
}

int RunCheck(const CheckOptions& options) {
    const CheckKind* kind = FindKind(options.kind);
    if (kind == nullptr) return UsageError(Fill(Tr("unknown kind \"{1}\""), {options.kind}));
    if (options.values.empty() || options.values.size() % kind->arity != 0) {
        return UsageError(
            Fill(Tr("{1} takes {2} value(s) per check"), {kind->name, std::to_string(kind->arity)}));
    }
    if (!kind->needs_reference) return RunChecks(*kind, options.values) ? kExitAccepted : kExitRejected;

    const auto reference = ChooseReferenceFolder(options.input_folder);
    if (const auto* failure = std::get_if<Failure>(&reference)) return UsageError(failure->message);
    const std::string input_folder = std::get<ReferenceFolder>(reference).path;
    if (const auto problem = ReferenceFolderProblem(input_folder)) return UsageError(*problem);
    std::unique_ptr<ScratchFolder> scratch;
    try {
        scratch = std::make_unique<ScratchFolder>();
    } catch (const std::exception& failure) {
        return UsageError(Fill(Tr("cannot make a scratch folder: {1}"), {failure.what()}));
    }
    // The lookups run inside a session, so the library's "no session" notice
    // would only confuse; any other message is worth showing.
    MessageRoute route(Encoding::Utf8, /*echo=*/false);
    bool all_valid = false;
    {
        auto session = LibrarySession::Open(scratch->Path(), input_folder, route);
        if (const auto* failure = std::get_if<Failure>(&session)) return UsageError(failure->message);
        all_valid = RunChecks(*kind, options.values);
    }
    for (const std::string& message : route.Messages()) {
        if (!IsSessionGuardNotice(message)) Show(Level::Library, Finding("library", message));
    }
    return all_valid ? kExitAccepted : kExitRejected;
}

}  // namespace corvella::cli
