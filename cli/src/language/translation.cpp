/*
 * Chooses a catalog once and serves messages from it. SetUpTranslation opens either the system's
 * gettext or an embedded catalog and records the result in g_translated; until that succeeds, Tr
 * returns its argument unchanged. Both branches supply a Lookup with the same contract, so Tr does
 * not depend on which was built. Fill and Count then put values into the looked-up text.
 */
#include "language/translation.h"

#include <string>

#include "language/message_catalog.h"
#include "platform/cli_platform.h"

#if CORVELLA_SYSTEM_GETTEXT
#include <libintl.h>

#include <clocale>
#endif

namespace corvella::cli {

namespace {

bool g_translated = false;

#if CORVELLA_SYSTEM_GETTEXT

constexpr const char* kDomain = "corvella";

// The system's gettext, reading the .mo installed beside the program.
bool OpenSystemCatalog() {
    // Only the messages follow the locale: numbers, character classes and
    // everything else keep the C library's defaults.
    if (std::setlocale(LC_MESSAGES, "") == nullptr) return false;
    const std::string folder = platform::CatalogFolder().string();
    bindtextdomain(kDomain, folder.c_str());
    // gettext would otherwise convert to the character set of LC_CTYPE, which is left at its
    // default here, and accented letters would be lost.
    bind_textdomain_codeset(kDomain, "UTF-8");
    // The empty message gives the catalog's header: none, no catalog.
    return *dgettext(kDomain, "") != '\0';
}

const char* Lookup(const char* message) { return dgettext(kDomain, message); }

#else

const MessageCatalog* g_catalog = nullptr;

// "pt_BR.UTF-8", "pt-PT", "pt" all read the Portuguese catalog.
const EmbeddedCatalog* CatalogFor(std::string_view locale) {
    // Without any of these characters find_first_of gives npos, and the whole locale is taken as
    // the language.
    const std::string_view language = locale.substr(0, locale.find_first_of("_-.@"));
    for (std::size_t i = 0; i < kEmbeddedCatalogCount; ++i) {
        const std::string_view catalog = kEmbeddedCatalogs[i].language;
        if (catalog.substr(0, catalog.find('_')) == language) return &kEmbeddedCatalogs[i];
    }
    return nullptr;
}

bool OpenEmbeddedCatalog() {
    const EmbeddedCatalog* embedded = CatalogFor(platform::UserLanguage());
    if (embedded == nullptr) return false;
    // Built on the first call that gets here and kept until the program ends, so g_catalog and the
    // pointers Tr returns stay valid.
    static const MessageCatalog catalog(
        std::string_view(reinterpret_cast<const char*>(embedded->bytes), embedded->size));
    g_catalog = &catalog;
    return catalog.size() > 0;
}

const char* Lookup(const char* message) {
    if (g_catalog == nullptr) return message;
    const char* translation = g_catalog->Find(message);
    return translation != nullptr ? translation : message;
}

#endif

}  // namespace

void SetUpTranslation() {
#if CORVELLA_SYSTEM_GETTEXT
    g_translated = OpenSystemCatalog();
#else
    g_translated = OpenEmbeddedCatalog();
#endif
}

const char* Tr(const char* message) {
    // The empty message is the key of the catalog's header, which must not be shown as a
    // translation.
    if (!g_translated || *message == '\0') return message;
    return Lookup(message);
}

// Any opened catalog sets this flag, so the answer holds only while Portuguese is the sole
// translation; Count's dots depend on it too.
bool InPortuguese() { return g_translated; }

std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string filled;
    filled.reserve(pattern.size() + 32);
    for (std::size_t at = 0; at < pattern.size();) {
        const std::size_t open = pattern.find('{', at);
        if (open == std::string_view::npos) {
            filled += pattern.substr(at);
            break;
        }
        filled += pattern.substr(at, open - at);
        const std::size_t close = pattern.find('}', open);
        std::size_t number = 0;
        bool digits = close != std::string_view::npos && close > open + 1;
        for (std::size_t i = open + 1; digits && i < close; ++i) {
            digits = pattern[i] >= '0' && pattern[i] <= '9';
            number = number * 10 + static_cast<std::size_t>(pattern[i] - '0');
        }
        // Covers "{x}", "{}", "{0}", an unclosed brace and a number beyond the values. Only the
        // brace is consumed, so a placeholder later in the text is still found.
        if (!digits || number == 0 || number > values.size()) {
            filled += '{';  // not a placeholder: kept as written
            at = open + 1;
            continue;
        }
        // Values are appended without being scanned, so a file name containing "{1}" stays as it
        // is. "{2}: {1}" with "a" and "b" gives "b: a".
        filled += *(values.begin() + (number - 1));
        at = close + 1;
    }
    return filled;
}

std::string Count(std::size_t count) {
    std::string digits = std::to_string(count);
    if (!InPortuguese()) return digits;
    // Going from the right keeps the remaining positions valid: 1234567 becomes 1234.567, then
    // 1.234.567. Stopping at 3 avoids a leading dot, as in 100.000.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, '.');
    return digits;
}

}  // namespace corvella::cli
