// Conversion between the office's single-byte text and Qt strings, at the edge
// of every window.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tavrin {

QString FromModel(std::string_view cp1252);
std::string ToModel(const QString& text);
// For texts that are UTF-8 already (messages built by the program).
inline QString FromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace tavrin
