// Messages as they reach a terminal or a log that a person reads: every
// message quotes outside text (a cell, a sheet's name, a file name), and
// that text must not be able to move the cursor, recolour the screen, or
// start a line of its own that reads as one of the program's.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace corvella::cli {

// text made safe to print: control characters (C0 but the line break and
// the tab, DEL, C1) shown as "\xNN" ("\0" for NUL); each later line
// indented by two blanks unless it starts with two already, so that it can
// never pass for one of the program's own lines ("corvella: error: ...");
// cut to a few KB.
std::string ForTerminal(std::string_view text);

// text on one line, for a list of one item a line: every control
// character escaped, line breaks and tabs too ("\n", "\t"); not cut.
std::string OnOneLine(std::string_view text);

// "corvella: " + ForTerminal(message) and a line end, on stream.
void PrintMessage(std::FILE* stream, std::string_view message);

// value for quoting in a message: at most limits::kQuotedBytes bytes, cut
// between characters, with "..." where it was cut.
std::string Quoted(std::string_view value);

}  // namespace corvella::cli
