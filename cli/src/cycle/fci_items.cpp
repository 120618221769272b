/*
 * Writes the item table as CSV, either whole in memory or an item at a time to an open file. Both
 * ways build their lines with AppendFciItemLine, so they give the same bytes; FciItemValues
 * returns the same columns as separate strings, and its order must stay that of AppendFciItemLine
 * and kFciItemsColumns. A writer is used in the order Create, Add for each item, Close; a failed
 * write is remembered and told only by Close.
 */
#include "cycle/fci_items.h"

#include "language/translation.h"
#include "text/csv_writer.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

std::string_view StatusWord(ItemStatus status) {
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
           CsvLine(std::vector<std::string>(kFciItemsColumns.begin(), kFciItemsColumns.end()));
}

// Appends the item's line of fci-itens.csv to line: FciItemValues' order,
// written in place (a file may hold a million items).
void AppendFciItemLine(const FciItem& item, std::string& line) {
    using namespace cycle;
    const auto band = BandOfText(item.coefficient());
    const auto& f = item.fields;
    CsvLineBuilder fields(line);
    for (const ItemField code : {kCodeField, kNcmField, kGtinField}) fields.Field(f[code]);
    fields.TextField(f[kDescriptionField]);
    fields.TextField(f[kUnitField]);
    for (const ItemField number : kNumberFields) fields.Field(f[number]);
    // Without a band this column and the next are still written, empty, so the number and status
    // keep their places.
    fields.Field(band ? BandLabel(*band) : std::string_view());
    fields.Field(band ? std::to_string(NfeOrigin(*band)) : std::string());
    fields.Field(item.fci_number);
    fields.Field(StatusWord(item.status));
    fields.End();
}

}  // namespace

std::array<std::string, kFciItemsColumns.size()> FciItemValues(const FciItem& item) {
    using namespace cycle;
    const auto band = BandOfText(item.coefficient());
    const auto& f = item.fields;
    // Plain values: the description and unit do not go through TextField here, as they do in the
    // CSV line.
    return {f[kCodeField],
            f[kNcmField],
            f[kGtinField],
            f[kDescriptionField],
            f[kUnitField],
            f[kOutputValueField],
            f[kImportedValueField],
            f[kCoefficientField],
            band ? std::string(BandLabel(*band)) : std::string(),
            band ? std::to_string(NfeOrigin(*band)) : std::string(),
            item.fci_number,
            std::string(StatusWord(item.status))};
}

std::string FciItemsCsv(const std::vector<FciItem>& items) {
    std::string csv = FciItemsHeader();
    for (const FciItem& item : items) AppendFciItemLine(item, csv);
    return csv;
}

OrFailure<std::unique_ptr<FciItemsWriter>> FciItemsWriter::Create(const fs::path& file) {
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (out == nullptr) return Failure{Fill(Tr("{1}: cannot be written"), {file.string()})};
    std::unique_ptr<FciItemsWriter> writer(new FciItemsWriter(out));
    // A line per item: written in large blocks, not the system's 4 KB.
    std::setvbuf(out, writer->buffer_.get(), _IOFBF, kBufferBytes);
    // The first write has to follow setvbuf, which C allows only before any other operation on the
    // stream.
    const std::string header = FciItemsHeader();
    writer->failed_ = std::fwrite(header.data(), 1, header.size(), out) != header.size();
    return writer;
}

FciItemsWriter::~FciItemsWriter() {
    // Closes the file when Close was not called. The members are destroyed after this body, so
    // buffer_ still exists while fclose flushes from it.
    if (out_ != nullptr) std::fclose(out_);
}

void FciItemsWriter::Add(const FciItem& item) {
    line_.clear();
    AppendFciItemLine(item, line_);
    // After one failure the short circuit skips fwrite, and failed_ stays set.
    failed_ = failed_ || std::fwrite(line_.data(), 1, line_.size(), out_) != line_.size();
}

bool FciItemsWriter::Close() {
    // fclose flushes what is still buffered, so a full disk may show only here. out_ is null
    // afterwards, which keeps the destructor from closing it twice; Add and Close must not be
    // called again.
    const bool closed = std::fclose(out_) == 0;
    out_ = nullptr;
    return closed && !failed_;
}

}  // namespace corvella::cli
