/*
 * Splits CSV text that arrives in pieces into rows, holding little more than the current piece and
 * row. Header must be called first: it settles the delimiter, the table of bytes that end a plain
 * run, and the field count that Next compares rows with. Both take rows from NextAnyRow, which
 * walks buffer_ through AtEnd and Peek, while Fill drops used bytes and fetches more. A failed
 * read looks like the end of the text to AtEnd, so the row code checks failure_ before it trusts
 * an end.
 */
#include "text/csv_reader.h"

#include <algorithm>
#include <array>

#include "language/translation.h"
#include "text/input_limits.h"

namespace corvella::cli {

namespace {

// The separator that occurs most often, outside quotes, in the first line.
char DetectDelimiter(std::string_view text) {
    constexpr std::array<char, 3> kCandidates = {';', ',', '\t'};
    std::array<std::size_t, 3> counts{};
    bool quoted = false;
    for (const char c : text) {
        // A doubled quote inside a field flips the state twice and so leaves it as it was.
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '\n' || c == '\r')) break;
        if (quoted) continue;
        for (std::size_t i = 0; i < kCandidates.size(); ++i) counts[i] += c == kCandidates[i];
    }
    // max_element gives the first of equal counts, so ties go by the order of kCandidates, and a
    // line without separators gets ";".
    const auto most = std::max_element(counts.begin(), counts.end());
    return kCandidates[static_cast<std::size_t>(most - counts.begin())];
}

// A row of separators alone, such as ";;;", is blank too.
bool IsBlankRow(const CsvRow& row) {
    return std::all_of(row.fields.begin(), row.fields.end(), [](const std::string& field) {
        return field.find_first_not_of(" \t") == std::string::npos;
    });
}

}  // namespace

CsvStream::CsvStream(TextPieces pieces) : pieces_(std::move(pieces)) {}

std::array<bool, 256> CsvStream::RunEnds(char delimiter) {
    std::array<bool, 256> ends{};
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    for (const char c : {delimiter, '\n', '\r'}) ends[static_cast<unsigned char>(c)] = true;
    return ends;
}

bool CsvStream::Fill() {
    if (ended_ || failure_) return false;
    if (at_ > 0) {
        // Positions in buffer_ taken before this call are no longer valid after it.
        buffer_.erase(0, at_);
        at_ = 0;
    }
    std::string piece;
    // An empty piece is not the end, so reading goes on until a character arrives or the source
    // says it is done.
    while (buffer_.size() <= at_) {
        auto more = pieces_(piece);
        if (auto* failure = std::get_if<Failure>(&more)) {
            failure_ = *failure;
            return false;
        }
        if (!std::get<bool>(more)) {
            ended_ = true;
            return false;
        }
        buffer_ += piece;
    }
    return true;
}

// Not a mere question: it may read a piece and move at_. Peek is valid only after this has
// returned false.
bool CsvStream::AtEnd() { return at_ >= buffer_.size() && !Fill(); }

void CsvStream::SkipLineEnd() {
    if (AtEnd()) return;
    if (Peek() == '\r') ++at_;
    // AtEnd is asked again because the LF of a CR LF pair may be in the next piece. CR LF, LF and
    // a lone CR each count as one line.
    if (!AtEnd() && Peek() == '\n') ++at_;
    ++line_;
}

// Fill needs its namespace here, since the plain name would find the member function. The shift by
// 20 turns bytes into MB.
CsvError CsvStream::LineTooLong(std::size_t line) const {
    return CsvError{
        line, 0,
        cli::Fill(Tr("the line is longer than {1} MB (no line end, or a quote never closed?): refused"),
                  {std::to_string(limits::kLineBytes >> 20)})};
}

std::optional<CsvError> CsvStream::ReadQuoted(std::string& field, std::size_t column, std::size_t row_bytes) {
    const std::size_t opened_on = line_;
    ++at_;
    for (;;) {
        // This end may also be a failed read; the caller looks at failure_ before it passes the
        // error on.
        if (AtEnd()) return CsvError{opened_on, column, Tr("the quote opened here is never closed")};
        if (row_bytes + field.size() > limits::kLineBytes) return LineTooLong(opened_on);
        const char c = buffer_[at_++];
        if (c == '"') {
            // A doubled quote is one quote of the text: "a""b" in the file gives a"b. AtEnd
            // fetches the next piece when the pair is split between two.
            if (!AtEnd() && Peek() == '"') {
                field += '"';
                ++at_;
                continue;
            }
            break;
        }
        if (c == '\n') ++line_;
        field += c;
    }
    // After this check a quoted field is followed by a delimiter, a line end or the end of the
    // text.
    if (!AtEnd() && Peek() != delimiter_ && Peek() != '\n' && Peek() != '\r') {
        return CsvError{line_, column, Tr("text follows the closing quote of the field")};
    }
    return std::nullopt;
}

std::variant<std::optional<CsvRow>, CsvError, Failure> CsvStream::NextAnyRow() {
    if (AtEnd()) {
        if (failure_) return *failure_;
        return std::optional<CsvRow>();
    }
    CsvRow row;
    row.line = line_;
    row.fields.reserve(header_fields_);
    std::string field;
    std::size_t row_bytes = 0;  // of the fields before `field`
    for (;;) {
        if (row_bytes + field.size() > limits::kLineBytes) return LineTooLong(row.line);
        // The end of the text closes a row as a line end does, so a last line without one still
        // counts.
        if (AtEnd() || Peek() == '\n' || Peek() == '\r') {
            // Without this check a row cut short by a failed read would be returned as whole.
            if (failure_) return *failure_;
            row.fields.push_back(std::move(field));
            SkipLineEnd();
            return std::optional<CsvRow>(std::move(row));
        }
        // A quote opens a quoted field only at its start; in a"b it is copied as an ordinary
        // character.
        if (field.empty() && Peek() == '"') {
            if (auto error = ReadQuoted(field, row.fields.size() + 1, row_bytes)) {
                if (failure_) return *failure_;
                return *error;
            }
            continue;
        }
        if (Peek() == delimiter_) {
            row_bytes += field.size() + 1;
            row.fields.push_back(std::move(field));
            // A moved-from string has no promised content, so it is cleared before the next field.
            field.clear();
            ++at_;
            continue;
        }
        // A run of plain characters, copied at once (as far as the line may
        // go, so that the check above sees a line too long before it is
        // held).
        const std::size_t room =
            limits::kLineBytes + 1 - std::min(row_bytes + field.size(), limits::kLineBytes);
        // With 10 bytes used, room is the limit less 9: the run may bring the line to one byte
        // over the limit, just enough for the check to fire.
        const std::size_t stop = at_ + std::min(room, buffer_.size() - at_);
        // The byte at at_ was tested above, so each pass takes at least one. In "ab;c" the run
        // stops at index 2 and "ab" is appended; a run that meets the end of buffer_ goes on after
        // the next Fill.
        std::size_t end = at_ + 1;
        while (end < stop && !ends_run_[static_cast<unsigned char>(buffer_[end])]) ++end;
        field.append(buffer_, at_, end - at_);
        at_ = end;
    }
}

std::variant<CsvRow, CsvError, Failure> CsvStream::Header() {
    // The first line decides the separator; it is whole in the first piece
    // or found by reading on: each new piece is searched once, and no more
    // than a line's limit is gathered (the row read below then names the
    // line that is too long).
    for (std::size_t searched = 0; !ended_ && !failure_ && buffer_.size() <= limits::kLineBytes;) {
        if (buffer_.find_first_of("\r\n", searched) != std::string::npos) break;
        searched = buffer_.size();
        std::string piece;
        auto more = pieces_(piece);
        if (auto* failure = std::get_if<Failure>(&more)) return *failure;
        if (!std::get<bool>(more)) ended_ = true;
        buffer_ += piece;
    }
    // Excel's "sep=;" first line names the separator and is no row.
    if (buffer_.starts_with("sep=") && buffer_.size() >= 5 &&
        (buffer_.size() == 5 || buffer_[5] == '\r' || buffer_[5] == '\n')) {
        delimiter_ = buffer_[4];
        at_ = 5;
        SkipLineEnd();
    } else {
        delimiter_ = DetectDelimiter(buffer_);
    }
    // Has to come before the first row is read: with the table still set for ";", a comma file's
    // "a,b" would be copied as one field.
    ends_run_ = RunEnds(delimiter_);
    for (;;) {
        auto next = NextAnyRow();
        if (auto* error = std::get_if<CsvError>(&next)) return *error;
        if (auto* failure = std::get_if<Failure>(&next)) return *failure;
        auto& row = std::get<std::optional<CsvRow>>(next);
        if (!row) return CsvError{1, 1, Tr("the file is empty: a header row is needed")};
        if (IsBlankRow(*row)) continue;
        header_fields_ = row->fields.size();
        return std::move(*row);
    }
}

std::variant<std::optional<CsvRow>, CsvError, Failure> CsvStream::Next() {
    for (;;) {
        auto next = NextAnyRow();
        auto* row = std::get_if<std::optional<CsvRow>>(&next);
        // Errors, failures and the end of the text go to the caller as they are.
        if (row == nullptr || !*row) return next;
        if (IsBlankRow(**row)) continue;
        const bool short_allowed = allow_short_rows_ && (*row)->fields.size() < header_fields_;
        if ((*row)->fields.size() != header_fields_ && !short_allowed) {
            // The column is the first one missing or in excess: with a header of 3, a row of 2
            // gives column 3 and a row of 5 gives column 4.
            return CsvError{
                (*row)->line, std::min((*row)->fields.size(), header_fields_) + 1,
                cli::Fill(Tr("the row has {1} columns, the header {2}"),
                          {std::to_string((*row)->fields.size()), std::to_string(header_fields_)})};
        }
        return next;
    }
}

}  // namespace corvella::cli
