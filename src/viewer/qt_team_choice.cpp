/*
 * Fills the team drop-down and turns its current choice into a user filter by looking up the
 * team's name with TeamFilter.
 */
#include "viewer/qt_team_choice.h"

#include <QComboBox>

#include "platform/qt_text.h"
#include "publish/board.h"

namespace tavrin {

void FillTeamChoice(QComboBox* box, const OfficeCalendar& calendar) {
  // Index 0 is "(Everyone)"; it is remembered as an empty text so that it comes back as index 0.
  const QString was = box->currentIndex() > 0 ? box->currentText() : QString();
  box->clear();
  box->addItem(QStringLiteral("(Everyone)"));
  for (const Team& t : calendar.teams) box->addItem(FromModel(t.name));
  // findText gives -1 for a team that is gone, and that falls back to "(Everyone)".
  const int at = was.isEmpty() ? 0 : box->findText(was, Qt::MatchExactly);
  box->setCurrentIndex(at < 0 ? 0 : at);
}

std::optional<std::vector<bool>> ChosenTeam(const QComboBox* box, const Office& office) {
  if (box->currentIndex() <= 0) return std::nullopt;
  return TeamFilter(office, ToModel(box->currentText()));
}

}  // namespace tavrin
