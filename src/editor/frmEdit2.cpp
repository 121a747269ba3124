#include "editor/frmEdit2.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>

#include "platform/qt_text.h"
#include "store/timetable_file.h"
#include "store/model.h"

namespace tavrin {

frmEdit2::frmEdit2() : Form(FormId::frmEdit2) {
  setWindowTitle(QStringLiteral("Edit Form"));
  SetSizeTwips(7110, 3195);

  // Created in tab order: the day list first, so that it has the focus and the
  // arrow keys move through the days.
  List1 = new QListWidget(this);
  List1->setObjectName(QStringLiteral("List1"));
  List1->setSelectionMode(QAbstractItemView::SingleSelection);
  // Day lines are longer than the list is wide once locations are named:
  // scroll sideways rather than cut them off.
  List1->setTextElideMode(Qt::ElideNone);
  List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Place(List1, 120, 120, 3495, 2985);

  Label1 = new QLabel(QStringLiteral("AM :"), this);
  Place(Label1, 3720, 120, 735, 255);
  cmbWhereAM = new QComboBox(this);
  cmbWhereAM->setObjectName(QStringLiteral("cmbWhereAM"));
  cmbWhereAM->setEditable(false);
  Place(cmbWhereAM, 4560, 120, 2535, 315);

  Label2 = new QLabel(QStringLiteral("PM :"), this);
  Place(Label2, 3720, 600, 735, 255);
  cmbWherePM = new QComboBox(this);
  cmbWherePM->setObjectName(QStringLiteral("cmbWherePM"));
  cmbWherePM->setEditable(false);
  Place(cmbWherePM, 4560, 600, 2535, 315);

  cmdOk = new QPushButton(QStringLiteral("Ok"), this);
  cmdOk->setObjectName(QStringLiteral("cmdOk"));
  Place(cmdOk, 3720, 2040, 3375, 495);
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  Place(cmdCancel, 3720, 2640, 3375, 495);
  SetCancelButton(cmdCancel);

  connect(List1, &QListWidget::currentRowChanged, this, [this](int) { List1_Click(); });
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

  CenterOnScreen();
}

void frmEdit2::FormLoad() {
  const Model& m = M();
  days_.Load(m, m.TargetUser);
  const LocationPositions& map = days_.Positions();

  QStringList names;
  names.reserve(map.count);
  for (int p = 1; p <= map.count; ++p) names.push_back(FromModel(LocationName(m.Locations, map.ComboToLocation[p])));
  cmbWhereAM->clear();
  cmbWherePM->clear();
  cmbWhereAM->addItem(QStringLiteral("!UnKnown"));
  cmbWherePM->addItem(QStringLiteral("!As AM"));
  cmbWhereAM->addItems(names);
  cmbWherePM->addItems(names);

  QStringList lines;
  lines.reserve(kDays);
  for (const std::string& line : days_.Lines()) lines.push_back(FromModel(line));
  SuppressClick = -1;
  List1->clear();
  List1->addItems(lines);
  SuppressClick = 0;

  cmbWhereAM->setCurrentIndex(days_.AmPositionOf(0));
  cmbWherePM->setCurrentIndex(days_.PmPositionOf(0));
  // Same day as LastDay: the selection handler changes nothing.
  List1->setCurrentRow(0);
  List1->setFocus();
}

void frmEdit2::List1_Click() {
  if (SuppressClick == -1) return;
  const int n = List1->currentRow();
  const TimetableEdit::Selection s = days_.SelectDay(n, cmbWhereAM->currentIndex(), cmbWherePM->currentIndex());
  if (s.ignored) return;
  if (s.rebuiltLine >= 0) {
    if (QListWidgetItem* item = List1->item(s.rebuiltLine))
      item->setText(FromModel(days_.Lines()[static_cast<size_t>(s.rebuiltLine)]));
    SuppressClick = -1;
    List1->setCurrentRow(n);
    SuppressClick = 0;
  }
  cmbWhereAM->setCurrentIndex(s.amPosition);
  cmbWherePM->setCurrentIndex(s.pmPosition);
}

void frmEdit2::cmdOk_Click() {
  days_.StoreShownDay(cmbWhereAM->currentIndex(), cmbWherePM->currentIndex());
  days_.WriteBack(M());
  SaveTimeTable();
  UnloadForm(FormId::frmEdit2);
  ShowForm(FormId::frmMain);
}

void frmEdit2::cmdCancel_Click() {
  UnloadForm(FormId::frmEdit2);
  ShowForm(FormId::frmMain);
}

void frmEdit2::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    e->accept();
    return;
  }
  Form::keyPressEvent(e);
}

}  // namespace tavrin
