// The items CSV read through as generate reads it, for the fuzz targets of
// the readers that end in one (a CSV file, a workbook's sheet): its pieces
// checked to be UTF-8, its rows split and read as items.
#pragma once

#include <string>

#include "input/item_reader.h"
#include "reader_fuzzing.h"
#include "text/csv_reader.h"
#include "text/input_limits.h"
#include "text/text_stream.h"

namespace fuzzing {

// Rules checked: every piece is well-formed UTF-8; every row after the
// header has the header's fields (or fewer, when short rows are allowed),
// none longer than a line may be.
inline void ReadItemsThrough(corvella::cli::TextStream& stream, bool short_rows,
                             corvella::cli::DecimalMark mark) {
    using namespace corvella::cli;
    CsvStream csv([&stream](std::string& piece) {
        auto more = stream.Next(piece);
        if (std::holds_alternative<bool>(more) && std::get<bool>(more))
            Require(IsUtf8(piece), "every piece is UTF-8");
        return more;
    });
    if (short_rows) csv.AllowShortRows();
    auto header = csv.Header();
    if (!std::holds_alternative<CsvRow>(header)) return;
    const std::size_t width = std::get<CsvRow>(header).fields.size();
    const NcmCodes ncm_codes = {"84073490", "84818099"};
    ItemReader reader(mark, ncm_codes);
    ItemsResult result;
    if (!reader.ReadHeader(std::get<CsvRow>(header), result)) return;
    for (;;) {
        auto next = csv.Next();
        auto* row = std::get_if<std::optional<CsvRow>>(&next);
        if (row == nullptr || !*row) break;
        Require((*row)->fields.size() == width || (short_rows && (*row)->fields.size() < width),
                "a row has the header's fields, or fewer where short rows are allowed");
        std::size_t bytes_in_row = 0;
        for (const std::string& field : (*row)->fields) bytes_in_row += field.size();
        Require(bytes_in_row <= limits::kLineBytes, "no row is longer than a line may be");
        reader.ReadRow(**row, result);
        if (result.problems.size() > 1000) break;
    }
    reader.ReportUnresolved(result);
}

}  // namespace fuzzing
