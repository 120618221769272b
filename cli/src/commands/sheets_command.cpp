#include "commands/sheets_command.h"

#include <cstdio>
#include <filesystem>

#include "input/input_file.h"
#include "input/workbook/workbook_reader.h"
#include "language/translation.h"
#include "output/exit_status.h"
#include "output/input_errors.h"
#include "terminal/terminal_text.h"

namespace corvella::cli {

namespace {

// Takes the cells of the sheet read and drops them: only the names count.
class NoCells : public CellSink {
  public:
    void Begin(const std::string&) override {}
    void Cell(const SheetCell&) override {}
    void End(bool) override {}
};

int Refuse(const std::string& message) { return ReportInputError(message); }

}  // namespace

int RunSheets(const SheetsOptions& options) {
    const std::filesystem::path file = options.file;
    auto head = FirstBytes(file, 4096);
    if (auto* failure = std::get_if<Failure>(&head)) return Refuse(failure->message);
    const WorkbookKind kind = DetectWorkbook(std::get<std::string>(head), file);
    if (kind == WorkbookKind::None)
        return Refuse(
            Fill(Tr("{1}: is not a workbook (.xlsx, .ods): a text file holds one table"), {file.string()}));
    NoCells sink;
    auto read = ReadWorkbook(file, kind, "", sink);
    if (const auto* failure = std::get_if<Failure>(&read)) return Refuse(failure->message);
    // One name a line: a name's own line breaks and control characters are
    // shown escaped, so that each line is one sheet.
    for (const std::string& name : std::get<SheetChoice>(read).all)
        std::printf("%s\n", OnOneLine(name).c_str());
    return kExitAccepted;
}

}  // namespace corvella::cli
