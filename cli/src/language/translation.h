// The command line's messages in the user's language. Every text meant for
// a person is written in English in the code, marked with Tr() so that
// xgettext collects it into po/corvella.pot, and looked up at run time in
// the catalog of the user's language: through the C library's gettext
// where it has one (glibc), in a catalog compiled into the program
// elsewhere (Windows, WebAssembly). Both read the same .mo files that
// msgfmt makes from po/*.po.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace corvella::cli {

// Chooses the language once, before the first message: the locale's
// (LC_ALL, LC_MESSAGES, LANG) on POSIX systems, the user's interface
// language on Windows. Portuguese of any country reads pt_BR; every other
// language reads the English of the code.
void SetUpTranslation();

// The message in the chosen language; the message itself when the catalog
// has no translation for it.
const char* Tr(const char* message);

// The pattern with {1}, {2}... replaced by the values, in the order the
// translation puts them: "{1} of {2}" and "{2}: {1}" both work.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values);

// Marks a message for the catalog where it is translated later, by whoever
// shows it: the text itself.
constexpr const char* TrLater(const char* message) { return message; }

// A count as the chosen language writes it: "100.000" in Portuguese,
// "100000" in English.
std::string Count(std::size_t count);

// True when the messages are in Portuguese.
bool InPortuguese();

}  // namespace corvella::cli
