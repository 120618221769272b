// What the readers of the workbook formats share: parsing a member of the
// container or a whole file, and choosing the sheet.
#include "input/workbook/workbook_parts.h"

#include <cstdio>

#include "language/translation.h"
#include "text/input_limits.h"
#include "text/input_open.h"

namespace corvella::cli {

OrFailure<bool> ParseMember(ZipArchive& archive, const std::filesystem::path& file, std::string_view member,
                            XmlHandler& handler) {
    XmlStream xml(handler);
    auto read = archive.Read(member, [&](std::string_view piece) { return xml.Feed(piece, false); });
    if (std::holds_alternative<bool>(read)) read = xml.Feed({}, true);
    if (const auto* failure = std::get_if<Failure>(&read)) {
        if (failure->message.starts_with(file.string())) return *failure;  // the archive's own
        return Failure{Fill("{1}: {2}: {3}", {file.string(), member, failure->message})};
    }
    return true;
}

OrFailure<bool> ParseFile(const std::filesystem::path& file, XmlHandler& handler) {
    auto opened = OpenInput(file);
    if (const auto* failure = std::get_if<Failure>(&opened)) return *failure;
    std::FILE* stream = std::get<std::FILE*>(opened);
    XmlStream xml(handler);
    std::string buffer(1 << 16, '\0');
    OrFailure<bool> outcome = true;
    for (std::size_t got; std::holds_alternative<bool>(outcome) &&
                          (got = std::fread(buffer.data(), 1, buffer.size(), stream)) > 0;)
        outcome = xml.Feed(std::string_view(buffer.data(), got), false);
    const bool read_error = std::ferror(stream) != 0;
    std::fclose(stream);
    if (read_error) return Failure{Fill(Tr("{1}: cannot be read"), {file.string()})};
    if (std::holds_alternative<bool>(outcome)) outcome = xml.Feed({}, true);
    if (const auto* failure = std::get_if<Failure>(&outcome))
        return Failure{Fill("{1}: {2}", {file.string(), failure->message})};
    return true;
}

OrFailure<SheetChoice> ChooseSheet(const std::filesystem::path& file, const std::vector<std::string>& names,
                                   const std::string& wanted) {
    SheetChoice choice;
    choice.all = names;
    if (names.empty()) return Failure{Fill(Tr("{1}: the workbook has no sheet"), {file.string()})};
    std::size_t number = 0;
    if (wanted.empty()) {
        number = 1;
    } else {
        for (std::size_t i = 0; i < names.size() && number == 0; ++i)
            if (names[i] == wanted) number = i + 1;
        if (const auto given = SheetNumber(wanted);
            number == 0 && given && *given >= 1 && *given <= names.size())
            number = *given;
    }
    if (number == 0) {
        return Failure{Fill(Tr("{1}: the workbook has no sheet \"{2}\"; its sheets are {3}"),
                            {file.string(), wanted, QuotedSheetNames(names)})};
    }
    choice.number = number;
    choice.name = names[number - 1];
    return choice;
}

std::optional<std::size_t> SheetNumber(const std::string& wanted) {
    if (wanted.empty() || wanted.size() >= 6 || wanted.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<std::size_t>(std::stoul(wanted));
}

std::optional<std::string> SheetListRefusal(std::size_t sheets, std::size_t name_bytes) {
    if (sheets > limits::kSheets)
        return Fill(Tr("the workbook has more than {1} sheets: refused"), {Count(limits::kSheets)});
    if (name_bytes > limits::kSheetNameBytes)
        return Fill(Tr("a sheet's name is longer than {1} bytes: refused"),
                    {std::to_string(limits::kSheetNameBytes)});
    return std::nullopt;
}

std::optional<std::string> SheetsAsTheyCome::Refusal() const {
    return SheetListRefusal(names_.size(), names_.empty() ? 0 : names_.back().size());
}

bool SheetsAsTheyCome::Next(std::string name) {
    names_.push_back(std::move(name));
    if (chosen_ != 0) return false;
    const bool by_name = !wanted_.empty() && names_.back() == wanted_;
    const bool by_number = wanted_.empty() ? names_.size() == 1 : SheetNumber(wanted_) == names_.size();
    if (by_name || by_number) chosen_ = names_.size();
    return chosen_ == names_.size();
}

OrFailure<SheetChoice> SheetsAsTheyCome::Choice(const std::filesystem::path& file) const {
    auto chosen = ChooseSheet(file, names_, chosen_ != 0 ? names_[chosen_ - 1] : wanted_);
    if (auto* choice = std::get_if<SheetChoice>(&chosen)) choice->number = chosen_;
    return chosen;
}

}  // namespace corvella::cli
