// Whole sessions driven by the fuzzer: its bytes are read as a sequence of
// export calls with their arguments (any bytes, NULL as the single byte
// 0xFF) against a scratch output directory and small reference files.
// Sessions open and close, starts fail, writers come in any order, the host
// deletes FCI.txt or a reference table between calls.
//
// Beside the calls the fuzzer keeps a small model: whether a session is
// open, and what each writer call returned. Rules checked after every call:
// - without a session, every writer answers -1 with the "-0" message alone
//   and no file changes; a start is refused (-1) while a session is open;
// - inside a session no message is shown at all;
// - a call that returned 0 appended exactly its line(s) to FCI.txt: one line
//   "|code|..." without control characters (9900: its type lines and the
//   two fixed ones); a call that returned -1 appended nothing there and an
//   entry with its errors to erro.txt;
// - Trata_FCI appends its text and CR LF, byte for byte;
// - the statistics in log.txt equal the results the calls returned.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "corvella.h"
#include "fuzz_input.h"
#include "session_harness.h"

namespace {

namespace fs = std::filesystem;
using robustness::ReadFile;
using robustness::SplitLines;
using robustness::StatisticsRow;

[[noreturn]] void Broken(const std::string& rule) {
    std::fprintf(stderr, "session rule broken: %s\n", rule.c_str());
    std::abort();
}

void Require(bool holds, const std::string& rule) {
    if (!holds) Broken(rule);
}

struct Writer {
    const char* code;
    int arguments;
};

constexpr Writer kWriters[] = {{"0000", 3}, {"0001", 1}, {"0010", 7}, {"0990", 0}, {"5001", 0}, {"5020", 8},
                               {"5990", 0}, {"9001", 0}, {"9900", 0}, {"9990", 0}, {"9999", 0}};

int32_t CallWriter(const std::string& code, const std::vector<const char*>& a) {
    if (code == "0000") return Registro0000(a[0], a[1], a[2]);
    if (code == "0001") return Registro0001(a[0]);
    if (code == "0010") return Registro0010(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    if (code == "0990") return Registro0990();
    if (code == "5001") return Registro5001();
    if (code == "5020") return Registro5020(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    if (code == "5990") return Registro5990();
    if (code == "9001") return Registro9001();
    if (code == "9900") return Registro9900();
    if (code == "9990") return Registro9990();
    return Registro9999();
}

class Harness {
  public:
    Harness() {
        fs::create_directory(broken_input_);
        robustness::WriteReferenceFiles(broken_input_);
        fs::remove(broken_input_ / "pais.res");
    }

    void Run(fuzzing::FuzzInput& input) {
        robustness::WriteReferenceFiles(dirs_.input);
        while (!input.empty()) Step(input);
        if (open_) Finish();
        for (const fs::path& file : {dirs_.Fci(), dirs_.Errors(), dirs_.Log()}) fs::remove(file);
        messages_.Take();
    }

  private:
    enum Operation {
        kStart,
        kStartWithoutOutput,
        kStartWithoutPais,
        kFinish,
        kTrata,
        kLookups,
        kDeleteFci,
        kToggleNcm,
        kOperations
    };

    void Step(fuzzing::FuzzInput& input) {
        const int choice = input.Byte() % (kOperations + std::size(kWriters));
        if (choice >= kOperations) return Write(kWriters[choice - kOperations], input);
        switch (choice) {
            case kStart:
                return Start(dirs_.output, dirs_.input,
                             fs::exists(dirs_.input / "ncm.res") ? "" : "Erro. O arquivo de entrada NCM");
            case kStartWithoutOutput:
                return Start(dirs_.root.path() / "nenhum", dirs_.input, "Erro. Diret");
            case kStartWithoutPais:
                return Start(dirs_.output, broken_input_, "Erro. O arquivo de entrada PAIS");
            case kFinish:
                return open_ ? Finish() : FinishClosed();
            case kTrata:
                return Trata(input.Text());
            case kLookups:
                return Lookups(input.Text());
            case kDeleteFci:
                fs::remove(dirs_.Fci());
                return;
            case kToggleNcm:
                if (fs::exists(dirs_.input / "ncm.res")) {
                    fs::remove(dirs_.input / "ncm.res");
                } else {
                    robustness::WriteReferenceFiles(dirs_.input);
                }
                return;
        }
    }

    void ExpectMessages(const std::vector<std::string>& expected, const std::string& after) {
        Require(messages_.Take() == expected, "messages after " + after);
    }

    void Start(const fs::path& output, const fs::path& input, const std::string& failure) {
        const int32_t result = Inicia_FCI(output.c_str(), input.c_str());
        if (open_) {
            Require(result == -1, "a start while open is refused");
            return ExpectMessages({}, "a refused start");
        }
        Require(result == 0, "a start answers 0");
        const std::vector<std::string> messages = messages_.Take();
        if (!failure.empty()) {
            Require(messages.size() == 1 && messages[0].rfind(failure, 0) == 0, "failed start message");
            return;
        }
        Require(messages.empty(), "a good start shows nothing");
        Require(!fs::exists(dirs_.Fci()) && !fs::exists(dirs_.Log()), "a start replaces the old files");
        open_ = true;
        rows_.clear();
    }

    void Finish() {
        Finaliza_FCI();
        ExpectMessages({}, "Finaliza_FCI");
        open_ = false;
        const auto report = robustness::ParseStatistics(ReadFile(dirs_.Log()).value_or(""));
        Require(report.has_value(), "log.txt holds a statistics table");
        std::map<std::string, StatisticsRow> shown = *report;
        shown.erase("Total");
        for (auto& [code, row] : shown) row.percentage.clear();
        Require(shown == rows_, "statistics equal the results of the calls");
    }

    void FinishClosed() {
        Finaliza_FCI();
        ExpectMessages({}, "Finaliza_FCI without a session");
    }

    void Trata(const std::string& line) {
        const std::string before = ReadFile(dirs_.Fci()).value_or("");
        Trata_FCI(line.c_str());
        const std::string after = ReadFile(dirs_.Fci()).value_or("");
        if (!open_) {
            ExpectMessages({robustness::kNoSessionMessage}, "Trata_FCI without a session");
            Require(after == before, "Trata_FCI without a session writes nothing");
            return;
        }
        ExpectMessages({}, "Trata_FCI");
        Require(after == before + line + "\r\n", "Trata_FCI appends its line as given");
    }

    void Lookups(const std::string& code) {
        for (auto lookup : {vCOD_CFOP, vCOD_NCM, vCOD_PAIS, vCod_Municipio}) {
            const uint8_t answer = lookup(code.c_str());
            Require(answer <= 1 && (open_ || answer == 0), "lookup answer");
        }
        if (open_) return ExpectMessages({}, "lookups");
        ExpectMessages(std::vector<std::string>(4, robustness::kNoSessionMessage),
                       "lookups without a session");
    }

    void Write(const Writer& writer, fuzzing::FuzzInput& input) {
        std::vector<std::optional<std::string>> arguments;
        for (int i = 0; i < writer.arguments; ++i) arguments.push_back(input.Argument());
        std::vector<const char*> pointers;
        for (const auto& argument : arguments) pointers.push_back(argument ? argument->c_str() : nullptr);

        const std::string fci_before = ReadFile(dirs_.Fci()).value_or("");
        const std::string errors_before = ReadFile(dirs_.Errors()).value_or("");
        const int32_t result = CallWriter(writer.code, pointers);
        const std::string fci_after = ReadFile(dirs_.Fci()).value_or("");
        const std::string errors_after = ReadFile(dirs_.Errors()).value_or("");
        const std::string name = std::string("Registro") + writer.code;

        Require(result == 0 || result == -1, name + " answers 0 or -1");
        Require(fci_after.compare(0, fci_before.size(), fci_before) == 0 &&
                    errors_after.compare(0, errors_before.size(), errors_before) == 0,
                name + " only appends");
        const std::string added = fci_after.substr(fci_before.size());
        const std::string entry = errors_after.substr(errors_before.size());
        if (!open_) {
            Require(result == -1 && added.empty() && entry.empty(), name + " without a session");
            return ExpectMessages({robustness::kNoSessionMessage}, name + " without a session");
        }
        ExpectMessages({}, name);
        StatisticsRow& row = rows_[writer.code];
        // The entry's closing sections are the library's own lines; what
        // comes before them repeats the host's bytes and proves nothing.
        const std::vector<std::string> sections = robustness::ClosingSections(entry);
        const bool observed = !sections.empty() && sections[0] == robustness::kObservationsHeading;
        if (observed) ++row.observed;
        if (result == -1) {
            const bool errors_closed =
                !sections.empty() && (sections[0] == robustness::kErrorsHeading ||
                                      (sections.size() == 2 && sections[1] == robustness::kErrorsHeading));
            Require(added.empty(), name + " rejected but wrote to FCI.txt");
            Require(errors_closed, name + " rejected without its errors in erro.txt");
            ++row.rejected;
            ++row.decided;
            return;
        }
        Require(entry.empty() || observed, name + " accepted but left an entry without observations");
        Require(added.size() >= 2 && added.ends_with("\r\n"), name + " appended whole lines");
        const std::vector<std::string> lines = SplitLines(added);
        const std::string prefix = std::string("|") + writer.code + "|";
        for (const std::string& line : lines) {
            Require(line.rfind(prefix, 0) == 0 && line.back() == '|', name + " line form: " + line);
            for (char c : line) Require(static_cast<unsigned char>(c) >= 32, name + " control character");
        }
        const bool register_of_types = std::string(writer.code) == "9900";
        Require(register_of_types ? lines.size() >= 3 : lines.size() == 1, name + " line count");
        // 9900 counts its lines less the one that the closing totals add back.
        const long ok = register_of_types ? static_cast<long>(lines.size()) - 1 : 1;
        row.ok += ok;
        row.decided += ok;
    }

    robustness::SessionDirectories dirs_;
    robustness::MessageCapture messages_;
    fs::path broken_input_ = dirs_.root.path() / "sem-pais";
    bool open_ = false;
    std::map<std::string, StatisticsRow> rows_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness harness;
    fuzzing::FuzzInput input(data, size);
    harness.Run(input);
    return 0;
}
