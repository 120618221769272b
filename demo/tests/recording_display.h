// A message display that records every box instead of showing it, in the
// order the window asked for them.
#pragma once

#include <QString>
#include <ostream>
#include <vector>

#include "message_display.h"

struct ShownBox {
    QString caption;
    QString text;
    demo::BoxIcon icon = demo::BoxIcon::None;
    bool operator==(const ShownBox&) const = default;
};

inline void PrintTo(const ShownBox& box, std::ostream* out) {
    *out << "[" << box.caption.toStdString() << (box.icon == demo::BoxIcon::Error ? ", error icon" : "")
         << "] \"" << box.text.toStdString() << "\"";
}

// A plain message: the program's title, no icon.
inline ShownBox Plain(const QString& text) { return {demo::kProgramTitle, text, demo::BoxIcon::None}; }

class RecordingDisplay final : public demo::MessageDisplay {
  public:
    void ShowPlainMessage(const QString& text) override { shown.push_back(Plain(text)); }
    void ShowCaptionedBox(const QString& caption, const QString& text, demo::BoxIcon icon) override {
        shown.push_back({caption, text, icon});
    }
    std::vector<ShownBox> shown;
};
