// A demo window whose message boxes are recorded, with an output directory
// and an input directory of its own for every test.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QString>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "Unit1.h"
#include "recording_display.h"

class DemoWindowTest : public ::testing::Test {
  protected:
    DemoWindowTest();
    ~DemoWindowTest() override;

    // Puts the four reference files into the input directory.
    void ProvideReferenceFiles() const;
    QString OutputPath(const char* fileName) const;
    // The lines of an output file as the library wrote them (CR LF ends).
    static std::vector<std::string> ReadCrLfLines(const QString& path);

    QTemporaryDir outputDir_;
    QTemporaryDir inputDir_;
    RecordingDisplay display_;
    TForm1 form_{display_};
};

// "Função" and the rest, as the library says them.
inline const QString kSessionGuardMessage =
    QStringLiteral("-0   Função Inicia_FCI não foi chamada antes de chamar uma função de registro");
