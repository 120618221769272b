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

// Calls each(name, bytes) for every XML document under paths; stops at the
// first failure (of reading, or each's own), which it answers.
OrFailure<bool> ForEachXmlDocument(
    const std::vector<std::string>& paths,
    const std::function<OrFailure<bool>(const std::string& name, std::string_view bytes)>& each);

}  // namespace corvella::cli
