// The window as the user sees it: frame, texts, fonts, tooltips, tabs,
// the context menu and the exit buttons.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <variant>

#include "demo_fixture.h"
#include "library_functions.h"

namespace {

// The two font checks compare against a single value, so each style also rules out the other: Bold
// demands that underline is off, and Plain demands that both are off.
enum class Style { Plain, Bold, Underlined };

// One row of expectations for a button. The name is looked up as Latin-1, while the tab, caption
// and tool tip are read as UTF-8, so accented text belongs in those three.
struct ButtonFace {
    const char* name;
    const char* tab;
    const char* caption;
    Style style;
    const char* toolTip;  // "" for none
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ButtonFace. Without it a failing row would be printed as the raw bytes of the struct, which are
// mostly pointers.
void PrintTo(const ButtonFace& face, std::ostream* out) { *out << face.name; }

// WithParamInterface adds just GetParam() to the window fixture. TestWithParam would bring in a
// second ::testing::Test base beside the one DemoWindowTest already has.
class ButtonFaceTest : public DemoWindowTest, public ::testing::WithParamInterface<ButtonFace> {};

TEST_P(ButtonFaceTest, HasItsCaptionStyleToolTipAndTab) {
    const ButtonFace& face = GetParam();
    // The search goes by object name through all descendants, so a button on a page that is not
    // showing is found too. The result is null when the name is missing or belongs to another kind
    // of widget, hence the ASSERT before the first use.
    const auto* button = form_.findChild<QPushButton*>(QString::fromLatin1(face.name));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8(face.caption));
    EXPECT_EQ(button->font().bold(), face.style == Style::Bold);
    EXPECT_EQ(button->font().underline(), face.style == Style::Underlined);
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(face.toolTip));
    // indexOf() gives -1 unless its argument is itself a page of the tab widget. The button must
    // therefore be a direct child of its page: one placed in a panel on the page would stop at the
    // ASSERT below.
    const int page = form_.PageControl2->indexOf(button->parentWidget());
    ASSERT_GE(page, 0);
    EXPECT_EQ(form_.PageControl2->tabText(page), QString::fromUtf8(face.tab));
}

// These are the visible tab texts, compared with tabText(). The test of the four inner tabs spells
// them out again, so renaming a tab means changing both places.
constexpr const char* kB0 = "Bloco 0";
constexpr const char* kB5 = "Bloco 5";
constexpr const char* kB9 = "Bloco 9";
constexpr const char* kFa = "Funções Adicionais";

// Each row becomes a test of its own, numbered by its position: Button21 runs as
// Demo/ButtonFaceTest.HasItsCaptionStyleToolTipAndTab/0 and Button1 as /1. A row inserted in the
// middle renumbers those after it, which matters to test filters that use the numbers.
INSTANTIATE_TEST_SUITE_P(
    Demo, ButtonFaceTest,
    ::testing::Values(
        ButtonFace{"Button21", kB0, "Registro 0000", Style::Bold, ""},
        ButtonFace{"Button1", kB0, "Registro 0001", Style::Underlined, ""},
        ButtonFace{"Button15", kB0, "Registro 0010", Style::Plain, ""},
        ButtonFace{"Button23", kB0, "Registro 0990", Style::Underlined, ""},
        ButtonFace{"Button59", kB5, "Registro 5001", Style::Underlined, ""},
        ButtonFace{"Button185", kB5, "Registro 5020", Style::Plain, ""},
        ButtonFace{"Button65", kB5, "Registro 5990", Style::Underlined, ""},
        ButtonFace{"Button179", kB9, "Registro 9001", Style::Underlined, ""},
        ButtonFace{"Button180", kB9, "Registro 9900", Style::Plain, ""},
        ButtonFace{"Button181", kB9, "Registro 9990", Style::Underlined, ""},
        ButtonFace{"Button182", kB9, "Registro 9999", Style::Bold, ""},
        ButtonFace{"Button44", kFa, "CEP", Style::Plain, "Verifica Integridade de CEP"},
        ButtonFace{"Button37", kFa, "UF", Style::Plain, "Verifica Integridade de UF"},
        ButtonFace{"Button39", kFa, "CPF", Style::Plain, "Verifica Integridade de CPF"},
        ButtonFace{"Button38", kFa, "CNPJ", Style::Plain, "Verifica Integridade de CNPJ"},
        ButtonFace{"Button36", kFa, "Insc. Est.", Style::Plain, "Verifica Integridade de Inscrição Estadual"},
        ButtonFace{"Button51", kFa, "Tipo Operação", Style::Plain, ""},
        ButtonFace{"Button86", kFa, "Movimento", Style::Plain,
                   "Verifica a Integridade do Valor Para o Movimento"},
        ButtonFace{"Button53", kFa, "Código do Município", Style::Plain,
                   "Verifica a Integridade do Código do Município"},
        ButtonFace{"Button89", kFa, "Origem", Style::Plain, "Verifica a Integridade do Código da Origem"},
        ButtonFace{"Button102", kFa, "CFOP", Style::Plain,
                   "Verifica a Integridade do Código Fiscal de Operações e Prestações(CFOP)"},
        ButtonFace{"Button54", kFa, "Versão da DLL", Style::Plain, "Verifica a Versão da DLL"},
        ButtonFace{"Button29", kFa, "Codigo do Leiaute", Style::Plain, ""},
        ButtonFace{"Button43", kFa, "Ind tipo transporte", Style::Plain, ""},
        ButtonFace{"Button45", kFa, "Origem do processo", Style::Plain,
                   "Verifica a Integridade do Código da Origem"},
        ButtonFace{"Button207", kFa, "Codigo do NCM", Style::Plain, ""},
        ButtonFace{"Button208", kFa, "Codigo do PAIS", Style::Plain, ""}));

// The Qt face is drawn from the same description as the Win32 face (whose
// driver checks it under wine): every described control is there, by its
// name, in its parent, with its text and, where the description fixes it,
// its place.
TEST_F(DemoWindowTest, EveryDescribedControlStandsAsDescribed) {
    for (const demo::ControlDescription& control : demo::Controls()) {
        // The length goes along with the pointer, so the conversion does not depend on a
        // terminating zero.
        const QString name =
            QString::fromUtf8(control.name.data(), static_cast<qsizetype>(control.name.size()));
        SCOPED_TRACE(name.toStdString());
        // Asking for a plain QWidget lets one lookup serve every kind of control; the casts below
        // then sort them out. A missing control ends the whole test here, so the controls after it
        // go unchecked in that run.
        const auto* widget = form_.findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr);
        const QString text =
            QString::fromUtf8(control.text.data(), static_cast<qsizetype>(control.text.size()));
        // The cast gives null for any other kind of widget, which skips the check. The group box
        // below is handled the same way.
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            EXPECT_EQ(label->text(), text);
        }
        if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
            EXPECT_EQ(box->title(), text);
        }
        if (control.kind == demo::ControlKind::Button) {
            EXPECT_EQ(qobject_cast<const QPushButton*>(widget)->text(), text);
            // geometry() is relative to the parent widget, so the described place of a button has
            // to be relative to its parent as well, not to the window.
            const demo::Rect& place = control.place;
            EXPECT_EQ(widget->geometry(), QRect(place.left, place.top, place.width, place.height));
        }
        // Controls placed directly on the form are left out because findChild() searches below
        // form_ and can't return form_ itself. For the rest, any depth of nesting counts:
        // QTabWidget keeps its pages inside a widget of its own, so a page is not a direct child
        // of its tab control.
        if (control.parent != demo::ControlId::Form1) {
            const demo::ControlDescription& parent = demo::Describe(control.parent);
            const QWidget* container = form_.findChild<QWidget*>(
                QString::fromUtf8(parent.name.data(), static_cast<qsizetype>(parent.name.size())));
            ASSERT_NE(container, nullptr);
            EXPECT_TRUE(container->isAncestorOf(widget));
        }
    }
}

TEST_F(DemoWindowTest, IsAFixedSizeDialogNamingTheLibrary) {
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(form_.minimumSize(), QSize(830, 471));
    EXPECT_EQ(form_.maximumSize(), QSize(830, 471));
    // These are the hints the window asks for, so they can be checked offscreen, where no window
    // manager draws a frame.
    const Qt::WindowFlags flags = form_.windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(form_.windowTitle().contains(QStringLiteral("Corvella")));
    // "MS Sans Serif" 8 pt: 11 pixels, a sans-serif face.
    EXPECT_EQ(form_.font().pixelSize(), 11);
    // The style hint steers Qt to a similar face when the named family is not installed.
    EXPECT_EQ(form_.font().styleHint(), QFont::SansSerif);
}

TEST_F(DemoWindowTest, RightPanelHoldsVersionAndLegend) {
    // The panel ends at 554 + 276 = 830 and is 471 high, so it fills the right side of the fixed
    // 830 by 471 window. A change of the window size has to be carried over here.
    EXPECT_EQ(form_.Panel3->geometry(), QRect(554, 0, 276, 471));
    EXPECT_EQ(form_.Label1->text(), QStringLiteral("v1.00"));
    EXPECT_EQ(form_.GroupBox1->title(), QStringLiteral("Legenda dos botões:"));
    EXPECT_EQ(form_.Label5->text(),
              QStringLiteral("Negrito.: Abertura ou enceramento do \r\nArquivo digital\r\n\r\n"
                             "Sublinhado.: Abertura ou enceramento de\r\nBlocos"));
    // Together with the next check this fixes the nesting: Panel3 holds Panel1, which holds the
    // legend.
    EXPECT_TRUE(form_.Panel1->isAncestorOf(form_.GroupBox1));
    EXPECT_TRUE(form_.Panel3->isAncestorOf(form_.Panel1));
    EXPECT_EQ(form_.Panel1->palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(DemoWindowTest, DirectoryPanelTexts) {
    EXPECT_EQ(form_.PageControl1->count(), 1);
    EXPECT_EQ(form_.PageControl1->tabText(0), QStringLiteral("FCI"));
    EXPECT_EQ(form_.Label2->text(), QStringLiteral("Diretorio de Saída"));
    EXPECT_EQ(form_.Label3->text(), QStringLiteral("Diretório de Entrada:"));
    EXPECT_EQ(
        form_.Label4->text(),
        QStringLiteral("No diretório de saida serão criadoss os arquivos da dll  contendo as informações da "
                       "geração do FCI.\r\nNo diretório de entrada devem estar disponiveis os arquivos "
                       "CFOP.res e, NCM.res, MUNICIPIO.res e PAIS.res\r\nDeve haver permissão de escrita de "
                       "leitura nestes diretórios para todos os usuários"));
    // Each browse button sits to the right of its field.
    EXPECT_GT(form_.BitBtn1->x(), form_.Edit1->geometry().right());
    // QRect::right() is left + width - 1, so a button that touches its field still passes: a field
    // at 10 with width 100 ends at 109, and a button at 110 is to the right of it.
    EXPECT_GT(form_.BitBtn2->x(), form_.Edit2->geometry().right());
}

TEST_F(DemoWindowTest, OpensOnBloco9WithTheFourInnerTabs) {
    // The loop below reads four tabs and four expected names, so a different count has to stop the
    // test first.
    ASSERT_EQ(form_.PageControl2->count(), 4);
    const QStringList expected{QStringLiteral("Bloco 0"), QStringLiteral("Bloco 5"),
                               QStringLiteral("Bloco 9"), QStringLiteral("Funções Adicionais")};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(form_.PageControl2->tabText(i), expected[i]);
    // The page is checked after show(), so a page chosen while the window is being shown counts as
    // well.
    form_.show();
    EXPECT_EQ(form_.PageControl2->currentWidget(), form_.TabSheet11);
}

TEST_F(DemoWindowTest, ShowingProposesTheRootAndTheProgramDirectory) {
    // Emptying both fields first proves that the texts checked below are put there by show() and
    // are not left from construction.
    form_.Edit1->clear();
    form_.Edit2->clear();

    form_.show();

    EXPECT_EQ(form_.Edit1->text(), QStringLiteral("/"));
    // The expected folder is that of the running test program, without the file name and without a
    // trailing slash.
    EXPECT_EQ(form_.Edit2->text(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
}

TEST_F(DemoWindowTest, BothExitButtonsCloseTheWindowWithAltR) {
    // One form serves both rounds: closing only hides it, so it can be shown again for the second
    // button.
    for (QPushButton* exitButton : {form_.Button7, form_.Button95}) {
        SCOPED_TRACE(exitButton->objectName().toStdString());
        // The ampersand marks the r as the mnemonic, from which Qt derives the Alt+R shortcut
        // checked below.
        EXPECT_EQ(exitButton->text(), QStringLiteral("Sai&r"));
        EXPECT_TRUE(exitButton->font().bold());
        EXPECT_EQ(exitButton->shortcut(), QKeySequence(Qt::ALT | Qt::Key_R));
        form_.show();
        ASSERT_TRUE(form_.isVisible());
        // click() runs the connected slots before it returns, so the window must be hidden by the
        // next line without any event processing.
        exitButton->click();
        EXPECT_FALSE(form_.isVisible());
    }
    EXPECT_TRUE(display_.shown.empty());
}

// Qt reports a shortcut shared by two enabled, visible buttons as ambiguous, and a QAbstractButton
// then takes the focus instead of being clicked. The form needs handling beyond the two mnemonics
// for this to pass, and it must close while the key is being delivered, since nothing waits
// afterwards.
TEST_F(DemoWindowTest, AltRClosesTheWindowThoughTwoButtonsShareIt) {
    form_.show();
    form_.activateWindow();
    // Shortcuts act in the active window, so a key sent before activation could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    QTest::keyClick(&form_, Qt::Key_R, Qt::AltModifier);
    EXPECT_FALSE(form_.isVisible());
}

// Enter (either key) and Space press the button that has the focus.
TEST_F(DemoWindowTest, EnterPressesTheFocusedButton) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        form_.show();
        form_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
        // hasFocus() is true only in an active window, which is why the wait comes first.
        form_.Button7->setFocus();
        ASSERT_TRUE(form_.Button7->hasFocus());
        // keyClick() sends both press and release; a button reacts to Space on the release.
        QTest::keyClick(form_.Button7, key);
        EXPECT_FALSE(form_.isVisible()) << "the focused Sair closes the window";
    }
}

TEST_F(DemoWindowTest, RightClickOpensTheSequenceMenu) {
    const QList<QAction*> actions = form_.PopupMenu1->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.first()->objectName(), QStringLiteral("Sequencia0000000504500460046509901"));
    EXPECT_EQ(
        actions.first()->text(),
        QStringLiteral("Sequencia (21, 1, 15, 2, 203, 23, 134, 158, 24, 80,  5 , 133, 124, 155, 209, 210, "
                       "213, 69, 214, 59, 65, 179, 180, 181, 182)"));

    form_.show();
    const QPoint inside(10, 10);
    // The event carries the same point twice, in the label's coordinates and on the screen, as a
    // real right click would. It goes to a label and not to the form, so the test also covers the
    // way from a child control to the window's menu.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, inside, form_.Label2->mapToGlobal(inside));
    // sendEvent() returns once the event is handled, so the menu has to open without blocking. A
    // menu run with exec() would hold the test here.
    QApplication::sendEvent(form_.Label2, &rightClick);

    EXPECT_TRUE(form_.PopupMenu1->isVisible());
    // An open popup takes the application's mouse and keyboard input, so it is closed before the
    // test ends.
    form_.PopupMenu1->close();
}

}  // namespace

namespace {

// The named widgets in the order Tab visits them, from Edit1 round to it.
QStringList TabOrderFrom(QWidget* first, const QStringList& names) {
    // The focus chain is a ring over all widgets of the window, including those on hidden pages
    // and those Tab skips; the names filter these out. A name that is never met is simply absent
    // from the result, so the comparison in the caller fails.
    QStringList order;
    QWidget* widget = first;
    // The body must run before the test, because widget equals first at the start as well as after
    // the full round.
    do {
        if (names.contains(widget->objectName()) && !order.contains(widget->objectName()))
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != first);
    return order;
}

TEST_F(DemoWindowTest, TabGoesTopToBottomEndingWithTheBottomExitButton) {
    // The list serves both as the filter and as the expected order. Buttons of the other pages are
    // in the chain too but are not asked for here.
    const QStringList onBloco9{"Edit1",     "BitBtn1",   "Button95",  "Edit2",     "BitBtn2", "PageControl2",
                               "Button179", "Button180", "Button181", "Button182", "Button7"};
    EXPECT_EQ(TabOrderFrom(form_.Edit1, onBloco9), onBloco9);
    // A page with columns: row by row.
    const QStringList firstRows{"Button44", "Button51", "Button54", "Button207", "Button37", "Button86"};
    // The walk still starts at Edit1, which is not in the list and so does not appear in the
    // result.
    EXPECT_EQ(TabOrderFrom(form_.Edit1, firstRows), firstRows);
}

TEST_F(DemoWindowTest, FolderButtonsSayWhatTheyDo) {
    EXPECT_EQ(form_.BitBtn1->toolTip(), QStringLiteral("Escolher o diretório de saída"));
    // The accessible name is what a screen reader announces. It is compared with the tool tip, so
    // the two texts have to change together.
    EXPECT_EQ(form_.BitBtn1->accessibleName(), form_.BitBtn1->toolTip());
    EXPECT_EQ(form_.BitBtn2->toolTip(), QStringLiteral("Escolher o diretório de entrada"));
    EXPECT_EQ(form_.BitBtn2->accessibleName(), form_.BitBtn2->toolTip());
}

TEST_F(DemoWindowTest, DirectoryNoteKeepsItsThreeLinesInsideThePanel) {
    // Without word wrap the label breaks only at the line breaks in its text, so each piece
    // measured below is one line on the screen.
    EXPECT_FALSE(form_.Label4->wordWrap());
    const QFontMetrics metrics(form_.Label4->font());
    const QStringList lines = form_.Label4->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), form_.Label4->width()) << line.toStdString();
    // The label's geometry is in its parent's coordinates, and rect() starts at 0,0, so this
    // comparison relies on Panel2 being the direct parent.
    EXPECT_TRUE(form_.Panel2->rect().contains(form_.Label4->geometry()));
    // The lower limit keeps the note from being made to fit by shrinking its font until it can't
    // be read.
    EXPECT_GE(form_.Label4->font().pixelSize(), 8);
}

struct BoxCase {
    const char* caption;
    const char* text;
};

// The longest captions the window uses, a short text, and a long path.
TEST(MessageBoxes, AreAsWideAsTheirCaptionAndKeepPathsOnOneLine) {
    // Wider than Qt's own limit for an unwrapped line, narrower than the
    // widest box Qt allows.
    const QString longPath = QStringLiteral("/home/usuario/Área de Trabalho/Empresa Exemplo/FCI/2026/saida");
    // Long captions stand over short texts here, so the text alone would give a box too narrow for
    // its title.
    const BoxCase cases[] = {
        {"Verifica_Codigo_Municipio", " Código do Município Válido"},
        {"vInd_tipo_transporte", "Indicador do tipo de transporte inválido"},
        {"Corvella demo", "2"},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.caption);
        auto box = demo::NewMessageBox(QString::fromUtf8(c.caption), QString::fromUtf8(c.text),
                                       demo::BoxIcon::None, nullptr);
        // show() does not block as exec() would, and processing the events lets the layout settle
        // before the width is read.
        box->show();
        QApplication::processEvents();
        // The title bar holds the caption, the window icon and the close
        // box: at least 100 pixels beside the caption.
        EXPECT_GE(box->width(),
                  QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromUtf8(c.caption)) + 100);
    }
    // The path contains spaces, as in "Área de Trabalho", at which a wrapping label could break
    // it.
    auto box = demo::NewMessageBox(demo::kProgramTitle,
                                   QStringLiteral("Verifique os arquivo de saída em ") + longPath,
                                   demo::BoxIcon::None, nullptr);
    box->show();
    QApplication::processEvents();
    // This is the object name QMessageBox itself gives to its text label.
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    // Past the width where Qt starts wrapping (half the screen, at most 500
    // pixels).
    ASSERT_GT(label->fontMetrics().horizontalAdvance(label->text()),
              std::min(box->screen()->availableGeometry().width() / 2, 500));
    // A height under two line spacings means a single line: with a spacing of 14, a label 14 high
    // passes and one 28 high fails.
    EXPECT_LT(label->height(), 2 * label->fontMetrics().lineSpacing());
}

// The box that tells of a missing library, with its error icon and the
// folders searched: every line whole inside the box, nothing cut at its
// right edge.
TEST(MessageBoxes, TheMissingLibraryMessageFitsInsideItsBox) {
    const QString deep =
        QStringLiteral("/home/usuario/Área de Trabalho/Programas da Empresa Exemplo/Corvella/versão 3");
    // Neither folder is expected to exist, so loading fails and the variant holds the message
    // instead of the functions. The result is not handed to demo::UseLibrary, so the library
    // loaded in main() stays in use for the other tests.
    std::vector<std::string> candidates;
    for (const QString& folder : {deep + QStringLiteral("/bin"), deep + QStringLiteral("/lib")})
        candidates.push_back(folder.toStdString() + "/" + demo::LibraryFileName());
    auto loaded = demo::LoadLibraryFunctions(candidates);
    const auto* found = std::get_if<std::string>(&loaded);
    ASSERT_NE(found, nullptr);
    const QString problem = QString::fromStdString(*found);
    auto box = demo::NewMessageBox(demo::kProgramTitle, problem, demo::BoxIcon::Error, nullptr);
    box->show();
    QApplication::processEvents();
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_LE(label->geometry().right(), box->contentsRect().right()) << problem.toStdString();
    // A wrapped label may rightly be narrower than a whole line of the message, so the width of
    // single lines is checked only when wrapping is off.
    if (!label->wordWrap()) {
        for (const QString& line : problem.split(QLatin1Char('\n')))
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->width()) << line.toStdString();
    }
}

}  // namespace
