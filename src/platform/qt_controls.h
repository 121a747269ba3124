// Controls made the one way: placed in twips (Form::Place) and given their
// object name, so that every control can be found by the name it has in the
// window's design.
#pragma once

#include <QString>

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace tavrin {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height);
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width, int height);
// A list with one row selected at a time.
QListWidget* MakeList(QWidget* parent, const char* name, int left, int top, int width, int height);

}  // namespace tavrin
