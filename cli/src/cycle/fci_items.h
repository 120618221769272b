// fci-itens.csv, the FCI's monthly cycle for people and for ERPs: each item
// with its coefficient's band, the NF-e origin code and its FCI number,
// what fills the product record and every interstate invoice's orig and
// nFCI. UTF-8 with a byte-order mark and ";" between fields, as Excel opens
// it right. The history of the numbers is cycle/fci_history.h.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/or_failure.h"
#include "fci_cycle.h"

namespace corvella::cli {

inline constexpr const char* kFciItemsFileName = "fci-itens.csv";

// Where an item of fci-itens.csv stands in the cycle.
enum class ItemStatus {
    Submitted,  // in the FCI file just written: its number comes with the return
    Kept,       // left out: its band has a number already (from the history)
    Returned,   // its number came with the returned file
};

struct FciItem {
    std::array<std::string, cycle::kItemFields> fields;  // as Registro5020 takes them, UTF-8
    std::string fci_number;                              // empty until the return
    ItemStatus status = ItemStatus::Submitted;
    const std::string& code() const { return fields[cycle::kCodeField]; }
    const std::string& coefficient() const { return fields[cycle::kCoefficientField]; }
};

// The columns of fci-itens.csv (and of the same table as a workbook).
inline constexpr std::array<const char*, 12> kFciItemsColumns = {
    "codigo",          "ncm",         "gtin",  "descricao", "unidade",    "valor_saida",
    "valor_importado", "coeficiente", "faixa", "origem",    "numero_fci", "situacao"};
// The columns of amounts (valor_saida to coeficiente): numbers, the others text.
inline constexpr std::size_t kFciItemsFirstAmount = 5, kFciItemsLastAmount = 7;

// An item's values in those columns: its fields, its band and NF-e origin
// code (empty when the coefficient is no number), its number and status.
std::array<std::string, kFciItemsColumns.size()> FciItemValues(const FciItem& item);

// The bytes of fci-itens.csv: a header, then one line per item.
std::string FciItemsCsv(const std::vector<FciItem>& items);

// The same written an item at a time, for a file of any length.
class FciItemsWriter {
  public:
    // Creates file with its header; a failure names it.
    static OrFailure<std::unique_ptr<FciItemsWriter>> Create(const std::filesystem::path& file);
    ~FciItemsWriter();
    FciItemsWriter(const FciItemsWriter&) = delete;
    FciItemsWriter& operator=(const FciItemsWriter&) = delete;

    void Add(const FciItem& item);
    // Closes the file: false when any of it could not be written.
    bool Close();

  private:
    static constexpr std::size_t kBufferBytes = 256 * 1024;
    explicit FciItemsWriter(std::FILE* out) : out_(out) {}
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBufferBytes);
    std::FILE* out_;
    bool failed_ = false;
    std::string line_;  // the line being written, its room kept
};

}  // namespace corvella::cli
