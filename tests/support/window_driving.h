// Driving the program's windows in tests as a user does: making a window the
// active one, typing a date into a date box, clicking a row of a list, and
// reading the text a view shows in a cell.
#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QDateEdit>
#include <QListWidget>
#include <QString>
#include <QTest>

namespace tavrin::test {

// Makes a window the active one, as a user's click on it does (access keys
// reach only the active window); false when it is not active within 5 s.
inline bool Activate(QWidget* w) {
  w->activateWindow();
  return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 5000);
}

// Types a whole date into a date box from its first section, as after Tab.
template <class DateBox>
inline void TypeDate(DateBox* box, const char* typed) {
  box->setFocus();
  box->setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(box, QString::fromLatin1(typed));
}

// Clicks the middle of row `row` of a list, scrolled into view first, with
// `keys` held down.
inline void ClickRow(QListWidget* list, int row, Qt::KeyboardModifiers keys = {}) {
  QListWidgetItem* item = list->item(row);
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, list->visualItemRect(item).center());
}

// The text a view shows in cell (r, c).
inline QString CellText(const QAbstractItemView* view, int r, int c) {
  const QAbstractItemModel* model = view->model();
  return model->data(model->index(r, c)).toString();
}

}  // namespace tavrin::test
