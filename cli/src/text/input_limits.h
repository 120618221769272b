// How much of anything the readers of outside input take: every file the
// command line (and the page, which runs the same readers) reads comes from
// other people and other programs, and a few hundred crafted bytes must not
// become gigabytes, hours or a crash. Each limit sits far above what a real
// items table, workbook or history holds and far below what hurts; past it
// the input is refused with a message naming the limit and the place.
// docs/cli.md lists them for users.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvella::cli::limits {

// ---- Text files --------------------------------------------------------------
// One line (a CSV row, a record of an FCI file): a row of item fields is a
// few hundred bytes; a header of many columns a few KB.
inline constexpr std::size_t kLineBytes = std::size_t{4} << 20;
// The text of one cell or field: Excel holds at most 32,767 characters in a
// cell, four bytes each at most in UTF-8.
inline constexpr std::size_t kCellBytes = 32'767 * 4;
// Files read whole (the company file, a returned or handed-in FCI file,
// the history of FCI numbers): an FCI file of a million items is about
// 180 MB; a history gets a line per number received, a few hundred
// thousand in a large company's decade (about 100 bytes each).
inline constexpr std::uintmax_t kCompanyFileBytes = std::uintmax_t{1} << 20;
inline constexpr std::uintmax_t kRecordFileBytes = std::uintmax_t{256} << 20;
inline constexpr std::uintmax_t kHistoryFileBytes = std::uintmax_t{64} << 20;
// The columns of the history's header: it has seven of its own, and a
// spreadsheet may add a few.
inline constexpr std::size_t kHistoryColumns = 64;

// The lines of an FCI file given to replay: a file of a million items has a
// million and a few lines.
inline constexpr std::size_t kRecordFileLines = 2'000'000;

// ---- Sheets ------------------------------------------------------------------
// Rows and columns of a sheet: what Excel itself holds (A1:XFD1048576).
inline constexpr std::size_t kSheetRows = 1'048'576;
inline constexpr std::size_t kSheetColumns = 16'384;
// The text of the cells of one row, together.
inline constexpr std::size_t kRowBytes = kLineBytes;
// What the repeats of an OpenDocument sheet (number-rows-repeated,
// number-columns-repeated, text:s) may make of a few bytes: the text and
// cells they expand to, counted together (a cell counts as at least one
// byte) over the whole sheet. A real sheet repeats a few identical rows; a
// bomb repeats one cell a billion times.
inline constexpr std::uint64_t kRepeatedBytes = std::uint64_t{64} << 20;

// The empty fields written between a row's cells in the CSV a sheet is
// made into, over the whole sheet: an item table pads a few empty cells a
// row; a lone cell far to the right of every row would make each line as
// wide as the sheet.
inline constexpr std::uint64_t kSheetPadding = std::uint64_t{64} << 20;

// The sheets of a workbook, and the bytes of a sheet's name (Excel's are at
// most 31 characters).
inline constexpr std::size_t kSheets = 4'096;
inline constexpr std::size_t kSheetNameBytes = 1'024;

// ---- Workbook containers and their XML -------------------------------------
// The shared strings of an .xlsx: their number and their text together.
inline constexpr std::size_t kSharedStrings = std::size_t{1} << 24;
inline constexpr std::uint64_t kSharedStringBytes = std::uint64_t{256} << 20;
// Nesting of XML elements: a sheet nests six or seven deep.
inline constexpr std::size_t kXmlDepth = 256;
// Members of a ZIP container: a workbook has a few dozen.
inline constexpr std::size_t kZipMembers = 65'536;
// Members of an archive of invoices: a year's invoices of a large company
// (the names and places of 1,000,000 members take about 100 MB, and their
// names no more than kZipNameTotalBytes).
inline constexpr std::size_t kInvoiceArchiveMembers = 1'000'000;
// All an archive of invoices may inflate to: past the free bytes, 100
// times the compressed bytes actually read (XML invoices compress 5 to 15
// times each, a bomb a thousand times).
inline constexpr std::uint64_t kInvoiceArchiveRatio = 100;
inline constexpr std::uint64_t kInvoiceArchiveFreeBytes = std::uint64_t{64} << 20;
// A member's name: a few dozen bytes in any real archive.
inline constexpr std::size_t kZipNameBytes = 1'024;
// The names of all the members of an archive together: a workbook's take a
// few KB, a year's invoices (1,000,000 names of about 60 bytes) 60 MB.
inline constexpr std::uint64_t kZipNameTotalBytes = std::uint64_t{64} << 20;
// What one member, and all the members read, may inflate to; and past
// kRatioFreeBytes no more than kInflateRatio times the compressed bytes
// actually read (spreadsheet XML compresses 10 to 100 times, a bomb far
// more).
inline constexpr std::uint64_t kMemberBytes = std::uint64_t{1} << 30;
inline constexpr std::uint64_t kInflatedBytes = std::uint64_t{2} << 30;
inline constexpr std::uint64_t kInflateRatio = 1000;
inline constexpr std::uint64_t kRatioFreeBytes = std::uint64_t{16} << 20;

// ---- Bills of materials -------------------------------------------------------
// A bill of materials expanded to the bought inputs of every product, sub-
// assemblies to any depth: the inputs kept over all its products (a real
// bill of 10,000 products of 50 inputs keeps 500,000; each takes about 100
// bytes), and the inputs added up on the way (each sub-assembly's inputs
// once for every row that takes it).
inline constexpr std::uint64_t kExpandedInputs = 1'000'000;
inline constexpr std::uint64_t kExpansionSteps = 50'000'000;

// ---- Messages ----------------------------------------------------------------
// A value quoted in a message shows at most this many bytes.
inline constexpr std::size_t kQuotedBytes = 120;
// Problems kept for the report; the rest are counted.
inline constexpr std::size_t kProblemsKept = 1'000;

}  // namespace corvella::cli::limits
