// The progress window of the timetable load and save: a red bar (shpBack)
// with a blue bar (shpFore) over it that widens as the work goes on. While it
// is open the rest of the program takes no input, and it takes the focus back
// whenever it loses it.
#pragma once

#include <QColor>
#include <QWidget>
#include <string_view>

#include "platform/qt_forms.h"

namespace tavrin {

// A filled rectangle.
class LoadSaveShape : public QWidget {
 public:
  LoadSaveShape(QWidget* parent, QColor fill);
  QColor fill() const { return fill_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QColor fill_;
};

class frmLoadSave : public Form {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 4575;  // twips
  static constexpr int kClientHeight = 480;
  static constexpr int kBarHeight = 495;
  static constexpr int kInitialFill = 15;

  frmLoadSave();

  // Caption "Saving..." or "Loading...", bar back at its initial width,
  // centred, shown application-modal, with the focus.
  void Begin(std::string_view caption);
  // shpFore as this fraction of shpBack's width (may be a little over 1).
  void ShowFraction(double fraction);

  LoadSaveShape* shpBack;
  LoadSaveShape* shpFore;

 protected:
  bool event(QEvent* e) override;

 private:
  void TakeFocusBack();
};

}  // namespace tavrin
