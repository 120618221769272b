// The pieces of the messages' translation: the catalog a program carries
// where the C library has no gettext, and the filling of placeholders.
#include "language/translation.h"

#include <gtest/gtest.h>

#include <string>

#include "cli_runner.h"
#include "language/message_catalog.h"

namespace corvella::cli {
namespace {

std::string BuiltCatalog() { return testing::ReadBytes(CORVELLA_PT_BR_CATALOG); }

// The catalog as msgfmt wrote it from po/pt_BR.po, read the way Windows and
// the browser page read it: the same translations the system's gettext gives.
TEST(MessageCatalog, FindsTheTranslationsMsgfmtCompiled) {
    const std::string bytes = BuiltCatalog();
    const MessageCatalog catalog(bytes);
    ASSERT_GT(catalog.size(), 100u);
    struct Case {
        const char* message;
        const char* translation;  // nullptr: none
    };
    const Case cases[] = {
        {"warning: {1}", "aviso: {1}"},
        {"nothing was written", "nada foi gravado"},
        {"valid", "v\xC3\xA1lido"},
        {"record", "registro"},
        {"not a message of the program", nullptr},
        {"nothing was writte", nullptr},  // a prefix of a message is not the message
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const char* found = catalog.Find(c.message);
        if (c.translation == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_STREQ(found, c.translation);
        }
    }
}

// A damaged catalog is an empty one: no lookup reads outside its bytes.
TEST(MessageCatalog, DamagedBytesFindNothingAndNeverReadPastTheEnd) {
    const std::string bytes = BuiltCatalog();
    for (const std::size_t kept : {std::size_t{0}, std::size_t{3}, std::size_t{27}, std::size_t{28},
                                   bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(kept);
        const std::string cut = bytes.substr(0, kept);  // a copy of its own: ASan sees any overread
        const MessageCatalog catalog(cut);
        const char* found = catalog.Find("warning: {1}");
        if (found != nullptr) {
            EXPECT_STREQ(found, "aviso: {1}");  // a table that still fits whole
        }
    }
    std::string garbled = bytes;
    garbled[0] = 'X';
    EXPECT_EQ(MessageCatalog(garbled).size(), 0u);
}

TEST(Fill, PutsEachValueWhereItsNumberStands) {
    struct Case {
        const char* pattern;
        std::initializer_list<std::string_view> values;
        const char* filled;
    };
    const Case cases[] = {
        {"{1} of {2}", {"a", "b"}, "a of b"},
        {"{2}: {1}", {"a", "b"}, "b: a"},
        {"{1} and {1}", {"x"}, "x and x"},
        {"{3} stays, {0} too, {x} and { too", {"a", "b"}, "{3} stays, {0} too, {x} and { too"},
        {"ends with {", {}, "ends with {"},
        {"{1}", {"{2}"}, "{2}"},  // a value is never read as a pattern
    };
    for (const Case& c : cases) EXPECT_EQ(Fill(c.pattern, c.values), c.filled) << c.pattern;
}

}  // namespace
}  // namespace corvella::cli
