// The field formatter and its two character filters, on any bytes.
//
// Input: two bytes of width (a signed 16-bit number, so zero, negative and
// widths past 255 come up too), one byte choosing the text or the numeric
// formatter, the value up to a NUL, then the label.
//
// Rules checked on every result:
// - width 0 (or less, for the text formatter) gives the empty text and
//   leaves both lists alone;
// - otherwise the result ends with exactly one "|", the only one in it, and
//   is at most width + 1 characters long;
// - a text field holds no control character and no "!"; a numeric field
//   only digits and commas;
// - the field's characters are the value's, in their order;
// - a value the formatter has no reason to touch comes back unchanged;
// - one log line per field, "\t" label "\t" value " -> " result; an
//   observation exactly when the value was cut, naming the width;
// - both filters keep only what they allow, in order, and are idempotent.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "context.h"
#include "corvella.h"
#include "formatter.h"
#include "fuzz_input.h"
#include "output_files.h"
#include "session_harness.h"
#include "statistics_report.h"

namespace {

[[noreturn]] void Broken(const char* rule) {
    std::fprintf(stderr, "formatter rule broken: %s\n", rule);
    std::abort();
}

void Require(bool holds, const char* rule) {
    if (!holds) Broken(rule);
}

bool IsSubsequence(const std::string& part, const std::string& whole) {
    std::size_t next = 0;
    for (char c : part) {
        next = whole.find(c, next);
        if (next == std::string::npos) return false;
        ++next;
    }
    return true;
}

bool IsNumericByte(char c) { return (c >= '0' && c <= '9') || c == ','; }
bool IsRejectedByte(char c) { return static_cast<unsigned char>(c) < 32 || c == '!' || c == '|'; }

bool Untouched(const std::string& value, std::size_t width, bool numeric) {
    if (value.size() > width) return false;
    if (!numeric && !value.empty() && static_cast<unsigned char>(value[0]) <= 32) return false;
    for (char c : value) {
        if (numeric ? !IsNumericByte(c) : IsRejectedByte(c)) return false;
    }
    return true;
}

void CheckFilters(const std::string& value) {
    using namespace corvella;
    const std::string stripped = StripInvalidChars(value);
    const std::string numeric = KeepNumericChars(value);
    Require(IsSubsequence(stripped, value) && IsSubsequence(numeric, value), "filters keep order");
    for (char c : stripped) Require(!IsRejectedByte(c), "StripInvalidChars keeps allowed characters");
    for (char c : numeric) Require(IsNumericByte(c), "KeepNumericChars keeps digits and commas");
    Require(StripInvalidChars(stripped) == stripped && KeepNumericChars(numeric) == numeric, "idempotent");
    Require(StripInvalidChars(numeric) == numeric, "digits and commas are allowed characters");
}

void CheckField(const std::string& received, const std::string& field, std::int32_t width, bool numeric,
                const std::string& label, const corvella::Record& record) {
    if (width <= 0) {
        Require(field.empty(), "width 0 gives the empty text");
        Require(record.RecordLog.empty() && record.ObservationList.empty(), "width 0 logs nothing");
        return;
    }
    Require(!field.empty() && field.back() == '|', "field ends with |");
    const std::string body = field.substr(0, field.size() - 1);
    Require(body.find('|') == std::string::npos, "no | inside the field");
    Require(body.size() <= static_cast<std::size_t>(width), "field fits its width");
    for (char c : body) Require(numeric ? IsNumericByte(c) : !IsRejectedByte(c), "field characters");
    Require(IsSubsequence(body, received), "field characters come from the value in order");
    if (Untouched(received, static_cast<std::size_t>(width), numeric)) {
        Require(body == received, "a clean value is kept as it is");
    }

    Require(record.RecordLog.size() == 1, "one log line per field");
    Require(corvella::LogLineText(record.RecordLog[0]) == "\t" + label + "\t" + received + " -> " + field,
            "log line");
    Require(record.ObservationList.size() <= 1, "at most one observation");
    const std::string permitted =
        label + "\tQuantidade de caracteres maior que o permitido - Permitido: " + std::to_string(width) +
        "; Passados: ";
    if (record.ObservationList.empty()) return;
    const std::string& note = record.ObservationList[0];
    Require(note.compare(0, permitted.size(), permitted) == 0, "observation names the width");
    const std::string passed = note.substr(permitted.size());
    Require(!passed.empty() && passed.find_first_not_of("0123456789") == std::string::npos &&
                std::stoul(passed) > static_cast<unsigned long>(width),
            "observation gives a length over the width");
    Require(body.size() == static_cast<std::size_t>(width), "an overlong value is cut to the width");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The formatter writes into the lists of an open session.
    static struct OpenSession {
        robustness::SessionDirectories dirs;
        robustness::MessageCapture messages;
        OpenSession() {
            if (Inicia_FCI(dirs.output.c_str(), dirs.input.c_str()) != 0) Broken("session start");
        }
    } session;

    fuzzing::FuzzInput input(data, size);
    const auto high = input.Byte();
    const auto low = input.Byte();
    const auto width = static_cast<std::int16_t>(static_cast<std::uint16_t>(high << 8 | low));
    const bool numeric = (input.Byte() & 1) != 0;
    const std::string received = input.Text();
    const std::string label = input.Text();

    CheckFilters(received);
    corvella::Record record;
    // The formatter writes the field where it is told, with room for the
    // value and its closing "|".
    std::string buffer(received.size() + 1, '\0');
    std::int32_t effective_width = width;
    std::string_view formatted;
    if (numeric) {
        const auto narrow = static_cast<std::uint8_t>(width);
        effective_width = narrow;
        formatted = corvella::FormatNumericField(record, received, buffer.data(), narrow, label);
    } else {
        formatted = corvella::FormatTextField(record, received, buffer.data(), width, label);
    }
    CheckField(received, std::string(formatted), effective_width, numeric, label, record);
    Require(session.messages.Take().empty(), "the formatter shows nothing");
    return 0;
}
