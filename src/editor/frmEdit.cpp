#include "editor/frmEdit.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include "model/office.h"
#include "model/session.h"
#include "platform/dialogs.h"
#include "platform/navigator.h"
#include "platform/qt_controls.h"
#include "platform/qt_text.h"
#include "platform/seams.h"

namespace tavrin {

frmEdit::frmEdit(Office& office, Session& session) : Form(FormId::frmEdit), office_(office), session_(session) {
  // Neither button is the default: Enter presses only a button that has the
  // focus, so Enter in a list or drop-down saves nothing.
  SetEnterPressesNothing();
  setWindowTitle(QStringLiteral("Edit Form - Select"));
  // The question takes four lines beside the list: the buttons stand below it.
  SetSizeTwips(3990, 1620);

  Label1 = MakeLabel(this, "Label1", QStringLiteral("Whos timetable would you like to edit?"), 120, 120, 1095, 855);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  cmbUsers = new QComboBox(this);
  cmbUsers->setObjectName(QStringLiteral("cmbUsers"));
  cmbUsers->setEditable(false);
  Place(cmbUsers, 1320, 240, 2535, 315);

  cmdOk = MakeButton(this, "cmdOk", QStringLiteral("Ok"), 120, 1080, 1815, 495);
  cmdCancel = MakeButton(this, "cmdCancel", QStringLiteral("Cancel"), 2040, 1080, 1815, 495);
  SetCancelButton(cmdCancel);

  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

  CenterOnScreen();
}

void frmEdit::FormLoad() {
  const Office& m = office_;
  if (m.UserCount <= 0) {
    // Nobody but the administrator: the Ok step with nothing chosen reads
    // index 0 and opens the editor on the administrator's own row.
    MsgBox("No Users!");
    cmdOk_Click();
    return;
  }
  users_ = UserChoices(m.UserNames, m.UserCount);
  QStringList names;
  names.reserve(users_.Count());
  for (int p = 0; p < users_.Count(); ++p) names.push_back(FromModel(m.UserNames[users_.UserAt(p)]));
  cmbUsers->clear();
  cmbUsers->addItems(names);
  cmbUsers->setCurrentIndex(0);
  cmbUsers->setFocus();
}

void frmEdit::cmdOk_Click() {
  session_.TargetUser = users_.UserAt(cmbUsers->currentIndex());
  WindowDone(Outcome::ChooserPicked);
}

void frmEdit::cmdCancel_Click() { WindowDone(Outcome::ChooserCancelled); }

}  // namespace tavrin
