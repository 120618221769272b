// Random sequences of record writer calls, valid and invalid fields mixed,
// each checked against what the calls returned and what the files hold:
//
// - a call that returned 0 appended its line(s) to FCI.txt and nothing else,
//   so the file is the accepted lines in call order; a call that returned -1
//   appended nothing to it and an entry with its errors to erro.txt;
// - the statistics in log.txt are the counts of those results;
// - when the closing records come in the required order, every total they
//   carry equals the lines that the file really holds.
//
// Nothing here computes what a record should be; the expectations come from
// the results and the files, plus the layout's field widths.
//
// A second run adds the faults of real machines: a file-size limit that cuts
// random writes short, and a host that changes its current directory during
// a session opened with relative folders. Then every call that returned 0
// has exactly its line(s) in FCI.txt, every -1 left nothing there, erro.txt
// grows by the whole entry the diagnostics handler received or by nothing,
// and the totals still equal the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "corvella.h"
#include "session_harness.h"

namespace robustness {
namespace {

using Argument = std::optional<std::string>;  // nothing stands for NULL
using Arguments = std::vector<Argument>;

struct Field {
    bool numeric;
    std::size_t width;
    std::vector<const char*> samples;  // meaningful values, valid and invalid
};

struct Writer {
    std::string code;
    std::string header;  // first log line of its error-file entry; empty for none
    std::vector<Field> fields;
    std::function<int32_t(const std::vector<const char*>&)> call;
};

const std::vector<const char*> kCnpjs = {"58297038000239", "58.297.038/0002-39", "58297038000238", "",
                                         "12ABC34501DE35", "00000000000000"};
const std::vector<const char*> kNames = {"Contribuinte", "  Nome | com ! separador", "A\tB\r\nC",
                                         "Caf\xE9 & Cia"};
const std::vector<const char*> kNcms = {kKnownNcm, kOtherKnownNcm, "8407.34.90", "99999999", "", "840734901"};
const std::vector<const char*> kAmounts = {"9123,45", "1.234,56", "-5", "12345678901234567890", ""};

const std::vector<Writer>& Writers() {
    static const std::vector<Writer> writers = {
        {"0000",
         "REGISTRO 0000 LFPD",
         {{false, 14, kCnpjs}, {false, 255, kNames}, {false, 4, {"1.0", "2.0", "", "1.00", " 1.0"}}},
         [](const auto& a) { return Registro0000(a[0], a[1], a[2]); }},
        {"0001",
         "REGISTRO 0001",
         {{false, 150, {"Texto padrao", "", "|"}}},
         [](const auto& a) { return Registro0001(a[0]); }},
        {"0010",
         "REGISTRO 0010",
         {{false, 14, kCnpjs},
          {false, 255, kNames},
          {false, 20, {"0761524900183", "ISENTO", ""}},
          {false, 255, {"Rua A, 10", ""}},
          {true, 8, {"41720050", "41720-050", "123", "", "00000000"}},
          {false, 255, {"Salvador", ""}},
          {false, 2, {"SP", "ba", "ZZ", "", "S|P", "BAHIA"}}},
         [](const auto& a) { return Registro0010(a[0], a[1], a[2], a[3], a[4], a[5], a[6]); }},
        {"0990", "REGISTRO 0990", {}, [](const auto&) { return Registro0990(); }},
        {"5001", " REGISTRO 5001", {}, [](const auto&) { return Registro5001(); }},
        {"5020",
         " REGISTRO 5020",
         {{false, 255, kNames},
          {true, 8, kNcms},
          {false, 50, {"MOT-001", ""}},
          {true, 14, {"7891234567895", ""}},
          {false, 6, {"UN", "KG", "UNIDADE"}},
          {true, 15, kAmounts},
          {true, 15, kAmounts},
          {true, 6, {"50,07", "100", "12,3456"}}},
         [](const auto& a) { return Registro5020(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }},
        {"5990", "REGISTRO 5990", {}, [](const auto&) { return Registro5990(); }},
        {"9001", " REGISTRO 9001", {}, [](const auto&) { return Registro9001(); }},
        {"9900", " REGISTRO 9900", {}, [](const auto&) { return Registro9900(); }},
        {"9990", " REGISTRO 9990", {}, [](const auto&) { return Registro9990(); }},
        {"9999", "", {}, [](const auto&) { return Registro9999(); }},
    };
    return writers;
}

const Writer& WriterFor(const std::string& code) {
    for (const Writer& writer : Writers()) {
        if (writer.code == code) return writer;
    }
    throw std::logic_error("no writer " + code);
}

// ---- Random fields ---------------------------------------------------------

// Any bytes but NUL, with the troublesome ones often.
std::string RandomBytes(std::mt19937& random, std::size_t max_length) {
    static const std::string kSpecial = "|!\t\r\n ,.-0123456789\x1A\xE1\xFF";
    std::uniform_int_distribution<std::size_t> length(0, max_length);
    std::uniform_int_distribution<int> byte(1, 255), choice(0, 2);
    std::uniform_int_distribution<std::size_t> special(0, kSpecial.size() - 1);
    std::string text(length(random), ' ');
    for (char& c : text)
        c = choice(random) == 0 ? kSpecial[special(random)] : static_cast<char>(byte(random));
    return text;
}

Argument RandomArgument(const Field& field, std::mt19937& random) {
    const int kind = std::uniform_int_distribution<int>(0, 9)(random);
    if (kind == 0) return std::nullopt;
    if (kind <= 6 && !field.samples.empty()) {
        return field.samples[std::uniform_int_distribution<std::size_t>(0, field.samples.size() - 1)(random)];
    }
    return RandomBytes(random, field.width + 20);
}

// A value the formatter has no reason to touch must reach the line as given.
bool PassesUnchanged(const Argument& value, const Field& field) {
    if (!value) return true;
    if (value->size() > field.width) return false;
    for (std::size_t i = 0; i < value->size(); ++i) {
        const auto c = static_cast<unsigned char>((*value)[i]);
        if (field.numeric ? !((c >= '0' && c <= '9') || c == ',') : (c < 32 || c == '!' || c == '|')) {
            return false;
        }
        if (!field.numeric && i == 0 && c == ' ') return false;
    }
    return true;
}

// ---- What one call did -------------------------------------------------------

struct Outcome {
    std::string code;
    int32_t result = 0;
    bool limited = false;                // run under a file-size limit
    std::vector<std::string> fci_lines;  // appended to FCI.txt by the call
    std::string error_entry;             // appended to erro.txt by the call
    bool observed() const {
        const std::vector<std::string> sections = ClosingSections(error_entry);
        return !sections.empty() && sections[0] == kObservationsHeading;
    }
};

std::string Appended(const std::string& before, const std::string& after) {
    EXPECT_EQ(after.compare(0, before.size(), before), 0) << "an output file changed behind its end";
    return after.size() > before.size() ? after.substr(before.size()) : std::string{};
}

void CheckAcceptedLine(const std::string& line, const Writer& writer, const Arguments& arguments) {
    const std::string prefix = "|" + writer.code + "|";
    ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
    for (char c : line) EXPECT_GE(static_cast<unsigned char>(c), 32u) << "control character in " << line;
    if (writer.fields.empty()) return;  // the closing counts are checked per sequence
    ASSERT_EQ(line.back(), '|');
    std::vector<std::string> values;
    std::size_t start = prefix.size();
    for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1) {
        values.push_back(line.substr(start, bar - start));
    }
    ASSERT_EQ(values.size(), writer.fields.size()) << line;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Field& field = writer.fields[i];
        EXPECT_LE(values[i].size(), field.width) << "field " << i + 1 << " of " << line;
        if (field.numeric) {
            EXPECT_EQ(values[i].find_first_not_of("0123456789,"), std::string::npos) << line;
        } else {
            EXPECT_EQ(values[i].find('!'), std::string::npos) << line;
        }
        if (PassesUnchanged(arguments[i], field)) {
            EXPECT_EQ(values[i], arguments[i].value_or("")) << line;
        }
    }
}

// A rejected record's entry closes with its errors, or its errors and then
// its observations.
bool ClosesWithErrors(const std::string& entry) {
    const std::vector<std::string> sections = ClosingSections(entry);
    if (sections.empty()) return false;
    return sections[0] == kErrorsHeading || (sections.size() == 2 && sections[1] == kErrorsHeading);
}

void CheckCall(const Outcome& outcome, const Writer& writer, const Arguments& arguments) {
    ASSERT_TRUE(outcome.result == 0 || outcome.result == -1) << outcome.result;
    if (outcome.result == -1) {
        EXPECT_TRUE(outcome.fci_lines.empty()) << "a rejected " << writer.code << " wrote to FCI.txt";
        if (outcome.limited && outcome.error_entry.find("\t  -99   ") != std::string::npos) {
            // Refused because its line could not be written: the entry says so.
            EXPECT_TRUE(ClosesWithErrors(outcome.error_entry)) << outcome.error_entry;
            return;
        }
        const std::string opening = "\r\n" + (writer.header.empty() ? "" : writer.header + "\r\n");
        EXPECT_EQ(outcome.error_entry.compare(0, opening.size(), opening), 0) << outcome.error_entry;
        EXPECT_TRUE(ClosesWithErrors(outcome.error_entry)) << outcome.error_entry;
        return;
    }
    if (writer.code == "9900") {
        ASSERT_GE(outcome.fci_lines.size(), 3u);
        for (const std::string& line : outcome.fci_lines) EXPECT_EQ(line.rfind("|9900|", 0), 0u) << line;
        EXPECT_EQ(outcome.fci_lines.end()[-2], "|9900|9990|1|");
        EXPECT_EQ(outcome.fci_lines.end()[-1], "|9900|9999|1|");
    } else {
        ASSERT_EQ(outcome.fci_lines.size(), 1u);
        CheckAcceptedLine(outcome.fci_lines[0], writer, arguments);
    }
    // An accepted record leaves an entry only for its observations.
    if (!outcome.error_entry.empty()) {
        EXPECT_EQ(outcome.error_entry.rfind("\r\n", 0), 0u);
        EXPECT_TRUE(outcome.observed()) << "an accepted record left errors: " << outcome.error_entry;
    }
}

// ---- One session ----------------------------------------------------------------

// Collects the entries the library hands to the diagnostics handler.
void CORVELLA_CALL CollectEntry(const char*, int32_t, const char* entry, void* context) {
    *static_cast<std::string*>(context) += std::string(entry) + "\r\n";
}

// The faults of a sequence: a file-size limit on some calls (SIGXFSZ
// ignored, so that writes are cut short), and current-directory changes.
class Faults {
  public:
    Faults() : saved_directory_(std::filesystem::current_path()) {
        getrlimit(RLIMIT_FSIZE, &saved_limit_);
        saved_signal_ = signal(SIGXFSZ, SIG_IGN);
    }
    ~Faults() {
        LiftLimit();
        signal(SIGXFSZ, saved_signal_);
        std::filesystem::current_path(saved_directory_);
    }
    Faults(const Faults&) = delete;
    Faults& operator=(const Faults&) = delete;

    void Limit(std::size_t bytes) {
        rlimit limit = saved_limit_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    void LiftLimit() { setrlimit(RLIMIT_FSIZE, &saved_limit_); }

  private:
    rlimit saved_limit_{};
    void (*saved_signal_)(int) = SIG_DFL;
    std::filesystem::path saved_directory_;
};

class Sequence {
  public:
    Sequence(std::mt19937& random, bool with_faults) : random_(random) {
        Define_Diagnosticos_FCI(&CollectEntry, &diagnostics_);
        if (!with_faults) {
            EXPECT_EQ(Inicia_FCI(dirs_.output.c_str(), dirs_.input.c_str()), 0);
            return;
        }
        faults_.emplace();
        // Relative folders, and elsewhere a decoy pair that holds no tables:
        // a path resolved again after a directory change would show.
        std::filesystem::create_directories(dirs_.root.path() / "elsewhere" / "saida");
        std::filesystem::create_directories(dirs_.root.path() / "elsewhere" / "entrada");
        std::filesystem::current_path(dirs_.root.path());
        EXPECT_EQ(Inicia_FCI("saida", "entrada"), 0);
    }
    ~Sequence() { Define_Diagnosticos_FCI(nullptr, nullptr); }

    // Calls a closing record until it is written, as a host would once the
    // disk has room again.
    void CallUntilWritten(const std::string& code) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            Call(code);
            if (outcomes_.back().result == 0 || !outcomes_.back().limited) return;
        }
        if (faults_) faults_->LiftLimit();
        Call(code, /*may_limit=*/false);
    }

    void Call(const std::string& code, bool may_limit = true) {
        const Writer& writer = WriterFor(code);
        Arguments arguments;
        for (const Field& field : writer.fields) arguments.push_back(RandomArgument(field, random_));
        std::vector<const char*> pointers;
        for (const Argument& argument : arguments) pointers.push_back(argument ? argument->c_str() : nullptr);

        const std::string fci_before = ReadFile(dirs_.Fci()).value_or("");
        const std::string errors_before = ReadFile(dirs_.Errors()).value_or("");
        Outcome outcome;
        outcome.code = code;
        if (faults_) {
            if (std::uniform_int_distribution<int>(0, 3)(random_) == 0) {
                std::filesystem::current_path(dirs_.root.path() / "elsewhere");
            } else {
                std::filesystem::current_path(dirs_.root.path());
            }
            if (may_limit && std::uniform_int_distribution<int>(0, 3)(random_) == 0) {
                outcome.limited = true;
                faults_->Limit(fci_before.size() +
                               std::uniform_int_distribution<std::size_t>(0, 80)(random_));
            }
        }
        diagnostics_.clear();
        outcome.result = writer.call(pointers);
        if (faults_) faults_->LiftLimit();
        const std::string added = Appended(fci_before, ReadFile(dirs_.Fci()).value_or(""));
        EXPECT_TRUE(added.empty() || added.ends_with("\r\n")) << added;
        outcome.fci_lines = SplitLines(added);
        outcome.error_entry = diagnostics_;
        const std::string entry_written = Appended(errors_before, ReadFile(dirs_.Errors()).value_or(""));
        SCOPED_TRACE("call " + std::to_string(outcomes_.size() + 1) + ": Registro" + code);
        if (outcome.limited) {
            // Whole or nothing, never a part.
            EXPECT_TRUE(entry_written.empty() || entry_written == outcome.error_entry) << entry_written;
        } else {
            EXPECT_EQ(entry_written, outcome.error_entry) << "erro.txt holds what the handler received";
        }
        CheckCall(outcome, writer, arguments);
        outcomes_.push_back(std::move(outcome));
    }

    // Ends the session and compares the file and the report with the calls.
    void Finish() {
        Finaliza_FCI();
        std::string accepted;
        for (const Outcome& outcome : outcomes_) {
            for (const std::string& line : outcome.fci_lines) accepted += line + "\r\n";
        }
        EXPECT_EQ(ReadFile(dirs_.Fci()).value_or(""), accepted) << "FCI.txt is not the accepted lines";
        CheckStatistics();
    }

    // Every count that a closing record wrote equals the lines in the file.
    void CheckClosingTotals() const {
        const std::vector<std::string> lines = SplitLines(ReadFile(dirs_.Fci()).value_or(""));
        std::map<std::string, long> per_code;
        std::map<char, long> per_block;
        for (const std::string& line : lines) {
            ++per_code[line.substr(1, 4)];
            ++per_block[line[1]];
        }
        const std::map<std::string, long> expected = {{"0990", per_block['0']},
                                                      {"5990", per_block['5']},
                                                      {"9990", per_block['9']},
                                                      {"9999", static_cast<long>(lines.size())}};
        int closings = 0;
        for (const std::string& line : lines) {
            const std::string code = line.substr(1, 4);
            if (code == "9900") {
                const std::string counted = line.substr(6, 4);
                EXPECT_EQ(line, "|9900|" + counted + "|" + std::to_string(per_code[counted]) + "|");
            } else if (expected.count(code) > 0) {
                ++closings;
                EXPECT_EQ(line, "|" + code + "|" + std::to_string(expected.at(code)) + "|");
            }
        }
        EXPECT_EQ(closings, 4) << "every closing record is in the file";
    }

    const std::vector<Outcome>& outcomes() const { return outcomes_; }

  private:
    void CheckStatistics() const {
        std::map<std::string, StatisticsRow> expected;
        StatisticsRow total;
        for (const Outcome& outcome : outcomes_) {
            StatisticsRow& row = expected[outcome.code];
            // 9900 counts its lines less the one the closing totals add back.
            const long ok = outcome.result != 0      ? 0
                            : outcome.code == "9900" ? static_cast<long>(outcome.fci_lines.size()) - 1
                                                     : 1;
            const long rejected = outcome.result != 0 ? 1 : 0;
            const long observed = outcome.observed() ? 1 : 0;
            for (StatisticsRow* counts : {&row, &total}) {
                counts->ok += ok;
                counts->rejected += rejected;
                counts->observed += observed;
                counts->decided += ok + rejected;
            }
        }
        expected["Total"] = total;

        const std::optional<std::string> log = ReadFile(dirs_.Log());
        ASSERT_TRUE(log);
        std::optional<std::map<std::string, StatisticsRow>> report = ParseStatistics(*log);
        ASSERT_TRUE(report) << *log;
        for (auto& [code, row] : *report) {
            ExpectPercentage(row, code);
            row.percentage.clear();
        }
        EXPECT_EQ(*report, expected);
    }

    static void ExpectPercentage(const StatisticsRow& row, const std::string& code) {
        std::string number = row.percentage;
        ASSERT_TRUE(number.ends_with("%")) << code;
        number.pop_back();
        for (char& c : number) c = c == ',' ? '.' : c;
        const double shown = std::stod(number);
        const double exact =
            row.decided > 0 ? 100.0 * static_cast<double>(row.rejected) / static_cast<double>(row.decided)
                            : 0.0;
        EXPECT_LE(std::fabs(shown - exact), 0.005 + 1e-9) << code << ": " << row.percentage;
    }

    std::mt19937& random_;
    SessionDirectories dirs_;
    std::optional<Faults> faults_;
    std::string diagnostics_;
    std::vector<Outcome> outcomes_;
};

// ---- The sequences --------------------------------------------------------------

std::string AnyWriterCode(std::mt19937& random) {
    const std::vector<Writer>& writers = Writers();
    return writers[std::uniform_int_distribution<std::size_t>(0, writers.size() - 1)(random)].code;
}

std::string AnyOf(std::mt19937& random, const std::vector<std::string>& codes) {
    return codes[std::uniform_int_distribution<std::size_t>(0, codes.size() - 1)(random)];
}

// Calls in the required order: the block's own records (some rejected,
// some repeated), then its closing record, block after block.
void RunOrdered(Sequence& sequence, std::mt19937& random) {
    auto times = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int i = times(1, 5); i > 0; --i) sequence.Call(AnyOf(random, {"0000", "0001", "0010"}));
    sequence.CallUntilWritten("0990");
    sequence.CallUntilWritten("5001");
    for (int i = times(0, 1); i > 0; --i) sequence.Call("5001");
    for (int i = times(0, 6); i > 0; --i) sequence.Call("5020");
    for (const char* code : {"5990", "9001", "9900", "9990", "9999"}) sequence.CallUntilWritten(code);
}

void RunUnordered(Sequence& sequence, std::mt19937& random) {
    for (int i = std::uniform_int_distribution<int>(1, 30)(random); i > 0; --i) {
        sequence.Call(AnyWriterCode(random));
    }
}

constexpr int kSequencesPerBatch = 50;

class RandomSequences : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { Define_Mensagens_FCI(nullptr, nullptr); }
    void TearDown() override { Finaliza_FCI(); }

    // Runs a batch of sequences, half in the required order.
    void RunBatch(bool with_faults) {
        MessageCapture messages;
        long accepted = 0, rejected = 0, observed = 0, limited = 0;
        for (int i = 0; i < kSequencesPerBatch; ++i) {
            const unsigned seed = static_cast<unsigned>(GetParam() * 1000 + i);
            SCOPED_TRACE("seed " + std::to_string(seed));
            std::mt19937 random(seed);
            Sequence sequence(random, with_faults);
            const bool ordered = i % 2 == 0;
            if (ordered) {
                RunOrdered(sequence, random);
            } else {
                RunUnordered(sequence, random);
            }
            sequence.Finish();
            if (ordered) sequence.CheckClosingTotals();
            const std::vector<std::string> shown = messages.Take();
            if (with_faults) {
                for (const std::string& message : shown) {
                    EXPECT_EQ(message.rfind(kWriteFailedPrefix, 0), 0u) << message;
                }
            } else {
                EXPECT_EQ(shown, std::vector<std::string>{}) << "nothing here should raise a message";
            }
            for (const Outcome& outcome : sequence.outcomes()) {
                (outcome.result == 0 ? accepted : rejected) += 1;
                observed += outcome.observed() ? 1 : 0;
                limited += outcome.limited ? 1 : 0;
            }
            if (HasFatalFailure()) return;
        }
        // The sequences must exercise both ends of every record.
        EXPECT_GT(accepted, 0);
        EXPECT_GT(rejected, 0);
        EXPECT_GT(observed, 0);
        if (with_faults) {
            EXPECT_GT(limited, 0);
        }
    }
};

TEST_P(RandomSequences, FilesAndReportMatchTheResults) { RunBatch(false); }

TEST_P(RandomSequences, FilesMatchTheResultsUnderWriteLimitsAndDirectoryChanges) { RunBatch(true); }

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSequences, ::testing::Range(0, 8));

}  // namespace
}  // namespace robustness
