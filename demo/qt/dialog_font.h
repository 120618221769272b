// The window's font: "MS Sans Serif" 8 pt, or the nearest face there is.
#pragma once

#include <QFont>

namespace demo {

QFont DialogFont();

}  // namespace demo
