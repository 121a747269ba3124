// The viewer without its window: the order of the user list, the dates of the
// two pickers (their range, the dates on opening, the "Easy Time" presets),
// the grid of selected users over a date range with its cell texts and column
// widths, and the layout step that fits the grid to the window. frmView only
// shows what this builds.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/office.h"
#include "model/session.h"

namespace tavrin {

// ---- the user list ----------------------------------------------------------

// ListToUser: the users 1..UserCount in the order lstUsers shows them (names
// alphabetical, the same order as every other sorted name list). The
// administrator is never listed.
std::vector<int16_t> MakeListToUser(const Office& m);

// Whether a name holds the typed filter text (both model text), folded as
// every typed name is (base/name_fold.h: letter case and accents ignored); an
// empty filter holds for every name.
bool NameHolds(std::string_view name, std::string_view filter);

// ---- dates --------------------------------------------------------------------
// Dates are days after 1 January 2000.

// The range of both pickers: the base date (StartDate) to the base date plus
// 999 days.
struct ViewRange {
  int64_t first = 0;
  int64_t last = 0;
  int64_t Keep(int64_t date) const { return date < first ? first : date > last ? last : date; }
};
ViewRange MakeViewRange(int32_t startDate);

struct ViewDates {
  int64_t from = 0;
  int64_t to = 0;
};

// The dates on opening: From is the Monday of the week that holds today, or
// the base date when that Monday lies before it (so today is always in view);
// To is From plus 6 days ("One Week": Monday to Friday). Every date stays
// within the pickers' range: today before the range counts as its first date
// and today after it as its last, and a To past the last date becomes the
// last date.
ViewDates MakeInitialDates(int32_t startDate, int64_t today);

// The "Easy Time" presets, by position of cmbTime.
inline constexpr std::array<const char*, 6> kPresetNames = {"Custom",      "One Week",   "Two Weeks",
                                                            "Three Weeks", "Four Weeks", "This Week"};
inline constexpr int kThisWeekPreset = 5;
// To for preset k (1..4) from From: From plus 7 * k - 1 days (k whole weeks,
// From included), kept within the range. nullopt for "Custom" (0) or a position that is no such preset.
std::optional<int64_t> PresetTo(int32_t startDate, int64_t from, int preset);
// "This Week": Monday to Friday of the week (Monday to Sunday) that holds
// today, both kept within the range.
ViewDates ThisWeek(int32_t startDate, int64_t today);
// The dates preset k sets from the pickers' From: To alone for "One Week" to
// "Four Weeks", both dates for "This Week"; nullopt for "Custom" or no preset.
std::optional<ViewDates> PresetDates(int32_t startDate, int64_t from, int64_t today, int preset);

// The Monday of the week (Monday to Sunday) that holds date.
int64_t MondayOf(int64_t date);

// ---- cells ----------------------------------------------------------------------

// The cell text of a day with AM value am and PM value pm: "AM : " and the AM
// location followed by two spaces when am > 0, then "PM : " and the PM
// location when pm > 0. A number outside 0..99 names no location and shows an
// empty name; a number of 0 or below shows nothing for its half.
void AppendCellText(std::string& out, int am, int pm, const std::array<std::string, kSlots>& locations);

// Measures a text (model text, Windows-1252) in twips.
using TextMeasure = std::function<double(std::string_view)>;

inline constexpr int kColumnMargin = 120;  // twips added to every column's widest text

// ---- the grid -----------------------------------------------------------------------

// Rows 0 and 1 hold the dates and the day abbreviations, column 0 the names of
// the selected users, and cell (row of user u, column of date D) the cell text
// of u on the working day that falls on D (empty when none does). Texts are
// model text (Windows-1252). The cell texts are kept once per distinct pair
// of AM and PM values, so a full grid of 99 users by 1000 days is cheap to
// build and to measure.
class ViewGrid {
 public:
  ViewGrid();

  int Rows() const { return 2 + static_cast<int>(users_.size()); }
  int Cols() const { return 1 + static_cast<int>(dates_.size()); }
  // The text of cell (r, c); empty outside the grid.
  const std::string& Text(int r, int c) const;

  // "Closed: <name>" for a day column on which the office is closed, else
  // empty. Its user cells show that once, in the first of them, instead of
  // their values (ShownText); the values stay in Text, which the report file
  // writes as before. The column is as wide as a day: the name does not
  // widen it.
  const std::string& ClosedText(int c) const;
  bool IsClosedColumn(int c) const { return !ClosedText(c).empty(); }
  // What the grid, its CSV and its print show in cell (r, c).
  const std::string& ShownText(int r, int c) const;

  // The date of day column c (1..Cols()-1).
  int64_t ColumnDate(int c) const { return dates_.at(static_cast<size_t>(c - 1)); }
  // The working day shown in day column c, or -1 when no working day falls on its date.
  int WorkingDayOf(int c) const { return workingDays_.at(static_cast<size_t>(c - 1)); }
  // The user shown in row r (2..Rows()-1).
  int UserOfRow(int r) const { return users_.at(static_cast<size_t>(r - 2)); }

  // What a user cell is made of: the AM and PM values (0 nothing recorded, or
  // for PM the same as AM; 1..99 a location; 100 a number past the last
  // location) and how many bytes at the start of its text tell the AM half.
  struct Halves {
    int am = 0;
    int pm = 0;
    size_t amLength = 0;
    // Where the afternoon is, a PM of 0 read as the same as the AM.
    int PmOrAm() const { return pm > 0 ? pm : am; }
  };
  // Of cell (r, c); all zero for the headings and outside the grid.
  Halves HalvesOf(int r, int c) const;
  // The name of location k as the cells show it (empty for no location).
  std::string_view LocationText(int k) const;
  const std::array<std::string, kSlots>& Locations() const { return locations_; }

  // The dates the grid was filled for (exchanged and kept within the range):
  // the first and last dates the user asked for, whether or not they are
  // working days.
  int64_t From() const { return from_; }
  int64_t To() const { return to_; }

  // The day column whose date is date, or -1.
  int ColumnOfDate(int64_t date) const;
  // Whether day column c is the first of its week after an earlier column
  // (a line is drawn before it).
  bool StartsWeek(int c) const;

  // The width of column c in twips (after FitColumns; 0 before).
  int ColumnWidth(int c) const;
  const std::vector<int>& ColumnWidths() const { return widths_; }

  // The grid refill. users: the selected users in list order (indexes outside
  // 0..99 are skipped). From and To are the pickers' dates, exchanged when To
  // is before From and kept within the pickers' range; the columns are the
  // working days from From to To, both included: Saturdays and Sundays are
  // left out, but for a Sunday that is From itself (the first day of a
  // timetable may be a Sunday).
  void Fill(const Office& m, const std::vector<int>& users, int64_t from, int64_t to);

  // Column widths: every column is as wide as the widest of minWidth (the
  // width of "Min Wid" in the window's font) and its cells' texts measured in
  // the grid's font, plus 120 twips, rounded to a whole number.
  void FitColumns(const TextMeasure& measureGridText, double minWidth);
  // The same widths in any unit: the widest of minWidth and every text of the
  // column, plus margin, rounded; FitColumns keeps them in twips.
  std::vector<int> MeasureColumns(const TextMeasure& measure, double minWidth, double margin) const;

 private:
  static constexpr int kKeys = 101 * 101;  // AM and PM values kept within 0..100
  static constexpr uint16_t kNoText = 0xFFFF;
  uint16_t TextIndex(int am, int pm);

  std::array<std::string, kSlots> locations_{};
  std::vector<std::string> names_;      // row 2.. : the users' names
  std::vector<int> users_;              // row 2.. : the users
  std::vector<int64_t> dates_;          // column 1.. : the dates
  std::vector<std::string> dateTexts_;  // column 1.. : "dd/mm/yyyy"
  std::vector<uint8_t> weekdays_;       // column 1.. : Sunday = 1
  std::vector<int> workingDays_;        // column 1.. : working day or -1
  std::vector<std::string> closed_;     // column 1.. : "Closed: <name>" or empty
  std::vector<uint16_t> cells_;         // user rows by day columns: index into texts_
  std::vector<std::string> texts_;      // the distinct cell texts; texts_[0] is empty
  std::vector<Halves> halves_;          // what each of texts_ is made of
  std::vector<uint16_t> textOfKey_;     // AM/PM key -> index into texts_
  std::vector<int> widths_;             // twips per column
  int64_t from_ = 0;
  int64_t to_ = 0;
};

// ---- layout -------------------------------------------------------------------------

// The layout step, all in twips: W and H are the window's outer size,
// gridLeft the grid's left edge, column1 the width of the first day column and
// closeBottom the bottom of cmdClose. Either the grid is fitted to the window
// or the window is set to its minimum size, for width and height apart.
struct ViewLayout {
  std::optional<int> gridWidth;     // set the grid this wide
  std::optional<int> windowWidth;   // or set the window this wide
  std::optional<int> gridHeight;    // set the grid this high
  std::optional<int> windowHeight;  // or set the window this high
};
ViewLayout LayoutViewWindow(int W, int H, int gridLeft, int column1, int closeBottom);

}  // namespace tavrin
