#include "library_messages.h"

#include "corvella.h"
#include "windows1252.h"

namespace demo {

namespace {

void CORVELLA_CALL ShowLibraryMessage(const char* text, void* context) {
    auto* display = static_cast<MessageDisplay*>(context);
    display->ShowPlainMessage(FromWindows1252(text == nullptr ? "" : text));
}

}  // namespace

LibraryMessageRoute::LibraryMessageRoute(MessageDisplay& display) {
    Define_Mensagens_FCI(&ShowLibraryMessage, &display);
}

LibraryMessageRoute::~LibraryMessageRoute() { Define_Mensagens_FCI(nullptr, nullptr); }

}  // namespace demo
