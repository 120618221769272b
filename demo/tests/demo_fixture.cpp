/*
 * Gives each window test its own folders and reads back what the library wrote there. The
 * constructor points the form's two fields at the temporary folders, and the destructor ends the
 * session.
 */
#include "demo_fixture.h"

#include <QDir>
#include <QFile>

#include "library_functions.h"

DemoWindowTest::DemoWindowTest() {
    form_.Edit1->setText(QDir::toNativeSeparators(outputDir_.path()));
    form_.Edit2->setText(QDir::toNativeSeparators(inputDir_.path()));
}

// The library's session is process-wide; leave none open behind a test.
DemoWindowTest::~DemoWindowTest() { demo::Library().Finaliza_FCI(); }

void DemoWindowTest::ProvideReferenceFiles() const {
    for (const char* name : {"cfop.res", "municipio.res", "ncm.res", "pais.res"}) {
        const QString source = QStringLiteral(DEMO_REFERENCE_DIR "/") + QString::fromLatin1(name);
        ASSERT_TRUE(QFile::copy(source, inputDir_.filePath(QString::fromLatin1(name)))) << name;
    }
}

QString DemoWindowTest::OutputPath(const char* fileName) const {
    return outputDir_.filePath(QString::fromLatin1(fileName));
}

// Splits on CR LF only and marks an unterminated last line: "a\r\nb" gives "a" and "b<no CR LF at
// the end>". A file that cannot be opened gives no lines, just like an empty one.
std::vector<std::string> DemoWindowTest::ReadCrLfLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const std::string contents = file.readAll().toStdString();
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = contents.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(contents.substr(start, end - start));
    }
    if (start != contents.size()) lines.push_back(contents.substr(start) + "<no CR LF at the end>");
    return lines;
}
