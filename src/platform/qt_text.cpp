/*
 * Converts between the model's Windows-1252 bytes and QString in both directions, going through
 * UTF-8 each way.
 */
#include "platform/qt_text.h"

#include "base/text.h"

namespace tavrin {

QString FromModel(std::string_view cp1252) { return FromUtf8(Cp1252ToUtf8(cp1252)); }

std::string ToModel(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return Utf8ToCp1252(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

}  // namespace tavrin
