// The Qt face's side of the handlers: fields, boxes, the file dialog and
// clicks, in the terms of demo::FormFace.
#include "Unit1.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "library_functions.h"

TForm1::TForm1(demo::MessageDisplay& display, QWidget* parent)
    : QWidget(parent),
      display_(display),
      handlers_(*this, demo::Library()),
      libraryRoute_(demo::Library(), *this) {
    CreateControls();
}

void TForm1::ShowPlainMessage(const std::string& text) {
    display_.ShowPlainMessage(QString::fromStdString(text));
}

void TForm1::ShowCaptionedBox(const std::string& caption, const std::string& text, demo::BoxIcon icon) {
    display_.ShowCaptionedBox(QString::fromStdString(caption), QString::fromStdString(text), icon);
}

QLineEdit* TForm1::Field(demo::ControlId field) const {
    return field == demo::ControlId::Edit1 ? Edit1 : Edit2;
}

std::string TForm1::FieldText(demo::ControlId field) const { return Field(field)->text().toStdString(); }

void TForm1::SetFieldText(demo::ControlId field, const std::string& text) {
    Field(field)->setText(QString::fromStdString(text));
}

// A folder as the system names it in file calls: the library opens what it
// is given, byte for byte.
std::string TForm1::FieldAsPath(demo::ControlId field) const {
    return QFile::encodeName(Field(field)->text()).toStdString();
}

std::string TForm1::ProgramPath() const {
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString();
}

std::optional<std::string> TForm1::ChooseFile(const std::string& initialFolder) {
    OpenDialog1->setDirectory(QString::fromStdString(initialFolder));
    if (OpenDialog1->exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = OpenDialog1->selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(chosen.first()).toStdString();
}

void TForm1::Click(demo::ControlId button) { Button(button)->click(); }

void TForm1::Close() { close(); }

void TForm1::Trata_FCI_Int(QAbstractButton* sender, std::int32_t result) {
    for (const auto& [id, widget] : widgets_) {
        if (widget == sender) handlers_.Trata_FCI_Int(id, result);
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system (a restore), not
    // from the window becoming visible.
    if (!event->spontaneous()) handlers_.FormShow();
}
