// The program's exit statuses.
#pragma once

namespace corvella::cli {

inline constexpr int kExitAccepted = 0;    // every record accepted, every value valid
inline constexpr int kExitRejected = 1;    // some record rejected, some value invalid
inline constexpr int kExitInputError = 2;  // bad usage or input; nothing was written

}  // namespace corvella::cli
