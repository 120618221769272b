#include "cycle/fci_items.h"

#include "language/translation.h"
#include "text/csv_writer.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

std::string StatusWord(ItemStatus status) {
    switch (status) {
        case ItemStatus::Kept:
            return "mantido";
        case ItemStatus::Returned:
            return "retornado";
        case ItemStatus::Submitted:
            break;
    }
    return "enviado";
}

std::string FciItemsHeader() {
    return std::string(kUtf8Bom) +
           CsvLine({"codigo", "ncm", "gtin", "descricao", "unidade", "valor_saida", "valor_importado",
                    "coeficiente", "faixa", "origem", "numero_fci", "situacao"});
}

std::string FciItemLine(const FciItem& item) {
    const auto band = cycle::BandOfText(item.coefficient());
    const auto& f = item.fields;
    using namespace cycle;
    return CsvLine({f[kCodeField], f[kNcmField], f[kGtinField], AsSpreadsheetText(f[kDescriptionField]),
                    AsSpreadsheetText(f[kUnitField]), f[kOutputValueField], f[kImportedValueField],
                    f[kCoefficientField], band ? std::string(cycle::BandLabel(*band)) : std::string(),
                    band ? std::to_string(cycle::NfeOrigin(*band)) : std::string(), item.fci_number,
                    StatusWord(item.status)});
}

}  // namespace

std::string FciItemsCsv(const std::vector<FciItem>& items) {
    std::string csv = FciItemsHeader();
    for (const FciItem& item : items) csv += FciItemLine(item);
    return csv;
}

OrFailure<std::unique_ptr<FciItemsWriter>> FciItemsWriter::Create(const fs::path& file) {
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (out == nullptr) return Failure{Fill(Tr("{1}: cannot be written"), {file.string()})};
    std::unique_ptr<FciItemsWriter> writer(new FciItemsWriter(out));
    const std::string header = FciItemsHeader();
    writer->failed_ = std::fwrite(header.data(), 1, header.size(), out) != header.size();
    return writer;
}

FciItemsWriter::~FciItemsWriter() {
    if (out_ != nullptr) std::fclose(out_);
}

void FciItemsWriter::Add(const FciItem& item) {
    const std::string line = FciItemLine(item);
    failed_ = failed_ || std::fwrite(line.data(), 1, line.size(), out_) != line.size();
}

bool FciItemsWriter::Close() {
    const bool closed = std::fclose(out_) == 0;
    out_ = nullptr;
    return closed && !failed_;
}

}  // namespace corvella::cli
