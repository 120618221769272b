// The readers of the workbook formats, each handing the chosen sheet's
// cells to a sink; workbook_reader.cpp chooses among them by what the file
// is.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "input/workbook/workbook_parts.h"

namespace corvella::cli {

OrFailure<SheetChoice> ReadSpreadsheetXml(const std::filesystem::path& file, const std::string& sheet,
                                          CellSink& sink);
OrFailure<SheetChoice> ReadXlsx(ZipArchive& archive, const std::filesystem::path& file,
                                const std::string& sheet, CellSink& sink);
// content: parses the document's content (content.xml of the archive, or
// the flat document itself) with a handler.
using ParseContent = std::function<OrFailure<bool>(XmlHandler& handler)>;
OrFailure<SheetChoice> ReadOds(const ParseContent& content, const std::filesystem::path& file,
                               const std::string& sheet, CellSink& sink);

}  // namespace corvella::cli
