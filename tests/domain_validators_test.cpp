// Validators of fixed code domains, bare values and formatted fields alike.
#include "test_support.h"

namespace corvella_test {
namespace {

// Checks the exported code validators against tables of inputs with the answer each must give. A
// table goes through ExpectAnswers, which calls the validator once per row and then compares its
// answer for a null pointer with its answer for empty text. The tables mix bare values with values
// closed by "|", since the validators take both, though some judge the two differently. The last
// test drops exact answers and only asks that odd or huge input gets a 0 or a 1.
struct Case {
    const char* input;
    bool valid;
};

using Validator = uint8_t(CORVELLA_CALL*)(const char*);

// The rows print their input in brackets on failure, so that blanks and empty text can be seen.
void ExpectAnswers(const char* name, Validator validator, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(validator(c.input), c.valid ? 1 : 0) << name << "([" << c.input << "])";
    }
    // Compares with the validator's own answer for empty text, so the helper does not assume what
    // that answer is.
    EXPECT_EQ(validator(nullptr), validator("")) << name << " treats NULL as the empty text";
}

// Case, outer blanks, a closing separator and a "!" do not matter, but a blank between the letters
// does: "D!F" passes and "D F" fails.
TEST(DomainValidators, Uf) {
    ExpectAnswers("vUF", vUF,
                  {{"df", true},
                   {" DF ", true},
                   {"DF|", true},
                   {"EX", true},
                   {"D!F", true},
                   {"sp", true},
                   {"PR|", true},
                   {"D F", false},
                   {"DFX", false},
                   {"", false},
                   {"|", false},
                   {"XX", false},
                   {"ZZ|", false},
                   {"\xC9X", false}});
}

// The lowest accepted value is 01000001, one above the rejected 01000000. Only the first eight
// characters count, so "417200509999" passes. A leading blank fills one of the eight places: "
// 1234567" passes where "1234567" is too short.
TEST(DomainValidators, Cep) {
    ExpectAnswers("vCEP", vCEP,
                  {{"41720050", true},
                   {"41720050|", true},
                   {"01000000", false},
                   {"01000001", true},
                   {"00999999", false},
                   {"09999999", true},
                   {"1234567", false},
                   {"1234567|", false},
                   {"41720-050", false},
                   {"99999999", true},
                   {" 1234567", true},
                   {"", false},
                   {"|", false},
                   {"4172005A", false},
                   {"417200509999", true},
                   {"        ", false}});
}

// The text must be exactly "1.0" with at most one separator after it; blanks are not trimmed here.
TEST(DomainValidators, LayoutVersion) {
    ExpectAnswers("vCod_Leiaute", vCod_Leiaute,
                  {{"1.0", true},
                   {"1.0|", true},
                   {"1.0||", false},
                   {" 1.0", false},
                   {"1.0 |", false},
                   {"1.00", false},
                   {"001", false},
                   {"|", false},
                   {"", false},
                   {"2.0|", false}});
}

// The rows fit a number read with its last character taken off, whatever that is. "05|" is read as
// 05, "05" as 0, and "5" leaves nothing and fails.
TEST(DomainValidators, IndicatorsBeforeASeparator) {
    ExpectAnswers("vInd_tipo_transporte", vInd_tipo_transporte,
                  {{"5|", true},
                   {"9|", true},
                   {"05|", true},
                   {"0|", true},
                   {"6|", false},
                   {"10|", false},
                   {"-1|", false},
                   {"5", false},
                   {"05", true},
                   {"", false},
                   {"a|", false},
                   {"5 |", false}});
    // The same reading applies: "02" passes as 0, while "2" is left empty.
    ExpectAnswers("vInd_origem", vInd_origem,
                  {{"3|", true}, {"0|", true}, {"4|", false}, {"02", true}, {"2", false}, {"", false}});
}

// The rows fit a check of the first character left once letters are dropped. "a2" is judged by its
// 2, "12" by its 1 and "06" by its 0, while in ",1" the comma stays and comes first.
TEST(DomainValidators, ProcessOrigin) {
    ExpectAnswers("vInd_origem_processo", vInd_origem_processo,
                  {{"2", true},
                   {"9|", true},
                   {"a2", true},
                   {"12", true},
                   {"0", true},
                   {"3", false},
                   {",1", false},
                   {"", false},
                   {"06", true},
                   {"|", false}});
}

TEST(DomainValidators, FirstCharacterZeroOrOne) {
    // Both validators must agree on the whole table. Nothing is trimmed, so " 1" is judged by its
    // blank.
    for (Validator validator : {vInd_tipo_operacao, vMovimento}) {
        ExpectAnswers("first-character validator", validator,
                      {{"1", true},
                       {"1|", true},
                       {"10", true},
                       {"0", true},
                       {"01", true},
                       {" 1", false},
                       {"2", false},
                       {"", false},
                       {"|", false}});
    }
}

TEST(DomainValidators, StateRegistrationAcceptsEverything) {
    EXPECT_EQ(vInscEst("", ""), 1);
    EXPECT_EQ(vInscEst(nullptr, nullptr), 1);
    EXPECT_EQ(vInscEst("0761524900183", "DF"), 1);
    EXPECT_EQ(vInscEst("anything at all", "ZZ"), 1);
}

TEST(DomainValidators, EveryByteAndHugeInputsAnswerWithoutCrashing) {
    std::string all;
    // Starts at 1 because a zero byte would end the C string there.
    for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
    const std::string huge(4 << 20, '7');
    for (Validator validator : {vCPF, vCNPJ, vUF, vCEP, vCod_Leiaute, vInd_tipo_transporte,
                                vInd_origem_processo, vInd_origem, vInd_tipo_operacao, vMovimento}) {
        // Only the range of the answer is fixed, not which of the two it is.
        EXPECT_LE(validator(all.c_str()), 1);
        EXPECT_LE(validator(huge.c_str()), 1);
    }
    // A number too big for 32 bits is not a number.
    EXPECT_EQ(vInd_origem("99999999999999999990|"), 0);
}

}  // namespace
}  // namespace corvella_test
