// The per-type statistics table appended to the log file when a session ends.
#include "statistics_report.h"

#include <cmath>

#include "context.h"
#include "output_files.h"
#include "platform.h"
#include "texts.h"

namespace corvella {

namespace {

// Hundredths as "<units><separator><two digits>".
std::string FormatHundredths(std::int64_t hundredths, char separator) {
    std::string text = std::to_string(hundredths / 100);
    const std::int64_t cents = hundredths % 100;
    text += separator;
    text += static_cast<char>('0' + cents / 10);
    text += static_cast<char>('0' + cents % 10);
    return text;
}

std::string Join(std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& field : fields) {
        if (!line.empty()) line += '\t';
        line += field;
    }
    return line;
}

std::string RowLine(const RecordTypeEntry& entry, char separator) {
    const std::int64_t decided = std::int64_t{entry.OkCount} + entry.ErrorCount;
    return Join({"Registro " + entry.Code, std::to_string(entry.OkCount), std::to_string(entry.ObsCount),
                 std::to_string(entry.ErrorCount),
                 FormatRowPercentage(entry.ErrorCount, decided, separator) + "%", std::to_string(decided)});
}

}  // namespace

// errors / decided * 100, rounded at the second decimal, halves away from zero.
// Worked in integers: the exact quotient needs no floating point.
std::string FormatRowPercentage(std::int64_t errors, std::int64_t decided, char separator) {
    if (decided <= 0) return FormatHundredths(0, separator);
    const std::int64_t scaled = errors * 10000;
    std::int64_t hundredths = scaled / decided;
    if (2 * (scaled % decided) >= decided) ++hundredths;
    return FormatHundredths(hundredths, separator);
}

// The total is held as a fixed-point number with four decimals first, then
// shown with two; both roundings send halves to the even neighbour. So 3,125
// gives 3,12 here while a row shows 3,13.
std::string FormatTotalPercentage(std::int64_t errors, std::int64_t decided, char separator) {
    const double percent =
        decided > 0 ? static_cast<double>(errors * 100) / static_cast<double>(decided) : 0.0;
    const auto ten_thousandths = static_cast<std::int64_t>(std::nearbyint(percent * 10000.0));
    std::int64_t hundredths = ten_thousandths / 100;
    const std::int64_t rest = ten_thousandths % 100;
    if (rest > 50 || (rest == 50 && hundredths % 2 != 0)) ++hundredths;
    return FormatHundredths(hundredths, separator);
}

void WriteStatisticsReport() {
    if (!RequireSession()) return;
    SessionState& session = Session();
    const char separator = platform::DecimalSeparator();

    TextList report{std::string(texts::kStatisticsTitle), "", std::string(texts::kStatisticsHeader),
                    std::string(texts::kStatisticsRule)};
    std::int64_t total_ok = 0, total_obs = 0, total_errors = 0;
    for (const RecordTypeEntry& entry : session.RecordTypes) {
        total_ok += entry.OkCount;
        total_errors += entry.ErrorCount;
        total_obs += entry.ObsCount;
        if (entry.OkCount > 0 || entry.ErrorCount > 0 || entry.ObsCount > 0) {
            report.push_back(RowLine(entry, separator));
        }
    }
    const std::int64_t total_decided = total_ok + total_errors;
    report.emplace_back(texts::kStatisticsRule);
    // "Total" is followed by two tabs: its row has no first count of its own.
    report.push_back("Total\t\t" +
                     Join({std::to_string(total_ok), std::to_string(total_obs), std::to_string(total_errors),
                           FormatTotalPercentage(total_errors, total_decided, separator) + "%",
                           std::to_string(total_decided)}));
    if (session.Started) AppendLinesToFile(session.LogPath, report);
}

}  // namespace corvella
