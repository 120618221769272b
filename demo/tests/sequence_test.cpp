// The context-menu command writes a whole FCI file from the sample values.
#include <QAction>
#include <QFile>

#include "demo_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Worked out from the sample values: block 0 has four lines, block 5 one
// item (3 lines), block 9 the opening, eight type lines, the 9900 line of
// 9900 (11 lines of that type), the two fixed lines, 9990 (14) and 9999
// (21 lines in all). Accented letters are Windows-1252 bytes.
const Lines kCompleteFciFile = {
    "|0000|58297038000239|Nome do contribuinte|1.0|",
    "|0001|Texto em caracteres UTF-8: (d\xEDgrafo BR)'\xE7\xE3o',(d\xEDgrafo espanhol-enhe)'\xF1',"
    "(trema)'\xDC',(ordinais)'\xAA\xBA',(ligamento s+z alem\xE3o)'\xDF'.|",
    "|0010|58297038000239|NOME RAZAO SOCIAL|0761524900183|Endere\xE7o|41720050|S\xE3o Jo\xE3o|DF|",
    "|0990|4|",
    "|5001|",
    "|5020|Nome da mercadoria|84073490|12j8ai.5d0-ao4p|07123456789012|unid|9123,45|4567,89|50,07|",
    "|5990|3|",
    "|9001|",
    "|9900|0000|1|",
    "|9900|0001|1|",
    "|9900|0010|1|",
    "|9900|0990|1|",
    "|9900|5001|1|",
    "|9900|5020|1|",
    "|9900|5990|1|",
    "|9900|9001|1|",
    "|9900|9900|11|",
    "|9900|9990|1|",
    "|9900|9999|1|",
    "|9990|14|",
    "|9999|21|",
};

TEST_F(DemoWindowTest, SequenceCommandWritesTheCompleteFciFile) {
    ProvideReferenceFiles();

    form_.Sequencia0000000504500460046509901->trigger();

    EXPECT_EQ(ReadCrLfLines(OutputPath("FCI.txt")), kCompleteFciFile);
    // Every record was accepted without an observation, and the session
    // was ended with its statistics report.
    EXPECT_FALSE(QFile::exists(OutputPath("erro.txt")));
    EXPECT_FALSE(ReadCrLfLines(OutputPath("log.txt")).empty());
    EXPECT_EQ(display_.shown,
              std::vector<ShownBox>{
                  Plain(QStringLiteral("Verifique os arquivo de saída em ") + form_.Edit1->text())});
}

TEST_F(DemoWindowTest, SequenceCommandWithoutReferenceFilesReportsEveryRecord) {
    // Inicia_FCI names the first missing file and leaves the session closed:
    // each record then meets the session guard, and the demo names its
    // button after it.
    form_.Sequencia0000000504500460046509901->trigger();

    ASSERT_FALSE(display_.shown.empty());
    EXPECT_EQ(display_.shown.front(),
              Plain(QStringLiteral("Erro. O arquivo de entrada CFOP.RES não foi encontrado em ") +
                    form_.Edit2->text() + QStringLiteral("/cfop.res")));
    std::vector<ShownBox> expected{display_.shown.front()};
    for (const char* record :
         {"0000", "0001", "0010", "0990", "5001", "5020", "5990", "9001", "9900", "9990", "9999"}) {
        expected.push_back(Plain(kSessionGuardMessage));
        expected.push_back(Plain(QStringLiteral("Erro na chamada do Registro ") +
                                 QString::fromLatin1(record) + QStringLiteral(", verifique o erro em ") +
                                 form_.Edit1->text()));
    }
    expected.push_back(Plain(QStringLiteral("Verifique os arquivo de saída em ") + form_.Edit1->text()));
    EXPECT_EQ(display_.shown, expected);
    EXPECT_FALSE(QFile::exists(OutputPath("FCI.txt")));
}

}  // namespace
