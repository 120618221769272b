// The scripted session on the Qt face, in-process: the same clicks as the
// Windows driver sends, each box recorded instead of shown, and the same
// transcript written.
//
// Usage: demo_scripted_session OUTPUT_FOLDER INPUT_FOLDER TRANSCRIPT
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <fstream>

#include "Unit1.h"
#include "scripted_session.h"
#include "test_library.h"

namespace {

// Every box, as the Windows driver writes it.
class TranscriptDisplay final : public demo::MessageDisplay {
  public:
    TranscriptDisplay(std::string output, std::string input)
        : output_(std::move(output)), input_(std::move(input)) {}
    void ShowPlainMessage(const QString& text) override {
        ShowCaptionedBox(demo::kProgramTitle, text, demo::BoxIcon::None);
    }
    void ShowCaptionedBox(const QString& caption, const QString& text, demo::BoxIcon icon) override {
        transcript += demo::scripted::TranscriptLine(caption.toStdString(), icon == demo::BoxIcon::Error,
                                                     text.toStdString(), output_, input_);
    }
    std::string transcript;

  private:
    std::string output_;
    std::string input_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: demo_scripted_session OUTPUT_FOLDER INPUT_FOLDER TRANSCRIPT\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!UseTestLibrary()) return 1;

    TranscriptDisplay display(argv[1], argv[2]);
    TForm1 form(display);
    form.show();
    form.Edit1->setText(QString::fromLocal8Bit(argv[1]));
    form.Edit2->setText(QString::fromLocal8Bit(argv[2]));
    for (const demo::ControlId click : demo::scripted::kClicks) {
        if (click == demo::Window().popupCommand) {
            form.Sequencia0000000504500460046509901->trigger();
        } else {
            form.Button(click)->click();
        }
    }
    form.Button7->click();
    std::ofstream(argv[3], std::ios::binary) << display.transcript;
    return form.isVisible() ? 1 : 0;
}
