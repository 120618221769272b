/*
 * Opens an input file, works out its encoding in a full first pass, then hands the text over as
 * UTF-8 in pieces of about a megabyte. Open turns away files over the limit and sends UTF-16
 * through a scratch file; both routes end in Adopt, which reads everything once, settles the
 * encoding and rewinds. Next then reads the same bytes again and converts each piece. Both passes
 * keep a character cut by a read in a carry, which ReadChunk puts in front of the following bytes.
 * Line, column and consumed counts live in the stream from one Next to the next, and Rewind resets
 * them.
 */
#include "text/text_stream.h"

#include <algorithm>
#include <memory>

#include "language/translation.h"
#include "platform/cli_platform.h"
#include "text/input_open.h"
#include "text_codec.h"
#include "utf16.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// Callers take a result shorter than this as the end of the file, so ReadChunk must always ask
// fread for the full amount.
constexpr std::size_t kChunk = 1 << 20;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Only the opening bytes are compared, so any ZIP archive that starts this way is refused as a
// workbook too.
bool IsWorkbook(std::string_view bytes) {
    return bytes.starts_with("PK\x03\x04") || bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

// Reads up to kChunk bytes after carry (the start of a character the last
// read split) into bytes, whose memory is kept from one read to the next:
// a fresh megabyte per read would cost the system's page faults every time.
// At the end of the file carry is added as it is.
void ReadChunk(std::FILE* file, std::string& carry, std::string& bytes) {
    // Read into a buffer of its own, so that the chunk is never zeroed first.
    static thread_local std::unique_ptr<char[]> buffer(new char[kChunk]);
    // The carry goes in before the new bytes and is cleared only afterwards, so bytes can be up to
    // three longer than kChunk. It comes out empty only when the file has ended and nothing was
    // carried, which is how both passes know to stop.
    bytes.assign(carry);
    carry.clear();
    const std::size_t got = std::fread(buffer.get(), 1, kChunk, file);
    bytes.append(buffer.get(), got);
}

// How many bytes at the end of bytes start a UTF-8 character that goes on
// past them (0 when the last character is whole or no UTF-8 at all).
std::size_t SplitTail(std::string_view bytes) {
    // Three bytes are enough: the longest UTF-8 character has four, so a cut one leaves at most
    // three on this side.
    const std::size_t look = std::min<std::size_t>(3, bytes.size());
    for (std::size_t back = 1; back <= look; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        // With E2 82 at the end, 82 is skipped, and E2 at back 2 announces three bytes: 3 > 2, so
        // 2 bytes are carried. With C3 A1 at the end, C3 announces two and both are there, so the
        // answer is 0.
        std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// A UTF-16 text (with its byte-order mark) copied into a scratch file as
// UTF-8, piece by piece; in closes with it.
OrFailure<std::unique_ptr<TextStream>> Utf16AsUtf8(std::FILE* in, const fs::path& file) {
    // The two bytes of the mark are read here and never fed to the decoder, so the caller must
    // hand the file over at its start. From here on this function closes in on every path.
    std::string bytes(1 << 16, '\0');
    const std::size_t head = std::fread(bytes.data(), 1, 2, in);
    auto scratch = platform::CreateTempFile();
    if (const auto* failure = std::get_if<Failure>(&scratch)) {
        std::fclose(in);
        return *failure;
    }
    std::FILE* out = std::get<std::FILE*>(scratch);
    text::Utf16Decoder decoder(head == 2 && std::string_view(bytes.data(), 2) == text::kUtf16LeBom);
    std::string utf8;
    std::uintmax_t written = 0;
    bool failed = false;
    // Testing failed first stops the loop before another read once a piece has gone wrong.
    for (std::size_t got; !failed && (got = std::fread(bytes.data(), 1, bytes.size(), in)) > 0;) {
        utf8.clear();
        failed = !decoder.Feed(std::string_view(bytes.data(), got), utf8);
        written += utf8.size();
        if (std::fwrite(utf8.data(), 1, utf8.size(), out) != utf8.size()) failed = true;
    }
    // The error flag has to be read before fclose, after which the handle is gone.
    const bool read_error = std::ferror(in) != 0;
    std::fclose(in);
    if (failed || read_error || !decoder.Finish()) {
        std::fclose(out);
        // The decoder never saw the two bytes of the mark, so 2 is added to give an offset in the
        // file itself.
        return Failure{Fill(Tr("{1}: is not well-formed UTF-16 (at byte {2})"),
                            {file.string(), std::to_string(decoder.offset() + 2)})};
    }
    // Flushing brings out a write error still held in the buffer, and the seek is needed both to
    // change from writing to reading and because Adopt reads from the current position.
    if (std::fflush(out) != 0 || std::fseek(out, 0, SEEK_SET) != 0) {
        std::fclose(out);
        return Failure{Tr("the temporary file could not be written (is the disk full?)")};
    }
    // The size passed on is that of the UTF-8 copy, so that consumed() and size() count the same
    // bytes.
    return TextStream::Adopt(out, file, Encoding::Utf8, written);
}

}  // namespace

OrFailure<std::unique_ptr<TextStream>> TextStream::Open(const fs::path& path, std::optional<Encoding> forced,
                                                        std::uintmax_t max_bytes) {
    auto opened = OpenInput(path);
    if (auto* failure = std::get_if<Failure>(&opened)) return *failure;
    std::FILE* file = std::get<std::FILE*>(opened);
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    // When the size cannot be found, the limit is not applied, rather than comparing the error
    // value file_size returns.
    if (!error && size > max_bytes) {
        std::fclose(file);
        return TooLarge(path, max_bytes);
    }
    // Windows' "Unicode" text (Excel's "Unicode text", Notepad's) is UTF-16.
    char head[2] = {};
    const std::size_t got = std::fread(head, 1, 2, file);
    // Both routes expect the file at its first byte. A forced encoding plays no part for UTF-16,
    // whose mark already settles the matter.
    std::rewind(file);
    if (got == 2 && text::StartsAsUtf16(std::string_view(head, 2))) return Utf16AsUtf8(file, path);
    return Adopt(file, path, forced, size);
}

OrFailure<std::unique_ptr<TextStream>> TextStream::Adopt(std::FILE* file, const fs::path& path,
                                                         std::optional<Encoding> forced,
                                                         std::uintmax_t size) {
    // The stream owns the file from here on, so each early return below closes it through the
    // destructor.
    std::unique_ptr<TextStream> stream(new TextStream());
    stream->path_ = path;
    stream->file_ = file;
    stream->size_ = size;

    // First pass: what the bytes are.
    bool bom = false, first = true;
    CharsetEvidence evidence;
    Utf8Tally tally;
    std::string carry;
    std::string& bytes = stream->buffer_;
    for (;;) {
        // buffer_ serves this pass as well as Next, so its memory is already there when the
        // reading proper begins.
        ReadChunk(stream->file_, carry, bytes);
        if (bytes.empty()) break;
        if (first) {
            if (IsWorkbook(bytes)) {
                return Failure{
                    Fill(Tr("{1}: is a spreadsheet workbook, not a CSV file: open it in the "
                            "spreadsheet program and save it as CSV (separated by semicolons or commas)"),
                         {path.string()})};
            }
            bom = bytes.starts_with(kUtf8Bom);
            first = false;
        }
        const bool at_end = bytes.size() < kChunk;
        // The encoding is not known yet, so the tail is held back as if the text were UTF-8. For
        // other encodings this only moves a few bytes to the next round: each byte is still
        // tallied once and in order, which keeps the NUL offset right. At the end nothing is held
        // back, so a character cut short there counts as invalid.
        const std::size_t tail = at_end ? 0 : SplitTail(bytes);
        const std::string_view whole(bytes.data(), bytes.size() - tail);
        carry.assign(bytes, bytes.size() - tail, tail);
        tally.Add(whole);  // one pass tells UTF-8, other bytes and NULs
        // The evidence is used only to tell single-byte charsets apart when no encoding was
        // forced.
        if (!forced) evidence.Add(whole);
        if (std::ferror(stream->file_)) return Failure{Fill(Tr("{1}: cannot be read"), {path.string()})};
    }
    if (tally.first_nul) {
        return Failure{
            Fill(Tr("{1}: holds a NUL byte (at byte {2}), which no text has: it is not a text file "
                    "(save the table as CSV, or give the workbook itself)"),
                 {path.string(), std::to_string(*tally.first_nul)})};
    }
    // A UTF-8 file damaged in a few places is told as such, not read as
    // Windows-1252 (which would garble every accent and its header names).
    const bool non_ascii = tally.multibyte > 0 || tally.invalid > 0;
    const bool utf8 = tally.invalid == 0;
    // Forty accented letters in UTF-8 and two stray bytes make a damaged UTF-8 file; one of each
    // does not, and is read as a single-byte text. Under a forced encoding the flag stays false,
    // which also selects the message Next gives.
    stream->damaged_utf8_ = !forced && !bom && !utf8 && tally.DamagedUtf8();
    const Encoding detected =
        bom || !non_ascii || utf8 || stream->damaged_utf8_ ? Encoding::Utf8 : Encoding::Cp1252;
    stream->encoding_ = forced.value_or(detected);
    // Plain ASCII is left as forced, since both encodings read it alike and a warning would say
    // nothing useful.
    if (forced == Encoding::Cp1252 && detected == Encoding::Utf8 && non_ascii) {
        stream->encoding_ = Encoding::Utf8;
        stream->warning_ =
            Fill(bom ? Tr("{1}: it starts with a UTF-8 byte-order mark: read as UTF-8, not as Windows-1252")
                     : Tr("{1}: its accented letters are UTF-8: read as UTF-8, not as Windows-1252"),
                 {path.string()});
    }
    if (!forced && stream->encoding_ == Encoding::Cp1252) {
        stream->single_byte_ = evidence.Likeliest();
        if (stream->single_byte_ != SingleByteCharset::Windows1252) {
            stream->note_ =
                Fill(Tr("{1}: its accented letters are {2} (what Excel for Mac and Excel's MS-DOS "
                        "CSV write): read as {2}"),
                     {path.string(), CharsetName(stream->single_byte_)});
        }
    }
    // The first pass left the file at its end; without this the first Next would find nothing.
    if (!stream->Rewind()) return Failure{Fill(Tr("{1}: cannot be read"), {path.string()})};
    return stream;
}

TextStream::~TextStream() {
    if (file_ != nullptr) std::fclose(file_);
}

// Only the reading position and its counters go back; the encoding, warning and note found by
// Adopt stay valid. buffer_ needs no clearing because ReadChunk overwrites it.
bool TextStream::Rewind() {
    carry_.clear();
    consumed_ = 0;
    line_ = 1;
    column_ = 1;
    at_start_ = true;
    return std::fseek(file_, 0, SEEK_SET) == 0;
}

// The raw bytes are trimmed to whole characters, freed of a byte-order mark, checked and
// converted, and only then counted. A file holding nothing but the mark gives one empty piece and
// true, so an empty piece is not the end.
OrFailure<bool> TextStream::Next(std::string& piece) {
    std::string& bytes = buffer_;
    ReadChunk(file_, carry_, bytes);
    if (std::ferror(file_)) return Failure{Fill(Tr("{1}: cannot be read"), {path_.string()})};
    if (bytes.empty()) return false;
    consumed_ += bytes.size();
    const bool at_end = bytes.size() < kChunk;
    std::size_t tail = 0;
    if (!at_end && encoding_ == Encoding::Utf8) tail = SplitTail(bytes);
    carry_.assign(bytes, bytes.size() - tail, tail);
    bytes.resize(bytes.size() - tail);
    // The tail comes back at the head of the next read and is counted then; without this it would
    // count twice.
    consumed_ -= tail;
    std::string_view text = bytes;
    if (at_start_ && encoding_ == Encoding::Utf8 && text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    // Cleared after the first piece, so the same three bytes at the head of a later piece stay in
    // the text.
    at_start_ = false;

    // line_ and column_ still stand at the start of this piece, because they move on only after a
    // success; the walk from there to offset finds the place to report.
    auto fail = [&](std::size_t offset, const std::string& what) -> OrFailure<bool> {
        std::size_t line = line_, column = column_;
        for (std::size_t at = 0; at < offset;) {
            std::size_t length = corvella::text::Utf8SequenceLength(text, at);
            if (length == 0) length = 1;
            if (text[at] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
            at += length;
        }
        return Failure{Fill(Tr("{1}: line {2}, character {3}: {4}"),
                            {path_.string(), std::to_string(line), std::to_string(column), what})};
    };
    if (encoding_ == Encoding::Utf8) {
        if (const auto at = FirstNonUtf8(text)) {
            const std::string byte = ByteName(static_cast<unsigned char>(text[*at]));
            if (damaged_utf8_) {
                return fail(*at, Fill(Tr("byte {1} is not UTF-8, where the rest of the file is: the file is "
                                         "damaged there; correct it, or save the table again as CSV UTF-8"),
                                      {byte}));
            }
            return fail(*at, Fill(Tr("byte {1} is not UTF-8 (the file looks like Windows-1252: leave out "
                                     "--input-encoding and corvella reads it as such)"),
                                  {byte}));
        }
        // Equal sizes mean that no mark was removed, so the whole buffer can be swapped out
        // without copying a megabyte.
        if (text.size() == bytes.size()) {
            piece.swap(bytes);  // the piece's old memory serves the next read
        } else {
            piece.assign(text);
        }
    } else if (single_byte_ != SingleByteCharset::Windows1252) {
        piece = SingleByteToUtf8(text, single_byte_);
    } else {
        auto converted = Cp1252BytesToUtf8(text);
        if (const auto* offset = std::get_if<std::size_t>(&converted)) {
            return fail(*offset, Fill(Tr("byte {1} is not a Windows-1252 character"),
                                      {ByteName(static_cast<unsigned char>(text[*offset]))}));
        }
        piece = std::get<std::string>(std::move(converted));
    }
    // Counted on the converted text, where each byte that is not a continuation byte starts a
    // character, so an accented letter is one column whatever the file's encoding.
    for (const char c : piece) {
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++column_;
        }
    }
    return true;
}

}  // namespace corvella::cli
