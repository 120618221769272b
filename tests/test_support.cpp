/*
 * Backs the library tests with file helpers and a per-test fixture. SetUp builds a fresh temporary
 * tree, writes the reference files and registers Capture, so that messages collect in messages_. A
 * test then calls Start to open the session, and TearDown closes it and deletes the tree.
 */
#include "test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace corvella_test {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void WriteFile(const fs::path& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

std::vector<std::string> ReadLines(const fs::path& path) {
    const std::string contents = ReadFile(path);
    std::vector<std::string> lines;
    if (contents == "<missing>") return lines;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find("\r\n", start);
        if (end == std::string::npos) {
            // An unterminated tail is marked so that comparisons notice it: "a\r\nb" gives "a" and
            // "b<no CR LF>".
            lines.push_back(contents.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(contents.substr(start, end - start));
        // After a final CR LF, start equals the size, so no empty last line is added.
        start = end + 2;
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += line + "\r\n";
    return joined;
}

char ExpectedDecimalSeparator() {
    const char* value = std::getenv("CORVELLA_EXPECTED_DECIMAL_SEPARATOR");
    return value != nullptr && value[0] != '\0' ? value[0] : '\0';
}

void CORVELLA_CALL LibraryTest::Capture(const char* text, void* context) {
    static_cast<LibraryTest*>(context)->messages_.emplace_back(text);
}

void LibraryTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "corvella-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern must be writable and holds the real path
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    output_dir_ = root_ / "out";
    input_dir_ = root_ / "in";
    fs::create_directories(output_dir_);
    fs::create_directories(input_dir_);
    WriteFile(input_dir_ / "cfop.res", "CODIGO;DESCRICAO\r\n5301;Prestacao\r\n1101;Compra\r\n");
    WriteFile(input_dir_ / "municipio.res", "CODIGO;MUNICIPIO;UF\r\n1100205;Porto Velho;RO\r\n");
    WriteFile(input_dir_ / "ncm.res", kFixtureNcm);
    WriteFile(input_dir_ / "pais.res", "CODIGO;DESCRICAO\r\n1058;BRASIL\r\n 132;AFEGANISTAO\r\n");
    Define_Mensagens_FCI(&LibraryTest::Capture, this);
}

void LibraryTest::TearDown() {
    Finaliza_FCI();
    // Unregistered after Finaliza_FCI, while this object still exists, so the library keeps no
    // pointer to a destroyed fixture.
    Define_Mensagens_FCI(nullptr, nullptr);
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing.
    fs::remove_all(root_, ignored);
}

void LibraryTest::Start() {
    ASSERT_EQ(Inicia_FCI(OutputDir().c_str(), InputDir().c_str()), 0);
    // messages_.front() is evaluated only when the assertion fails, so the vector is not empty
    // there.
    ASSERT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace corvella_test
