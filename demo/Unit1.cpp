// The handlers of the demo window. Every field value handed to the library
// is converted to Windows-1252 at the call, the two folders to the file
// system's encoding; every text the library hands back is decoded from
// Windows-1252 (library_messages.cpp).
#include "Unit1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <string>

#include "library_functions.h"
#include "program_paths.h"
#include "windows1252.h"

namespace {

// The sample values that several buttons share.
constexpr const char* SampleCnpj = "58297038000239";
// Goes into Registro0000, Registro0010 and vCNPJ, so a new value here changes what all three
// buttons send.
constexpr const char* SampleIe = "0761524900183";
constexpr const char* SampleUf = "DF";
// Used for Registro0010 only; the CEP validator button passes its own literal, "41720020".
constexpr const char* SampleCep = "41720050";
constexpr const char* SampleCfop = "5301";

// The Windows-1252 bytes of a text; as a temporary it lives until the end of
// the call that receives its c_str().
std::string Ansi(const QString& text) { return demo::ToWindows1252(text); }
// Literals in this source are UTF-8, so they pass through QString before conversion. "Endereço"
// takes 9 bytes in UTF-8 but 8 in Windows-1252, where ç is the single byte E7. A literal handed to
// the library without this call would show its accented letters as two wrong characters each.
std::string Ansi(const char* utf8) { return Ansi(QString::fromUtf8(utf8)); }

// A folder as the system names it in file calls: the library opens what it
// is given, byte for byte (UTF-8 on Linux, the ANSI code page on Windows).
std::string FolderBytes(const QString& folder) { return QFile::encodeName(folder).toStdString(); }

// What a validator button shows: its box caption and the text for each
// answer (the leading blanks of some texts are theirs).
struct ValidatorBox {
    // The three pointers refer to string literals, which live as long as the program, so the
    // struct owns nothing and can be constexpr.
    const char* caption;
    // Chosen for every nonzero answer, not just 1.
    const char* whenValid;
    const char* whenInvalid;
};

// These texts are UTF-8 and go to Qt, not to the library, so they are decoded with fromUtf8 when
// shown and must not pass through Ansi.
constexpr ValidatorBox kCepBox{"Verifica_CEP", "Integridade de CEP Válido", "Integridade de CEP Inválido"};
constexpr ValidatorBox kUfBox{"Verifica_UF", "Integridade de UF Válido", "Integridade de UF Inválido"};
constexpr ValidatorBox kCpfBox{"Verifica_CPF", "Integridade de CPF Válido", "Integridade de CPF Inválido"};
constexpr ValidatorBox kCnpjBox{"Verifica_CNPJ", "Integridade de CNPJ Válido",
                                "Integridade de CNPJ Inválido"};
constexpr ValidatorBox kInscEstBox{"Verifica_InscEst", "Integridade de Insc.Est. Válido",
                                   "Integridade de Insc.Est. Inválido"};
constexpr ValidatorBox kTipoOperacaoBox{"vInd_tipo_operacao", "Indicador do tipo de operação Válido",
                                        "Indicador do tipo de operação Inválido"};
constexpr ValidatorBox kMovimentoBox{"Verifica_Movimento", " Valor Para o Movimento Válido",
                                     " Valor Para o Movimento Inválido"};
constexpr ValidatorBox kMunicipioBox{"Verifica_Codigo_Municipio", " Código do Município Válido",
                                     " Código do Município Inválido"};
constexpr ValidatorBox kOrigemBox{"vInd_origem", "Indicador de origem Válido",
                                  "Indicador de origem Inválido"};
constexpr ValidatorBox kCfopBox{"Verifica_CFOP", "Numero de CFOP Válido", "Numero de CFOP Inválido"};
constexpr ValidatorBox kLeiauteBox{"vCod_Leiaute", "Codigo do Laiaute Válido", "Codigo do Laiaute Inválido"};
constexpr ValidatorBox kTipoTransporteBox{"vInd_tipo_transporte", "Indicador do tipo de transporte Válido",
                                          "Indicador do tipo de transporte inválido"};
constexpr ValidatorBox kOrigemProcessoBox{"vInd_origem_processo", "Indicador da origem do processo Válido",
                                          "Indicador da origem do processo inválido"};
constexpr ValidatorBox kNcmBox{"Verifica_Codigo_NCM", " Código do NCM Válido", " Código do NCM Inválido"};
constexpr ValidatorBox kPaisBox{"vCOD_PAIS", " Código do país do participante Válido",
                                " Código do país do participante Inválido"};

// The library is called while the arguments of this function are evaluated, so the validator has
// finished before the box opens. An answer of 0 picks whenInvalid; 1, or any other nonzero value,
// picks whenValid.
void ShowValidatorOutcome(demo::MessageDisplay& display, const ValidatorBox& box, std::uint8_t answer) {
    display.ShowCaptionedBox(QString::fromUtf8(box.caption),
                             QString::fromUtf8(answer != 0 ? box.whenValid : box.whenInvalid),
                             demo::BoxIcon::None);
}

// Qt reports the path with forward slashes on every system. The conversion gives backslashes on
// Windows, which keeps the folder fields in the native form and matches the QDir::separator() that
// BrowseInto appends. The QCoreApplication object must exist before this is called.
QString ProgramPath() { return QDir::toNativeSeparators(QCoreApplication::applicationFilePath()); }

}  // namespace

// display_ is declared before libraryRoute_ in the class, so both are set up in that order before
// CreateControls makes any button. The control pointers are null until CreateControls has run.
TForm1::TForm1(demo::MessageDisplay& display, QWidget* parent)
    : QWidget(parent), display_(display), libraryRoute_(display) {
    CreateControls();
}

void TForm1::ShowPlain(const QString& text) { display_.ShowPlainMessage(text); }

// The fields are filled on each show that the program itself causes, so hiding the window and
// showing it again puts the default folders back over whatever the user typed. Minimising and
// restoring leaves them alone.
void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system (a restore), not
    // from the window becoming visible.
    if (!event->spontaneous()) FormShow();
}

// Edit1 is the output folder and starts at the root of the program's drive; Edit2 is the input
// folder and starts at the program's own directory.
void TForm1::FormShow() {
    const QString programPath = ProgramPath();
    Edit1->setText(demo::DriveRootOf(programPath));
    Edit2->setText(demo::DirectoryOf(programPath));
}

void TForm1::BitBtn1Click() { BrowseInto(Edit1); }

void TForm1::BitBtn2Click() { BrowseInto(Edit2); }

// The same dialog object serves both fields, so its directory is set again before each use;
// otherwise it would open where the previous choice was made. Cancelling leaves the target field
// as it was.
void TForm1::BrowseInto(QLineEdit* target) {
    // The program's directory with its trailing separator.
    OpenDialog1->setDirectory(demo::DirectoryOf(ProgramPath()) + QDir::separator());
    if (OpenDialog1->exec() != QDialog::Accepted) return;
    const QStringList chosen = OpenDialog1->selectedFiles();
    // The fields hold folders: a file chosen in the dialog names its folder
    // (the file itself would make the next session fail as "inexistente").
    if (!chosen.isEmpty()) target->setText(demo::DirectoryOf(QDir::toNativeSeparators(chosen.first())));
}

// Button95, the other "Sair" button, is connected to this handler too.
void TForm1::Button7Click() { close(); }

// A result of 0 is silent, so a successful record shows nothing from here. For -1 the message is
// built from the button's caption and the output folder: Button1 with Edit1 holding D:\saida gives
// "Erro na chamada do Registro 0001, verifique o erro em D:\saida". Any other value is reported as
// unknown. Changing a button's caption therefore changes the error text as well.
void TForm1::Trata_FCI_Int(QAbstractButton* sender, std::int32_t result) {
    if (result == 0) return;
    if (result == -1) {
        ShowPlain(QStringLiteral("Erro na chamada do ") + sender->text() +
                  QStringLiteral(", verifique o erro em ") + Edit1->text());
        return;
    }
    ShowPlain(QStringLiteral("Retorno desconhecido"));
}

void TForm1::Button21Click() {
    // The output folder is the first argument and the input folder the second. Both are read from
    // the fields at the click, so later edits do not reach this call.
    if (demo::Library().Inicia_FCI(FolderBytes(Edit1->text()).c_str(), FolderBytes(Edit2->text()).c_str()) ==
        -1) {
        display_.ShowCaptionedBox(QStringLiteral("Atenção"),
                                  QStringLiteral("Erro durante chamada da função Inicia_FCI."),
                                  demo::BoxIcon::Error);
    }
    Trata_FCI_Int(Button21,
                  demo::Library().Registro0000(Ansi(SampleCnpj).c_str(), Ansi("Nome do contribuinte").c_str(),
                                               Ansi("1.0").c_str()));
}

// Each accented letter and ordinal in the sample exists in Windows-1252 and becomes one byte
// there: "ção" is sent as E7 E3 6F. A replacement text should keep to characters of that code
// page.
void TForm1::Button1Click() {
    Trata_FCI_Int(Button1,
                  demo::Library().Registro0001(Ansi("Texto em caracteres UTF-8: (dígrafo BR)'ção',(dígrafo "
                                                    "espanhol-enhe)'ñ',(trema)'Ü',(ordinais)'ªº',(ligamento "
                                                    "s+z alemão)'ß'.")
                                                   .c_str()));
}

void TForm1::Button15Click() {
    Trata_FCI_Int(Button15, demo::Library().Registro0010(
                                Ansi(SampleCnpj).c_str(), Ansi("NOME RAZAO SOCIAL").c_str(),
                                Ansi(SampleIe).c_str(), Ansi("Endereço").c_str(), Ansi(SampleCep).c_str(),
                                Ansi("São João").c_str(), Ansi(SampleUf).c_str()));
}

void TForm1::Button23Click() { Trata_FCI_Int(Button23, demo::Library().Registro0990()); }

void TForm1::Button59Click() { Trata_FCI_Int(Button59, demo::Library().Registro5001()); }

// Quantities and amounts are sent as text with a decimal comma, so no number formatting or locale
// takes part. The last three values belong together: 4567,89 divided by 9123,45 is 50,07 percent,
// so change them as a set.
void TForm1::Button185Click() {
    Trata_FCI_Int(Button185,
                  demo::Library().Registro5020(
                      Ansi("Nome da mercadoria").c_str(), Ansi("84073490").c_str(),
                      Ansi("12j8ai.5d0-ao4p").c_str(), Ansi("07123456789012").c_str(), Ansi("unid").c_str(),
                      Ansi("9123,45").c_str(), Ansi("4567,89").c_str(), Ansi("50,07").c_str()));
}

void TForm1::Button65Click() { Trata_FCI_Int(Button65, demo::Library().Registro5990()); }

void TForm1::Button179Click() { Trata_FCI_Int(Button179, demo::Library().Registro9001()); }

void TForm1::Button180Click() { Trata_FCI_Int(Button180, demo::Library().Registro9900()); }

void TForm1::Button181Click() { Trata_FCI_Int(Button181, demo::Library().Registro9990()); }

// Finaliza_FCI has to stay after Registro9999, and this button last in the sequence, as it is the
// counterpart of the Inicia_FCI call in Button21Click.
void TForm1::Button182Click() {
    Trata_FCI_Int(Button182, demo::Library().Registro9999());
    demo::Library().Finaliza_FCI();
    ShowPlain(QStringLiteral("Verifique os arquivo de saída em ") + Edit1->text());
}

void TForm1::Button44Click() {
    ShowValidatorOutcome(display_, kCepBox, demo::Library().vCEP(Ansi("41720020").c_str()));
}

void TForm1::Button37Click() {
    ShowValidatorOutcome(display_, kUfBox, demo::Library().vUF(Ansi(SampleUf).c_str()));
}

void TForm1::Button39Click() {
    ShowValidatorOutcome(display_, kCpfBox, demo::Library().vCPF(Ansi("71538492628").c_str()));
}

void TForm1::Button38Click() {
    ShowValidatorOutcome(display_, kCnpjBox, demo::Library().vCNPJ(Ansi(SampleCnpj).c_str()));
}

void TForm1::Button36Click() {
    ShowValidatorOutcome(display_, kInscEstBox, demo::Library().vInscEst(Ansi("").c_str(), Ansi("").c_str()));
}

// Codes such as "01" are passed as text because a number would lose the leading zero.
void TForm1::Button51Click() {
    ShowValidatorOutcome(display_, kTipoOperacaoBox, demo::Library().vInd_tipo_operacao(Ansi("01").c_str()));
}

void TForm1::Button86Click() {
    ShowValidatorOutcome(display_, kMovimentoBox, demo::Library().vMovimento(Ansi("01").c_str()));
}

void TForm1::Button53Click() {
    ShowValidatorOutcome(display_, kMunicipioBox, demo::Library().vCod_Municipio(Ansi("11002050").c_str()));
}

void TForm1::Button89Click() {
    ShowValidatorOutcome(display_, kOrigemBox, demo::Library().vInd_origem(Ansi("02").c_str()));
}

void TForm1::Button102Click() {
    ShowValidatorOutcome(display_, kCfopBox, demo::Library().vCOD_CFOP(Ansi(SampleCfop).c_str()));
}

void TForm1::Button29Click() {
    ShowValidatorOutcome(display_, kLeiauteBox, demo::Library().vCod_Leiaute(Ansi("001").c_str()));
}

void TForm1::Button43Click() {
    ShowValidatorOutcome(display_, kTipoTransporteBox,
                         demo::Library().vInd_tipo_transporte(Ansi("05").c_str()));
}

void TForm1::Button45Click() {
    ShowValidatorOutcome(display_, kOrigemProcessoBox,
                         demo::Library().vInd_origem_processo(Ansi("06").c_str()));
}

void TForm1::Button207Click() {
    ShowValidatorOutcome(display_, kNcmBox, demo::Library().vCOD_NCM(Ansi("010111000").c_str()));
}

void TForm1::Button208Click() {
    ShowValidatorOutcome(display_, kPaisBox, demo::Library().vCOD_PAIS(Ansi("1058").c_str()));
}

// The version arrives as a number and is shown in decimal, without the caption that the validator
// boxes have.
void TForm1::Button54Click() { ShowPlain(QString::number(demo::Library().Info_Versao())); }

// The list order is the record order of the file, from 0000 to 9999: Button21 must come first
// because it calls Inicia_FCI, and Button182 last because it calls Finaliza_FCI. The handlers
// return nothing, so an error message does not stop the buttons that follow.
void TForm1::Sequencia0000000504500460046509901Click() {
    // Clicked as the user would click them, so each handler runs with its
    // own button, and every message box holds the sequence until closed.
    for (QPushButton* button : {Button21, Button1, Button15, Button23, Button59, Button185, Button65,
                                Button179, Button180, Button181, Button182}) {
        // click() runs the connected handler before it returns, which keeps the calls in order. It
        // also works for buttons on tab pages that are not showing, but does nothing on a disabled
        // button, whose record would then be skipped.
        button->click();
    }
}
