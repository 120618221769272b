/*
 * Gives the library a plain callback with the display's address as context, which the callback
 * casts back to show the text.
 */
#include "library_messages.h"

#include "library_functions.h"
#include "windows1252.h"

namespace demo {

namespace {

void CORVELLA_CALL ShowLibraryMessage(const char* text, void* context) {
    auto* display = static_cast<MessageDisplay*>(context);
    display->ShowPlainMessage(FromWindows1252(text == nullptr ? "" : text));
}

}  // namespace

LibraryMessageRoute::LibraryMessageRoute(MessageDisplay& display) {
    // Only the address is handed over, so display must outlive this route.
    Library().Define_Mensagens_FCI(&ShowLibraryMessage, &display);
}

LibraryMessageRoute::~LibraryMessageRoute() { Library().Define_Mensagens_FCI(nullptr, nullptr); }

}  // namespace demo
