// The XML documents of --nfe, as accountants receive them: files, folders
// searched below (in name order, so that a run reads them the same way each
// time) and ZIP archives (their .xml members). Every document is handed
// over whole with the name that finds it ("notas.zip: 2026/08/nota1.xml").
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/or_failure.h"

namespace corvella::cli {

// What a file or an archive's member holds, by its name: the one place that
// tells an invoice from an archive.
enum class DocumentFile { Xml, Zip, Other };
DocumentFile KindOfDocumentFile(std::string_view name);

using EachDocument = std::function<OrFailure<bool>(const std::string& name, std::string_view bytes)>;

// What an archive held that was not read, to be counted in the summary.
struct ArchiveSkips {
    std::size_t nested_archives = 0;  // ZIP archives inside it
};

// The files under paths that hold documents: XML files and ZIP archives, a
// folder's in name order; a failure names a folder that cannot be read.
OrFailure<std::vector<std::string>> InvoiceFiles(const std::vector<std::string>& paths);

// Calls each(name, bytes) for every XML document in file (an XML file, or
// each .xml member of a ZIP archive); stops at the first failure (of
// reading, or each's own), which it answers.
OrFailure<ArchiveSkips> ForEachXmlDocument(const std::string& file, const EachDocument& each);

}  // namespace corvella::cli
