// What happens to an FCI after it is handed in, as the public rules put it:
// the control number the tax authority returns for each item, the bands of
// the import-content coefficient and the NF-e origin code each band gives,
// and the reading of the returned file. Used by the library's
// Le_Retorno_FCI and Origem_FCI and by the command line's `return` and
// `generate --history`. Internal to this project; std only.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text_codec.h"
#include "text_lines.h"

namespace corvella::cycle {

// ---- The FCI control number ----------------------------------------------
// Ajuste SINIEF 19/2012 and its manual: the tax authority answers each item
// of a handed-in file with a control number, a GUID of 36 characters,
// 8-4-4-4-12 hexadecimal digits joined by hyphens, upper case
// ("B01F70AF-10BF-4B1F-848C-65FF57F616FE"). Every interstate NF-e of the item
// carries it in the item's nFCI field.
inline constexpr std::size_t kFciNumberLength = 36;
inline constexpr std::size_t kFciNumberHyphens[] = {8, 13, 18, 23};

// 36 characters with the hyphens in their places: the shape, whatever the
// other characters are.
constexpr bool HasFciNumberLayout(std::string_view text) {
    if (text.size() != kFciNumberLength) return false;
    for (const std::size_t at : kFciNumberHyphens)
        if (text[at] != '-') return false;
    return true;
}

constexpr bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// An FCI number in either case (a returned file written by hand may hold
// lower-case digits).
constexpr bool IsFciNumber(std::string_view text) {
    if (!HasFciNumberLayout(text)) return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool hyphen = at == 8 || at == 13 || at == 18 || at == 23;
        if (!hyphen && !IsHexDigit(text[at])) return false;
    }
    return true;
}

// The number in its official form, upper case.
inline std::string UpperFciNumber(std::string_view number) {
    std::string upper(number);
    for (char& c : upper)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// ---- Bands and NF-e origin codes ---------------------------------------------
// Resolução do Senado Federal 13/2012 and Ajuste SINIEF 20/2012 (origin
// codes of the NF-e's orig field): a good made in Brazil with imported
// content has the origin code of its coefficient's band, CI = imported value
// / output value x 100: up to 40 % -> 5; above 40 % up to 70 % -> 3; above
// 70 % -> 8. A new FCI is due when an item's coefficient moves into another
// band, not when it moves within one.
enum class Band { UpTo40 = 1, Above40UpTo70 = 2, Above70 = 3 };
inline constexpr long kUpperLimitOf40Band = 40;  // percent, the limit in its band
inline constexpr long kUpperLimitOf70Band = 70;

// The band of a coefficient as FCI.txt writes it ("38,01"; "38.01" and
// "100" too: digits with at most one decimal mark, no sign, no grouping),
// read digit by digit: neither rounding nor the host's locale can move
// 40,00 or 70,00 into the next band. Nothing for any other text.
constexpr std::optional<Band> BandOfText(std::string_view coefficient) {
    const std::size_t mark = coefficient.find_first_of(",.");
    const std::string_view whole = coefficient.substr(0, mark);
    const std::string_view fraction =
        mark == std::string_view::npos ? std::string_view() : coefficient.substr(mark + 1);
    const auto all_digits = [](std::string_view text) {
        return text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (whole.empty() || !all_digits(whole) || !all_digits(fraction) ||
        (mark != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    const std::string_view significant = whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
    if (significant.size() > 3) return Band::Above70;
    long percent = 0;
    for (const char digit : significant) percent = percent * 10 + (digit - '0');
    const bool past_whole = fraction.find_first_not_of('0') != std::string_view::npos;
    const auto within = [&](long limit) { return percent < limit || (percent == limit && !past_whole); };
    if (within(kUpperLimitOf40Band)) return Band::UpTo40;
    if (within(kUpperLimitOf70Band)) return Band::Above40UpTo70;
    return Band::Above70;
}

constexpr int NfeOrigin(Band band) {
    switch (band) {
        case Band::UpTo40:
            return 5;
        case Band::Above40UpTo70:
            return 3;
        case Band::Above70:
            break;
    }
    return 8;
}

// The band as files and people write it: "0-40", "40-70", "70-100".
constexpr std::string_view BandLabel(Band band) {
    switch (band) {
        case Band::UpTo40:
            return "0-40";
        case Band::Above40UpTo70:
            return "40-70";
        case Band::Above70:
            break;
    }
    return "70-100";
}

constexpr std::optional<Band> BandFromLabel(std::string_view label) {
    for (const Band band : {Band::UpTo40, Band::Above40UpTo70, Band::Above70})
        if (BandLabel(band) == label) return band;
    return std::nullopt;
}

// ---- The returned file -----------------------------------------------------------
// The returned file keeps the records of the file handed in and adds the
// control number to each item record (and receipt data at file level). The
// column of the number is not relied on: in each 5020 record the one field
// with the GUID's shape is the number, wherever it stands, and the fields
// left must be the eight item fields as they were handed in, each of its
// shape (an NCM of eight digits, the values and the coefficient numbers):
// a "|" typed into a description must not shift an NCM into the item code.
inline constexpr std::string_view kItemRecord = "5020";
inline constexpr std::size_t kItemFields = 8;  // description ... coefficient, as Registro5020 takes them

struct ReturnedItem {
    std::size_t line = 0;                         // 1-based, in the returned file
    std::array<std::string, kItemFields> fields;  // as in the file's bytes
    std::string fci_number;                       // upper case
    bool number_was_lower_case = false;
};

enum class ReturnedFault {
    NotARecord,      // a line that does not start and end with "|"
    ItemCutShort,    // a 5020 record with fewer than its eight item fields
    NoFciNumber,     // a 5020 record without a field of the number's shape
    BadFciNumber,    // ... with one laid out as a number but not hexadecimal (detail: the field)
    TwoFciNumbers,   // ... with more than one (detail: the second)
    ExtraFields,     // ... with more than eight fields besides its number (detail: how many)
    BadField,        // ... with an item field not of its shape (field: its index; detail: the field)
    RepeatedNumber,  // ... whose number an earlier item has (detail: the number; other_line: where)
    LineTooLong,     // a line longer than any record can be
    TooManyItems,    // more items than an FCI file ever holds (line: the first past the limit)
    NoItems,         // no 5020 record at all (line 0)
};

struct ReturnedFileFault {
    ReturnedFault kind;
    std::size_t line = 0;
    std::string detail;
    std::size_t field = 0;
    std::size_t other_line = 0;
};

// The words of a fault's message, from whoever shows it (the library's
// Portuguese in texts.h, the command line's catalog), one pattern per
// fault in the order of ReturnedFault; in each, {1} stands for the fault's
// detail, {2} for the line of the item it repeats, {3} for the field's
// name (from field_names). What each fault tells is decided here, once.
inline constexpr std::size_t kReturnedFaultKinds = static_cast<std::size_t>(ReturnedFault::NoItems) + 1;

// The eight item fields of a 5020 record, by their place.
enum ItemField : std::size_t {
    kDescriptionField,
    kNcmField,
    kCodeField,
    kGtinField,
    kUnitField,
    kOutputValueField,
    kImportedValueField,
    kCoefficientField,
};
inline constexpr ItemField kNumberFields[] = {kOutputValueField, kImportedValueField, kCoefficientField};

struct ReturnedFaultWords {
    std::array<std::string_view, kReturnedFaultKinds> patterns;
    std::array<std::string_view, kItemFields> field_names;
};

// The fault in those words; the placeholders are filled once, left to
// right, so that a detail holding "{2}" stays as it is.
inline std::string ReturnedFaultText(const ReturnedFileFault& fault, const ReturnedFaultWords& words) {
    const std::string_view pattern = words.patterns[static_cast<std::size_t>(fault.kind)];
    std::string text;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        if (pattern[at] == '{' && at + 2 < pattern.size() && pattern[at + 2] == '}') {
            const char which = pattern[at + 1];
            if (which == '1') {
                text += fault.detail;
            } else if (which == '2') {
                text += std::to_string(fault.other_line);
            } else if (which == '3' && fault.field < kItemFields) {
                text += words.field_names[fault.field];
            } else {
                text.append(pattern.substr(at, 3));
            }
            at += 2;
            continue;
        }
        text += pattern[at];
    }
    return text;
}

struct ReturnedFile {
    std::vector<ReturnedItem> items;
    std::optional<ReturnedFileFault> fault;  // set: nothing of the file may be used
};

// No record of the layout is longer than a few hundred bytes nor has more
// than a dozen fields: a line past these limits is refused before it is
// split, so that a file of bars costs no more than its bytes.
inline constexpr std::size_t kRecordLineBytes = 64 * 1024;
inline constexpr std::size_t kRecordFieldsMost = 64;
// An FCI file of a million items is a large one.
inline constexpr std::size_t kReturnedItemsMost = 2'000'000;

// The number of fields of a record line (code included), counted without
// splitting it.
inline std::size_t RecordFieldCount(std::string_view line) {
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), '|')) - 1;
}

// A record line starts and ends with "|" ("|CODE|a|b|").
constexpr bool IsRecordLine(std::string_view line) {
    return line.size() >= 2 && line.front() == '|' && line.back() == '|';
}

// The fields of a record line "|CODE|a|b|" (code first), inside its outer
// bars; the line is a record line.
inline std::vector<std::string_view> RecordFields(std::string_view line) {
    std::vector<std::string_view> fields;
    line = line.substr(1, line.size() - 2);  // inside the outer bars
    for (std::size_t start = 0;;) {
        const std::size_t bar = line.find('|', start);
        fields.push_back(
            line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return fields;
}

namespace detail {

constexpr bool IsDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A value or coefficient as an FCI file writes it: digits, and a decimal
// comma (or point) with digits after it; no sign.
constexpr bool IsUnsignedDecimal(std::string_view text) {
    const std::size_t mark = text.find_first_of(",.");
    if (mark == std::string_view::npos) return IsDigits(text);
    return IsDigits(text.substr(0, mark)) && IsDigits(text.substr(mark + 1));
}

// The index of the item field that is not of its shape, if any. No field
// holds a NUL, which a host would take for the field's end.
constexpr std::optional<std::size_t> MisshapenField(const std::array<std::string, kItemFields>& fields) {
    for (std::size_t i = 0; i < kItemFields; ++i)
        if (fields[i].find('\0') != std::string::npos) return i;
    if (fields[kNcmField].size() != 8 || !IsDigits(fields[kNcmField])) return kNcmField;
    // The code is what ERPs find the item by, and the files made from the
    // returned one are opened in spreadsheets: a code that a spreadsheet
    // would run as a formula is refused, never changed.
    if (fields[kCodeField].empty() ||
        std::string_view("=+-@").find(fields[kCodeField][0]) != std::string_view::npos)
        return kCodeField;
    if (!fields[kGtinField].empty() && !IsDigits(fields[kGtinField])) return kGtinField;
    for (const std::size_t number : kNumberFields)
        if (!IsUnsignedDecimal(fields[number])) return number;
    return std::nullopt;
}

// A field quoted in a fault: at most 120 bytes of it (a field may be as
// long as its line), a NUL shown as "\0".
inline std::string QuotedDetail(std::string_view field) {
    constexpr std::size_t kShown = 120;
    const std::size_t cut = text::WholeUtf8Prefix(field, kShown);  // never inside a character
    std::string shown;
    for (const char c : field.substr(0, cut)) {
        if (c == '\0') {
            shown += "\\0";
        } else {
            shown += c;
        }
    }
    return cut < field.size() ? shown + "..." : shown;
}

inline std::optional<ReturnedFileFault> ReadItem(const std::vector<std::string_view>& fields,
                                                 std::size_t line, ReturnedItem& item) {
    std::optional<std::size_t> found;
    std::optional<std::string_view> malformed;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        if (IsFciNumber(fields[i])) {
            if (found) return ReturnedFileFault{ReturnedFault::TwoFciNumbers, line, QuotedDetail(fields[i])};
            found = i;
        } else if (HasFciNumberLayout(fields[i]) && !malformed) {
            malformed = fields[i];
        }
    }
    const std::size_t item_fields = fields.size() - 1 - (found ? 1 : 0);
    if (item_fields < kItemFields) return ReturnedFileFault{ReturnedFault::ItemCutShort, line, {}};
    if (!found && malformed)
        return ReturnedFileFault{ReturnedFault::BadFciNumber, line, QuotedDetail(*malformed)};
    if (!found) return ReturnedFileFault{ReturnedFault::NoFciNumber, line, {}};
    if (item_fields > kItemFields)
        return ReturnedFileFault{ReturnedFault::ExtraFields, line, std::to_string(item_fields)};
    item.line = line;
    for (std::size_t i = 1, at = 0; i < fields.size(); ++i)
        if (i != *found) item.fields[at++] = std::string(fields[i]);
    if (const auto misshapen = MisshapenField(item.fields))
        return ReturnedFileFault{ReturnedFault::BadField, line, QuotedDetail(item.fields[*misshapen]),
                                 *misshapen};
    item.fci_number = UpperFciNumber(fields[*found]);
    item.number_was_lower_case = item.fci_number != fields[*found];
    return std::nullopt;
}

}  // namespace detail

// Reads a returned file's text, its byte-order mark already left out by the
// caller (lines ending in LF or CR LF; empty lines ignored). The texts stay in the
// file's own encoding: only ASCII ("|", "-", hexadecimal digits) is read.
// The first fault stops the reading; a number given to two items is one.
inline ReturnedFile ReadReturnedFile(std::string_view bytes) {
    ReturnedFile file;
    std::map<std::string, std::size_t> lines_of_numbers;
    std::size_t line_number = 0;
    text::ForEachLine(bytes, [&](std::string_view line, bool) {
        if (file.fault) return;
        ++line_number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) return;
        if (line.size() > kRecordLineBytes) {
            file.fault = ReturnedFileFault{ReturnedFault::LineTooLong, line_number, {}};
            return;
        }
        const bool item_record = line.starts_with("|5020|");
        if (!IsRecordLine(line)) {
            file.fault = ReturnedFileFault{
                item_record ? ReturnedFault::ItemCutShort : ReturnedFault::NotARecord, line_number, {}};
            return;
        }
        if (!item_record) return;  // the file's other records, receipt data included
        if (const std::size_t fields = RecordFieldCount(line); fields > kRecordFieldsMost) {
            // The code and, at best, one number besides the item fields.
            file.fault =
                ReturnedFileFault{ReturnedFault::ExtraFields, line_number, std::to_string(fields - 2)};
            return;
        }
        ReturnedItem item;
        if (auto fault = detail::ReadItem(RecordFields(line), line_number, item)) {
            file.fault = std::move(fault);
            return;
        }
        if (const auto [earlier, added] = lines_of_numbers.emplace(item.fci_number, line_number); !added) {
            file.fault = ReturnedFileFault{ReturnedFault::RepeatedNumber, line_number, item.fci_number, 0,
                                           earlier->second};
            return;
        }
        if (file.items.size() == kReturnedItemsMost) {
            file.fault = ReturnedFileFault{ReturnedFault::TooManyItems, line_number, {}};
            return;
        }
        file.items.push_back(std::move(item));
    });
    if (!file.fault && file.items.empty()) file.fault = ReturnedFileFault{ReturnedFault::NoItems, 0, {}};
    return file;
}

}  // namespace corvella::cycle
