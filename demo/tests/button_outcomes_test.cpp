// What each button shows, the library's own messages included, in order.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "demo_fixture.h"

namespace {

// Spells out the window's error text around a button caption and the output folder as typed.
// CallError("Registro 9999", "C:\") gives "Erro na chamada do Registro 9999, verifique o erro em
// C:\".
QString CallError(const QString& caption, const QString& outputDir) {
    return QStringLiteral("Erro na chamada do ") + caption + QStringLiteral(", verifique o erro em ") +
           outputDir;
}

// Looks a button up by its object name, for the tests whose parameters are strings; the others go
// through form_.Button with a ControlId. A name that no button carries gives null, so callers
// assert the result before they click.
QPushButton* FindButton(const TForm1& form, const char* name) {
    return form.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Record buttons pressed with no session open: the library's guard, then
// the demo's error naming the button and the output directory.
class RecordButtonWithoutSession : public DemoWindowTest,
                                   public ::testing::WithParamInterface<const char*> {};

TEST_P(RecordButtonWithoutSession, ShowsTheGuardThenTheCallError) {
    QPushButton* button = FindButton(form_, GetParam());
    ASSERT_NE(button, nullptr);
    // Replaces the temporary folder the fixture put in the field. The error must repeat the field
    // as it stands, closing backslash included.
    form_.Edit1->setText(QStringLiteral("C:\\"));

    button->click();

    // Comparing whole vectors checks the number and order of the boxes too: an extra box, or the
    // error ahead of the guard, fails the test.
    EXPECT_EQ(display_.shown,
              (std::vector<ShownBox>{Plain(kSessionGuardMessage),
                                     Plain(CallError(button->text(), QStringLiteral("C:\\")))}));
}

INSTANTIATE_TEST_SUITE_P(Demo, RecordButtonWithoutSession,
                         ::testing::Values("Button1", "Button15", "Button23", "Button59", "Button185",
                                           "Button65", "Button179", "Button180", "Button181"));

// The caption is written out here. The parameterised test above takes it from the button itself,
// so it would still pass if Button1 carried a different caption.
TEST_F(DemoWindowTest, Registro0001BeforeAnySessionNamesTheButton) {
    form_.Button(demo::ControlId::Button1)->click();

    EXPECT_EQ(display_.shown,
              (std::vector<ShownBox>{
                  Plain(kSessionGuardMessage),
                  Plain(QStringLiteral("Erro na chamada do Registro 0001, verifique o erro em ") +
                        form_.Edit1->text())}));
}

TEST_F(DemoWindowTest, Registro9999WithoutSessionStillShowsTheClosingMessage) {
    form_.Button(demo::ControlId::Button182)->click();

    EXPECT_EQ(display_.shown,
              (std::vector<ShownBox>{
                  Plain(kSessionGuardMessage), Plain(CallError("Registro 9999", form_.Edit1->text())),
                  Plain(QStringLiteral("Verifique os arquivo de saída em ") + form_.Edit1->text())}));
    EXPECT_FALSE(QFile::exists(OutputPath("log.txt")));  // Finaliza_FCI had nothing to end
}

// The first click opens the session and writes the record. Boxes pile up in display_.shown and are
// not cleared between clicks, so the assertion that it is empty after the first click ties the two
// boxes below to the second.
TEST_F(DemoWindowTest, Registro0000TwiceWarnsThenReportsTheRejectedRecord) {
    ProvideReferenceFiles();
    form_.Button(demo::ControlId::Button21)->click();
    ASSERT_TRUE(display_.shown.empty());

    form_.Button(demo::ControlId::Button21)->click();

    // The first box has its own caption and the error icon, so it is spelled out field by field;
    // Plain would give it the program's title and no icon.
    EXPECT_EQ(display_.shown,
              (std::vector<ShownBox>{
                  {QStringLiteral("Atenção"), QStringLiteral("Erro durante chamada da função Inicia_FCI."),
                   demo::BoxIcon::Error},
                  Plain(CallError("Registro 0000", form_.Edit1->text()))}));
    // Still one line: the rejected second record added nothing to the file.
    EXPECT_EQ(ReadCrLfLines(OutputPath("FCI.txt")),
              std::vector<std::string>{"|0000|58297038000239|Nome do contribuinte|1.0|"});
    // The error file is read as raw Windows-1252 bytes, so \xF3 stands for "ó" and \xE7\xE3 for
    // "çã". The search accepts the line at any position and ignores what else the file holds.
    const std::vector<std::string> errors = ReadCrLfLines(OutputPath("erro.txt"));
    EXPECT_NE(
        std::find(
            errors.begin(), errors.end(),
            "\t  -1   S\xF3 deve haver 1(um) Registro0000 no arquivo do FCI : Fun\xE7\xE3o Registro0000 "
            "chamada mais de 1(uma) vez"),
        errors.end());
}

// No session is opened first, and the version is the only box expected: this call does not meet
// the session guard.
TEST_F(DemoWindowTest, VersionButtonShowsTheLibraryVersion) {
    form_.Button(demo::ControlId::Button54)->click();

    EXPECT_EQ(display_.shown, std::vector<ShownBox>{Plain(QStringLiteral("307"))});
}

// Hands result codes straight to the window's handler, without a library call. 0 must show
// nothing, which is checked before the next calls add boxes; 1 and -2 must each show the
// unknown-result text.
TEST_F(DemoWindowTest, ResultsOtherThanWrittenOrRejected) {
    form_.Trata_FCI_Int(form_.Button(demo::ControlId::Button15), 0);
    EXPECT_TRUE(display_.shown.empty());

    form_.Trata_FCI_Int(form_.Button(demo::ControlId::Button15), 1);
    form_.Trata_FCI_Int(form_.Button(demo::ControlId::Button15), -2);
    EXPECT_EQ(display_.shown, (std::vector<ShownBox>{Plain(QStringLiteral("Retorno desconhecido")),
                                                     Plain(QStringLiteral("Retorno desconhecido"))}));
}

// One validator button with the caption and text its box must carry. The pointers refer to string
// literals, so cases can be copied freely.
struct ValidatorCase {
    const char* button;
    const char* caption;
    const char* text;  // for the button's fixed sample value
};

// GoogleTest finds this overload through the type's namespace and prints the button's name for a
// case instead of its raw bytes.
void PrintTo(const ValidatorCase& validatorCase, std::ostream* out) { *out << validatorCase.button; }

// The literals hold accented letters in UTF-8, so fromLatin1, which is enough for the object
// names, would turn the "á" of "Válido" into two characters.
ShownBox BoxFor(const ValidatorCase& validatorCase) {
    return {QString::fromUtf8(validatorCase.caption), QString::fromUtf8(validatorCase.text),
            demo::BoxIcon::None};
}

// The answers follow from the sample values: "001" is no layout version
// ("1.0" is), every other value of these checks is valid.
class ValidatorButton : public DemoWindowTest, public ::testing::WithParamInterface<ValidatorCase> {};

TEST_P(ValidatorButton, ShowsItsCaptionedBoxWithoutIcon) {
    QPushButton* button = FindButton(form_, GetParam().button);
    ASSERT_NE(button, nullptr);

    button->click();

    EXPECT_EQ(display_.shown, std::vector<ShownBox>{BoxFor(GetParam())});
}

// The texts are compared exactly, so the leading space in " Valor Para o Movimento Válido" and the
// spelling "Laiaute" are part of what is expected.
INSTANTIATE_TEST_SUITE_P(
    Demo, ValidatorButton,
    ::testing::Values(
        ValidatorCase{"Button44", "Verifica_CEP", "Integridade de CEP Válido"},
        ValidatorCase{"Button37", "Verifica_UF", "Integridade de UF Válido"},
        ValidatorCase{"Button39", "Verifica_CPF", "Integridade de CPF Válido"},
        ValidatorCase{"Button38", "Verifica_CNPJ", "Integridade de CNPJ Válido"},
        ValidatorCase{"Button36", "Verifica_InscEst", "Integridade de Insc.Est. Válido"},
        ValidatorCase{"Button51", "vInd_tipo_operacao", "Indicador do tipo de operação Válido"},
        ValidatorCase{"Button86", "Verifica_Movimento", " Valor Para o Movimento Válido"},
        ValidatorCase{"Button89", "vInd_origem", "Indicador de origem Válido"},
        ValidatorCase{"Button29", "vCod_Leiaute", "Codigo do Laiaute Inválido"},
        ValidatorCase{"Button43", "vInd_tipo_transporte", "Indicador do tipo de transporte Válido"},
        ValidatorCase{"Button45", "vInd_origem_processo", "Indicador da origem do processo Válido"}));

// The reference-file checks need a session: without one the library's
// guard comes first and the answer is "invalid".
class ReferenceButtonWithoutSession : public DemoWindowTest,
                                      public ::testing::WithParamInterface<ValidatorCase> {};

TEST_P(ReferenceButtonWithoutSession, ShowsTheGuardThenInvalid) {
    QPushButton* button = FindButton(form_, GetParam().button);
    ASSERT_NE(button, nullptr);

    button->click();

    EXPECT_EQ(display_.shown, (std::vector<ShownBox>{Plain(kSessionGuardMessage), BoxFor(GetParam())}));
}

// The same four buttons are pressed again in a session further down, where only the answer for
// Button53 changes to valid.
INSTANTIATE_TEST_SUITE_P(
    Demo, ReferenceButtonWithoutSession,
    ::testing::Values(ValidatorCase{"Button53", "Verifica_Codigo_Municipio", " Código do Município Inválido"},
                      ValidatorCase{"Button102", "Verifica_CFOP", "Numero de CFOP Inválido"},
                      ValidatorCase{"Button207", "Verifica_Codigo_NCM", " Código do NCM Inválido"},
                      ValidatorCase{"Button208", "vCOD_PAIS", " Código do país do participante Inválido"}));

// In a session the sample values are looked up as given: the library drops
// their last character, so only the municipality (1100205 + "0") is found;
// "530", "01011100" and "105" are in none of the reference files.
class ReferenceButtonInSession : public DemoWindowTest,
                                 public ::testing::WithParamInterface<ValidatorCase> {};

TEST_P(ReferenceButtonInSession, ShowsOnlyTheAnswer) {
    // The files must be in place before Button21 opens the session, because opening fails when one
    // is missing. A failed opening would add boxes of its own, and the comparison with a single
    // box below would catch it.
    ProvideReferenceFiles();
    form_.Button(demo::ControlId::Button21)->click();
    QPushButton* button = FindButton(form_, GetParam().button);
    ASSERT_NE(button, nullptr);

    button->click();

    EXPECT_EQ(display_.shown, std::vector<ShownBox>{BoxFor(GetParam())});
}

INSTANTIATE_TEST_SUITE_P(
    Demo, ReferenceButtonInSession,
    ::testing::Values(ValidatorCase{"Button53", "Verifica_Codigo_Municipio", " Código do Município Válido"},
                      ValidatorCase{"Button102", "Verifica_CFOP", "Numero de CFOP Inválido"},
                      ValidatorCase{"Button207", "Verifica_Codigo_NCM", " Código do NCM Inválido"},
                      ValidatorCase{"Button208", "vCOD_PAIS", " Código do país do participante Inválido"}));

// A file chosen with a folder button gives its folder, which the session
// then opens.
TEST_F(DemoWindowTest, BrowsedFileGivesItsFolderToTheSession) {
    ProvideReferenceFiles();
    QFile chosen(outputDir_.filePath(QStringLiteral("escolhido.txt")));
    ASSERT_TRUE(chosen.open(QIODevice::WriteOnly));
    chosen.close();
    // Queued before the click because the click does not return until the dialog is closed. The
    // zero timer fires once the dialog's event loop runs, and picks the file from inside it.
    QTimer::singleShot(0, form_.OpenDialog1, [&] {
        form_.OpenDialog1->selectFile(chosen.fileName());
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's version still runs.
        static_cast<QDialog*>(form_.OpenDialog1)->accept();  // the dialog's own accept() checks the choice
    });

    form_.BitBtn1->click();
    ASSERT_EQ(form_.Edit1->text(), QDir::toNativeSeparators(outputDir_.path()));

    form_.Button(demo::ControlId::Button21)->click();
    // The text after << is evaluated only when the check fails, that is when there is a box, so
    // front() is not called on an empty vector.
    EXPECT_TRUE(display_.shown.empty()) << display_.shown.front().text.toStdString();
    EXPECT_EQ(ReadCrLfLines(OutputPath("FCI.txt")),
              std::vector<std::string>{"|0000|58297038000239|Nome do contribuinte|1.0|"});
}

TEST_F(DemoWindowTest, CancelledBrowseLeavesTheFieldAlone) {
    const QString before = form_.Edit2->text();
    // Queued ahead of the click for the same reason as in the test above; reject() closes the
    // dialog as its Cancel button does.
    QTimer::singleShot(0, form_.OpenDialog1, [&] { form_.OpenDialog1->reject(); });

    form_.BitBtn2->click();

    EXPECT_EQ(form_.Edit2->text(), before);
    EXPECT_TRUE(display_.shown.empty());
}

}  // namespace

// Folders are handed to the library as the file system names them: an
// existing folder with an accent (the Brazilian desktop) is found, for
// output and for input alike.
TEST_F(DemoWindowTest, AccentedFoldersAreFoundForOutputAndInput) {
    ProvideReferenceFiles();
    const QString desktop = QStringLiteral("Área de Trabalho");
    ASSERT_TRUE(QDir(outputDir_.path()).mkdir(desktop));
    const QString accentedInput = inputDir_.filePath(QStringLiteral("Referências"));
    ASSERT_TRUE(QDir().mkdir(accentedInput));
    // QFile::copy leaves the originals in inputDir_, but Edit2 is pointed at the accented folder
    // below, so the session has to find these copies.
    for (const char* name : {"cfop.res", "municipio.res", "ncm.res", "pais.res"}) {
        ASSERT_TRUE(QFile::copy(inputDir_.filePath(QString::fromLatin1(name)),
                                QDir(accentedInput).filePath(QString::fromLatin1(name))));
    }
    form_.Edit1->setText(QDir::toNativeSeparators(QDir(outputDir_.path()).filePath(desktop)));
    form_.Edit2->setText(QDir::toNativeSeparators(accentedInput));

    form_.Button(demo::ControlId::Button21)->click();

    EXPECT_TRUE(display_.shown.empty()) << ::testing::PrintToString(display_.shown);
    // Reading the file back through the accented path shows that the library wrote into this very
    // folder and not into one with a differently encoded name.
    EXPECT_EQ(ReadCrLfLines(QDir(outputDir_.path()).filePath(desktop + QStringLiteral("/FCI.txt"))),
              std::vector<std::string>{"|0000|58297038000239|Nome do contribuinte|1.0|"});
}
