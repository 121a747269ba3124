/*
 * Carries out the Setup window's button actions. Each one asks its questions through InputBox or
 * MsgBox, checks the selection or the limit, and changes the SetupWork copy rather than the
 * office, returning true only when something changed. Names cross between the dialogs' UTF-8 and
 * the model's code page 1252 text. CommitSetup writes the working state into the office and saves
 * the data files, first moving the timetable if the start date changed. CancelSetup only puts back
 * office password entries that the visit overwrote.
 */
#include "setup/setup_actions.h"

#include "base/calendar.h"
#include "base/text.h"
#include "desk/desk_save.h"
#include "folder/file_policy.h"
#include "folder/save_all.h"
#include "platform/dialogs.h"
#include "platform/file_dialog.h"
#include "platform/file_system.h"
#include "platform/seams.h"
#include "platform/settings.h"
#include "setup/holiday_import.h"
#include "setup/start_move.h"
#include "setup/user_export.h"

namespace tavrin {
namespace {

// Asks for a new name; the answer in model text, or empty for no change (an
// empty answer and a cancelled prompt are the same).
std::string AskName(const std::string& question, const std::string& defaultModelText = {}) {
  // The prompt works in UTF-8 while the model holds code page 1252 text, so the default goes out
  // converted and the answer comes back converted.
  const std::string typed = InputBox(question, kAppTitle, Cp1252ToUtf8(defaultModelText));
  if (typed.empty()) return {};
  return Utf8ToCp1252(typed);
}

// One warning holds what failed, the path, and the file system's reason ("unknown error" when it
// gave none), then a blank line and what the failure meant for the action.
void ReportWriteFailure(const std::string& what, const std::string& path, const FileStatus& s,
                        const std::string& consequence) {
  const std::string reason = s.description.empty() ? std::string("unknown error") : s.description;
  MsgBox(what + "\r\n" + path + "\r\n" + reason + "\r\n\r\n" + consequence, Buttons::Ok, Icon::Exclamation);
}

}  // namespace

bool AddNewUser(Office& office, Session& session, SetupWork& w) {
  // The limit is checked before the prompt, so no name is asked for that could not be stored.
  if (w.WorkUserCount >= kMaxIndex) {
    MsgBox("You already have 99 users! You can have no more.");
    return false;
  }
  const std::string name = AskName("Enter new user to add :");
  if (name.empty()) return false;
  // AppendUser copies aside any password still needed from office slot k before the new user's
  // first password lands there.
  const int k = w.AppendUser(name, office);
  session.NewUserMode = true;
  session.TargetUser = static_cast<int16_t>(k);
  session.NewUserName = name;
  return true;
}

bool AddNewLocation(SetupWork& w) {
  if (w.WorkLocationCount >= kMaxIndex) {
    MsgBox("You already have 99 locations! You can have no more.");
    return false;
  }
  const std::string name = AskName("Enter new location to add :");
  if (name.empty()) return false;
  w.AppendLocation(name);
  return true;
}

bool EditSelectedUser(SetupWork& w, int position) {
  if (position < 0 || position >= w.WorkUserCount) {
    MsgBox("No user selected");
    return false;
  }
  // List positions start at 0 while working users start at index 1 (index 0 is the administrator's
  // row), so the third entry, position 2, is user 3.
  const std::string& shown = w.WorkUserNames[position + 1];
  // The current name is the default, so confirming it unchanged still counts as a rename.
  const std::string name = AskName("Enter new name for user " + Cp1252ToUtf8(shown) + ":", shown);
  if (name.empty()) return false;
  w.RenameUser(position + 1, name);
  return true;
}

bool EditSelectedLocation(SetupWork& w, int position) {
  if (position < 0 || position >= w.WorkLocationCount) {
    MsgBox("No location selected");
    return false;
  }
  const std::string& shown = w.WorkLocations[position + 1];
  const std::string name = AskName("Enter new location description for " + Cp1252ToUtf8(shown) + ":", shown);
  if (name.empty()) return false;
  w.RenameLocation(position + 1, name);
  return true;
}

bool DeleteSelectedUser(Office& office, const Session& session, SetupWork& w, int position) {
  if (position < 0 || position >= w.WorkUserCount) {
    MsgBox("No user selected");
    return false;
  }
  const int u = position + 1;
  // No deletes without a copy, Yes writes the copy first, and Cancel leaves everything as it was.
  const Answer a = MsgBox("Export current user data to PRN(Tab delimited) file?", Buttons::YesNoCancel);
  if (a == Answer::Cancel) return false;
  if (a == Answer::Yes) {
    const std::string path = UserExportPath(FolderOf(session), w.WorkUserNames[u]);
    const std::string text =
        BuildUserExport(w.WorkUserNames[u], w.WorkTimeTable()[u], w.WorkLocations, office.StartDate);
    const FileStatus s = WriteBesideDataFiles(office, session, path, text);
    if (!s.ok()) {
      // The user asked for a copy first: without it the user stays.
      ReportWriteFailure("The user's timetable could not be written to", path, s, "The user has not been deleted.");
      return false;
    }
  }
  // RemoveUser moves the last user into index u, so the list's positions change after this.
  w.RemoveUser(u);
  return true;
}

bool DeleteSelectedLocation(SetupWork& w, int position) {
  if (position < 0 || position >= w.WorkLocationCount) {
    MsgBox("No location selected");
    return false;
  }
  const int k = position + 1;
  if (w.IsLocationReferenced(k)) {
    const Answer a =
        MsgBox("Location referenced by timetables. Change references to 'Unknown' or 'As AM'?", Buttons::OkCancel);
    if (a != Answer::Ok) return false;
  }
  // Each reference to k becomes 0, and references to the last location are renumbered to k.
  w.RemoveLocation(k);
  return true;
}

bool AddClosure(SetupWork& w) {
  // InputBox is used directly, because the date is plain text and needs no code page conversion.
  const std::string typed = InputBox("Enter the date of the closure (dd/mm/yyyy) :", kAppTitle, "");
  if (typed.empty()) return false;
  const auto date = ParseTypedDate(typed);
  if (!date) {
    MsgBox("\"" + typed + "\" is not a date of the form dd/mm/yyyy.");
    return false;
  }
  OfficeCalendar c;
  // The closures are moved into a calendar so that ClosureOn and SetClosure can work on them.
  // Until they are moved back below, w.WorkClosures is empty, so no return may come in between.
  c.closures = std::move(w.WorkClosures);
  const Closure* had = ClosureOn(c, *date);
  const std::string name =
      AskName("Enter the name of the closure on " + ShortDate(*date) + " :", had ? had->name : std::string());
  bool added = false;
  if (!name.empty()) {
    added = SetClosure(c, *date, name);
    if (!added) MsgBox("The closure could not be added (a name of at most 255 characters; at most 4000 closures).");
  }
  // This runs on every path, including an empty or rejected name.
  w.WorkClosures = std::move(c.closures);
  return added;
}

bool RemoveSelectedClosure(SetupWork& w, int position) {
  // The cast to size_t comes only after the negative case is ruled out.
  if (position < 0 || static_cast<size_t>(position) >= w.WorkClosures.size()) {
    MsgBox("No closure selected");
    return false;
  }
  w.WorkClosures.erase(w.WorkClosures.begin() + position);
  return true;
}

bool ImportHolidays(SetupWork& w, int32_t startDate) {
  const std::string path = TheFileChooser().OpenFileName("Import Holidays", "iCalendar files (*.ics);;All files (*)");
  if (path.empty()) return false;
  std::string text;
  // The read is bounded by kMaxHolidayFileBytes before any parsing.
  const FileStatus s = Files().ReadFile(path, text, kMaxHolidayFileBytes);
  std::string error;
  std::optional<HolidayFind> found;
  // A failed read's reason goes into error, so one message covers both an unreadable file and text
  // that is no calendar.
  if (s.ok())
    found = ReadHolidayCalendar(text, startDate, error);
  else
    error = s.description;
  if (!found) {
    MsgBox("The holidays could not be read from\r\n" + path + "\r\n" + error, Buttons::Ok, Icon::Exclamation);
    return false;
  }
  const ClosureMerge merged = MergeClosures(w.WorkClosures, found->closures);
  // The summary is shown even when nothing was added, so the administrator learns what was left
  // out.
  MsgBox(HolidayImportMessage(*found, merged, path));
  // The result is true only when closures were added, so the list is shown again only then.
  return merged.added > 0;
}

bool AddNewTeam(SetupWork& w) {
  const std::string name = AskName("Enter the name of the new team :");
  if (name.empty()) return false;
  if (!w.AddTeam(name)) {
    // AddTeam does not say which check failed, so the message names all three.
    MsgBox("There is a team of that name already, the name is too long, or there are 99 teams.");
    return false;
  }
  return true;
}

bool DeleteSelectedTeam(SetupWork& w, int position) {
  if (position < 0 || static_cast<size_t>(position) >= w.WorkTeams.size()) {
    MsgBox("No team selected");
    return false;
  }
  // The name is read for the question before the erase below invalidates the reference.
  const std::string& name = w.WorkTeams[static_cast<size_t>(position)].name;
  if (MsgBox("Delete the team " + Cp1252ToUtf8(name) + "? Its users stay.", Buttons::OkCancel) != Answer::Ok)
    return false;
  w.WorkTeams.erase(w.WorkTeams.begin() + position);
  return true;
}

int64_t OfferMonday(int64_t picked, int32_t currentStart) {
  // Weekday gives 2 for a Monday (NearestMonday subtracts w - 2 to reach one). The current start
  // date is returned unquestioned even when it is not a Monday.
  if (picked == currentStart || Weekday(picked) == 2) return picked;
  const Answer a = MsgBox("It is recommended StartDate is a Monday. Change to nearest Monday?", Buttons::YesNo);
  if (a != Answer::Yes) return picked;
  return NearestMonday(picked);
}

CommitOutcome CommitSetup(Office& m, Session& session, SetupWork& w, int32_t picked) {
  if (picked != m.StartDate) {
    const std::string fileName = FileStamp(Now()) + ".Prn";
    Answer a;
    if (session.IsAdmin) {
      // An administrator may answer No, which moves the start date without writing the file.
      a = MsgBox("Output any lost records from changed startdate to '" + fileName + "'?", Buttons::YesNoCancel);
    } else {
      a = MsgBox("Really continue? And records lost from changing start date will be output to :\r\n" + fileName,
                 Buttons::YesNo);
      // A non-administrator's No becomes Cancel, so every move they make writes the file.
      if (a == Answer::No) a = Answer::Cancel;
    }
    // On Cancel the start date stays, but the rest of the visit is still written back and saved
    // below.
    if (a == Answer::Yes || a == Answer::No) {
      const bool later = picked > m.StartDate;
      // MoveCount counts working days, not calendar days. A later start date five working days on
      // gives n = 5, so days 0..4 are lost.
      const int n = MoveCount(m.StartDate, picked);
      if (a == Answer::Yes) {
        const std::string path = FolderOf(session).Path(fileName);
        // The lost days are read before MoveTimeTable drops them, and are dated under the current
        // start date.
        const std::string text = BuildLostRecords(w.WorkTimeTable(), w.WorkUserNames, w.WorkUserCount, w.WorkLocations,
                                                  m.StartDate, LostDaysOf(n, later));
        const FileStatus s = WriteBesideDataFiles(m, session, path, text);
        if (!s.ok()) {
          // Records are never dropped without the copy that was asked for: the
          // window stays as it was, to try again, answer No or Cancel.
          ReportWriteFailure("The lost records could not be written to", path, s,
                             "Nothing has been changed or saved: the start date and the timetable are as before.");
          return CommitOutcome::Stayed;
        }
      }
      // The rows of the users as they stood before this visit; a user added
      // in it has nothing to move.
      MoveTimeTable(w.WorkTimeTable(), n, later, m.UserCount);
      // The new date is stored only after the rows have moved, so the office never pairs the new
      // date with unmoved rows.
      m.StartDate = picked;
    }
  }
  w.WriteBack(m);
  // All five files, so that the user count of Pass.Dat, the names of Users.Dat
  // and the location numbers of TimeTable.Dat never disagree on disk.
  SaveAll(m, session);
  // The desk's saves from now on lay its changes over this set.
  NoteDeskRead(DeskOf(session), m);
  return CommitOutcome::Committed;
}

void CancelSetup(Office& office, const SetupWork& w) { w.RestoreOverwrittenPasswords(office); }

}  // namespace tavrin
