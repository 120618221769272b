// Routes the library's own messages (session guard, failed start checks,
// failed writes) to the window's messages while the route is alive. The
// library calls back during the export that raised the message, so its box
// appears before whatever the window shows about the call's result.
#pragma once

#include "form_handlers.h"

namespace demo {

class LibraryMessageRoute {
  public:
    LibraryMessageRoute(const LibraryFunctions& library, MessageSink& sink);
    ~LibraryMessageRoute();
    LibraryMessageRoute(const LibraryMessageRoute&) = delete;
    LibraryMessageRoute& operator=(const LibraryMessageRoute&) = delete;

  private:
    const LibraryFunctions& library_;
};

}  // namespace demo
