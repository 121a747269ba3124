// The viewer's grid on screen: a table view over the grid built by the core
// (view_grid.h), whose two heading rows and names column stay in view while
// it scrolls, with each cell painted in the colours of its locations
// (grid_look.h). Only the visible cells are ever drawn, whatever the size.
#pragma once

#include <QAbstractTableModel>
#include <QFontMetricsF>
#include <QRectF>
#include <QStyledItemDelegate>
#include <QTableView>
#include <optional>

#include "publish/view_grid.h"
#include "viewer/grid_look.h"

namespace tavrin {

QColor ToQColor(Rgb c);

// Paints one cell: its background and the colours of its two halves, the
// week line on its left edge, today's frame, and its text (model text shown as text) in
// font (fm: its metrics on the painter's device, fmBold those of its bold
// form), margin pixels in from the left.
void PaintGridCell(QPainter& p, const QRectF& rect, const QString& text, const CellLook& look, const QFont& font,
                   const QFontMetricsF& fm, const QFontMetricsF& fmBold, qreal margin, qreal weekLineWidth);

// The table model of the grid: cell (r, c) of the view is cell (r, c) of the
// grid, headings included.
class ViewGridModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ViewGridModel(const ViewGrid& grid, QObject* parent = nullptr) : QAbstractTableModel(parent), grid_(grid) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Around a refill of the grid.
  void BeginRefill() { beginResetModel(); }
  void EndRefill() { endResetModel(); }

 private:
  const ViewGrid& grid_;
};

// What the cells are painted from.
struct GridLookSource {
  const ViewGrid* grid = nullptr;
  LocationColours colours;
  int todayColumn = -1;
};

class GridCellDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  GridCellDelegate(const GridLookSource& source, QObject* parent) : QStyledItemDelegate(parent), source_(source) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const GridLookSource& source_;
  // The metrics of the last font painted in, plain and bold.
  mutable QFont font_;
  mutable QFont bold_;
  mutable std::optional<QFontMetricsF> metrics_;
  mutable std::optional<QFontMetricsF> boldMetrics_;
  mutable qreal margin_ = 3;
};

class TimetableGridView final : public QTableView {
  Q_OBJECT
 public:
  TimetableGridView(const ViewGrid& grid, QWidget* parent);

  ViewGridModel* GridModel() const { return model_; }
  const GridLookSource& Look() const { return look_; }

  // Around a refill of the grid: the colours and today's column are taken,
  // every column gets its width (twips), and the view goes back to the first
  // column.
  void BeginRefill();
  void EndRefill(const LocationColours& colours, int todayColumn);

  // The frozen parts laid over the view: the names column, the two heading
  // rows and their corner.
  QTableView* FrozenNames() const { return names_; }
  QTableView* FrozenHeadings() const { return headings_; }
  QTableView* FrozenCorner() const { return corner_; }

  // A cell scrolled to is brought out from under the frozen parts.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;

 private:
  QTableView* MakeFrozen();
  void PlaceFrozen();

  GridLookSource look_;
  ViewGridModel* model_ = nullptr;
  GridCellDelegate* delegate_ = nullptr;
  QTableView* names_ = nullptr;
  QTableView* headings_ = nullptr;
  QTableView* corner_ = nullptr;
};

}  // namespace tavrin
