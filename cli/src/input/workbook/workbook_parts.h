// What the readers of the two workbook formats share, inside the input
// stage only.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/workbook/number_formats.h"
#include "input/workbook/workbook_reader.h"
#include "input/workbook/xml_stream.h"

namespace corvella::cli {

// The sheet choice of the readers that meet the sheets as they parse
// (OpenDocument, XML Spreadsheet 2003), in one pass: the wanted name, or
// its number from 1 (the first when empty). A name wins over a number ("2"
// is the sheet named 2 if one came before, else the second).
class SheetsAsTheyCome {
  public:
    explicit SheetsAsTheyCome(std::string wanted) : wanted_(std::move(wanted)) {}
    // At each sheet's start: true when it is the one to read.
    bool Next(std::string name);
    // Why the sheets cannot all be listed (too many, a name too long): the
    // reader stops with it.
    std::optional<std::string> Refusal() const;
    // After the pass: the sheet read, or the failure listing the sheets.
    OrFailure<SheetChoice> Choice(const std::filesystem::path& file) const;

  private:
    std::string wanted_;
    std::vector<std::string> names_;
    std::size_t chosen_ = 0;
};

// The number a --sheet gives ("2", "02"), when it is one: digits only,
// five at most.
std::optional<std::size_t> SheetNumber(const std::string& wanted);

// Why a workbook's list of sheets is refused: more sheets than a workbook
// has, or a name longer than any; nothing when it is not.
std::optional<std::string> SheetListRefusal(std::size_t sheets, std::size_t name_bytes);

// Parses a member of the archive with handler; failures name the file and
// the member.
OrFailure<bool> ParseMember(ZipArchive& archive, const std::filesystem::path& file, std::string_view member,
                            XmlHandler& handler);

// The sheet `wanted` names (a name, or a number from 1; the first when
// empty) among names; a failure listing the sheets when there is none.
OrFailure<SheetChoice> ChooseSheet(const std::filesystem::path& file, const std::vector<std::string>& names,
                                   const std::string& wanted);

// Parses a whole XML file with handler, piece by piece; failures name it.
OrFailure<bool> ParseFile(const std::filesystem::path& file, XmlHandler& handler);

}  // namespace corvella::cli
