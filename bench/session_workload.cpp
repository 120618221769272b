/*
 * Supplies the work that is timed: a full FCI session through the library, and plain appends of
 * matching item lines as the floor to compare it with. Both draw their items from ItemSource,
 * which derives each item from its index alone, so the two sides write the same fields. RunSession
 * checks the finished output after the clock has been read, and RunFloor throws when a system call
 * fails. Failures surface as std::runtime_error, so a run that went wrong yields no time.
 */
#include "session_workload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "corvella.h"

namespace bench {

namespace {

// The context is the counter in RunSession; the text of the message is dropped, since one message
// is enough to fail the run.
void CountMessage(const char*, void* context) { ++*static_cast<std::size_t*>(context); }

// Writes value as decimal digits, zero-filled to width, at the end of text.
void AppendNumber(std::string& text, std::size_t value, int width) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // 42 at width 6 gets four zeros and becomes 000042. A value longer than width makes the
    // difference negative; max turns that into no fill, and the digits go in uncut.
    text.append(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, width - (end - digits))), '0');
    text.append(digits, end);
}

bool IsEightDigitCode(std::string_view key) {
    if (key.size() != 8) return false;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

void Require(bool condition, const std::string& what) {
    if (!condition) throw std::runtime_error(what);
}

void RequireWritten(std::int32_t result, const char* writer) {
    // The message is built only on failure: the timed loop pays for nothing.
    if (result != 0) Require(false, std::string(writer) + " rejected its record");
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    Require(in.good(), "cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every record accepted: the FCI file holds the 5 opening lines, the items,
// 5990, 9001, the 11 lines of 9900, 9990 and 9999, the first item line is
// the one the floor writes, and no error file exists. The file is read line
// by line so that checking it adds nothing to the peak memory of a run.
void VerifyOutput(const ItemSource& items, std::size_t count, const std::filesystem::path& output_dir,
                  std::size_t messages) {
    Require(messages == 0, "the library showed " + std::to_string(messages) + " message(s)");
    // The 5990 count has six digits in the layout: from 999,998 items on it
    // is cut, with its observation in erro.txt (the line is written all the
    // same). Below that, every record is accepted cleanly.
    const bool count_cut = count + 2 > 999999;
    // Fails both ways: on an error file nobody expected and on a missing one when the count is
    // cut. The 5990 count is the items plus 5001 and 5990, so 999,997 items give 999,999, which
    // still fits.
    Require(std::filesystem::exists(output_dir / "erro.txt") == count_cut,
            count_cut ? "the cut 5990 count left no observation" : "the session wrote an error file");

    ItemFields first;
    items.Fill(0, first);
    std::string first_item;
    BuildItemLine(first, first_item);
    // 5 opening lines, 5990, 9001, 11 lines of 9900, 9990 and 9999 make 20 besides the items: 1000
    // items need 1020 lines and a last line of |9999|1020|.
    const std::size_t expected_lines = count + 20;
    const std::string last_line = "|9999|" + std::to_string(expected_lines) + "|";
    constexpr std::size_t kFirstItemLine = 6;

    std::ifstream in(output_dir / "FCI.txt", std::ios::binary);
    Require(in.good(), "cannot read FCI.txt");
    std::size_t lines = 0;
    std::string line, last_read;
    while (std::getline(in, line)) {
        ++lines;
        // getline removes only the LF, so a line written with CR LF still ends in CR here.
        Require(!line.empty() && line.back() == '\r',
                "FCI.txt line " + std::to_string(lines) + " lacks CR LF");
        line.pop_back();
        if (lines == kFirstItemLine) {
            Require(line == first_item, "the first item line is not the one the floor writes: " + line);
        }
        // Swapping keeps the last line for the check after the loop without copying each one, and
        // lets getline reuse the other buffer.
        last_read.swap(line);
    }
    Require(lines == expected_lines,
            "FCI.txt has " + std::to_string(lines) + " lines, expected " + std::to_string(expected_lines));
    Require(last_read == last_line, "FCI.txt ends with " + last_read + ", expected " + last_line);
}

void WriteBlock0() {
    RequireWritten(Registro0000("11222333000181", "Comercio de Testes Ltda", "1.0"), "Registro0000");
    RequireWritten(Registro0001("Arquivo gerado pelo benchmark da Corvella"), "Registro0001");
    RequireWritten(Registro0010("11222333000181", "Comercio de Testes Ltda", "ISENTO", "Rua das Flores, 100",
                                "01310100", "Sao Paulo", "SP"),
                   "Registro0010");
    RequireWritten(Registro0990(), "Registro0990");
}

void WriteBlock5(const ItemSource& items, std::size_t count) {
    RequireWritten(Registro5001(), "Registro5001");
    // One ItemFields serves the whole loop, so its strings can reuse their storage. The pointers
    // passed to Registro5020 hold only until the next Fill.
    ItemFields f;
    for (std::size_t i = 0; i < count; ++i) {
        items.Fill(i, f);
        RequireWritten(Registro5020(f.description.c_str(), f.ncm.c_str(), f.item_code.c_str(), f.gtin.c_str(),
                                    f.unit.c_str(), f.output_value.c_str(), f.imported_value.c_str(),
                                    f.coefficient.c_str()),
                       "Registro5020");
    }
    RequireWritten(Registro5990(), "Registro5990");
}

// The closing records go out in the order VerifyOutput expects, with 9999 last.
void WriteBlock9() {
    RequireWritten(Registro9001(), "Registro9001");
    RequireWritten(Registro9900(), "Registro9900");
    RequireWritten(Registro9990(), "Registro9990");
    RequireWritten(Registro9999(), "Registro9999");
}

bool AppendWithStdio(const char* path, const std::string& line) {
    std::FILE* out = std::fopen(path, "ab");
    if (out == nullptr) return false;
    // fflush pushes the line to the kernel before fclose, so that a failed write is noticed here.
    const bool written =
        std::fwrite(line.data(), 1, line.size(), out) == line.size() && std::fflush(out) == 0;
    // fclose stands first in the condition so that it runs even after a failed write; otherwise
    // the stream would stay open.
    return std::fclose(out) == 0 && written;
}

bool AppendWithSystemCalls(const char* path, const std::string& line) {
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return false;
    // A short write counts as a failure and is not continued, which keeps each line to a single
    // write call.
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    return close(fd) == 0 && written;
}

}  // namespace

// An empty list is refused here because Fill takes the index modulo the number of codes.
ItemSource::ItemSource(std::vector<std::string> ncm_codes) : ncm_codes_(std::move(ncm_codes)) {
    Require(!ncm_codes_.empty(), "no NCM code to draw items from");
}

// The result depends only on index and the code list. Codes repeat in a cycle: with 3 codes, index
// 7 uses code 1. The zero-filled numbers keep lines the same length up to index 999,999, after
// which the description grows by a digit.
void ItemSource::Fill(std::size_t index, ItemFields& f) const {
    f.description.assign("Mercadoria de teste n. ");
    AppendNumber(f.description, index, 6);
    f.description.append(" - parafuso sextavado de aco inoxidavel M8");
    f.ncm = ncm_codes_[index % ncm_codes_.size()];
    f.item_code.assign("ITEM-");
    AppendNumber(f.item_code, index, 7);
    f.gtin.assign("7891234567895");
    f.unit.assign("UN");
    f.output_value.assign("1234,56");
    f.imported_value.assign("567,89");
    f.coefficient.assign("46,00");
}

// Leaves out the line ending: RunFloor adds CR LF itself, and VerifyOutput compares with a line
// whose ending is already removed. The old contents of line are replaced.
void BuildItemLine(const ItemFields& f, std::string& line) {
    line.assign("|5020|");
    for (const std::string* field : {&f.description, &f.ncm, &f.item_code, &f.gtin, &f.unit, &f.output_value,
                                     &f.imported_value, &f.coefficient}) {
        line += *field;
        line += '|';
    }
}

// Takes the first eight characters of each line after the header and keeps them if they are
// digits; shorter or other lines are skipped. Codes stay in file order, repeats included, and the
// result may be empty, which ItemSource then refuses.
std::vector<std::string> ReadNcmCodes(const std::filesystem::path& ncm_file) {
    const std::string contents = ReadFile(ncm_file);
    std::vector<std::string> codes;
    std::string_view rest(contents);
    bool header = true;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // A last line without LF has no end position, so rest is emptied to finish the loop.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // exchange gives true only for the first line, which is dropped whatever it holds.
        if (std::exchange(header, false)) continue;
        if (IsEightDigitCode(line.substr(0, 8))) codes.emplace_back(line.substr(0, 8));
    }
    return codes;
}

// Times everything from Inicia_FCI to Finaliza_FCI. output_dir has to be free of earlier output,
// because VerifyOutput counts the lines of FCI.txt and looks for erro.txt.
Elapsed RunSession(const ItemSource& items, std::size_t count, const std::filesystem::path& reference_dir,
                   const std::filesystem::path& output_dir) {
    std::size_t messages = 0;
    // Set before Inicia_FCI so that messages shown during the opening are counted too.
    Define_Mensagens_FCI(CountMessage, &messages);
    const Stopwatch stopwatch;
    Require(Inicia_FCI(output_dir.c_str(), reference_dir.c_str()) == 0, "Inicia_FCI refused");
    WriteBlock0();
    WriteBlock5(items, count);
    WriteBlock9();
    Finaliza_FCI();
    // Read before VerifyOutput, whose pass over the whole file must not count as session time.
    const Elapsed elapsed = stopwatch.Read();
    Define_Mensagens_FCI(nullptr, nullptr);
    VerifyOutput(items, count, output_dir, messages);
    return elapsed;
}

// Fill and BuildItemLine run inside the timed loop because the session also fills its fields while
// the clock runs.
Elapsed RunFloor(const ItemSource& items, std::size_t count, const std::filesystem::path& file,
                 FloorCalls calls, const std::filesystem::path& ncm_file) {
    // Bare and Limit append in the same way and differ only in the stat made ahead of each line.
    const auto append = calls == FloorCalls::Stdio ? AppendWithStdio : AppendWithSystemCalls;
    const bool stat_table = calls == FloorCalls::Limit;
    ItemFields f;
    std::string line;
    const Stopwatch stopwatch;
    for (std::size_t i = 0; i < count; ++i) {
        items.Fill(i, f);
        struct stat info {};
        // Messages are built only on failure, so that the floor pays for
        // nothing but its system calls.
        if (stat_table && stat(ncm_file.c_str(), &info) != 0)
            Require(false, "cannot stat " + ncm_file.string());
        BuildItemLine(f, line);
        line += "\r\n";
        if (!append(file.c_str(), line)) Require(false, "cannot append to " + file.string());
    }
    return stopwatch.Read();
}

}  // namespace bench
