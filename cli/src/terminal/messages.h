// The one way the program's messages reach standard error: errors,
// warnings, notes and the library's own messages, each either as the line a
// person reads ("corvella: aviso: ...") or, with --messages json, as one
// JSON object a line for the program that runs corvella:
//
//   {"level":"error","code":"item","file":"itens.csv","line":7,"column":4,
//    "field":"gtin","text":"itens.csv: linha 7, coluna 4 (gtin): ...",
//    "detail":"..."}
//
// level is error, warning, note or library; code the finding's kind; file,
// line, column, sheet, cell ("D7") and field where the finding has them;
// text the message in the user's language as the text form shows it, and
// detail the finding without its place, when the two differ.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "base/finding.h"

namespace corvella::cli {

enum class MessageFormat { Text, Json };
enum class Level { Error, Warning, Note, Library };

// Text until told otherwise.
void SetMessageFormat(MessageFormat format);
MessageFormat CurrentMessageFormat();

// "corvella: erro: ..." (the finding's Shown()), or its JSON object. A
// finding without a code gets default_code.
void Show(Level level, const Finding& finding, std::string_view default_code = "input");
// A line that goes with the messages before it, without a level of its own
// on the terminal ("corvella: ... e mais 3 avisos", "corvella: nada foi
// gravado"); in JSON it has the level and code given.
void ShowFollowing(Level level, std::string_view code, const std::string& text);

inline void ShowWarning(const Finding& warning) { Show(Level::Warning, warning); }
inline void ShowNote(const Finding& note) { Show(Level::Note, note); }

// A progress line for a program ("--progress lines") on stream: "label N%",
// or with --messages json the object {"level":"progress","code":"progress",
// "text":label,"percent":N}, so that standard error stays one kind of line.
void ShowProgressLine(std::FILE* stream, std::string_view label, int percent);

// One finding as a JSON object, without the line end.
std::string JsonMessage(Level level, const Finding& finding, std::string_view default_code);

}  // namespace corvella::cli
