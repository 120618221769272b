// Le_Retorno_FCI, the export that reads the file the tax authority returns,
// on any bytes. Rules checked: the call answers 0 or -1; on -1 no item was
// handed to the host and one message was shown; on 0 each item has its
// number in the official form (upper-case 8-4-4-4-12 hexadecimal digits, no
// two items alike), an NCM of eight digits, values and coefficient as
// numbers, lines rising; no message.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "corvella.h"
#include "fci_cycle.h"
#include "reader_fuzzing.h"
#include "session_harness.h"

namespace {

using fuzzing::Require;

struct Item {
    std::vector<std::string> fields;
    std::int32_t line;
};

void CORVELLA_CALL Collect(const char* description, const char* ncm, const char* code, const char* gtin,
                           const char* unit, const char* output_value, const char* imported_value,
                           const char* coefficient, const char* number, int32_t line, void* context) {
    for (const char* field :
         {description, ncm, code, gtin, unit, output_value, imported_value, coefficient, number})
        Require(field != nullptr, "no field is NULL");
    static_cast<std::vector<Item>*>(context)->push_back(
        {{description, ncm, code, gtin, unit, output_value, imported_value, coefficient, number}, line});
}

bool IsDecimal(const std::string& text) { return corvella::cycle::detail::IsUnsignedDecimal(text); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    robustness::MessageCapture messages;
    const auto file =
        fuzzing::ScratchFile("retorno.txt", std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<Item> items;
    const std::int32_t answer = Le_Retorno_FCI(file.c_str(), Collect, &items);
    const auto shown = messages.Take();
    Require(answer == 0 || answer == -1, "the answer is 0 or -1");
    if (answer == -1) {
        Require(items.empty(), "a refused file hands on no item");
        Require(shown.size() == 1, "a refused file shows one message");
        return 0;
    }
    Require(shown.empty(), "a file read shows no message");
    Require(!items.empty(), "a file read has items");
    std::set<std::string> numbers;
    std::int32_t last_line = 0;
    for (const Item& item : items) {
        const std::string& number = item.fields[8];
        Require(corvella::cycle::IsFciNumber(number) && corvella::cycle::UpperFciNumber(number) == number,
                "the number is upper-case 8-4-4-4-12 hexadecimal");
        Require(numbers.insert(number).second, "no two items have one number");
        using namespace corvella::cycle;
        const std::string& ncm = item.fields[kNcmField];
        Require(ncm.size() == 8 && ncm.find_first_not_of("0123456789") == std::string::npos,
                "the NCM has eight digits");
        Require(!item.fields[kCodeField].empty(), "the item code is there");
        for (const ItemField value : kNumberFields)
            Require(IsDecimal(item.fields[value]), "values are numbers");
        for (const std::string& field : item.fields)
            Require(field.find('|') == std::string::npos, "no | in a field");
        Require(item.line > last_line, "lines rise");
        last_line = item.line;
    }
    return 0;
}
