/*
 * Fills each text into a translated template that carries its kind and passes the result to
 * PrintMessage for stderr.
 */
#include "output/terminal_messages.h"

#include <cstdio>

#include "language/translation.h"
#include "terminal/terminal_text.h"

namespace corvella::cli {

void ShowWarning(const std::string& warning) { PrintMessage(stderr, Fill(Tr("warning: {1}"), {warning})); }

void ShowNote(const std::string& note) { PrintMessage(stderr, Fill(Tr("note: {1}"), {note})); }

}  // namespace corvella::cli
