// The controls of the demo window, their texts, fonts and places. The window
// has a fixed size, so the controls sit at fixed positions, as on the
// original dialog.
#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcutEvent>
#include <QStyle>
#include <QTabWidget>
#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

#include "Unit1.h"
#include "dialog_font.h"

namespace {

constexpr int kClientWidth = 830;
constexpr int kClientHeight = 471;
constexpr int kSidePanelWidth = 276;
constexpr int kMainWidth = kClientWidth - kSidePanelWidth;
// What the tab page of PageControl1 leaves inside its frame, with a margin.
constexpr int kPageWidth = kMainWidth - 20;

// Bold buttons open or close the file, underlined ones open or close a
// block (the legend on the right says so).
enum class ButtonStyle { Plain, Bold, Underlined };

// The pages of PageControl2, in tab order.
enum Page { kBloco0, kBloco5, kBloco9, kFuncoesAdicionais };

struct ButtonDefinition {
    QPushButton* TForm1::*button;
    void (TForm1::*handler)();
    const char* name;
    const char* caption;
    ButtonStyle style;
    const char* toolTip;  // nullptr: none
    Page page;
    int column;
    int row;
};

constexpr auto kBold = ButtonStyle::Bold;
constexpr auto kUnderlined = ButtonStyle::Underlined;
constexpr auto kPlain = ButtonStyle::Plain;

// clang-format off
const std::array<ButtonDefinition, 27> kButtons{{
    {&TForm1::Button21, &TForm1::Button21Click, "Button21", "Registro 0000", kBold, nullptr, kBloco0, 0, 0},
    {&TForm1::Button1, &TForm1::Button1Click, "Button1", "Registro 0001", kUnderlined, nullptr, kBloco0, 0, 1},
    {&TForm1::Button15, &TForm1::Button15Click, "Button15", "Registro 0010", kPlain, nullptr, kBloco0, 0, 2},
    {&TForm1::Button23, &TForm1::Button23Click, "Button23", "Registro 0990", kUnderlined, nullptr, kBloco0, 0, 3},
    {&TForm1::Button59, &TForm1::Button59Click, "Button59", "Registro 5001", kUnderlined, nullptr, kBloco5, 0, 0},
    {&TForm1::Button185, &TForm1::Button185Click, "Button185", "Registro 5020", kPlain, nullptr, kBloco5, 0, 1},
    {&TForm1::Button65, &TForm1::Button65Click, "Button65", "Registro 5990", kUnderlined, nullptr, kBloco5, 0, 2},
    {&TForm1::Button179, &TForm1::Button179Click, "Button179", "Registro 9001", kUnderlined, nullptr, kBloco9, 0, 0},
    {&TForm1::Button180, &TForm1::Button180Click, "Button180", "Registro 9900", kPlain, nullptr, kBloco9, 0, 1},
    {&TForm1::Button181, &TForm1::Button181Click, "Button181", "Registro 9990", kUnderlined, nullptr, kBloco9, 0, 2},
    {&TForm1::Button182, &TForm1::Button182Click, "Button182", "Registro 9999", kBold, nullptr, kBloco9, 0, 3},
    {&TForm1::Button44, &TForm1::Button44Click, "Button44", "CEP", kPlain,
     "Verifica Integridade de CEP", kFuncoesAdicionais, 0, 0},
    {&TForm1::Button37, &TForm1::Button37Click, "Button37", "UF", kPlain,
     "Verifica Integridade de UF", kFuncoesAdicionais, 0, 1},
    {&TForm1::Button39, &TForm1::Button39Click, "Button39", "CPF", kPlain,
     "Verifica Integridade de CPF", kFuncoesAdicionais, 0, 2},
    {&TForm1::Button38, &TForm1::Button38Click, "Button38", "CNPJ", kPlain,
     "Verifica Integridade de CNPJ", kFuncoesAdicionais, 0, 3},
    {&TForm1::Button36, &TForm1::Button36Click, "Button36", "Insc. Est.", kPlain,
     "Verifica Integridade de Inscrição Estadual", kFuncoesAdicionais, 0, 4},
    {&TForm1::Button51, &TForm1::Button51Click, "Button51", "Tipo Operação", kPlain,
     nullptr, kFuncoesAdicionais, 1, 0},
    {&TForm1::Button86, &TForm1::Button86Click, "Button86", "Movimento", kPlain,
     "Verifica a Integridade do Valor Para o Movimento", kFuncoesAdicionais, 1, 1},
    {&TForm1::Button53, &TForm1::Button53Click, "Button53", "Código do Município", kPlain,
     "Verifica a Integridade do Código do Município", kFuncoesAdicionais, 1, 2},
    {&TForm1::Button89, &TForm1::Button89Click, "Button89", "Origem", kPlain,
     "Verifica a Integridade do Código da Origem", kFuncoesAdicionais, 1, 3},
    {&TForm1::Button102, &TForm1::Button102Click, "Button102", "CFOP", kPlain,
     "Verifica a Integridade do Código Fiscal de Operações e Prestações(CFOP)", kFuncoesAdicionais, 1, 4},
    {&TForm1::Button54, &TForm1::Button54Click, "Button54", "Versão da DLL", kPlain,
     "Verifica a Versão da DLL", kFuncoesAdicionais, 2, 0},
    {&TForm1::Button29, &TForm1::Button29Click, "Button29", "Codigo do Leiaute", kPlain,
     nullptr, kFuncoesAdicionais, 2, 1},
    {&TForm1::Button43, &TForm1::Button43Click, "Button43", "Ind tipo transporte", kPlain,
     nullptr, kFuncoesAdicionais, 2, 2},
    {&TForm1::Button45, &TForm1::Button45Click, "Button45", "Origem do processo", kPlain,
     "Verifica a Integridade do Código da Origem", kFuncoesAdicionais, 2, 3},
    {&TForm1::Button207, &TForm1::Button207Click, "Button207", "Codigo do NCM", kPlain,
     nullptr, kFuncoesAdicionais, 3, 0},
    {&TForm1::Button208, &TForm1::Button208Click, "Button208", "Codigo do PAIS", kPlain,
     nullptr, kFuncoesAdicionais, 3, 1},
}};
// clang-format on

constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 25;
constexpr int kButtonLeft = 12;
constexpr int kButtonTop = 14;
constexpr int kColumnStep = 130;
constexpr int kRowStep = 34;

const char* const kLegend =
    "Negrito.: Abertura ou enceramento do \r\nArquivo digital\r\n\r\nSublinhado.: Abertura ou "
    "enceramento de\r\nBlocos";
const char* const kDirectoryNote =
    "No diretório de saida serão criadoss os arquivos da dll  contendo as informações da geração do "
    "FCI.\r\nNo diretório de entrada devem estar disponiveis os arquivos CFOP.res e, NCM.res, "
    "MUNICIPIO.res e PAIS.res\r\nDeve haver permissão de escrita de leitura nestes diretórios para "
    "todos os usuários";

template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* NewLabel(QWidget* parent, const char* name, const char* text, int x, int y) {
    auto* label = Named(new QLabel(QString::fromUtf8(text), parent), name);
    label->setTextFormat(Qt::PlainText);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QFrame* NewPanel(QWidget* parent, const char* name, QRect geometry) {
    auto* panel = Named(new QFrame(parent), name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(geometry);
    return panel;
}

// Both exit buttons carry the accelerator Alt+R. Qt treats a mnemonic that
// two buttons share as ambiguous and only moves the focus; here the key
// closes the window, as either button would.
class ExitButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
            click();
            return true;
        }
        return QPushButton::event(event);
    }
};

QPushButton* NewExitButton(QWidget* parent, const char* name, QRect geometry) {
    auto* button = Named(new ExitButton(QStringLiteral("Sai&r"), parent), name);
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    button->setGeometry(geometry);
    return button;
}

// A glyph button has no caption: its tooltip and accessible name say
// what it does, for the mouse and for screen readers.
QPushButton* NewBrowseButton(QWidget* parent, const char* name, const char* purpose, QRect geometry) {
    auto* button = Named(new QPushButton(parent), name);
    button->setIcon(button->style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setToolTip(QString::fromUtf8(purpose));
    button->setAccessibleName(QString::fromUtf8(purpose));
    button->setGeometry(geometry);
    return button;
}

// The widest of label's lines fits in width: its font is made a pixel
// smaller at a time (down to 8 pixels) until it does.
void FitLinesToWidth(QLabel* label, int width) {
    label->setWordWrap(false);
    const QStringList lines = label->text().split(QStringLiteral("\r\n"));
    QFont font = label->font();
    const auto widest = [&lines](const QFont& candidate) {
        const QFontMetrics metrics(candidate);
        int most = 0;
        for (const QString& line : lines) most = std::max(most, metrics.horizontalAdvance(line));
        return most;
    };
    while (widest(font) > width && font.pixelSize() > 8) font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
}

void ApplyStyle(QPushButton* button, ButtonStyle style) {
    QFont font = button->font();
    font.setBold(style == ButtonStyle::Bold);
    font.setUnderline(style == ButtonStyle::Underlined);
    button->setFont(font);
}

}  // namespace

void TForm1::CreateControls() {
    SetUpFrame();
    CreateSidePanel();
    CreateDirectoryPanel();
    CreateButtonPages();
    CreateButtons();
    CreatePopupMenu();
    SetTabOrder();
    PressFocusedButtonOnEnter();
    OpenDialog1 = Named(new QFileDialog(this), "OpenDialog1");
}

void TForm1::PressFocusedButtonOnEnter() {
    // As in any Windows program, Enter presses the button that has the
    // focus (and Space still does). Qt does this for the buttons of a dialog
    // only; the window is a plain widget.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(true);
}

void TForm1::SetTabOrder() {
    // Top to bottom, left to right: the folder fields and their buttons,
    // the "Sair" beside them, the inner tabs and the buttons of the page
    // showing (row by row), and last the "Sair" at the bottom.
    std::vector<QWidget*> order{Edit1, BitBtn1, Button95, Edit2, BitBtn2, PageControl2};
    std::vector<const ButtonDefinition*> buttons;
    for (const ButtonDefinition& definition : kButtons) buttons.push_back(&definition);
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](const ButtonDefinition* a, const ButtonDefinition* b) {
                         return std::tie(a->page, a->row, a->column) < std::tie(b->page, b->row, b->column);
                     });
    for (const ButtonDefinition* definition : buttons) order.push_back(this->*definition->button);
    order.push_back(Button7);
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void TForm1::SetUpFrame() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Corvella - Gerador do arquivo FCI"));
    // A fixed dialog frame: a title and a close box, nothing to resize,
    // minimise or maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);
    setFont(demo::DialogFont());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TForm1::CreateSidePanel() {
    Panel3 = NewPanel(this, "Panel3", QRect(kMainWidth, 0, kSidePanelWidth, kClientHeight));
    Panel1 = NewPanel(Panel3, "Panel1", QRect(6, 6, kSidePanelWidth - 12, kClientHeight - 12));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);
    Panel1->setAutoFillBackground(true);

    Label1 = NewLabel(Panel1, "Label1", "v1.00", 0, 12);
    QFont large = Label1->font();
    large.setPixelSize(24);
    large.setBold(true);
    Label1->setFont(large);
    Label1->adjustSize();
    Label1->move(Panel1->width() - Label1->width() - 16, 12);

    GroupBox1 = Named(new QGroupBox(QStringLiteral("Legenda dos botões:"), Panel1), "GroupBox1");
    GroupBox1->setGeometry(10, 60, Panel1->width() - 20, 110);
    Label5 = NewLabel(GroupBox1, "Label5", kLegend, 10, 22);
}

void TForm1::CreateDirectoryPanel() {
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    PageControl1->setGeometry(0, 0, kMainWidth, kClientHeight);
    TabSheet1 = Named(new QWidget, "TabSheet1");
    PageControl1->addTab(TabSheet1, QStringLiteral("FCI"));

    Panel2 = NewPanel(TabSheet1, "Panel2", QRect(4, 4, kPageWidth, 160));
    Label2 = NewLabel(Panel2, "Label2", "Diretorio de Saída", 8, 8);
    Edit1 = Named(new QLineEdit(Panel2), "Edit1");
    Edit1->setGeometry(8, 24, 380, 21);
    BitBtn1 = NewBrowseButton(Panel2, "BitBtn1", "Escolher o diretório de saída", QRect(392, 22, 25, 25));
    Label3 = NewLabel(Panel2, "Label3", "Diretório de Entrada:", 8, 54);
    Edit2 = Named(new QLineEdit(Panel2), "Edit2");
    Edit2->setGeometry(8, 70, 380, 21);
    BitBtn2 = NewBrowseButton(Panel2, "BitBtn2", "Escolher o diretório de entrada", QRect(392, 68, 25, 25));
    Label4 = NewLabel(Panel2, "Label4", kDirectoryNote, 8, 100);
    // Three lines, as written: where a substitute font makes one wider than
    // the panel, the label's font is made smaller rather than a line
    // wrapped or cut off.
    FitLinesToWidth(Label4, Panel2->width() - 16);
    Label4->setGeometry(8, 100, Panel2->width() - 16, Label4->sizeHint().height());
    Button95 = NewExitButton(Panel2, "Button95", QRect(Panel2->width() - 88, 22, 80, 25));

    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    connect(Button95, &QPushButton::clicked, this, &TForm1::Button7Click);
}

void TForm1::CreateButtonPages() {
    PageControl2 = Named(new QTabWidget(TabSheet1), "PageControl2");
    PageControl2->setGeometry(4, 170, kPageWidth, 232);
    TabSheet4 = Named(new QWidget, "TabSheet4");
    TabSheet9 = Named(new QWidget, "TabSheet9");
    TabSheet11 = Named(new QWidget, "TabSheet11");
    TabSheet12 = Named(new QWidget, "TabSheet12");
    PageControl2->addTab(TabSheet4, QStringLiteral("Bloco 0"));
    PageControl2->addTab(TabSheet9, QStringLiteral("Bloco 5"));
    PageControl2->addTab(TabSheet11, QStringLiteral("Bloco 9"));
    PageControl2->addTab(TabSheet12, QStringLiteral("Funções Adicionais"));
    PageControl2->setCurrentWidget(TabSheet11);

    Button7 = NewExitButton(TabSheet1, "Button7", QRect(kPageWidth - 80, 410, 84, 25));
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
}

void TForm1::CreateButtons() {
    const std::array<QWidget*, 4> pages{TabSheet4, TabSheet9, TabSheet11, TabSheet12};
    for (const ButtonDefinition& definition : kButtons) {
        auto* button = Named(new QPushButton(QString::fromUtf8(definition.caption), pages[definition.page]),
                             definition.name);
        button->setGeometry(kButtonLeft + definition.column * kColumnStep,
                            kButtonTop + definition.row * kRowStep, kButtonWidth, kButtonHeight);
        ApplyStyle(button, definition.style);
        if (definition.toolTip != nullptr) button->setToolTip(QString::fromUtf8(definition.toolTip));
        this->*definition.button = button;
        connect(button, &QPushButton::clicked, this, definition.handler);
    }
}

void TForm1::CreatePopupMenu() {
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    Sequencia0000000504500460046509901 = PopupMenu1->addAction(QStringLiteral(
        "Sequencia (21, 1, 15, 2, 203, 23, 134, 158, 24, 80,  5 , 133, 124, 155, 209, 210, 213, 69, 214, 59, "
        "65, 179, 180, 181, 182)"));
    Sequencia0000000504500460046509901->setObjectName(QStringLiteral("Sequencia0000000504500460046509901"));
    connect(Sequencia0000000504500460046509901, &QAction::triggered, this,
            &TForm1::Sequencia0000000504500460046509901Click);
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    // Reached from every child without a context menu of its own (the
    // edit fields keep theirs).
    PopupMenu1->popup(event->globalPos());
    event->accept();
}
