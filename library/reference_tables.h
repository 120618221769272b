// The reference tables of the input folder, read once per session and
// again when a file changes.
#pragma once

#include <string_view>

#include "reference_keys.h"

namespace corvella {

// Reference tables are cached per session; the cache goes with the session.
void DropReferenceTables();
// What the reference validators answer for argument (a code followed by one
// separator character), for a caller that holds the library's lock.
bool ReferenceCodeExists(TableIndex table, std::string_view argument);

}  // namespace corvella
