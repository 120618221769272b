// A Windows host of corvella.dll: loads it with LoadLibrary, binds every
// export by name, routes the library's messages to a collector (so that no
// message box can ever open), writes a complete FCI file and a session with
// a rejected record, and compares FCI.txt, erro.txt and log.txt byte for byte.
//
// It also tries the library's integrity on Windows: a second process on a
// locked output folder, a relative folder while the current directory
// moves, writers on several threads, and (given a folder on a small disk)
// lines cut short by a full disk.
//
// Usage: corvella_host_check [DLL] [DECIMAL_SEPARATOR] [SMALL_DISK_FOLDER]
//   DLL defaults to corvella.dll (found next to the program); the separator
//   is the one the user's regional settings give (default ","); the folder,
//   when given, is an empty folder on a disk with a few kilobytes free.
//   corvella_host_check --probe DLL OUTPUT INPUT starts one session there
//   and exits 10 when it was refused as in use, 0 when it opened.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "corvella_api.h"

namespace {

// ---- Checks -------------------------------------------------------------

int g_passed = 0;
// Decides the exit code of main(). Neither counter is synchronised, so Check() must be called from
// the main thread only; CheckThreads() gathers its workers' results first for that reason.
int g_failed = 0;

// Records one result and carries on, so a single run reports every failed check it reaches.
// Callers build the text of what before the call, even when the check passes.
void Check(bool ok, const std::string& what) {
    if (ok) {
        ++g_passed;
        return;
    }
    ++g_failed;
    std::printf("FAIL: %s\n", what.c_str());
}

// Shows bytes the way a C string literal would, so CR, tabs and 1252 letters
// are visible in a failure report.
std::string Visible(const std::string& text) {
    std::string shown;
    // The loop variable is unsigned so that letters above 127 keep their value: 0xED prints as
    // \xED, where a signed char would be widened to FFFFFFED.
    for (unsigned char c : text) {
        if (c == '\t') {
            shown += "\\t";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c < 32 || c > 126) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

// Counts as one check. On a mismatch it reports the offset of the first differing byte and an
// excerpt of both texts made readable by Visible().
void CheckText(const std::string& actual, const std::string& expected, const std::string& what) {
    if (actual == expected) {
        Check(true, what);
        return;
    }
    // If one text is a prefix of the other, the scan stops at the shorter length, so at is then
    // the size of the shorter text.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    // The excerpt starts up to 40 bytes before the difference. A difference at byte 100 shows
    // bytes 60 to 179, one at byte 25 starts at 0. Since from never exceeds at, it lies within
    // both strings and substr() cannot throw.
    const std::size_t from = at < 40 ? 0 : at - 40;
    Check(false, what + " differs at byte " + std::to_string(at) + "\n  expected: ..." +
                     Visible(expected.substr(from, 120)) + "\n  actual:   ..." +
                     Visible(actual.substr(from, 120)));
}

// ---- Files --------------------------------------------------------------

bool FileExists(const std::string& path) {
    // A directory of that name does not count as a file, and a path that cannot be queried counts
    // as absent.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A file that cannot be opened gives an empty string, so a missing output file shows up as a
// difference in CheckText(). Inside this namespace the name hides the Win32 function ReadFile.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& contents) {
    // Binary mode stops the stream from turning the \n of each CR LF into a second CR LF pair. The
    // temporary stream closes the file at the end of the statement.
    std::ofstream(path, std::ios::binary) << contents;
}

// Every output file is Windows-1252 text in CR LF lines.
std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// input and output are subfolders of root, which CheckRelativeFolders() relies on when it opens a
// session on "in" and "out".
struct WorkDirectories {
    std::string root, input, output;
};

// Declared ahead of its definition because CreateWorkDirectories() clears leftovers with it first.
void RemoveWorkDirectories(const WorkDirectories& dirs);

// Builds a folder tree named after the process id, so that two runs at the same time do not share
// files. Clean folders matter: RunWorkedExample() expects no erro.txt, and replaced files are
// reported there.
WorkDirectories CreateWorkDirectories() {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    WorkDirectories dirs;
    // GetTempPathA returns a path that ends in a backslash, so none is added here.
    dirs.root = std::string(temp) + "corvella-host-" + std::to_string(GetCurrentProcessId());
    dirs.input = dirs.root + "\\in";
    dirs.output = dirs.root + "\\out";
    // What a run that died with the same process id left behind.
    RemoveWorkDirectories(dirs);
    // The root comes first because CreateDirectoryA does not create missing parent folders.
    for (const std::string* dir : {&dirs.root, &dirs.input, &dirs.output}) {
        CreateDirectoryA(dir->c_str(), nullptr);
    }
    return dirs;
}

// RemoveWorkDirectories() deletes by these two lists. A file written under another name would stay
// behind and keep its folder from being removed.
const char* const kOutputFiles[] = {"FCI.txt", "erro.txt", "log.txt"};
const char* const kReferenceFiles[] = {"cfop.res", "municipio.res", "ncm.res", "pais.res"};

// Supplies the tables the sessions look up. ncm.res holds the codes of kItemList without their
// dots and leaves out 84073499, which RunWorkedExample() uses as an unknown code.
void WriteReferenceFiles(const WorkDirectories& dirs) {
    WriteFile(dirs.input + "\\cfop.res", CrLfLines({"CODIGO;DESCRICAO", "5101;Venda"}));
    WriteFile(dirs.input + "\\municipio.res", CrLfLines({"CODIGO;MUNICIPIO;UF", "2927408;Salvador;BA"}));
    WriteFile(dirs.input + "\\ncm.res",
              CrLfLines({"CODIGO;DESCRICAO", "84073490;Motores", "85181020;Microfones", "94036000;Moveis"}));
    WriteFile(dirs.input + "\\pais.res", CrLfLines({"CODIGO;DESCRICAO", "1058;BRASIL"}));
}

void RemoveWorkDirectories(const WorkDirectories& dirs) {
    // Files go before folders, and the subfolders before the root, because RemoveDirectoryA
    // removes only empty directories. Missing files are simply passed over.
    for (const char* name : kOutputFiles) DeleteFileA((dirs.output + "\\" + name).c_str());
    for (const char* name : kReferenceFiles) DeleteFileA((dirs.input + "\\" + name).c_str());
    for (const std::string* dir : {&dirs.output, &dirs.input, &dirs.root}) {
        RemoveDirectoryA(dir->c_str());
    }
}

// ---- Messages -----------------------------------------------------------

void CORVELLA_CALL CollectMessage(const char* text, void* context) {
    // context must be the address of a std::vector<std::string>, since the cast from void* cannot
    // check it. That vector has to outlive the calls into the library. The text is copied into a
    // new string.
    static_cast<std::vector<std::string>*>(context)->emplace_back(text != nullptr ? text : "");
}

// ---- Expected contents ----------------------------------------------------

constexpr int kItems = 3;
// The parentheses matter: with braces the initializer-list constructor would be chosen and give
// the two characters "5-".
const std::string kRule(53, '-');
const std::string kCnpj = "58297038000239";
const std::string kCompany = "Corvella Teste Ltda";

// One call of Registro5020 together with its result: the first eight members are the arguments in
// order, and line is what must appear in FCI.txt. For the first item 8407.34.90 becomes 84073490
// and 9.123,45 becomes 9123,45.
struct Item {
    const char *description, *ncm, *code, *gtin, *unit, *outputValue, *importedValue, *coefficient;
    const char* line;  // the 5020 line the library writes for it
};

// Values as a host would pass them: dotted NCM codes and thousands points
// that the numeric fields drop, an empty GTIN and 1252 letters.
const Item kItemList[kItems] = {
    {"Motor de pist\xE3o", "8407.34.90", "MOT-001", "", "UN", "9.123,45", "4567,89", "50,07",
     "|5020|Motor de pist\xE3o|84073490|MOT-001||UN|9123,45|4567,89|50,07|"},
    {"Microfone", "85181020", "MIC-7", "7891234567895", "PC", "120,00", "80,00", "66,67",
     "|5020|Microfone|85181020|MIC-7|7891234567895|PC|120,00|80,00|66,67|"},
    {"Cadeira de escrit\xF3rio", "94036000", "CAD-3", "", "UN", "450,00", "45,00", "10,00",
     "|5020|Cadeira de escrit\xF3rio|94036000|CAD-3||UN|450,00|45,00|10,00|"},
};

// The last column is ok + errors, and obs is left out of it. One accepted and one rejected record
// give 1, 0, 1, 50,00% and a total of 2.
std::string LogRow(const std::string& code, int ok, int obs, int errors, const std::string& percent) {
    return "Registro " + code + "\t" + std::to_string(ok) + "\t" + std::to_string(obs) + "\t" +
           std::to_string(errors) + "\t" + percent + "%\t" + std::to_string(ok + errors);
}

// Two tabs follow the word Total, unlike the single tab after the code in LogRow().
std::string LogTotal(int ok, int obs, int errors, const std::string& percent) {
    return "Total\t\t" + std::to_string(ok) + "\t" + std::to_string(obs) + "\t" + std::to_string(errors) +
           "\t" + percent + "%\t" + std::to_string(ok + errors);
}

// The lines carry no CR LF, because CrLfLines() adds it once the caller has appended its rows.
std::vector<std::string> LogHead() {
    return {"Estast\xEDsticas dos Registros:", "", "REGISTROS\tOK\tOBS\tERROS\t%ERRO\tTOTAL", kRule};
}

// Joins the parts with the regional separator, so "0", ',' and "00" give "0,00". whole is made a
// std::string first, since adding a char to a plain pointer would only move the pointer.
std::string Percent(const char* whole, char separator, const char* cents) {
    return std::string(whole) + separator + cents;
}

// Every count that depends on the items is derived from kItems. With 3 items, 5990 carries 5,
// because its block also holds 5001 and 5990 itself. 9999 carries 23: 4 lines in block 0, 5 in
// block 5 and 14 in block 9.
std::string ExpectedWorkedExampleFci() {
    std::vector<std::string> lines = {
        "|0000|" + kCnpj + "|" + kCompany + "|1.0|",
        "|0001|Texto padrao|",
        "|0010|" + kCnpj + "|" + kCompany + "|ISENTO|Rua A, 10|41720050|Salvador|BA|",
        "|0990|4|",
        "|5001|",
    };
    for (const Item& item : kItemList) lines.emplace_back(item.line);
    const std::vector<std::string> closing = {
        "|5990|" + std::to_string(kItems + 2) + "|",
        "|9001|",
        "|9900|0000|1|",
        "|9900|0001|1|",
        "|9900|0010|1|",
        "|9900|0990|1|",
        "|9900|5001|1|",
        "|9900|5020|" + std::to_string(kItems) + "|",
        "|9900|5990|1|",
        "|9900|9001|1|",
        "|9900|9900|11|",
        "|9900|9990|1|",
        "|9900|9999|1|",
        "|9990|14|",
        "|9999|" + std::to_string(kItems + 20) + "|",
    };
    lines.insert(lines.end(), closing.begin(), closing.end());
    return CrLfLines(lines);
}

// Only the log depends on the separator; the amounts in FCI.txt stay as the host passed them.
std::string ExpectedWorkedExampleLog(char separator) {
    const std::string none = Percent("0", separator, "00");
    std::vector<std::string> lines = LogHead();
    for (const char* code : {"0000", "0001", "0010", "0990", "5001"})
        lines.push_back(LogRow(code, 1, 0, 0, none));
    lines.push_back(LogRow("5020", kItems, 0, 0, none));
    lines.push_back(LogRow("5990", 1, 0, 0, none));
    lines.push_back(LogRow("9001", 1, 0, 0, none));
    lines.push_back(LogRow("9900", 10, 0, 0, none));  // the type lines, its own and the call
    lines.push_back(LogRow("9990", 1, 0, 0, none));
    lines.push_back(LogRow("9999", 1, 0, 0, none));
    lines.push_back(kRule);
    // With 3 items the total is 22: nine types counted once, 3 items and 10 for 9900. FCI.txt has
    // 23 lines, because its 9900 lines number eleven.
    lines.push_back(LogTotal(kItems + 19, 0, 0, none));
    return CrLfLines(lines);
}

// A log line of one field: tab, label padded to the record's width, tab,
// the value received, " -> " and the value written.
std::string FieldLog(const std::string& label, std::size_t width, const std::string& received,
                     const std::string& written) {
    // The label must not be longer than width, or the unsigned subtraction wraps to a huge count.
    // "CEP do Estabelecimento." has 23 characters, so a width of 38 adds 15 spaces.
    return "\t" + label + std::string(width - label.size(), ' ') + "\t" + received + " -> " + written;
}

// Holds the entry for the files replaced at the start and the entry for the rejected 0010. The
// corrected 0010 that follows adds nothing. Written values end in the field's bar, and the CEP
// loses its hyphen on the way.
std::string ExpectedRejectedSessionErrors() {
    const std::size_t width = 38;
    // Some literals are split after \xED because the next letter, d, is a hexadecimal digit and
    // would otherwise be read as part of the escape.
    return CrLfLines({
        // Start of the session: the two files left by the previous one.
        "",
        "",
        "\tObserva\xE7\xE3o do Registro:",
        "\t  \tO arquivo de FCI previamente existente foi substitu\xED"
        "do pelo novo arquivo gerado.",
        "\t  \tO arquivo de LOG previamente existente foi substitu\xED"
        "do pelo novo arquivo gerado.",
        // The 0010 record with the state ZZ.
        "",
        "REGISTRO 0010",
        FieldLog("CNPJ do contribuinte.", width, kCnpj, kCnpj + "|"),
        FieldLog("Raz\xE3o Social do Contribuinte", width, kCompany, kCompany + "|"),
        FieldLog("Inscri\xE7\xE3o Estadual", width, "ISENTO", "ISENTO|"),
        FieldLog("Endere\xE7o do Estabelecimento.", width, "Rua A, 10", "Rua A, 10|"),
        FieldLog("CEP do Estabelecimento.", width, "41720-050", "41720050|"),
        FieldLog("Munic\xEDpio do Estabelecimento.", width, "Salvador", "Salvador|"),
        FieldLog("Unidade da Federa\xE7\xE3o.", width, "ZZ", "ZZ|"),
        "",
        "\tErro(s) do Registro:",
        "\t  -7   Unidade da Federa\xE7\xE3o Inv\xE1lida : ZZ|",
    });
}

// Compared in full by CheckSessionGuard(), so the text and its spacing must match the library's
// message exactly.
const char kSessionGuardMessage[] =
    "-0   Fun\xE7\xE3o Inicia_FCI n\xE3o foi chamada antes de chamar uma fun\xE7\xE3o de registro";

// ---- Scenarios ------------------------------------------------------------

// One-byte results must come back as exactly 0 or 1 through the ABI.
void CheckValidators(const CorvellaApi& api) {
    // The calling convention is part of the pointer type, so these exports can be stored and
    // called through one table without a cast.
    struct Case {
        const char* name;
        uint8_t(CORVELLA_CALL* validator)(const char*);
        const char* argument;
        uint8_t expected;
    };
    // The pairs differ by little: the CNPJ and CPF cases change only the last digit, and the CEP
    // case drops one digit. "ba" shows that a state in lower case is accepted.
    const Case cases[] = {
        {"vCNPJ", api.vCNPJ, "58297038000239", 1},
        {"vCNPJ", api.vCNPJ, "58297038000238", 0},
        {"vCPF", api.vCPF, "52998224725", 1},
        {"vCPF", api.vCPF, "52998224724", 0},
        {"vUF", api.vUF, "ba", 1},
        {"vUF", api.vUF, "ZZ", 0},
        {"vCEP", api.vCEP, "41720050", 1},
        {"vCEP", api.vCEP, "4172005", 0},
        {"vCod_Leiaute", api.vCod_Leiaute, "1.0", 1},
    };
    for (const Case& c : cases) {
        // Widened to a number so that a result such as 255 is reported as 255 and fails, instead
        // of merely counting as true.
        const unsigned answer = c.validator(c.argument);
        Check(answer == c.expected, std::string(c.name) + "(\"" + c.argument + "\") gave " +
                                        std::to_string(answer) + ", expected " + std::to_string(c.expected));
    }
    // Takes two arguments, so it does not fit the table above.
    Check(api.vInscEst("ISENTO", "BA") == 1, "vInscEst accepts any registration");
    Check(api.Info_Versao() == 307, "Info_Versao is 307");
}

// Must be the first session in fresh folders. Its FCI.txt and log.txt stay on disk, because
// RunRejectedRecord() expects to replace them.
void RunWorkedExample(const CorvellaApi& api, const WorkDirectories& dirs, char separator) {
    Check(api.Inicia_FCI(dirs.output.c_str(), dirs.input.c_str()) == 0, "Inicia_FCI opens the session");
    // The lookup needs the open session; without one the same call answers 0, as
    // CheckSessionGuard() verifies. The codes are passed with the closing bar of a field.
    Check(api.vCOD_NCM("84073490|") == 1 && api.vCOD_NCM("84073499|") == 0,
          "vCOD_NCM looks codes up in ncm.res");
    // The elements of a braced list are evaluated from left to right, so the records are written
    // in this order. As arguments of an ordinary function call they would have no fixed order.
    const int results[] = {
        api.Registro0000(kCnpj.c_str(), kCompany.c_str(), "1.0"),
        api.Registro0001("Texto padrao"),
        api.Registro0010(kCnpj.c_str(), kCompany.c_str(), "ISENTO", "Rua A, 10", "41720-050", "Salvador",
                         "BA"),
        api.Registro0990(),
        api.Registro5001(),
    };
    int rejected = 0;
    for (int result : results) rejected += result != 0;
    for (const Item& item : kItemList) {
        rejected += api.Registro5020(item.description, item.ncm, item.code, item.gtin, item.unit,
                                     item.outputValue, item.importedValue, item.coefficient) != 0;
    }
    // These five writers share one type, which lets them form a list. Their order is the order of
    // the closing lines in FCI.txt.
    for (auto writer :
         {api.Registro5990, api.Registro9001, api.Registro9900, api.Registro9990, api.Registro9999}) {
        rejected += writer() != 0;
    }
    // The session is closed before the files are compared, so the three checks below see its final
    // output.
    api.Finaliza_FCI();
    Check(rejected == 0, "every record of the complete file is accepted");
    CheckText(ReadFile(dirs.output + "\\FCI.txt"), ExpectedWorkedExampleFci(),
              "FCI.txt of the complete file");
    Check(!FileExists(dirs.output + "\\erro.txt"), "no erro.txt when every record is accepted cleanly");
    CheckText(ReadFile(dirs.output + "\\log.txt"), ExpectedWorkedExampleLog(separator),
              "log.txt of the complete file");
}

// A second session in the same process: it replaces the files of the first,
// rejects a 0010 for its state and accepts the corrected one.
void RunRejectedRecord(const CorvellaApi& api, const WorkDirectories& dirs, char separator) {
    // Depends on RunWorkedExample() having left FCI.txt and log.txt but no erro.txt: the expected
    // errors name exactly those two replaced files.
    Check(api.Inicia_FCI(dirs.output.c_str(), dirs.input.c_str()) == 0, "a second session opens");
    // Everything but the state ZZ is valid, so the record fails for a single reason and erro.txt
    // lists one error.
    Check(api.Registro0010(kCnpj.c_str(), kCompany.c_str(), "ISENTO", "Rua A, 10", "41720-050", "Salvador",
                           "ZZ") == -1,
          "Registro0010 with UF ZZ is rejected");
    Check(api.Registro0010(kCnpj.c_str(), kCompany.c_str(), "ISENTO", "Rua A, 10", "41720-050", "Salvador",
                           "BA") == 0,
          "Registro0010 after a rejected one is accepted");
    api.Finaliza_FCI();
    // Only the corrected record is in the file; the rejected one left no line.
    CheckText(ReadFile(dirs.output + "\\FCI.txt"),
              CrLfLines({"|0010|" + kCnpj + "|" + kCompany + "|ISENTO|Rua A, 10|41720050|Salvador|BA|"}),
              "FCI.txt of the second session");
    CheckText(ReadFile(dirs.output + "\\erro.txt"), ExpectedRejectedSessionErrors(),
              "erro.txt with the replaced files and the rejected record");
    // One of two calls failed, so both the record's row and the total show 50 percent.
    const std::string half = Percent("50", separator, "00");
    std::vector<std::string> log = LogHead();
    log.push_back(LogRow("0010", 1, 0, 1, half));
    log.push_back(kRule);
    log.push_back(LogTotal(1, 0, 1, half));
    CheckText(ReadFile(dirs.output + "\\log.txt"), CrLfLines(log), "log.txt of the second session");
}

// Outside a session the guard speaks through the handler, never a box.
void CheckSessionGuard(const CorvellaApi& api, std::vector<std::string>& messages) {
    // Also looks back at the validators and both sessions, which used the same collector. front()
    // is read only when the vector is not empty.
    Check(messages.empty(), "the sessions showed no message (first: " +
                                (messages.empty() ? std::string() : Visible(messages.front())) + ")");
    messages.clear();
    // Must run after Finaliza_FCI. The lookup on the next line uses a code that was found while a
    // session was open, so the missing session is what makes it answer 0.
    Check(api.Registro0001("x") == -1, "a writer without a session answers -1");
    Check(api.vCOD_NCM("84073490|") == 0, "a table lookup without a session answers 0");
    Check(messages.size() == 2 && messages[0] == kSessionGuardMessage && messages[1] == kSessionGuardMessage,
          "the session guard's message reaches the handler once per call");
}

// ---- Integrity ----------------------------------------------------------------

const char kInUseMessage[] =
    "Erro. O diret\xF3rio de sa\xED"
    "da est\xE1 em uso por outra gera\xE7\xE3o do FCI. ";

// Splits at CR LF, the reverse of CrLfLines(). An unfinished last line is kept and marked:
// "a\r\nb" gives "a" and "b<no CR LF>". An empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start) + "<no CR LF>");
    return lines;
}

// Another process of this program in probe mode; its exit code.
DWORD RunProbe(const std::string& dll, const WorkDirectories& dirs) {
    // The path of the running program, so that the child is this same executable.
    char self[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // The quotes keep paths with spaces as single arguments. Together with the program name this
    // makes the five arguments that main() requires for probe mode.
    std::string command = "\"" + std::string(self) + "\" --probe \"" + dll + "\" \"" + dirs.output + "\" \"" +
                          dirs.input + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The command line parameter is a pointer to non-const characters, hence data() on a non-const
    // string. The child inherits the current directory, so a relative DLL path means the same file
    // there.
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        // 99 and 98 are outside the answers of Probe(), which are 0, 1 and 10, so a failure to
        // start or to read the exit code cannot pass for one of them.
        return 99;
    }
    // Waits at most two minutes. If the child is still running then, GetExitCodeProcess gives
    // STILL_ACTIVE (259), which matches no expected answer.
    WaitForSingleObject(process.hProcess, 120000);
    DWORD code = 98;
    GetExitCodeProcess(process.hProcess, &code);
    // CreateProcessA hands over a thread handle and a process handle, and both must be closed.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// Runs in the child process with a collector of its own, so its messages do not reach the parent's
// vector.
int Probe(const std::string& dll, const char* output, const char* input) {
    LoadedLibrary library = LoadCorvella(dll);
    if (library.module == nullptr || !library.missing.empty()) return 1;
    std::vector<std::string> messages;
    library.api.Define_Mensagens_FCI(CollectMessage, &messages);
    const int32_t result = library.api.Inicia_FCI(output, input);
    library.api.Finaliza_FCI();
    // Inicia_FCI answers 0 even when the folder is in use, so the refusal is recognised by its
    // message. rfind() from position 0 tests whether the message starts with the known text; what
    // follows may vary.
    if (result == 0 && messages.size() == 1 && messages[0].rfind(kInUseMessage, 0) == 0) return 10;
    // Exit code 0 requires a session that opened without a message. Everything else, including an
    // unexpected message, becomes 1.
    return result == 0 && messages.empty() ? 0 : 1;
}

// Starts the probe twice, once while this process holds the session and once after Finaliza_FCI.
// The first must end in 10 and the second in 0, which shows that the lock is both taken and
// released.
void CheckFolderLock(const CorvellaApi& api, const std::string& dll, const WorkDirectories& dirs,
                     std::vector<std::string>& messages) {
    Check(api.Inicia_FCI(dirs.output.c_str(), dirs.input.c_str()) == 0, "a session opens for the lock test");
    Check(api.Registro0001("Texto") == 0, "its first record is written");
    // Taken before the probe starts, as the reference for showing that the refused process left
    // the file alone.
    const std::string held = ReadFile(dirs.output + "\\FCI.txt");
    Check(RunProbe(dll, dirs) == 10, "a second process is refused the folder in use");
    CheckText(ReadFile(dirs.output + "\\FCI.txt"), held, "the refused process deleted nothing");
    api.Finaliza_FCI();
    Check(RunProbe(dll, dirs) == 0, "after Finaliza_FCI the folder is free for another process");
    Check(messages.empty(), "the lock test showed no message here");
    messages.clear();
}

// Opens the session on relative names and then moves the current directory. Both the output file
// and the NCM table must still be found where the names pointed when the session started.
void CheckRelativeFolders(const CorvellaApi& api, const WorkDirectories& dirs,
                          std::vector<std::string>& messages) {
    // The current directory belongs to the whole process, so it is saved here and restored before
    // the files are checked.
    char saved[MAX_PATH + 1] = {};
    GetCurrentDirectoryA(MAX_PATH, saved);
    SetCurrentDirectoryA(dirs.root.c_str());
    Check(api.Inicia_FCI("out", "in") == 0, "a session opens on relative folders");
    const std::string elsewhere = dirs.root + "\\elsewhere";
    CreateDirectoryA(elsewhere.c_str(), nullptr);
    SetCurrentDirectoryA(elsewhere.c_str());  // as a file dialog does
    Check(api.Registro0001("Texto") == 0, "a record after the current directory moved is written");
    Check(api.vCOD_NCM("84073490|") == 1, "the NCM table is still found where the session started");
    api.Finaliza_FCI();
    // Leaves the folder before it is removed below, because Windows does not remove a directory
    // that is some process's current directory.
    SetCurrentDirectoryA(saved);
    CheckText(ReadFile(dirs.output + "\\FCI.txt"), CrLfLines({"|0001|Texto|"}),
              "the record went to the folder the session started with");
    // Covers two ways of going astray: the relative "out" resolved again from the new directory,
    // and the file written directly into it.
    Check(!FileExists(elsewhere + "\\out\\FCI.txt") && !FileExists(elsewhere + "\\FCI.txt"),
          "nothing was written under the new current directory");
    // This folder lies under root and is unknown to RemoveWorkDirectories(), which could not
    // remove root while it exists.
    RemoveDirectoryA(elsewhere.c_str());
    Check(messages.empty(), "the relative-folder session showed no message");
    messages.clear();
}

// Four threads write 50 items each into one session, and the result must be 200 intact lines.
// Their order is not checked, since it depends on scheduling.
void CheckThreads(const CorvellaApi& api, const WorkDirectories& dirs) {
    constexpr int kThreads = 4, kItemsPerThread = 50;
    Check(api.Inicia_FCI(dirs.output.c_str(), dirs.input.c_str()) == 0, "a session opens for the threads");
    std::vector<std::thread> threads;
    // One counter per thread, so the threads need no lock among themselves. The vector is sized in
    // advance and never grows while they run.
    std::vector<int> refused(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads are running. api
        // and refused are references that stay valid until the joins below.
        threads.emplace_back([&api, &refused, t] {
            for (int i = 0; i < kItemsPerThread; ++i) {
                const std::string description = "Item " + std::to_string(t) + "-" + std::to_string(i);
                refused[t] += api.Registro5020(description.c_str(), "84073490", "C", "", "UN", "1,00", "0,50",
                                               "50,00") != 0;
            }
        });
    }
    // All threads are joined before the session is closed and before their counters are read.
    for (std::thread& thread : threads) thread.join();
    api.Finaliza_FCI();
    int total_refused = 0;
    for (int count : refused) total_refused += count;
    const std::vector<std::string> lines = Lines(ReadFile(dirs.output + "\\FCI.txt"));
    bool whole = true;
    // A whole line here has at most 47 characters, for example with "Item 3-49". Two lines run
    // together would therefore exceed the limit of 80, and a line broken in the middle would lack
    // the prefix or change the count.
    for (const std::string& line : lines)
        whole = whole && line.rfind("|5020|Item ", 0) == 0 && line.size() < 80;
    Check(total_refused == 0 && lines.size() == kThreads * kItemsPerThread && whole,
          "writers on four threads: every item one whole line (" + std::to_string(lines.size()) + " lines)");
}

// Items until the small disk is full: every line reported written is whole
// in the file, a refused line leaves no byte, and the register of types is
// appended whole or not at all.
void CheckFullDisk(const CorvellaApi& api, const WorkDirectories& dirs, const std::string& small,
                   std::vector<std::string>& messages) {
    Check(api.Inicia_FCI(small.c_str(), dirs.input.c_str()) == 0, "a session opens on the small disk");
    int written = 0, refused = 0;
    // Stops at the third refusal, so writing is also tried after the first one. The limit of 2000
    // ends the loop on a disk that does not fill up, and the check on refused then fails. The
    // conditional expression below selects which counter is increased.
    for (int i = 0; i < 2000 && refused < 3; ++i) {
        const std::string description = "Item " + std::to_string(i) + " parafuso sextavado de aco inoxidavel";
        (api.Registro5020(description.c_str(), "84073490", "COD", "7891234567895", "UN", "505,05", "5",
                          "0,99") == 0
             ? written
             : refused) += 1;
    }
    // Read while the session is still open, and kept as the reference for the attempt with
    // Registro9900.
    const std::string fci = ReadFile(small + "\\FCI.txt");
    Check(refused > 0, "the small disk filled up");
    // The size is tested first, because size() - 2 would wrap around for a shorter file.
    Check(fci.size() >= 2 && fci.compare(fci.size() - 2, 2, "\r\n") == 0, "FCI.txt ends with a whole line");
    // Lines() also counts an unfinished tail, so a partly written item would make the number too
    // high.
    Check(Lines(fci).size() == static_cast<std::size_t>(written),
          "FCI.txt holds exactly the " + std::to_string(written) + " lines reported written (has " +
              std::to_string(Lines(fci).size()) + ")");
    Check(api.Registro9900() == -1, "the register of types does not fit");
    CheckText(ReadFile(small + "\\FCI.txt"), fci, "a refused register leaves no byte");
    api.Finaliza_FCI();
    // Only the files are deleted; the folder was given by the user and stays. The messages are
    // dropped unchecked, since this scenario judges results and file contents.
    for (const char* name : kOutputFiles) DeleteFileA((small + "\\" + name).c_str());
    messages.clear();
}

}  // namespace

// Loads the library, registers the collector, runs the scenarios in an order they depend on, then
// cleans up. The exit code is 0 only when no check failed, and a library that cannot be fully
// bound ends the run with 1.
int main(int argc, char** argv) {
    // Handled before anything else, so that a probe works on the folders of its parent and creates
    // none of its own.
    if (argc == 5 && std::string(argv[1]) == "--probe") return Probe(argv[2], argv[3], argv[4]);
    const std::string dll = argc > 1 ? argv[1] : "corvella.dll";
    // Only the first character counts. An empty argument keeps the comma, which lets a caller name
    // the small disk folder without choosing a separator.
    const char separator = argc > 2 && argv[2][0] != '\0' ? argv[2][0] : ',';
    const std::string small_disk = argc > 3 ? argv[3] : "";

    LoadedLibrary library = LoadCorvella(dll);
    if (library.module == nullptr) {
        std::printf("FAIL: LoadLibrary(\"%s\") failed, error %lu\n", dll.c_str(), GetLastError());
        return 1;
    }
    for (const std::string& name : library.missing) std::printf("FAIL: export %s not found\n", name.c_str());
    // All missing names are printed before giving up, because the scenarios would call through
    // their null pointers.
    if (!library.missing.empty()) return 1;
    const CorvellaApi& api = library.api;

    // First of all, so that no call can reach the default message box.
    std::vector<std::string> messages;
    // The library is given the address of messages, so the vector has to live until the last call
    // into the DLL.
    api.Define_Mensagens_FCI(CollectMessage, &messages);

    const WorkDirectories dirs = CreateWorkDirectories();
    WriteReferenceFiles(dirs);
    // Runs before a session is opened, which shows that these validators do not need one.
    CheckValidators(api);
    RunWorkedExample(api, dirs, separator);
    RunRejectedRecord(api, dirs, separator);
    CheckSessionGuard(api, messages);
    // Drops the two guard messages, since CheckFolderLock() and CheckRelativeFolders() expect to
    // start with an empty collector.
    messages.clear();
    // CORVELLA_HOST_SKIP="lock,threads" leaves those checks out, to tell a
    // fault of the library from one of an emulated Windows.
    const char* skip_env = std::getenv("CORVELLA_HOST_SKIP");
    // An unset variable becomes an empty string, in which neither name is found, so both checks
    // run. The names are searched as substrings, and their order and separator do not matter.
    const std::string skip = skip_env != nullptr ? skip_env : "";
    if (skip.find("lock") == std::string::npos) CheckFolderLock(api, dll, dirs, messages);
    CheckRelativeFolders(api, dirs, messages);
    if (skip.find("threads") == std::string::npos) CheckThreads(api, dirs);
    if (!small_disk.empty()) CheckFullDisk(api, dirs, small_disk, messages);
    // Comes after the last session, so that the files in the output folder are no longer in use
    // when they are deleted.
    RemoveWorkDirectories(dirs);
    // The function pointers in api are invalid from here on, so no library call may follow.
    FreeLibrary(library.module);

    std::printf("corvella_host_check (%s, decimal '%c'): %d passed, %d failed\n", dll.c_str(), separator,
                g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
