// The build without libxlsxwriter: no workbook is written, and the run
// says so instead.
#include "language/translation.h"
#include "output/table_workbook.h"

namespace corvella::cli {

// Keeps the class linkable with no writer behind it: Create always returns a translated Failure,
// so a caller gets no object, and the other members do nothing or fail the same way.
struct TableWorkbook::State {};

bool TableWorkbook::Available() { return false; }

TableWorkbook::TableWorkbook(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined where State is a complete type, which deleting state_ requires.
TableWorkbook::~TableWorkbook() = default;

OrFailure<std::unique_ptr<TableWorkbook>> TableWorkbook::Create(const std::filesystem::path&) {
    return Failure{Tr("this build of corvella cannot write .xlsx workbooks")};
}

std::size_t TableWorkbook::AddSheet(const std::string&, const std::vector<std::string>&) { return 0; }
void TableWorkbook::AddRow(std::size_t, const std::vector<TableCell>&) {}
OrFailure<bool> TableWorkbook::Close() {
    return Failure{Tr("this build of corvella cannot write .xlsx workbooks")};
}

}  // namespace corvella::cli
