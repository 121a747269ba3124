/*
 * Measures texts in twips using the font's default-device metrics, multiplying pixel advances by
 * Form::ToTwips(1).
 */
#include "viewer/qt_view_measure.h"

#include <QFontMetricsF>
#include <memory>

#include "platform/qt_forms.h"
#include "platform/qt_text.h"

namespace tavrin {

TextMeasure MakeFontMeasure(const QFont& font) {
  auto metrics = std::make_shared<QFontMetricsF>(font);
  // The metrics are held by a shared pointer so that copies of the returned function keep them
  // alive.
  return [metrics](std::string_view text) -> double {
    if (text.empty()) return 0.0;
    return metrics->horizontalAdvance(FromModel(text)) * Form::ToTwips(1);
  };
}

double MinColumnWidth(const QFont& font) {
  return QFontMetricsF(font).horizontalAdvance(QStringLiteral("Min Wid")) * Form::ToTwips(1);
}

}  // namespace tavrin
