/*
 * Gives the tests temporary folders with small lookup tables, captures the messages the library
 * raises, and reads its output files back into values to compare. SplitLines is the base of both
 * parsers, one for error entries and one for the statistics report. Text that does not fit the
 * expected report layout gives an empty optional instead of a partial result.
 */
#include "session_harness.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "corvella.h"

namespace robustness {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "corvella-robust-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // mkdtemp replaces the X characters in the buffer itself, so the path can be taken only after
    // the call.
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ignored);
}

void WriteTextFile(const fs::path& file, const std::string& contents) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

void WriteReferenceFiles(const fs::path& directory) {
    WriteTextFile(directory / "cfop.res", "CODIGO;DESCRICAO\r\n1101;Compra\r\n5102;Venda\r\n");
    WriteTextFile(directory / "municipio.res",
                  "CODIGO;MUNICIPIO;UF\r\n2927408;Salvador;BA\r\n3550308;Sao Paulo;SP\r\n");
    WriteTextFile(directory / "ncm.res", std::string("CODIGO;DESCRICAO\r\n") + kKnownNcm + ";Motor\r\n" +
                                             kOtherKnownNcm + ";Microfone\r\n");
    WriteTextFile(directory / "pais.res", "CODIGO;DESCRICAO\r\n0132;AFEGANISTAO\r\n 105;BRASIL\r\n");
}

std::optional<std::string> ReadFile(const fs::path& file) {
    std::error_code error;
    // A path that is absent or not a regular file gives nullopt, while an empty file gives an
    // empty string. Checking first also avoids opening a FIFO, which could block.
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A final CRLF adds no empty line, and an unterminated tail is kept: "a\r\nb" gives "a" and "b",
// "\r\n" gives one empty line.
std::vector<std::string> SplitLines(const std::string& contents) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < contents.size()) {
        const std::size_t end = contents.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(contents.substr(start));
            break;
        }
        lines.push_back(contents.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> ClosingSections(const std::string& entry) {
    const std::vector<std::string> lines = SplitLines(entry);
    std::vector<std::string> headings;
    std::size_t end = lines.size();
    while (headings.size() < 2) {
        std::size_t first_item = end;
        while (first_item > 0 && lines[first_item - 1].rfind("\t  ", 0) == 0) --first_item;
        if (first_item == end || first_item < 2 || !lines[first_item - 2].empty()) break;
        const std::string& heading = lines[first_item - 1];
        if (heading != kErrorsHeading && heading != kObservationsHeading) break;
        headings.push_back(heading);
        end = first_item - 2;
    }
    return headings;
}

namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    // getline yields nothing after a trailing tab but keeps empty fields in the middle, and an
    // empty line gives no fields.
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

bool ReadCount(const std::string& text, long& count) {
    // Digits only, so a sign or space is refused before stol, which would accept both.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    count = std::stol(text);
    return true;
}

// "<ok> <obs> <errors> <percentage> <decided>" starting at fields[first].
std::optional<StatisticsRow> ParseCounts(const std::vector<std::string>& fields, std::size_t first) {
    if (fields.size() != first + 5) return std::nullopt;
    StatisticsRow row;
    row.percentage = fields[first + 3];
    if (!ReadCount(fields[first], row.ok) || !ReadCount(fields[first + 1], row.observed) ||
        !ReadCount(fields[first + 2], row.rejected) || !ReadCount(fields[first + 4], row.decided)) {
        return std::nullopt;
    }
    return row;
}

void CORVELLA_CALL Collect(const char* text, void* context) {
    static_cast<std::vector<std::string>*>(context)->emplace_back(text);
}

}  // namespace

// The library keeps the address of messages_, so the destructor must unregister it before the
// vector goes away.
MessageCapture::MessageCapture() { Define_Mensagens_FCI(Collect, &messages_); }

MessageCapture::~MessageCapture() { Define_Mensagens_FCI(nullptr, nullptr); }

std::vector<std::string> MessageCapture::Take() {
    std::vector<std::string> taken;
    taken.swap(messages_);
    return taken;
}

SessionDirectories::SessionDirectories() {
    fs::create_directory(output);
    fs::create_directory(input);
    // The input folder has to exist by now, since opening a stream does not create directories.
    WriteReferenceFiles(input);
}

std::optional<std::map<std::string, StatisticsRow>> ParseStatistics(const std::string& log) {
    static const std::string kRule(53, '-');
    const std::vector<std::string> lines = SplitLines(log);
    // Six lines is a report with no record rows: title, blank, column names, rule, closing rule
    // and total.
    if (lines.size() < 6 || lines[0] != "Estast\xEDsticas dos Registros:" || !lines[1].empty() ||
        lines[2] != "REGISTROS\tOK\tOBS\tERROS\t%ERRO\tTOTAL" || lines[3] != kRule ||
        lines[lines.size() - 2] != kRule) {
        return std::nullopt;
    }
    std::map<std::string, StatisticsRow> rows;
    for (std::size_t i = 4; i + 2 < lines.size(); ++i) {
        const std::vector<std::string> fields = SplitTabs(lines[i]);
        if (fields.empty() || fields[0].rfind("Registro ", 0) != 0) return std::nullopt;
        std::optional<StatisticsRow> row = ParseCounts(fields, 1);
        if (!row) return std::nullopt;
        // The key is what follows the nine characters of "Registro ", and a repeated code keeps
        // its last row.
        rows[fields[0].substr(9)] = *row;
    }
    const std::vector<std::string> total = SplitTabs(lines.back());
    // The total line has an empty second column, so its counts start at field 2 rather than 1.
    if (total.size() < 2 || total[0] != "Total" || !total[1].empty()) return std::nullopt;
    std::optional<StatisticsRow> row = ParseCounts(total, 2);
    if (!row) return std::nullopt;
    rows["Total"] = *row;
    return rows;
}

std::string WriteFailedMessage(const fs::path& file) { return kWriteFailedPrefix + file.string(); }

}  // namespace robustness
