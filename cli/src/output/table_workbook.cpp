#include "output/table_workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

#include "input/archive/zip_archive.h"
#include "input/workbook/workbook_reader.h"
#include "language/translation.h"
#include "platform/cli_platform.h"
#include "terminal/terminal_text.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// libxlsxwriter tells its own faults on the standard error stream
// ("[ERROR][file.c:123]: text"); the calls that may are made through here,
// and what it said is kept, its lines without their prefix, for the
// program's message.
template <typename Call>
void Quietly(std::string& said, Call call) {
    const std::string captured = platform::CaptureStandardError(call);
    std::size_t start = 0;
    while (start < captured.size()) {
        std::size_t end = captured.find('\n', start);
        if (end == std::string::npos) end = captured.size();
        std::string_view line(captured.data() + start, end - start);
        if (const std::size_t colon = line.find("]: ");
            line.starts_with("[") && colon != std::string_view::npos)
            line.remove_prefix(colon + 3);
        if (!line.empty() && said.size() < 1024) said += (said.empty() ? "" : "; ") + OnOneLine(line);
        start = end + 1;
    }
}

// The rows each sheet of the written file holds, counted by their end tags
// ("</row>"), or nothing when the file cannot be read back. libxlsxwriter
// keeps a sheet's rows in a scratch file until the workbook is closed, and a
// write to it that fails (a full disk) is lost without a word: the file it
// then makes is whole as a ZIP but short of rows. Counting them back is the
// one way to know that what is reported written is all there.
std::optional<std::vector<std::uint64_t>> RowsWritten(const fs::path& file, std::size_t sheets) {
    auto opened = ZipArchive::Open(file, WorkbookZipRules());
    if (std::holds_alternative<Failure>(opened)) return std::nullopt;
    ZipArchive& zip = *std::get<std::unique_ptr<ZipArchive>>(opened);
    std::vector<std::uint64_t> rows;
    for (std::size_t sheet = 1; sheet <= sheets; ++sheet) {
        constexpr std::string_view kRowEnd = "</row>";
        std::uint64_t count = 0;
        std::string carried;  // the end of the last piece, where a tag may start
        auto read =
            zip.Read("xl/worksheets/sheet" + std::to_string(sheet) + ".xml",
                     [&](std::string_view piece) -> OrFailure<bool> {
                         carried.append(piece);
                         for (std::size_t at = 0; (at = carried.find(kRowEnd, at)) != std::string::npos;
                              at += kRowEnd.size())
                             ++count;
                         carried.erase(0, carried.size() - std::min(carried.size(), kRowEnd.size() - 1));
                         return true;
                     });
        if (std::holds_alternative<Failure>(read)) return std::nullopt;
        rows.push_back(count);
    }
    return rows;
}

}  // namespace

struct TableWorkbook::State {
    lxw_workbook* workbook = nullptr;
    std::vector<lxw_worksheet*> sheets;
    std::vector<lxw_row_t> next_row;
    lxw_format* header = nullptr;
    lxw_format* text = nullptr;
    std::map<int, lxw_format*> numbers;  // by decimals
    std::string temporary_folder;
    bool failed = false;
    std::string said;  // what libxlsxwriter said of its faults
    fs::path file;
};

TableWorkbook::TableWorkbook(std::unique_ptr<State> state) : state_(std::move(state)) {}

TableWorkbook::~TableWorkbook() {
    if (state_->workbook != nullptr) {
        // Not closed by Close: a failed run, whose staging folder goes.
        Quietly(state_->said, [this] { workbook_close(state_->workbook); });
    }
}

OrFailure<std::unique_ptr<TableWorkbook>> TableWorkbook::Create(const fs::path& file) {
    auto state = std::make_unique<State>();
    std::error_code error;
    state->file = file;
    state->temporary_folder = fs::temp_directory_path(error).string();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = state->temporary_folder.empty() ? nullptr : state->temporary_folder.data();
    options.use_zip64 = LXW_TRUE;
    Quietly(state->said, [&] { state->workbook = workbook_new_opt(file.string().c_str(), &options); });
    if (state->workbook == nullptr) return Failure{Fill(Tr("{1}: cannot be written"), {file.string()})};
    state->header = workbook_add_format(state->workbook);
    format_set_bold(state->header);
    state->text = workbook_add_format(state->workbook);
    format_set_num_format(state->text, "@");
    return std::unique_ptr<TableWorkbook>(new TableWorkbook(std::move(state)));
}

std::size_t TableWorkbook::AddSheet(const std::string& name, const std::vector<std::string>& headers) {
    lxw_worksheet* sheet = nullptr;
    Quietly(state_->said, [&] { sheet = workbook_add_worksheet(state_->workbook, name.c_str()); });
    if (sheet == nullptr) state_->failed = true;
    state_->sheets.push_back(sheet);
    state_->next_row.push_back(1);
    if (sheet != nullptr) {
        for (std::size_t c = 0; c < headers.size(); ++c) {
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), headers[c].c_str(), state_->header);
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), 16, nullptr);
        }
        worksheet_freeze_panes(sheet, 1, 0);
    }
    return state_->sheets.size() - 1;
}

void TableWorkbook::AddRow(std::size_t sheet_number, const std::vector<TableCell>& cells) {
    lxw_worksheet* sheet = state_->sheets.at(sheet_number);
    if (sheet == nullptr) return;
    const lxw_row_t row = state_->next_row[sheet_number]++;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const TableCell& cell = cells[c];
        const auto column = static_cast<lxw_col_t>(c);
        lxw_error written = LXW_NO_ERROR;
        if (cell.number) {
            lxw_format*& format = state_->numbers[cell.decimals];
            if (format == nullptr) {
                format = workbook_add_format(state_->workbook);
                std::string pattern = "#,##0";
                if (cell.decimals > 0)
                    pattern += "." + std::string(static_cast<std::size_t>(cell.decimals), '0');
                format_set_num_format(format, pattern.c_str());
            }
            // For display only: the value was computed exactly, and a double
            // shows its decimals right.
            const double value = static_cast<double>(cell.number->Rounded(cell.decimals).scaled()) /
                                 static_cast<double>(coefficient::Decimal::kScale);
            written = worksheet_write_number(sheet, row, column, value, format);
        } else if (!cell.text.empty()) {
            written = worksheet_write_string(sheet, row, column, cell.text.c_str(), state_->text);
        }
        if (written != LXW_NO_ERROR) state_->failed = true;
    }
}

OrFailure<bool> TableWorkbook::Close() {
    lxw_error closed = LXW_NO_ERROR;
    Quietly(state_->said, [this, &closed] { closed = workbook_close(state_->workbook); });
    state_->workbook = nullptr;
    if (closed != LXW_NO_ERROR || state_->failed) {
        std::string why = closed != LXW_NO_ERROR ? lxw_strerror(closed) : Tr("a cell could not be written");
        if (!state_->said.empty()) why += " (" + state_->said + ")";
        return Failure{Fill(Tr("the workbook cannot be written: {1}"), {why})};
    }
    const auto rows = RowsWritten(state_->file, state_->sheets.size());
    if (!rows || !std::equal(rows->begin(), rows->end(), state_->next_row.begin(), state_->next_row.end(),
                             [](std::uint64_t read, lxw_row_t written) { return read == written; }))
        return Failure{
            Fill(Tr("the workbook cannot be written: {1}"),
                 {Tr("it came out shorter than what was written into it (the disk may be full)")})};
    return true;
}

}  // namespace corvella::cli
