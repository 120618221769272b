// A gettext .mo catalog held in memory, for the systems whose C library has
// no gettext (Windows, WebAssembly): the program carries the catalogs that
// msgfmt compiled and looks messages up as gettext would.
#pragma once

#include <cstdint>
#include <string_view>

namespace corvella::cli {

class MessageCatalog {
  public:
    // An empty catalog when the bytes are not a whole .mo file of either
    // byte order: every lookup then finds nothing.
    explicit MessageCatalog(std::string_view mo_bytes);

    // The translation of message, or nullptr when there is none. Points
    // into the bytes given, which must outlive the catalog.
    const char* Find(std::string_view message) const;

    std::uint32_t size() const { return count_; }

  private:
    std::uint32_t Word(std::uint32_t offset) const;
    // The string of entry index in the table at table_offset, or an empty
    // view when the entry points outside the file.
    std::string_view Entry(std::uint32_t table_offset, std::uint32_t index) const;

    std::string_view bytes_;
    bool swapped_ = false;
    std::uint32_t count_ = 0;
    std::uint32_t originals_ = 0;
    std::uint32_t translations_ = 0;
};

// The catalogs compiled into the program (generated at build time from
// po/*.po); none where the system's gettext reads the installed ones.
struct EmbeddedCatalog {
    const char* language;  // "pt_BR"
    const unsigned char* bytes;
    std::size_t size;
};
extern const EmbeddedCatalog kEmbeddedCatalogs[];
extern const std::size_t kEmbeddedCatalogCount;

}  // namespace corvella::cli
