// Reads a CSV file the way spreadsheets export it: a header row, ";" "," or
// tab between fields (whichever the header uses most, or the one Excel's
// "sep=;" first line names), fields in double quotes with "" for a quote
// inside, CR LF or LF line ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvella::cli {

struct CsvRow {
    std::size_t line = 0;  // 1-based line of the file where the row starts
    std::vector<std::string> fields;
};

struct CsvTable {
    char delimiter = ';';
    CsvRow header;
    std::vector<CsvRow> rows;  // rows whose fields are all blank are left out
};

struct CsvError {
    std::size_t line = 0;
    std::size_t column = 0;  // 1-based field number
    std::string message;
};

// Every row must have as many fields as the header.
std::variant<CsvTable, CsvError> ReadCsv(std::string_view text);

}  // namespace corvella::cli
