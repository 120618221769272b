// What the readers of the two workbook formats share, inside the input
// stage only.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "input/workbook/workbook_reader.h"
#include "input/workbook/xml_stream.h"

namespace corvella::cli {

// What a cell's number format shows its number as.
enum class Shown { Plain, Percent, Date };
// For a format code ("0.00%", "dd/mm/yyyy", "[h]:mm", "#,##0.00"): text in
// quotes, escaped characters and colours or conditions in brackets do not
// count.
Shown ShownBy(std::string_view code);

// Parses a member of the archive with handler; failures name the file and
// the member.
OrFailure<bool> ParseMember(ZipArchive& archive, const std::filesystem::path& file, std::string_view member,
                            XmlHandler& handler);

// The sheet `wanted` names (a name, or a number from 1; the first when
// empty) among names; a failure listing the sheets when there is none.
OrFailure<SheetChoice> ChooseSheet(const std::filesystem::path& file, const std::vector<std::string>& names,
                                   const std::string& wanted);

OrFailure<SheetChoice> ReadSpreadsheetXml(const std::filesystem::path& file, const std::string& sheet,
                                          CellSink& sink);
OrFailure<SheetChoice> ReadXlsx(ZipArchive& archive, const std::filesystem::path& file,
                                const std::string& sheet, CellSink& sink);
// content: parses the document's content (content.xml of the archive, or
// the flat document itself) with a handler.
using ParseContent = std::function<OrFailure<bool>(XmlHandler& handler)>;
OrFailure<SheetChoice> ReadOds(const ParseContent& content, const std::filesystem::path& file,
                               const std::string& sheet, CellSink& sink);

// Parses a whole XML file with handler, piece by piece; failures name it.
OrFailure<bool> ParseFile(const std::filesystem::path& file, XmlHandler& handler);

}  // namespace corvella::cli
