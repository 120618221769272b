// Le_Retorno_FCI and Origem_FCI, through the exports: a returned file
// made from a handed-in one with control numbers added wherever the
// authority puts them, read item by item; damaged files refused naming the
// line, with the handler never called.
#include <string>
#include <vector>

#include "test_support.h"

namespace corvella_test {
namespace {

// Runs returned files through Le_Retorno_FCI and coefficients through Origem_FCI. Read writes the
// given bytes to disk and calls the export, which hands each item to Collect; Collect appends it
// to the vector passed as context, where the tests compare fields, control number and line. A
// refused file must leave that vector empty and show one message. No session is started, since
// neither export needs one.
struct Item {
    std::vector<std::string> fields;  // the eight, then the number
    int line;
};

// The context must point to a std::vector<Item>, as the cast cannot check it. Each text is copied
// into a std::string, so the items stay valid after the call; a null text would be undefined here.
void CORVELLA_CALL Collect(const char* description, const char* ncm, const char* item_code, const char* gtin,
                           const char* unit, const char* output_value, const char* imported_value,
                           const char* coefficient, const char* fci_number, int32_t line, void* context) {
    static_cast<std::vector<Item>*>(context)->push_back(
        {{description, ncm, item_code, gtin, unit, output_value, imported_value, coefficient, fci_number},
         line});
}

// ASCII text as UTF-16, little-endian.
std::string Utf16Le(const std::string& ascii) {
    std::string out;
    for (const char c : ascii) {
        // Low byte first, then a zero high byte: "|5" becomes 7C 00 35 00. This holds for ASCII
        // only, so the tests splice in the two bytes of \xE1 by hand.
        out += c;
        out += '\0';
    }
    return out;
}

const std::string kNumber1 = "B01F70AF-10BF-4B1F-848C-65FF57F616FE";
const std::string kNumber2 = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
const std::string kHead = "|0000|58297038000239|Metal\xFArgica Ltda|1.0|\r\n|0001|Texto|\r\n";
// The GTIN is empty, and the closing "|" lets a test append a number and its own "|" directly.
const std::string kItem1 = "|5020|V\xE1lvula|84818099|V-1||UN|98,00|44,10|45,00|";
const std::string kItem2 = "|5020|Motor|84073490|M-2|7891234010018|UN|18450,00|7012,35|38,01|";

class ReturnedFile : public LibraryTest {
  protected:
    // Overwrites the same file on each call and appends to items without clearing it, so callers
    // pass an empty vector.
    int Read(const std::string& contents, std::vector<Item>& items) {
        WriteFile(root_ / "retorno.txt", contents);
        return Le_Retorno_FCI((root_ / "retorno.txt").string().c_str(), Collect, &items);
    }
};

TEST_F(ReturnedFile, GivesEachItemWithItsNumberWhereverTheNumberStands) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> numbers;
        std::vector<int> lines;
    };
    // In the LF case the first number stands before the empty GTIN and the second before the NCM.
    // The UTF-16 pieces with bytes above ASCII are given their length, because a plain literal
    // would end at the zero byte.
    const std::vector<Case> cases = {
        {"number after the eight fields",
         kHead + kItem1 + kNumber1 + "|\r\n" + kItem2 + kNumber2 + "|\r\n|9999|6|\r\n",
         {kNumber1, kNumber2},
         {3, 4}},
        {"number between item fields, LF",
         "|0000|x|\n|5020|V\xE1lvula|84818099|V-1|" + kNumber1 + "||UN|98,00|44,10|45,00|\n|5020|Motor|" +
             kNumber2 + "|84073490|M-2|7891234010018|UN|18450,00|7012,35|38,01|\n",
         {kNumber1, kNumber2},
         {2, 3}},
        {"UTF-16 with its byte-order mark (Notepad's \"Unicode\")",
         std::string("\xFF\xFE", 2) + Utf16Le("|5020|V") + std::string("\xE1\x00", 2) +
             Utf16Le("lvula|84818099|V-1||UN|98,00|44,10|45,00|" + kNumber1 + "|\r\n"),
         {kNumber1},
         {1}},
        {"lower-case digits handed on upper case",
         kItem1 + "b01f70af-10bf-4b1f-848c-65ff57f616fe|\r\n",
         {kNumber1},
         {1}},
        {"UTF-8 converted to Windows-1252",
         "\xEF\xBB\xBF|5020|V\xC3\xA1lvula|84818099|V-1||UN|98,00|44,10|45,00|" + kNumber1 + "|\n",
         {kNumber1},
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Item> items;
        ASSERT_EQ(Read(c.file, items), 0) << (messages_.empty() ? "" : messages_.back());
        // Stops here on a wrong count, as the loop and the items[0] checks below index without a
        // bound.
        ASSERT_EQ(items.size(), c.numbers.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].fields[8], c.numbers[i]);
            EXPECT_EQ(items[i].line, c.lines[i]);
        }
        EXPECT_EQ(items[0].fields[0], "V\xE1lvula");  // Windows-1252, as every export's text
        // The coefficient stays at index 7 even where the number stood among the fields, so the
        // number is taken out before the fields are assigned.
        EXPECT_EQ(items[0].fields[7], "45,00");
    }
}

TEST_F(ReturnedFile, DamagedFilesAreRefusedNamingTheLineAndGiveNothing) {
    struct Case {
        const char* name;
        std::string file;
        std::string message;
    };
    const std::string prefix = "Erro. Arquivo de retorno, linha ";
    // Field counts leave the control number out: the typed "|" turns eight fields into nine, and
    // the two receipt fields make ten. The cut UTF-16 file has five bytes, so its "5" lacks the
    // high byte.
    const std::vector<Case> cases = {
        {"a line that is no record", kItem1 + kNumber1 + "|\r\nTOTAL 2\r\n",
         prefix + "2: a linha n\xE3o \xE9 um registro"},
        {"an item cut short", kItem1 + kNumber1 + "|\r\n|5020|Motor|84073490|M-2|\r\n",
         prefix + "2: o registro 5020 est\xE1 incompleto"},
        {"an item cut mid-field", kItem1 + kNumber1 + "|\r\n|5020|Motor|840",
         prefix + "2: o registro 5020 est\xE1 incompleto"},
        {"no number", kItem1 + "\r\n", prefix + "1: o registro 5020 n\xE3o tem o n\xFAmero de controle"},
        {"two numbers", kItem1 + kNumber1 + "|" + kNumber2 + "|\r\n",
         prefix + "1: o registro 5020 tem mais de um n\xFAmero de controle da FCI: " + kNumber2},
        {"a number that is not hexadecimal", kItem1 + "B01F70AF-10BF-4B1F-848C-65FF57F616FG|\r\n",
         prefix + "1: o n\xFAmero de controle da FCI n\xE3o \xE9 hexadecimal: "
                  "B01F70AF-10BF-4B1F-848C-65FF57F616FG"},
        {"no items", kHead, "Erro. O arquivo de retorno n\xE3o tem nenhum registro 5020: "},
        {"a \"|\" typed into the description shifts the fields",
         "|5020|V\xE1lvula 1|2|84818099|V-1||UN|98,00|44,10|45,00|" + kNumber1 + "|\r\n",
         prefix + "1: o registro 5020 tem 9 campos al\xE9m do n\xFAmero de controle da FCI"},
        {"receipt data in the item record", kItem1 + "20260110|" + kNumber1 + "|RECIBO 123|\r\n",
         prefix + "1: o registro 5020 tem 10 campos"},
        {"an NCM of seven digits", "|5020|Motor|8407349|M-2||UN|1,00|0,50|50,00|" + kNumber1 + "|\r\n",
         prefix + "1: o campo NCM do registro 5020 n\xE3o tem a forma devida: 8407349"},
        {"a negative coefficient", "|5020|Motor|84073490|M-2||UN|1,00|0,50|-1|" + kNumber1 + "|\r\n",
         prefix + "1: o campo coeficiente do registro 5020 n\xE3o tem a forma devida: -1"},
        {"one number for two items", kItem1 + kNumber1 + "|\r\n" + kItem2 + kNumber1 + "|\r\n",
         prefix + "2: o n\xFAmero de controle da FCI j\xE1 foi dado ao item da linha 1: " + kNumber1},
        {"UTF-16 cut in a character",
         std::string("\xFF\xFE|\x00"
                     "5",
                     5),
         "Erro. O arquivo de retorno come\xE7"
         "a como UTF-16, mas n\xE3o \xE9 UTF-16 bem formado: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        std::vector<Item> items;
        EXPECT_EQ(Read(c.file, items), -1);
        // Several of these files open with a sound item, so the whole file has to be checked
        // before the handler gets its first call.
        EXPECT_TRUE(items.empty());
        ASSERT_EQ(messages_.size(), 1u);
        // rfind from position 0 tests for a prefix, since some messages go on after the expected
        // text, for instance with what follows the colon.
        EXPECT_EQ(messages_[0].rfind(c.message, 0), 0u) << messages_[0];
    }
    messages_.clear();
    std::vector<Item> items;
    EXPECT_EQ(Le_Retorno_FCI((root_ / "missing.txt").string().c_str(), Collect, &items), -1);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].rfind("Erro. O arquivo de retorno informado n\xE3o foi encontrado", 0), 0u);
    EXPECT_EQ(Le_Retorno_FCI(nullptr, Collect, &items), -1);
    // A good file is still read after the refusals. It also leaves sound contents in retorno.txt,
    // so the -1 below comes from the null handler and not from the file.
    EXPECT_EQ(Read(kItem1 + kNumber1 + "|\r\n", items), 0);
    EXPECT_EQ(Le_Retorno_FCI((root_ / "retorno.txt").string().c_str(), nullptr, nullptr), -1);
}

TEST(OrigemFci, GivesTheOriginCodeOfTheCoefficientsBand) {
    struct Case {
        const char* coefficient;
        int origin;
    };
    // Up to 40 gives 5, above 40 up to 70 gives 3, and anything higher gives 8, even past 100.
    // Nothing is rounded to two decimals first: "40,0001" is already 3 and "70,001" already 8.
    // Comma and point both serve as decimal sign, with digits required on either side, so "40,"
    // and ",5" give -1, as do a sign, thousands grouping or trailing text.
    const Case cases[] = {
        {"0,00", 5},    {"38,01", 5},  {"40,00", 5},    {"40", 5},     {"40.00", 5},  {"40,01", 3},
        {"40,0001", 3}, {"55,5", 3},   {"70,00", 3},    {"070,00", 3}, {"70,001", 8}, {"99,99", 8},
        {"100", 8},     {"250,00", 8}, {"", -1},        {"abc", -1},   {"-1,00", -1}, {"1.000,00", -1},
        {"40,", -1},    {",5", -1},    {"38,01 %", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Origem_FCI(c.coefficient), c.origin) << c.coefficient;
    EXPECT_EQ(Origem_FCI(nullptr), -1);
}

}  // namespace
}  // namespace corvella_test
