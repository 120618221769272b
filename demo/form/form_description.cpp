/*
 * Holds the demo window as constant data and answers lookups on it. The fixed controls and the
 * grid buttons sit in two constant tables, which are merged on first use into one ordered table
 * kept in a function-local static. Controls(), Describe, WindowPlaceOf, ChildrenOf and PagesOf
 * read that merged table, while Window() and SequenceButtons() return constants directly. Parents
 * are stored as identifiers, so walking the tree means looking identifiers up, and Form1 is a
 * parent without an entry of its own.
 */
#include "form_description.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <tuple>

namespace demo {

namespace {

constexpr int kClientWidth = 830;
constexpr int kClientHeight = 471;
constexpr int kSidePanelWidth = 276;
// 830 - 276 = 554 pixels. PageControl1 ends at this x and Panel3 starts there, so a change to
// either width moves both and leaves no gap between them.
constexpr int kMainWidth = kClientWidth - kSidePanelWidth;
// What the page of PageControl1 leaves inside its frame, with a margin.
constexpr int kPageWidth = kMainWidth - 20;

// Windows itself puts Microsoft Sans Serif or Tahoma in the place of "MS
// Sans Serif"; elsewhere an Arial-metric face is the closest common one.
constexpr std::array<std::string_view, 4> kFontFaces{"Microsoft Sans Serif", "Tahoma", "Liberation Sans",
                                                     "Arial"};

// fontFaces is a span over kFontFaces, which has static storage, so the view stays valid for the
// whole run. firstPage selects the third inner tab, not the first. popupCommand has no entry in
// the control table and must not be passed to Describe.
constexpr WindowDescription kWindow{
    .formClass = "TForm1",
    .title = "Corvella - Gerador do arquivo FCI",
    .programTitle = "Corvella demo",
    .clientWidth = kClientWidth,
    .clientHeight = kClientHeight,
    .fontFamily = "MS Sans Serif",
    .fontFaces = kFontFaces,
    .fontPixels = 11,
    .largeFontPixels = 24,
    .firstPage = ControlId::TabSheet11,
    .popupCommand = ControlId::Sequencia0000000504500460046509901,
    .popupCommandText =
        "Sequencia (21, 1, 15, 2, 203, 23, 134, 158, 24, 80,  5 , 133, 124, 155, 209, 210, "
        "213, 69, 214, 59, 65, 179, 180, 181, 182)",
};

// The line breaks are part of the text, since a Label shows its lines as written. The wording has
// to agree with the kBold and kUnderlined styles given in kGridButtons.
constexpr std::string_view kLegend =
    "Negrito.: Abertura ou enceramento do \r\nArquivo digital\r\n\r\nSublinhado.: Abertura ou "
    "enceramento de\r\nBlocos";
constexpr std::string_view kDirectoryNote =
    "No diretório de saida serão criadoss os arquivos da dll  contendo as informações da geração do "
    "FCI.\r\nNo diretório de entrada devem estar disponiveis os arquivos CFOP.res e, NCM.res, "
    "MUNICIPIO.res e PAIS.res\r\nDeve haver permissão de escrita de leitura nestes diretórios para "
    "todos os usuários";

using enum ControlId;
using enum ControlKind;
constexpr auto kPlain = TextStyle::Plain;
constexpr auto kBold = TextStyle::Bold;
constexpr auto kUnderlined = TextStyle::Underlined;

// Everything but the buttons of the inner pages, in creation order (the
// folder fields and their buttons first, then the inner tabs, the bottom
// "Sair" last, as Tab reaches them).
// clang-format off
constexpr std::array<ControlDescription, 22> kFixedControls{{
    {Panel3, "Panel3", RaisedPanel, Form1, "", {kMainWidth, 0, kSidePanelWidth, kClientHeight}, kPlain, "", false},
    {Panel1, "Panel1", SunkenWhitePanel, Panel3, "", {6, 6, kSidePanelWidth - 12, kClientHeight - 12}, kPlain, "", false},
    {Label1, "Label1", Label, Panel1, "v1.00", {150, 12, 98, 32}, TextStyle::Large, "", false},
    {GroupBox1, "GroupBox1", GroupBox, Panel1, "Legenda dos botões:", {10, 60, kSidePanelWidth - 32, 110}, kPlain, "", false},
    {Label5, "Label5", Label, GroupBox1, kLegend, {10, 22, kSidePanelWidth - 52, 80}, kPlain, "", false},
    {PageControl1, "PageControl1", TabControl, Form1, "", {0, 0, kMainWidth, kClientHeight}, kPlain, "", false},
    {TabSheet1, "TabSheet1", TabPage, PageControl1, "FCI", {}, kPlain, "", false},
    {Panel2, "Panel2", RaisedPanel, TabSheet1, "", {4, 4, kPageWidth, 160}, kPlain, "", false},
    {Label2, "Label2", Label, Panel2, "Diretorio de Saída", {8, 8, 200, 14}, kPlain, "", false},
    {Edit1, "Edit1", Edit, Panel2, "", {8, 24, 380, 21}, kPlain, "", true},
    {BitBtn1, "BitBtn1", BrowseButton, Panel2, "Escolher o diretório de saída", {392, 22, 25, 25}, kPlain, "Escolher o diretório de saída", true},
    {Button95, "Button95", Button, Panel2, "Sai&r", {kPageWidth - 88, 22, 80, 25}, kBold, "", true},
    {Label3, "Label3", Label, Panel2, "Diretório de Entrada:", {8, 54, 200, 14}, kPlain, "", false},
    {Edit2, "Edit2", Edit, Panel2, "", {8, 70, 380, 21}, kPlain, "", true},
    {BitBtn2, "BitBtn2", BrowseButton, Panel2, "Escolher o diretório de entrada", {392, 68, 25, 25}, kPlain, "Escolher o diretório de entrada", true},
    {Label4, "Label4", Label, Panel2, kDirectoryNote, {8, 100, kPageWidth - 16, 52}, kPlain, "", false},
    {PageControl2, "PageControl2", TabControl, TabSheet1, "", {4, 170, kPageWidth, 232}, kPlain, "", true},
    {TabSheet4, "TabSheet4", TabPage, PageControl2, "Bloco 0", {}, kPlain, "", false},
    {TabSheet9, "TabSheet9", TabPage, PageControl2, "Bloco 5", {}, kPlain, "", false},
    {TabSheet11, "TabSheet11", TabPage, PageControl2, "Bloco 9", {}, kPlain, "", false},
    {TabSheet12, "TabSheet12", TabPage, PageControl2, "Funções Adicionais", {}, kPlain, "", false},
    {Button7, "Button7", Button, TabSheet1, "Sai&r", {kPageWidth - 80, 410, 84, 25}, kBold, "", true},
}};
// clang-format on

// The buttons of the inner pages stand in a grid: a column and a row.
struct GridButton {
    ControlId id;
    std::string_view name;
    // Also ends up in error messages: Trata_FCI_Int quotes the caption of the record button whose
    // call failed.
    std::string_view caption;
    TextStyle style;
    std::string_view toolTip;
    // Sorting compares the enumerator's value, so the pages come out in the order ControlId
    // declares them: TabSheet4, TabSheet9, TabSheet11, TabSheet12.
    ControlId page;
    // Counted from 0. A button in column 3 ends at 12 + 3 * 130 + 120 = 522, within the page width
    // of 534; one in column 4 would start at 532 and run out of it.
    int column;
    int row;
};

// clang-format off
constexpr std::array<GridButton, 27> kGridButtons{{
    {Button21, "Button21", "Registro 0000", kBold, "", TabSheet4, 0, 0},
    {Button1, "Button1", "Registro 0001", kUnderlined, "", TabSheet4, 0, 1},
    {Button15, "Button15", "Registro 0010", kPlain, "", TabSheet4, 0, 2},
    {Button23, "Button23", "Registro 0990", kUnderlined, "", TabSheet4, 0, 3},
    {Button59, "Button59", "Registro 5001", kUnderlined, "", TabSheet9, 0, 0},
    {Button185, "Button185", "Registro 5020", kPlain, "", TabSheet9, 0, 1},
    {Button65, "Button65", "Registro 5990", kUnderlined, "", TabSheet9, 0, 2},
    {Button179, "Button179", "Registro 9001", kUnderlined, "", TabSheet11, 0, 0},
    {Button180, "Button180", "Registro 9900", kPlain, "", TabSheet11, 0, 1},
    {Button181, "Button181", "Registro 9990", kUnderlined, "", TabSheet11, 0, 2},
    {Button182, "Button182", "Registro 9999", kBold, "", TabSheet11, 0, 3},
    {Button44, "Button44", "CEP", kPlain, "Verifica Integridade de CEP", TabSheet12, 0, 0},
    {Button37, "Button37", "UF", kPlain, "Verifica Integridade de UF", TabSheet12, 0, 1},
    {Button39, "Button39", "CPF", kPlain, "Verifica Integridade de CPF", TabSheet12, 0, 2},
    {Button38, "Button38", "CNPJ", kPlain, "Verifica Integridade de CNPJ", TabSheet12, 0, 3},
    {Button36, "Button36", "Insc. Est.", kPlain, "Verifica Integridade de Inscrição Estadual", TabSheet12, 0, 4},
    {Button51, "Button51", "Tipo Operação", kPlain, "", TabSheet12, 1, 0},
    {Button86, "Button86", "Movimento", kPlain, "Verifica a Integridade do Valor Para o Movimento", TabSheet12, 1, 1},
    {Button53, "Button53", "Código do Município", kPlain, "Verifica a Integridade do Código do Município", TabSheet12, 1, 2},
    {Button89, "Button89", "Origem", kPlain, "Verifica a Integridade do Código da Origem", TabSheet12, 1, 3},
    {Button102, "Button102", "CFOP", kPlain, "Verifica a Integridade do Código Fiscal de Operações e Prestações(CFOP)", TabSheet12, 1, 4},
    {Button54, "Button54", "Versão da DLL", kPlain, "Verifica a Versão da DLL", TabSheet12, 2, 0},
    {Button29, "Button29", "Codigo do Leiaute", kPlain, "", TabSheet12, 2, 1},
    {Button43, "Button43", "Ind tipo transporte", kPlain, "", TabSheet12, 2, 2},
    {Button45, "Button45", "Origem do processo", kPlain, "Verifica a Integridade do Código da Origem", TabSheet12, 2, 3},
    {Button207, "Button207", "Codigo do NCM", kPlain, "", TabSheet12, 3, 0},
    {Button208, "Button208", "Codigo do PAIS", kPlain, "", TabSheet12, 3, 1},
}};
// clang-format on

constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 25;
constexpr int kButtonLeft = 12;
constexpr int kButtonTop = 14;
// The steps must stay larger than the button's size or neighbours overlap: 130 - 120 leaves 10
// pixels between columns, 34 - 25 leaves 9 between rows.
constexpr int kColumnStep = 130;
constexpr int kRowStep = 34;

// Button21 has to come first because its handler calls Inicia_FCI, and Button182 last because its
// handler calls Finaliza_FCI. The list is separate from kGridButtons, so a new record button must
// be entered in both to take part in the popup command.
constexpr std::array<ControlId, 11> kSequenceButtons{Button21,  Button1,   Button15, Button23,
                                                     Button59,  Button185, Button65, Button179,
                                                     Button180, Button181, Button182};

// Works out the rectangle from the grid cell: Button208 in column 3, row 1 gets left 12 + 3 * 130
// = 402 and top 14 + 1 * 34 = 48. The texts remain views of string literals, so nothing here has
// to own them.
ControlDescription Described(const GridButton& button) {
    return {button.id,
            button.name,
            ControlKind::Button,
            button.page,
            button.caption,
            {kButtonLeft + button.column * kColumnStep, kButtonTop + button.row * kRowStep, kButtonWidth,
             kButtonHeight},
            button.style,
            button.toolTip,
            true};
}

// The fixed controls with the page buttons after their pages, row by row
// (Tab goes through a page's buttons as they are read), before the bottom
// "Sair".
std::vector<ControlDescription> AllControls() {
    // The last fixed entry is held back and added after the grid buttons, so Button7 must stay the
    // last row of kFixedControls. The result has 21 + 27 + 1 = 49 entries.
    std::vector<ControlDescription> controls(kFixedControls.begin(), kFixedControls.end() - 1);
    std::vector<const GridButton*> buttons;
    for (const GridButton& button : kGridButtons) buttons.push_back(&button);
    std::stable_sort(buttons.begin(), buttons.end(), [](const GridButton* a, const GridButton* b) {
        // Row counts before column: TabSheet12 begins with Button44, Button51, Button54 and
        // Button207 from row 0, and only then goes on to Button37 in row 1.
        return std::tie(a->page, a->row, a->column) < std::tie(b->page, b->row, b->column);
    });
    for (const GridButton* button : buttons) controls.push_back(Described(*button));
    controls.push_back(kFixedControls.back());
    return controls;
}

// The table is built on the first call, and the language makes sure that simultaneous first calls
// build it only once. References and spans handed out point into this vector, so it must not be
// changed afterwards.
const std::vector<ControlDescription>& ControlTable() {
    static const std::vector<ControlDescription> controls = AllControls();
    return controls;
}

}  // namespace

const WindowDescription& Window() { return kWindow; }

std::span<const ControlDescription> Controls() { return ControlTable(); }

// Searches the table from the start and returns a reference into it, which callers may keep. An
// identifier without an entry ends the program, so code that can meet Form1 has to test for it
// first.
const ControlDescription& Describe(ControlId id) {
    for (const ControlDescription& control : ControlTable()) {
        if (control.id == id) return control;
    }
    // Every identifier but Form1 and the menu command is in the table; the
    // faces never ask for those.
    std::abort();
}

// Label5 stands at (10, 22) in GroupBox1, which stands at (10, 60) in Panel1; the result is Panel1
// with (20, 82). Width and height stay as they are.
WindowPlace WindowPlaceOf(ControlId id) {
    WindowPlace where{Describe(id).parent, Describe(id).place};
    // The test for Form1 must come first, because Describe would abort on it. The loop, rather
    // than a single step, also copes with a group box inside another.
    while (where.holder != ControlId::Form1 && Describe(where.holder).kind == ControlKind::GroupBox) {
        const ControlDescription& box = Describe(where.holder);
        where.place.left += box.place.left;
        where.place.top += box.place.top;
        where.holder = box.parent;
    }
    return where;
}

// Only compares parents and never describes the argument, so Form1 is allowed here and gives
// Panel3 and PageControl1. A control that holds nothing gives an empty vector.
std::vector<ControlId> ChildrenOf(ControlId parent) {
    std::vector<ControlId> children;
    for (const ControlDescription& control : ControlTable()) {
        if (control.parent == parent) children.push_back(control.id);
    }
    return children;
}

// Tab order is simply table order: PageControl2 gives TabSheet4, TabSheet9, TabSheet11 and
// TabSheet12. The result is empty for a control without pages.
std::vector<ControlId> PagesOf(ControlId tabControl) {
    std::vector<ControlId> pages;
    for (const ControlId child : ChildrenOf(tabControl)) {
        if (Describe(child).kind == ControlKind::TabPage) pages.push_back(child);
    }
    return pages;
}

std::span<const ControlId> SequenceButtons() { return kSequenceButtons; }

}  // namespace demo
