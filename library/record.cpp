/*
 * Joins the views of a log line into one owned string, reserved at full size before a field line
 * is appended.
 */
#include "record.h"

#include <algorithm>

namespace corvella {

std::string LogLineText(const LogLine& line) {
    if (line.Header) return std::string(line.Label);
    std::string text;
    // A label longer than the width stays whole; 5 characters at width 8 get 3 blanks.
    const std::size_t label_size = std::max(line.Label.size(), line.LabelWidth);
    text.reserve(1 + label_size + 1 + line.Received.size() + 4 + line.Formatted.size());
    text += '\t';
    text += line.Label;
    text.append(label_size - line.Label.size(), ' ');
    text += '\t';
    text += line.Received;
    text += " -> ";
    text += line.Formatted;
    return text;
}

}  // namespace corvella
