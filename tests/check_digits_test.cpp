// CPF and CNPJ check digits, including the alphanumeric CNPJ.
#include "test_support.h"

namespace corvella_test {
namespace {

struct Case {
    const char* input;
    bool valid;
};

TEST(CheckDigits, Cpf) {
    const Case cases[] = {
        {"71538492628", true},
        {"715.384.926-28", true},
        {"71538492628|", true},
        {"715384926289", true},    // the 12th digit is ignored
        {"7a15b38492c628", true},  // letters are dropped
        {"00000000000", true},
        {"000.000.000-00", true},
        {"71538492627", false},
        {"71538492618", false},
        {"", false},
        {"   ", false},
        {"|", false},
        {"7153849262,8", false},  // a comma among the first eleven
        {"71538492628,", true},   // a comma after them
        // Ten digits are judged with a zero after them, not before.
        {"1114447714", true},   // 11144477140 is valid
        {"0111444777", false},  // 01114447770 is not
    };
    for (const Case& c : cases) EXPECT_EQ(vCPF(c.input), c.valid ? 1 : 0) << "[" << c.input << "]";
    EXPECT_EQ(vCPF(nullptr), 0);
}

TEST(CheckDigits, NumericCnpj) {
    const Case cases[] = {
        {"58297038000239", true},
        {"58.297.038/0002-39", true},
        {"58297038000239|", true},
        {"5829703800023912", true},
        {"00000000000000", true},
        {"58297038000238", false},
        {"58297038000229", false},
        {"", true},
        {"  ", true},
        {"|", true},
        {"582970380002,39", false},
        {"112223330001", false},   // judged as 11222333000100
        {"1122233300018", false},  // judged as 11222333000180
    };
    for (const Case& c : cases) EXPECT_EQ(vCNPJ(c.input), c.valid ? 1 : 0) << "[" << c.input << "]";
    EXPECT_EQ(vCNPJ(nullptr), 1);
}

TEST(CheckDigits, AlphanumericCnpjPublishedExamples) {
    for (const char* valid : {"12ABC34501DE35", "12.ABC.345/01DE-35", "12ABC34501DE35|", "AA345678000114",
                              "AA345678000A29", "12345678000A08", "12 ABC 345 01DE 35"}) {
        EXPECT_EQ(vCNPJ(valid), 1) << valid;
    }
}

TEST(CheckDigits, AlphanumericCnpjEveryOneCharacterMutationIsCaught) {
    const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (const std::string original :
         {"12ABC34501DE35", "AA345678000114", "AA345678000A29", "12345678000A08"}) {
        for (std::size_t position = 0; position < original.size(); ++position) {
            for (char replacement : alphabet) {
                if (replacement == original[position]) continue;
                std::string mutated = original;
                mutated[position] = replacement;
                // Letters are not allowed among the check digits.
                const bool well_formed = position < 12 || (replacement >= '0' && replacement <= '9');
                if (!well_formed) continue;
                // A mutation that leaves no letter falls back to the numeric rule,
                // which may accept it by chance; those are judged separately.
                if (mutated.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos) continue;
                // Values 11 apart weigh the same modulo 11 (1 and G, 2 and H):
                // no modulo-11 rule can tell them apart.
                if ((replacement - original[position]) % 11 == 0) continue;
                EXPECT_EQ(vCNPJ(mutated.c_str()), 0) << original << " -> " << mutated;
            }
        }
    }
}

TEST(CheckDigits, OnlyWellFormedTextTakesTheAlphanumericRule) {
    const Case cases[] = {
        {"12abc34501de35", false},    // lower case is not the alphanumeric form
        {"12ABC34501DE3", false},     // 13 characters
        {"12ABC34501DE355", false},   // 15 characters
        {"12ABC34501DEA5", false},    // letter among check digits
        {"12ABC34501DE35||", false},  // only one closing separator is dropped
    };
    for (const Case& c : cases) EXPECT_EQ(vCNPJ(c.input), c.valid ? 1 : 0) << "[" << c.input << "]";
}

}  // namespace
}  // namespace corvella_test
