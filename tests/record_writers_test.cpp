// The record writers: their checks, messages, error-file entries, counters
// and the closing records called in odd orders.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

#include "context.h"
#include "formatter.h"
#include "output_files.h"
#include "statistics_report.h"
#include "test_support.h"

namespace corvella_test {
namespace {

using corvella::Session;

// Drives the exported record writers through sessions and checks their return value, the lines in
// FCI.txt, the entries in erro.txt and the session's counters. A writer formats its fields, checks
// the formatted values and then either appends its line or rejects the record with its errors. The
// closing records 0990, 5990, 9900, 9990 and 9999 take their numbers from those counters, so the
// order of calls decides what they say. The helpers below rebuild labels and messages as they
// appear in the error file. The last test runs a writer out of memory in a child process.
const std::string kCnpj = "58297038000239";

// Field log labels as they appear in the error file.
const std::string kL0000[] = {"CNPJ do estabelecimento.                          ",
                              "Nome (Fantasia) ou Raz\xE3o Social do Contribuinte   ",
                              "Vers\xE3o de leiaute do arquivo                      "};
// The trailing blanks belong to the label and appear in the error file, so trimming them breaks
// the comparisons.
const std::string kL0001 = "Texto padr\xE3o em caracteres livre:    ";
const std::string kL0010[] = {
    "CNPJ do contribuinte.                 ",       "Raz\xE3o Social do Contribuinte          ",
    "Inscri\xE7\xE3o Estadual                    ", "Endere\xE7o do Estabelecimento.          ",
    "CEP do Estabelecimento.               ",       "Munic\xEDpio do Estabelecimento.         ",
    "Unidade da Federa\xE7\xE3o.                 "};
// Some literals are split because a hex escape takes in as many hex digits as follow it. Without
// the break, the "d" of "digo" would become part of the "\xF3" before it.
const std::string kL5020[] = {
    "Descri\xE7\xE3o da mercadoria:                                                        ",
    "C\xF3"
    "digo baseado na tabela da Nomenclatura Comum do MERCOSUL:                     ",
    "C\xF3"
    "digo interno que identifica a mercadoria no estabelecimento:                  ",
    "C\xF3"
    "digo Global Trade Item Number, se houver:                                     ",
    "Unidade a que se refere o valor de sa\xED"
    "da da mercadoria:                         ",
    "Valor de sa\xED"
    "da(comercializa\xE7\xE3o) da mercadoria:                                  ",
    "Valor da parcela importada do exterior                                          ",
    "Coeficiente (percentual) do conte\xFA"
    "do de importa\xE7\xE3o informado pelo contribuinte  "};
const std::string kL9999 = "Quantidade total de linhas do arquivo digital:";

// The layout of one field in an error entry: the argument as passed, then the field with its
// closing "|".
std::string LogLine(const std::string& label, const std::string& received, const std::string& formatted) {
    return "\t" + label + "\t" + received + " -> " + formatted;
}

// This note always has the number -1, whichever record is repeated.
std::string OneOnly(const std::string& code) {
    return "-1   S\xF3 deve haver 1(um) Registro" + code + " no arquivo do FCI : Fun\xE7\xE3o Registro" +
           code + " chamada mais de 1(uma) vez";
}

// The number is the type's place in the file order plus one, since -1 is taken by the note about
// repeats. 0000 comes first and gets -2, 5001 is fifth and gets -6, and 9990 is tenth and gets
// -11.
std::string Missing(int number, const std::string& code) {
    std::string note(1, '-');
    note += std::to_string(number);
    note += " Registro";
    note += code;
    note += " obrigat\xF3rio : O arquivo deve conter pelo menos 1 registro deste tipo";
    return note;
}

// Gives a reference into the live session, so a test can also change the counters through it. An
// unknown code throws here.
corvella::RecordTypeEntry& Entry(const char* code) {
    return Session().RecordTypes[corvella::RecordTypeIndex(code).value()];
}

// Holds a call with its arguments already chosen, so that tests can run the writers in a loop.
struct Writer {
    const char* code;
    std::function<int32_t()> call;
};

// One valid call of each writer, in the order of a complete file.
const std::vector<Writer>& AllWriters() {
    // The order matters to callers: they run the list as a complete file and also pick the item
    // writer by its position, 5.
    static const std::vector<Writer> writers = {
        {"0000", [] { return Registro0000(kCnpj.c_str(), "Nome", "1.0"); }},
        {"0001", [] { return Registro0001("Texto"); }},
        {"0010", [] { return Registro0010(kCnpj.c_str(), "Nome", "1", "Rua", "41720050", "Cidade", "BA"); }},
        {"0990", [] { return Registro0990(); }},
        {"5001", [] { return Registro5001(); }},
        {"5020", [] { return Registro5020("Item", "84073490", "c", "", "UN", "1,00", "0,50", "50,00"); }},
        {"5990", [] { return Registro5990(); }},
        {"9001", [] { return Registro9001(); }},
        {"9900", [] { return Registro9900(); }},
        {"9990", [] { return Registro9990(); }},
        {"9999", [] { return Registro9999(); }},
    };
    return writers;
}

using RecordWriters = LibraryTest;

TEST_F(RecordWriters, EveryWriterOutsideASessionShowsTheGuardAndTouchesNothing) {
    for (const Writer& writer : AllWriters()) {
        SCOPED_TRACE(writer.code);
        messages_.clear();
        EXPECT_EQ(writer.call(), -1);
        EXPECT_EQ(messages_, std::vector<std::string>{kNoSession});
    }
    // Not even an empty FCI.txt may be left behind by the refused calls.
    EXPECT_TRUE(fs::is_empty(output_dir_));
}

TEST_F(RecordWriters, OnlyOnePerFileIsAccepted) {
    Start();
    for (const Writer& writer : AllWriters()) ASSERT_EQ(writer.call(), 0) << writer.code;
    // 5020, 9900 and 9999 are not in this list because a second call of them is accepted; 9999
    // only adds a note about it.
    for (const char* code : {"0000", "0001", "0010", "0990", "5001", "5990", "9001", "9990"}) {
        SCOPED_TRACE(code);
        const Writer& writer = *std::find_if(AllWriters().begin(), AllWriters().end(),
                                             [&](const Writer& w) { return std::string(w.code) == code; });
        // Leaves only this call's entry in the file read below. Removing a file that does not
        // exist is no error here.
        fs::remove(Output("erro.txt"));
        EXPECT_EQ(writer.call(), -1);
        const std::vector<std::string> entry = ReadLines(Output("erro.txt"));
        // Guards the access to the last two lines, which would be out of range in a shorter file.
        ASSERT_GE(entry.size(), 3u);
        EXPECT_EQ(entry[entry.size() - 2], "\tErro(s) do Registro:");
        EXPECT_EQ(entry.back(), "\t  " + OneOnly(code));
        // The refused repeat leaves the accepted count at 1 and is counted as an error beside it.
        EXPECT_EQ(Entry(code).OkCount, 1);
        EXPECT_EQ(Entry(code).ErrorCount, 1);
    }
    // Items and the register of types repeat freely.
    EXPECT_EQ(AllWriters()[5].call(), 0);
    EXPECT_EQ(Registro9900(), 0);
}

// The rule of one per file looks at accepted records only, so a host can correct a rejected one
// and call again.
TEST_F(RecordWriters, AfterARejectedFirstCallASecondIsAccepted) {
    Start();
    EXPECT_EQ(Registro0000(kCnpj.c_str(), "Nome", "2.0"), -1);
    EXPECT_EQ(Registro0000(kCnpj.c_str(), "Nome", "1.0"), 0);
    EXPECT_EQ(Entry("0000").ErrorCount, 1);
    EXPECT_EQ(Entry("0000").OkCount, 1);
}

TEST_F(RecordWriters, Record0000RejectionEntry) {
    Start();
    // Both bad fields are reported in one entry: the checks go on after the first failure, and the
    // numbers tell the fields apart.
    EXPECT_EQ(Registro0000("58297038000238", "Loja", "1.00"), -1);
    EXPECT_FALSE(fs::exists(Output("FCI.txt")));
    EXPECT_EQ(ReadLines(Output("erro.txt")),
              (std::vector<std::string>{
                  "", "REGISTRO 0000 LFPD", LogLine(kL0000[0], "58297038000238", "58297038000238|"),
                  LogLine(kL0000[1], "Loja", "Loja|"), LogLine(kL0000[2], "1.00", "1.00|"), "",
                  "\tErro(s) do Registro:", "\t  -2   CNPJ do Contribuinte Inv\xE1lido : 58297038000238|",
                  "\t  -3   C\xF3"
                  "digo da vers\xE3o do leiaute Inv\xE1lido : 1.00|"}));
}

// The 18 characters of the punctuated number are cut to 14 with the punctuation still in place,
// which leaves only 11 digits to check. The exported vCNPJ accepts the same text whole.
TEST_F(RecordWriters, PunctuatedCnpjIsCutBeforeItIsChecked) {
    Start();
    EXPECT_EQ(Registro0000("58.297.038/0002-39", "Loja", "1.0"), -1);
    EXPECT_EQ(ReadLines(Output("erro.txt")),
              (std::vector<std::string>{
                  "", "REGISTRO 0000 LFPD", LogLine(kL0000[0], "58.297.038/0002-39", "58.297.038/000|"),
                  LogLine(kL0000[1], "Loja", "Loja|"), LogLine(kL0000[2], "1.0", "1.0|"), "",
                  "\tErro(s) do Registro:", "\t  -2   CNPJ do Contribuinte Inv\xE1lido : 58.297.038/000|", "",
                  "\tObserva\xE7\xE3o do Registro:",
                  "\t  " + kL0000[0] +
                      "\tQuantidade de caracteres maior que o permitido - Permitido: 14; Passados: 18"}));
    // A rejected record can count in both columns: its cut as an observation and its failed check
    // as an error.
    EXPECT_EQ(Entry("0000").ObsCount, 1);
    EXPECT_EQ(Entry("0000").ErrorCount, 1);
}

TEST_F(RecordWriters, EmptyCnpjPassesAndEmptyArgumentsGiveEmptyFields) {
    Start();
    // A null pointer is written as an empty field, and an empty CNPJ passes its check.
    EXPECT_EQ(Registro0000(nullptr, nullptr, "1.0"), 0);
    // The postal code loses its hyphen because it is formatted as a number. The state is checked
    // without regard to case but written as it was given.
    EXPECT_EQ(Registro0010("", nullptr, "ISENTO", nullptr, "41720-050", nullptr, "ba"), 0);
    EXPECT_EQ(ReadLines(Output("FCI.txt")),
              (std::vector<std::string>{"|0000|||1.0|", "|0010|||ISENTO||41720050||ba|"}));
}

// The three errors are numbered -2, -5 and -7, so a number belongs to its check and is not a
// running count. The address loses its "|" without an error, and the two blanks around it stay.
TEST_F(RecordWriters, Record0010RejectionEntry) {
    Start();
    EXPECT_EQ(Registro0010("11222333000180", "NOME", "0761524900183", "Rua | 1", "0100000", "Cidade", "ZZ"),
              -1);
    EXPECT_EQ(ReadLines(Output("erro.txt")),
              (std::vector<std::string>{
                  "", "REGISTRO 0010", LogLine(kL0010[0], "11222333000180", "11222333000180|"),
                  LogLine(kL0010[1], "NOME", "NOME|"), LogLine(kL0010[2], "0761524900183", "0761524900183|"),
                  LogLine(kL0010[3], "Rua | 1", "Rua  1|"), LogLine(kL0010[4], "0100000", "0100000|"),
                  LogLine(kL0010[5], "Cidade", "Cidade|"), LogLine(kL0010[6], "ZZ", "ZZ|"), "",
                  "\tErro(s) do Registro:", "\t  -2   CNPJ Inv\xE1lido : 11222333000180|",
                  "\t  -5   C\xF3"
                  "digo de Endere\xE7"
                  "amento Postal Inv\xE1lida: 0100000|",
                  "\t  -7   Unidade da Federa\xE7\xE3o Inv\xE1lida : ZZ|"}));
}

TEST_F(RecordWriters, Record5020RejectionEntryAndNeighboursUnaffected) {
    Start();
    ASSERT_EQ(Registro5001(), 0);
    // The dots and the minus sign are dropped from these numbers without an observation, so this
    // item leaves nothing in the error file.
    EXPECT_EQ(Registro5020("Item A", "8407.34.90", "A1", "", "UN", "1.234,56", "-617,28", "50,00"), 0);
    EXPECT_EQ(Registro5020("Item B", "12345678", "B2", "7891234567895", "KG", "10,00", "5,00", "50,00"), -1);
    // A point is not a decimal mark here: "1234.56" is accepted and written as 123456.
    EXPECT_EQ(Registro5020("Item C", "85181020", "C3", "", "UN", "1234.56", "0", "0"), 0);
    EXPECT_EQ(Registro5990(), 0);
    // The 5990 line says 4: the 5001 line, the two accepted items and itself. The rejected item
    // between them is not counted.
    EXPECT_EQ(ReadLines(Output("FCI.txt")),
              (std::vector<std::string>{"|5001|", "|5020|Item A|84073490|A1||UN|1234,56|617,28|50,00|",
                                        "|5020|Item C|85181020|C3||UN|123456|0|0|", "|5990|4|"}));
    // The whole file is compared, which also shows that the accepted items before and after wrote
    // no entry.
    EXPECT_EQ(ReadLines(Output("erro.txt")),
              (std::vector<std::string>{
                  "", " REGISTRO 5020", LogLine(kL5020[0], "Item B", "Item B|"),
                  LogLine(kL5020[1], "12345678", "12345678|"), LogLine(kL5020[2], "B2", "B2|"),
                  LogLine(kL5020[3], "7891234567895", "7891234567895|"), LogLine(kL5020[4], "KG", "KG|"),
                  LogLine(kL5020[5], "10,00", "10,00|"), LogLine(kL5020[6], "5,00", "5,00|"),
                  LogLine(kL5020[7], "50,00", "50,00|"), "", "\tErro(s) do Registro:",
                  "\t  -2   C\xF3"
                  "digo do NCM Inv\xE1lido : 12345678|"}));
}

// The layout's widths, as a golden line: every field of an item is given
// far too long, and each is cut to the width the FCI layout sets.
TEST_F(RecordWriters, ItemFieldsAreCutToTheLayoutWidths) {
    Start();
    const std::string text(300, 'x');
    const std::string digits(300, '1');
    // The NCM is the only argument with a valid start, because it is checked after it is cut to
    // eight digits and would otherwise reject the item.
    ASSERT_EQ(Registro5020(text.c_str(), ("84073490" + digits).c_str(), text.c_str(), digits.c_str(),
                           text.c_str(), digits.c_str(), digits.c_str(), digits.c_str()),
              0);
    const std::string expected = "|5020|" + std::string(255, 'x') + "|84073490|" + std::string(50, 'x') +
                                 "|" + std::string(14, '1') + "|" + std::string(6, 'x') + "|" +
                                 std::string(15, '1') + "|" + std::string(15, '1') + "|" +
                                 std::string(6, '1') + "|";
    EXPECT_EQ(ReadLines(Output("FCI.txt")), std::vector<std::string>{expected});
}

TEST_F(RecordWriters, OverlongNcmIsCutWithAnObservationThenChecked) {
    Start();
    // The ninth digit is cut before the check, so the remaining 84073490 passes.
    EXPECT_EQ(Registro5020("Item", "840734901", "c", "", "UN", "1", "1", "100"), 0);
    EXPECT_EQ(ReadLines(Output("FCI.txt")), std::vector<std::string>{"|5020|Item|84073490|c||UN|1|1|100|"});
    // An accepted record with an observation counts in both columns.
    EXPECT_EQ(Entry("5020").ObsCount, 1);
    EXPECT_EQ(Entry("5020").OkCount, 1);
}

TEST_F(RecordWriters, ObservationOnlyRecordIsWrittenAndLogged) {
    Start();
    // One character over the width of 150, the smallest input that must be cut.
    const std::string text(151, 'x');
    EXPECT_EQ(Registro0001(text.c_str()), 0);
    EXPECT_EQ(ReadLines(Output("FCI.txt")), std::vector<std::string>{"|0001|" + std::string(150, 'x') + "|"});
    EXPECT_EQ(
        ReadLines(Output("erro.txt")),
        (std::vector<std::string>{"", "REGISTRO 0001", LogLine(kL0001, text, std::string(150, 'x') + "|"), "",
                                  "\tObserva\xE7\xE3o do Registro:",
                                  "\t  " + kL0001 +
                                      "\tQuantidade de caracteres maior que o permitido - Permitido: 150; "
                                      "Passados: 151"}));
    EXPECT_EQ(Entry("0001").OkCount, 1);
    EXPECT_EQ(Entry("0001").ObsCount, 1);
}

TEST_F(RecordWriters, BlockCountsReadWhatWasAcceptedSoFar) {
    Start();
    // With nothing accepted before it, a closing record counts only its own line.
    EXPECT_EQ(Registro0990(), 0);
    EXPECT_EQ(Registro5990(), 0);
    EXPECT_EQ(ReadLines(Output("FCI.txt")), (std::vector<std::string>{"|0990|1|", "|5990|1|"}));
}

TEST_F(RecordWriters, Block0CountWithout0010) {
    Start();
    ASSERT_EQ(Registro0000(kCnpj.c_str(), "Nome", "1.0"), 0);
    ASSERT_EQ(Registro0001("x"), 0);
    ASSERT_EQ(Registro0990(), 0);
    // A record after its block's closing record is written but not counted.
    ASSERT_EQ(Registro0010(kCnpj.c_str(), "Nome", "1", "Rua", "41720050", "Cidade", "BA"), 0);
    // The closing record is the third line and says 3: 0000, 0001 and itself. The later 0010
    // cannot change what is already written.
    EXPECT_EQ(ReadLines(Output("FCI.txt"))[2], "|0990|3|");
}

TEST_F(RecordWriters, TypeRegisterWithNothingAccepted) {
    Start();
    EXPECT_EQ(Registro9900(), 0);
    // Lines for 9900, 9990 and 9999 are written even with nothing accepted, because the register
    // lists the closing records that are still to come. The 3 is the number of 9900 lines in this
    // call.
    EXPECT_EQ(ReadLines(Output("FCI.txt")),
              (std::vector<std::string>{"|9900|9900|3|", "|9900|9990|1|", "|9900|9999|1|"}));
    EXPECT_EQ(Entry("9900").OkCount, 2) << "one 9900 line is left for the closing totals to add";
}

// The first call writes four lines and counts three of them. The second adds its own four to those
// three and says 7.
TEST_F(RecordWriters, TypeRegisterCalledTwiceWritesEverythingAgain) {
    Start();
    ASSERT_EQ(Registro9001(), 0);
    ASSERT_EQ(Registro9900(), 0);
    ASSERT_EQ(Registro9900(), 0);
    EXPECT_EQ(ReadLines(Output("FCI.txt")),
              (std::vector<std::string>{"|9001|", "|9900|9001|1|", "|9900|9900|4|", "|9900|9990|1|",
                                        "|9900|9999|1|", "|9900|9001|1|", "|9900|9900|7|", "|9900|9990|1|",
                                        "|9900|9999|1|"}));
}

// The 9990 line says 3 with nothing before it: itself, the coming 9999 line and the one 9900 line
// that stays uncounted. The register then lists 9990 once as an accepted type and once as a coming
// one, so it has four lines.
TEST_F(RecordWriters, Block9ClosingBeforeTheRegisterListsItTwice) {
    Start();
    ASSERT_EQ(Registro9990(), 0);
    ASSERT_EQ(Registro9900(), 0);
    EXPECT_EQ(ReadLines(Output("FCI.txt")),
              (std::vector<std::string>{"|9990|3|", "|9900|9990|1|", "|9900|9900|4|", "|9900|9990|1|",
                                        "|9900|9999|1|"}));
}

TEST_F(RecordWriters, FileClosingReportsMissingMandatoryTypesAndIsWrittenAnyway) {
    Start();
    for (const Writer& writer : AllWriters()) {
        // 9999 is held back so that it can be called last and checked alone.
        if (std::string(writer.code) != "5001" && std::string(writer.code) != "9999") {
            ASSERT_EQ(writer.call(), 0) << writer.code;
        }
    }
    fs::remove(Output("erro.txt"));
    EXPECT_EQ(Registro9999(), 0);
    // Seven types once, 9900 counting 9 of its 10 lines, 9990 once; then 2
    // for the 9999 line itself and the uncounted 9900 line.
    EXPECT_EQ(ReadLines(Output("FCI.txt")).back(), "|9999|19|");
    // The number in the 9999 line equals the lines really in the file, so the two added at the end
    // make up the difference.
    EXPECT_EQ(ReadLines(Output("FCI.txt")).size(), 19u);
    // The entry of 9999 has no heading line; its field follows the blank line directly.
    EXPECT_EQ(ReadLines(Output("erro.txt")),
              (std::vector<std::string>{"", LogLine(kL9999, "19", "19|"), "",
                                        "\tObserva\xE7\xE3o do Registro:", "\t  " + Missing(6, "5001")}));
    EXPECT_EQ(Entry("9999").ObsCount, 1);
}

TEST_F(RecordWriters, FileClosingTwiceNotesTheRepeatAndEveryMissingType) {
    Start();
    EXPECT_EQ(Registro9999(), 0);
    EXPECT_EQ(Registro9999(), 0);
    // Each number is the accepted lines so far plus 2: 0 + 2 at first, then 1 + 2 with the first
    // 9999 line counted.
    EXPECT_EQ(ReadLines(Output("FCI.txt")), (std::vector<std::string>{"|9999|2|", "|9999|3|"}));
    // 0010, 5020 and 9900 are also absent from the file but draw no note, so the numbers skip 4, 7
    // and 10.
    const std::vector<std::string> notes = {Missing(2, "0000"), Missing(3, "0001"), Missing(5, "0990"),
                                            Missing(6, "5001"), Missing(8, "5990"), Missing(9, "9001"),
                                            Missing(11, "9990")};
    std::vector<std::string> expected = {"", LogLine(kL9999, "2", "2|"), "",
                                         "\tObserva\xE7\xE3o do Registro:"};
    for (const std::string& note : notes) expected.push_back("\t  " + note);
    // The note about the repeat comes before those about missing types, and the line is written
    // all the same.
    expected.insert(expected.end(), {"", LogLine(kL9999, "3", "3|"), "",
                                     "\tObserva\xE7\xE3o do Registro:", "\t  " + OneOnly("9999")});
    for (const std::string& note : notes) expected.push_back("\t  " + note);
    EXPECT_EQ(ReadLines(Output("erro.txt")), expected);
    EXPECT_EQ(Entry("9999").OkCount, 2);
    EXPECT_EQ(Entry("9999").ObsCount, 2);
}

TEST_F(RecordWriters, TypeLineLogsItsCodeBeforeItsCount) {
    Start();
    // No real code overflows its four characters; one planted in a type's
    // counters shows how a type line reaches the error file.
    Entry("0010").Code = "ABCDEFG";
    // The entry is still found under 0010, since the lookup goes by the fixed record table and not
    // by the session's changed Code. The count must be above zero for the register to list the
    // type.
    Entry("0010").OkCount = 2;
    ASSERT_EQ(Registro9900(), 0);
    const std::string code_label = "Registro que ser\xE1 totalizado no pr\xF3ximo campo:           ";
    const std::string count_label = "Total de registros do tipo informado no campo anterior:  ";
    // The code is cut to its four characters with an observation, which makes this type line write
    // an entry of its own. Its heading starts with a blank, as that of 5020 does.
    EXPECT_EQ(ReadLines(Output("erro.txt")),
              (std::vector<std::string>{
                  "", " REGISTRO 9900", LogLine(code_label, "ABCDEFG", "ABCD|"),
                  LogLine(count_label, "2", "2|"), "", "\tObserva\xE7\xE3o do Registro:",
                  "\t  " + code_label +
                      "\tQuantidade de caracteres maior que o permitido - Permitido: 4; Passados: 7"}));
    EXPECT_EQ(ReadLines(Output("FCI.txt")).front(), "|9900|ABCD|2|");
}

TEST_F(RecordWriters, TypeRegisterReportsLinesThatCouldNotBeWritten) {
    Start();
    ASSERT_EQ(Registro9001(), 0);
    // The removal comes after an accepted 9001, so the register has a type to list when its append
    // fails.
    fs::remove_all(output_dir_);
    EXPECT_EQ(Registro9900(), -1);
    // One append for the whole block, and the entry that tells of it.
    EXPECT_EQ(messages_,
              (std::vector<std::string>{"Erro ao tentar escrever no arquivo " + OutputDir() + "/FCI.txt",
                                        "Erro ao tentar escrever no arquivo " + OutputDir() + "/erro.txt"}));
    // The lines of the block succeed or fail together: none counts as accepted, and the failure
    // counts as one error rather than one per line.
    EXPECT_EQ(Entry("9900").OkCount, 0);
    EXPECT_EQ(Entry("9900").ErrorCount, 1);
}

TEST_F(RecordWriters, ArgumentsOfSeveralMegabytesAndEveryByte) {
    Start();
    std::string big(5 << 20, 'a');
    // Spreads bytes 1 to 255 over positions 3 to 765 between letters. The line feed lands at 30
    // and the carriage return at 39, inside the part that survives the cut to 150.
    for (int c = 1; c < 256; ++c) big[static_cast<std::size_t>(c) * 3] = static_cast<char>(c);
    EXPECT_EQ(Registro0001(big.c_str()), 0);
    // Only the NCM stays valid, because an item is rejected over it. The number fields keep just
    // the planted comma and digits.
    EXPECT_EQ(Registro5020(big.c_str(), "84073490", big.c_str(), big.c_str(), big.c_str(), big.c_str(),
                           big.c_str(), big.c_str()),
              0);
    const std::vector<std::string> lines = ReadLines(Output("FCI.txt"));
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) {
        // A line end left inside a field would split the record in two for whoever reads the file.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace corvella_test

namespace corvella_test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Known when compiling, unlike valgrind, which can only be detected while the program runs.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Under valgrind the address-space limit applies to valgrind itself.
bool RunningUnderValgrind() {
#if __has_include(<valgrind/valgrind.h>)
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}

// A host that hands over more text than memory allows gets the record
// rejected, not its process aborted, and the session goes on.
TEST_F(RecordWriters, RunningOutOfMemoryRejectsTheRecordAndTheSessionGoesOn) {
    if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
    if (RunningUnderValgrind()) GTEST_SKIP() << "valgrind manages the memory itself";
    Start();
    // The limit cannot be raised again by an ordinary process, so it is set in a child. The
    // parent's memory and session stay as they were.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // One gibibyte for the whole address space of the child, including what it had mapped
        // before the fork.
        const rlim_t limit = rlim_t{1} << 30;
        const rlimit address_space{limit, limit};
        // Each step leaves with its own status, so the one reported by the parent tells which
        // failed: 10 for the limit, 11 for the huge text, 12 for the call after it.
        if (setrlimit(RLIMIT_AS, &address_space) != 0) _exit(10);
        // The text takes 320 of the 1024 mebibytes, so three copies of it could fit at most and a
        // fourth would need 1280.
        std::string huge(std::size_t{320} << 20, 'a');  // copied several times over by the writer
        if (Registro0001(huge.c_str()) != -1) _exit(11);
        huge.clear();
        // Clearing alone keeps the memory reserved; this asks for its release, so that the next
        // call is not short of memory because of the test itself.
        huge.shrink_to_fit();
        // The session must still accept a record after the failure, so the rejected one may not
        // leave it locked or half changed.
        if (Registro0001("texto") != 0) _exit(12);
        // Leaves at once, without the fixture's teardown or the test runner's exit work, which
        // belong to the parent.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Checked before the exit status, which has no meaning for a child ended by a signal such as
    // an abort.
    ASSERT_TRUE(WIFEXITED(status)) << "the child was killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace corvella_test
