/*
 * Paints the timetable grid on screen with the same cell routine the printed chart uses.
 * ViewGridModel gives the grid's cells as they are. GridCellDelegate paints each visible cell from
 * the look source the view holds (the grid, the colours and today's column). TimetableGridView
 * lays three more table views over itself that share its model and delegate: the names column, the
 * two heading rows and their corner. PlaceFrozen and scrollContentsBy keep these in place and in
 * step with the view. A refill goes BeginRefill, then the grid changes, then EndRefill, which sets
 * the column widths and the closed-day spans again.
 */
#include "viewer/qt_grid_view.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

#include "platform/qt_forms.h"
#include "platform/qt_text.h"

namespace tavrin {

QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

void PaintGridCell(QPainter& p, const QRectF& rect, const QString& text, const CellLook& look, const QFont& font,
                   const QFontMetricsF& fm, const QFontMetricsF& fmBold, qreal margin, qreal weekLineWidth) {
  p.fillRect(rect, ToQColor(look.background));
  // The am colour fills from the left edge to where the am part of the text ends, and the pm
  // colour fills the rest. With text "ABCDEF" and amLength 3, the split is left + margin + the
  // width of "ABC". An amLength of 0 gives an all-pm cell, and an amLength of at least the text's
  // length puts the split past the right edge, which gives an all-am cell.
  if (look.am || look.pm) {
    const qsizetype amChars = static_cast<qsizetype>(look.amLength);  // one character per model byte
    qreal split = rect.right() + 1;
    if (amChars < text.size()) {
      split = amChars == 0 ? rect.left()
                           : rect.left() + margin + (look.bold ? fmBold : fm).horizontalAdvance(text.left(amChars));
    }
    // These guards skip fills of zero or negative width when the split falls on an edge.
    if (split > rect.left())
      p.fillRect(QRectF(rect.left(), rect.top(), split - rect.left(), rect.height()), ToQColor(*look.am));
    if (split < rect.right())
      p.fillRect(QRectF(split, rect.top(), rect.right() - split, rect.height()), ToQColor(*look.pm));
  }
  if (look.weekLine) p.fillRect(QRectF(rect.left(), rect.top(), weekLineWidth, rect.height()), ToQColor(kWeekLine));
  if (look.today) {
    // A frame around the whole column, heavier than a week line.
    const qreal w = weekLineWidth * 1.5;
    const QColor frame = ToQColor(kTodayFrame);
    // Every today cell gets both sides, but only the cell marked todayTop gets the top and only
    // the cell marked todayBottom gets the bottom, so the stacked cells make one frame round the
    // column.
    p.fillRect(QRectF(rect.left(), rect.top(), w, rect.height()), frame);
    p.fillRect(QRectF(rect.right() + 1 - w, rect.top(), w, rect.height()), frame);
    if (look.todayTop) p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), w), frame);
    if (look.todayBottom) p.fillRect(QRectF(rect.left(), rect.bottom() + 1 - w, rect.width(), w), frame);
  }
  if (!text.isEmpty()) {
    // Painter state changes are dear on a printer: made only when needed.
    if (look.bold) {
      QFont bold = font;
      bold.setBold(true);
      p.setFont(bold);
    } else if (p.font() != font) {
      p.setFont(font);
    }
    if (p.pen() != QPen(Qt::black)) p.setPen(Qt::black);
    // Straight onto the baseline: the column is as wide as its texts.
    const QFontMetricsF& m = look.bold ? fmBold : fm;
    // This centres the line vertically. For example, with a row of 24, a line height of 16 and an
    // ascent of 12, the baseline is at top + 4 + 12 = top + 16.
    p.drawText(QPointF(rect.left() + margin, rect.top() + (rect.height() - m.height()) / 2 + m.ascent()), text);
  }
}

// ---- ViewGridModel ------------------------------------------------------------------

int ViewGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.Rows(); }

// A flat table: no cell has child rows or columns.
int ViewGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.Cols(); }

QVariant ViewGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int r = index.row();
  const int c = index.column();
  switch (role) {
    case Qt::DisplayRole: return FromModel(grid_.ShownText(r, c));
    case Qt::ToolTipRole:
      // Only a closed day's user rows get a tooltip, and it gives that day's name.
      if (r >= 2 && grid_.IsClosedColumn(c)) return FromModel(grid_.ClosedText(c));
      return {};
    case Qt::BackgroundRole:
      // The heading rows and the names column look like fixed cells.
      if (r < 2 || c == 0) return QBrush(ToQColor(kHeadingCell));
      return {};
    default: return {};
  }
}

// ---- GridCellDelegate ------------------------------------------------------------------

void GridCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Without a grid, nothing is painted.
  if (!source_.grid) return;
  const int r = index.row();
  const int c = index.column();
  const CellLook look = LookOfCell(*source_.grid, source_.colours, source_.todayColumn, r, c);
  // The metrics are kept from cell to cell and built again only on the first paint or when the
  // option's font changes. The margin is the style's focus-frame margin plus one, or 3 without a
  // widget.
  if (!metrics_ || option.font != font_) {
    font_ = option.font;
    bold_ = font_;
    bold_.setBold(true);
    metrics_.emplace(font_);
    boldMetrics_.emplace(bold_);
    margin_ = option.widget ? option.widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1 : 3;
  }
  // Only the font and the pen change, and the view sets its own before it
  // draws the grid lines: no need to save the painter for every cell.
  if (r >= 2 && source_.grid->IsClosedColumn(c)) {
    // A closed day: one cell over every user, its name written once, in
    // lines as wide as the column.
    PaintGridCell(*p, option.rect, QString(), look, font_, *metrics_, *boldMetrics_, margin_, 2);
    if (p->font() != font_) p->setFont(font_);
    p->setPen(Qt::black);
    p->drawText(QRectF(option.rect).adjusted(margin_, 2, -margin_, -2),
                Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FromModel(source_.grid->ShownText(r, c)));
  } else {
    PaintGridCell(*p, option.rect, FromModel(source_.grid->ShownText(r, c)), look, font_, *metrics_, *boldMetrics_,
                  margin_, 2);
  }
  // A selected cell gets a 2-pixel frame in the highlight colour, inset one pixel, over what was
  // painted.
  if (option.state & QStyle::State_Selected) {
    p->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
    p->setBrush(Qt::NoBrush);
    p->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
  }
}

// ---- TimetableGridView ------------------------------------------------------------------

TimetableGridView::TimetableGridView(const ViewGrid& grid, QWidget* parent) : QTableView(parent) {
  // The delegate keeps a reference to look_, so the colours and today's column that EndRefill sets
  // later reach every view that shares it.
  look_.grid = &grid;
  model_ = new ViewGridModel(grid, this);
  delegate_ = new GridCellDelegate(look_, this);
  setModel(model_);
  setItemDelegate(delegate_);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  // A minimum of 1 keeps the narrow widths set in EndRefill from being widened by the header.
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // All rows have one fixed height: the font's line height plus 6.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

  // The frozen views are made only after the model and the delegate, because they share both.
  names_ = MakeFrozen();
  headings_ = MakeFrozen();
  corner_ = MakeFrozen();
  PlaceFrozen();
}

// A view of the same cells laid over this one, that never takes the focus or
// the mouse and scrolls only as this view tells it.
QTableView* TimetableGridView::MakeFrozen() {
  auto* v = new QTableView(this);
  v->setModel(model_);
  v->setItemDelegate(delegate_);
  v->setFocusPolicy(Qt::NoFocus);
  v->setAttribute(Qt::WA_TransparentForMouseEvents);
  v->horizontalHeader()->hide();
  v->verticalHeader()->hide();
  v->horizontalHeader()->setMinimumSectionSize(1);
  v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The same row height as the main view keeps the frozen rows lined up with the rows under them.
  v->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
  v->setFrameShape(QFrame::NoFrame);
  v->setSelectionMode(QAbstractItemView::NoSelection);
  // No scroll bars here; the main view sets these scroll positions.
  v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  v->setWordWrap(false);
  v->show();
  return v;
}

// The model reset has to start before the grid changes, so that no view reads the grid while it is
// half filled.
void TimetableGridView::BeginRefill() { model_->BeginRefill(); }

void TimetableGridView::EndRefill(const LocationColours& colours, int todayColumn) {
  look_.colours = colours;
  look_.todayColumn = todayColumn;
  model_->EndRefill();
  const ViewGrid& grid = *look_.grid;
  QHeaderView* columns = horizontalHeader();
  QHeaderView* headingColumns = headings_->horizontalHeader();
  // Widths come in twips and Form::Tw turns them into pixels. The headings view shows every column
  // and so gets every width; the names view and the corner only show column 0.
  for (int c = 0; c < grid.Cols(); ++c) {
    const int w = Form::Tw(grid.ColumnWidth(c));
    columns->resizeSection(c, w);
    headingColumns->resizeSection(c, w);
  }
  // A closed day's user cells are one cell.
  clearSpans();
  // Rows() above 3 means at least two user rows; one closed cell over a single user row needs no
  // span.
  if (grid.Rows() > 3)
    for (int c = 1; c < grid.Cols(); ++c)
      if (grid.IsClosedColumn(c)) setSpan(2, c, grid.Rows() - 2, 1);
  names_->horizontalHeader()->resizeSection(0, Form::Tw(grid.ColumnWidth(0)));
  corner_->horizontalHeader()->resizeSection(0, Form::Tw(grid.ColumnWidth(0)));
  // The view goes back to the first column after the refill.
  horizontalScrollBar()->setValue(0);
  PlaceFrozen();
}

void TimetableGridView::PlaceFrozen() {
  // During construction updateGeometries can run before all three frozen views exist, so this does
  // nothing until then.
  if (!names_ || !headings_ || !corner_) return;
  const QRect vp = viewport()->geometry();
  const int nameWidth = model_->columnCount() > 0 ? columnWidth(0) : 0;
  const int headingHeight = model_->rowCount() >= 2 ? rowHeight(0) + rowHeight(1) : 0;
  // Each frozen view is laid over the viewport and clamped to its size: the names get the full
  // height, the headings the full width, and the corner both limits.
  names_->setGeometry(vp.x(), vp.y(), std::min(nameWidth, vp.width()), vp.height());
  headings_->setGeometry(vp.x(), vp.y(), vp.width(), std::min(headingHeight, vp.height()));
  corner_->setGeometry(vp.x(), vp.y(), std::min(nameWidth, vp.width()), std::min(headingHeight, vp.height()));
  names_->setVisible(nameWidth > 0);
  headings_->setVisible(headingHeight > 0);
  corner_->setVisible(nameWidth > 0 && headingHeight > 0);
  // The scroll positions are copied before raising, and the corner is raised last so it stays on
  // top of the other two.
  names_->verticalScrollBar()->setValue(verticalScrollBar()->value());
  headings_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
  names_->raise();
  headings_->raise();
  corner_->raise();
}

void TimetableGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QTableView::scrollTo(index, hint);
  if (!index.isValid()) return;
  const QRect cell = visualRect(index);
  const int nameWidth = columnWidth(0);
  const int headingHeight = model_->rowCount() >= 2 ? rowHeight(0) + rowHeight(1) : 0;
  // After the normal scroll, a cell still partly under the frozen parts is moved out by the hidden
  // amount. With nameWidth 120 and cell.left 40, the view scrolls 80 pixels further left. Column 0
  // and rows 0 and 1 are left as they are because they are frozen themselves.
  if (index.column() > 0 && cell.left() < nameWidth) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (nameWidth - cell.left()));
  }
  if (index.row() > 1 && cell.top() < headingHeight) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() - (headingHeight - cell.top()));
  }
}

void TimetableGridView::resizeEvent(QResizeEvent* e) {
  QTableView::resizeEvent(e);
  PlaceFrozen();
}

void TimetableGridView::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  // The names view follows only vertical scrolling and the headings view only horizontal
  // scrolling.
  if (names_) names_->verticalScrollBar()->setValue(verticalScrollBar()->value());
  if (headings_) headings_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
}

void TimetableGridView::updateGeometries() {
  QTableView::updateGeometries();
  // Section sizes may have changed, so the frozen views are placed again.
  PlaceFrozen();
}

}  // namespace tavrin
