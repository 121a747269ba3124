/*
 * Builds buttons, labels and single-selection lists under a parent, each given its object name
 * from a UTF-8 string and placed in twips through Form::Place before it is returned.
 */
#include "platform/qt_controls.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "platform/qt_forms.h"

namespace tavrin {
namespace {

// Returns the very control it was given, still with its own type, so each Make function can return
// it or go on setting it up without a cast.
template <class T>
T* Named(T* control, const char* name, int left, int top, int width, int height) {
  control->setObjectName(QString::fromUtf8(name));
  Form::Place(control, left, top, width, height);
  return control;
}

}  // namespace

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height) {
  return Named(new QPushButton(caption, parent), name, left, top, width, height);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width, int height) {
  return Named(new QLabel(caption, parent), name, left, top, width, height);
}

QListWidget* MakeList(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* list = Named(new QListWidget(parent), name, left, top, width, height);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  return list;
}

}  // namespace tavrin
