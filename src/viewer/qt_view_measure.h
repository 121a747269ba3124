// Text measures of the viewer in a Qt font, in twips: the grid's cell texts
// (model text) and the "Min Wid" that every column is at least as wide as.
#pragma once

#include <QFont>

#include "publish/view_grid.h"

namespace tavrin {

// Measures model text (Windows-1252) in the font, in twips.
TextMeasure MakeFontMeasure(const QFont& font);
// The width of "Min Wid" in the font, in twips.
double MinColumnWidth(const QFont& font);

}  // namespace tavrin
