// The per-type statistics appended to log.txt when a session ends.
#pragma once

#include <cstdint>
#include <string>

namespace corvella {

// Statistics report written at the end of a session.
void WriteStatisticsReport();
std::string FormatRowPercentage(std::int64_t errors, std::int64_t decided, char separator);
std::string FormatTotalPercentage(std::int64_t errors, std::int64_t decided, char separator);

}  // namespace corvella
