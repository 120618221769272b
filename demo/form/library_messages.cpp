/*
 * Registers a callback with the library and passes each message on, decoded, to the sink.
 */
#include "library_messages.h"

#include "windows1252.h"

namespace demo {

namespace {

void CORVELLA_CALL ShowLibraryMessage(const char* text, void* context) {
    auto* sink = static_cast<MessageSink*>(context);
    sink->ShowPlainMessage(Windows1252ToUtf8(text == nullptr ? "" : text));
}

}  // namespace

LibraryMessageRoute::LibraryMessageRoute(const LibraryFunctions& library, MessageSink& sink)
    : library_(library) {
    // &sink is a MessageSink*, the exact type the callback casts the context back to.
    library_.Define_Mensagens_FCI(&ShowLibraryMessage, &sink);
}

LibraryMessageRoute::~LibraryMessageRoute() { library_.Define_Mensagens_FCI(nullptr, nullptr); }

}  // namespace demo
