// The text conversions at the library boundary and the proposed directories.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "program_paths.h"
#include "windows1252.h"

namespace {

struct CodecCase {
    const char16_t* unicode;
    const char* bytes;
};

// The range 0x80-0x9F is where Windows-1252 is not ISO 8859-1.
TEST(Windows1252, EncodesAndDecodesBothWays) {
    const CodecCase cases[] = {
        {u"Função", "Fun\xE7\xE3o"},
        {u"€ ‚ ƒ „ … † ‡", "\x80 \x82 \x83 \x84 \x85 \x86 \x87"},
        {u"ˆ ‰ Š ‹ Œ Ž", "\x88 \x89 \x8A \x8B \x8C \x8E"},
        {u"‘’“”•–—", "\x91\x92\x93\x94\x95\x96\x97"},
        {u"˜™š›œžŸ", "\x98\x99\x9A\x9B\x9C\x9E\x9F"},
        {u"\u00A0ªºÜßñÿ", "\xA0\xAA\xBA\xDC\xDF\xF1\xFF"},
        {u"plain |ASCII| 0123", "plain |ASCII| 0123"},
    };
    // Each pair is checked in both directions, with the UTF-16 literal first turned into the UTF-8
    // that the conversions work on.
    for (const CodecCase& c : cases) {
        const std::string unicode = QString::fromUtf16(c.unicode).toStdString();
        SCOPED_TRACE(unicode);
        EXPECT_EQ(demo::Utf8ToWindows1252(unicode), std::string(c.bytes));
        EXPECT_EQ(demo::Windows1252ToUtf8(c.bytes), unicode);
    }
}

// One mark per character, not per byte or UTF-16 unit: the emoji takes four bytes in UTF-8 and
// still gives a single "?". U+0081 is not replaced but passes through as byte 0x81.
TEST(Windows1252, UnmappableCharactersBecomeOneQuestionMarkEach) {
    EXPECT_EQ(demo::Utf8ToWindows1252(QString::fromUtf16(u"Ka'a He'ẽ \u0081 😀 ĉ").toStdString()),
              "Ka'a He'? \x81 ? ?");
    // Bytes that are not UTF-8 (a Latin-1 "ã", a cut sequence): one "?" each.
    EXPECT_EQ(demo::Utf8ToWindows1252("S\xE3o \xC3"), "S?o ?");
}

// Covers 1 to 255, including the five bytes Windows-1252 leaves undefined, such as 0x81 and 0x8D;
// they too must come back unchanged.
TEST(Windows1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
    EXPECT_EQ(demo::Utf8ToWindows1252(demo::Windows1252ToUtf8(all)), all);
}

struct PathCase {
    const char* programPath;
    const char* driveRoot;
    const char* directory;
};

// The root keeps its closing separator and the directory has none, unless the program lies in the
// root itself: "C:\demo.exe" gives "C:\" for both. For a network path the root is server plus
// share.
TEST(ProgramPaths, DriveRootAndDirectory) {
    const PathCase cases[] = {
        {"C:\\Programas\\Corvella\\demo.exe", "C:\\", "C:\\Programas\\Corvella"},
        {"C:\\demo.exe", "C:\\", "C:\\"},
        {"d:\\x\\demo.exe", "d:\\", "d:\\x"},
        {"\\\\servidor\\fiscal\\bin\\demo.exe", "\\\\servidor\\fiscal\\", "\\\\servidor\\fiscal\\bin"},
        {"/usr/local/bin/demo", "/", "/usr/local/bin"},
        {"/demo", "/", "/"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.programPath);
        EXPECT_EQ(demo::DriveRootOf(c.programPath), c.driveRoot);
        EXPECT_EQ(demo::DirectoryOf(c.programPath), c.directory);
    }
}

// A separator is added only where none ends the path, and it follows the path's own style:
// backslash for Windows paths, slash for the others.
TEST(ProgramPaths, TheDialogStartsInTheFolderWithItsSeparator) {
    EXPECT_EQ(demo::WithTrailingSeparator("C:\\Programas\\Corvella"), "C:\\Programas\\Corvella\\");
    EXPECT_EQ(demo::WithTrailingSeparator("C:\\"), "C:\\");
    EXPECT_EQ(demo::WithTrailingSeparator("\\\\servidor\\fiscal"), "\\\\servidor\\fiscal\\");
    EXPECT_EQ(demo::WithTrailingSeparator("/usr/local/bin"), "/usr/local/bin/");
    EXPECT_EQ(demo::WithTrailingSeparator("/"), "/");
}

}  // namespace
