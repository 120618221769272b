// Routes the library's own messages (session guard, failed start checks,
// failed writes) to the window's message display while the route is alive.
// The library calls back during the export that raised the message, so its
// box appears before whatever the window shows about the call's result.
#pragma once

#include "message_display.h"

namespace demo {

class LibraryMessageRoute {
  public:
    explicit LibraryMessageRoute(MessageDisplay& display);
    ~LibraryMessageRoute();
    LibraryMessageRoute(const LibraryMessageRoute&) = delete;
    LibraryMessageRoute& operator=(const LibraryMessageRoute&) = delete;
};

}  // namespace demo
