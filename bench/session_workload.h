// The two timed workloads of one item count: a full generation session, and
// its floor, the appends that any writer keeping every accepted line on
// disk as soon as its call returns has to make.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "process_probe.h"

namespace bench {

// The eight arguments of Registro5020 for one item. All are already in the
// form the library writes them (no character it removes), so the line the
// library writes is their plain concatenation.
struct ItemFields {
    std::string description, ncm, item_code, gtin, unit, output_value, imported_value, coefficient;
};

// Items cycle through the NCM codes of the real table, so every item is valid.
class ItemSource {
  public:
    explicit ItemSource(std::vector<std::string> ncm_codes);
    // Overwrites fields in place, so a loop reuses the same buffers.
    void Fill(std::size_t index, ItemFields& fields) const;
    std::size_t CodeCount() const { return ncm_codes_.size(); }

  private:
    std::vector<std::string> ncm_codes_;
};

// The FCI line of an item, without its CR LF.
void BuildItemLine(const ItemFields& fields, std::string& line);

// The eight-digit codes of the data lines of an ncm.res file.
std::vector<std::string> ReadNcmCodes(const std::filesystem::path& ncm_file);

// Inicia_FCI, 0000 to 0990, 5001, the items, 5990, 9001 to 9999 and
// Finaliza_FCI, timed from the first call to the last. output_dir must be
// empty. Throws std::runtime_error when a call fails or the files written
// are not the expected ones, so that no broken run is ever timed.
Elapsed RunSession(const ItemSource& items, std::size_t count, const std::filesystem::path& reference_dir,
                   const std::filesystem::path& output_dir);

// How the floor appends one line.
enum class FloorCalls {
    Stdio,  // fopen "ab", fwrite, fflush, fclose: shown for comparison
    Bare,   // open O_APPEND, write, close: the least the write rule allows
    // Bare plus one stat of ncm.res: the least that an NCM lookup which sees
    // every change of the table can add. The session is held to this.
    Limit,
};

// count appends of an item line of the same length to file, each opening
// the file for appending, writing the line and CR LF, and closing it again
// (every accepted line whole on disk before its writer returns); for Limit,
// with a stat of ncm_file per line.
Elapsed RunFloor(const ItemSource& items, std::size_t count, const std::filesystem::path& file,
                 FloorCalls calls, const std::filesystem::path& ncm_file = {});

}  // namespace bench
