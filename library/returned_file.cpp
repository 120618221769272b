// After the file is handed in: the returned file read item by item for the
// host (Le_Retorno_FCI), and the NF-e origin code of a coefficient
// (Origem_FCI). The rules themselves are in shared/fci_cycle.h, which the
// command line reads too.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "context.h"
#include "corvella.h"
#include "fci_cycle.h"
#include "platform.h"
#include "texts.h"
#include "utf16.h"

namespace corvella {

namespace {

static_assert(std::size(texts::kReturnedFaultPatterns) == cycle::kReturnedFaultKinds);
static_assert(std::size(texts::kReturnedFieldNames) == cycle::kItemFields);

std::string FaultMessage(const cycle::ReturnedFileFault& fault, const std::string& path) {
    static const cycle::ReturnedFaultWords words = [] {
        cycle::ReturnedFaultWords built{};
        std::copy(std::begin(texts::kReturnedFaultPatterns), std::end(texts::kReturnedFaultPatterns),
                  built.patterns.begin());
        std::copy(std::begin(texts::kReturnedFieldNames), std::end(texts::kReturnedFieldNames),
                  built.field_names.begin());
        return built;
    }();
    const std::string text = cycle::ReturnedFaultText(fault, words);
    if (fault.kind == cycle::ReturnedFault::NoItems) return text + platform::PathForMessage(path);
    return std::string(texts::kReturnedLinePrefix) + std::to_string(fault.line) + text;
}

std::int32_t ReadReturnedFile(const std::string& path, Corvella_ItemRetorno handler, void* context) {
    if (handler == nullptr) return -1;
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        ShowMessage(std::string(texts::kReturnedUnreadable) + platform::PathForMessage(path));
        return -1;
    }
    // Hosts take the library's texts in Windows-1252: a UTF-8 file's
    // fields are converted ('?' for what Windows-1252 lacks), its
    // byte-order mark left out.
    if (text::StartsAsUtf16(bytes)) {
        // Notepad's and Excel's "Unicode": read as what it is.
        text::Utf16Decoder decoder(bytes.starts_with(text::kUtf16LeBom));
        std::string utf8;
        if (!decoder.Feed(std::string_view(bytes).substr(2), utf8) || !decoder.Finish()) {
            ShowMessage(std::string(texts::kReturnedNotUtf16) + platform::PathForMessage(path));
            return -1;
        }
        bytes = std::move(utf8);
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    if (auto converted = platform::Utf8ToWindows1252(bytes)) bytes = std::move(*converted);
    const cycle::ReturnedFile file = cycle::ReadReturnedFile(bytes);
    if (file.fault) {
        ShowMessage(FaultMessage(*file.fault, path));
        return -1;
    }
    for (const cycle::ReturnedItem& item : file.items) {
        const auto& f = item.fields;
        handler(f[0].c_str(), f[1].c_str(), f[2].c_str(), f[3].c_str(), f[4].c_str(), f[5].c_str(),
                f[6].c_str(), f[7].c_str(), item.fci_number.c_str(), static_cast<std::int32_t>(item.line),
                context);
    }
    return 0;
}

}  // namespace

}  // namespace corvella

extern "C" {

CORVELLA_API int32_t CORVELLA_CALL Le_Retorno_FCI(const char* path, Corvella_ItemRetorno handler,
                                                  void* context) {
    return corvella::Serialized(int32_t{-1}, [&] {
        return corvella::ReadReturnedFile(path == nullptr ? std::string() : std::string(path), handler,
                                          context);
    });
}

CORVELLA_API int32_t CORVELLA_CALL Origem_FCI(const char* coefficient) {
    return corvella::Serialized(int32_t{-1}, [&] {
        const auto band = corvella::cycle::BandOfText(coefficient == nullptr ? std::string_view()
                                                                             : std::string_view(coefficient));
        return band ? int32_t{corvella::cycle::NfeOrigin(*band)} : int32_t{-1};
    });
}

}  // extern "C"
