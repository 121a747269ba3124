// Users.Dat, Pass.Dat, Where.Dat and Start.Dat: loading with the failure
// policy, creating a missing file on request, and saving.
#include "filework/list_storage.h"

#include "base/text.h"
#include "filework/file_load.h"
#include "folder/file_paths.h"
#include "folder/file_policy.h"
#include "folder/folder.h"
#include "format/file_contents.h"
#include "platform/dialogs.h"
#include "platform/seams.h"
#include "platform/settings.h"

namespace tavrin {

void LoadPasswords(Office& office, Session& session) {
  // Each loader names its data file and a source label, sets the hooks it needs on LoadSteps, and
  // leaves the sequence to RunLoad.
  LoadSteps steps(office, session, DataFile::Pass, "LoadPasswords");
  steps.parse = [&office](std::string_view text) { return ParsePasswords(text, office.UserCount, office.Passwords); };
  steps.create = [&office, &session] {
    office.UserCount = 0;
    // The office keeps the password in CP1252, but the message box is given the UTF-8 text, so
    // both forms are needed.
    const std::string password = InitialAdminPassword();  // UTF-8, as settings are
    office.Passwords[0] = Utf8ToCp1252(password);
    MsgBox("Admin's password is '" + password + "'", Buttons::Ok, Icon::None);
    // SavePasswords seals the office before composing, so the file receives the hash while the
    // person sees the clear password once in the message box.
    SavePasswords(office, session);
  };
  RunLoad(steps);
}

void LoadUsers(Office& office, Session& session) {
  LoadSteps steps(office, session, DataFile::Users, "LoadUsers");
  // The admin name goes into slot 0 before parsing. Whatever the file holds or lacks, slot 0
  // carries kAdminName unless the parse replaces it.
  steps.begin = [&office] { office.UserNames[0] = kAdminName; };
  steps.parse = [&office](std::string_view text) { return ParseUsers(text, office.UserCount, office.UserNames); };
  steps.create = [&office, &session] {
    office.UserCount = 0;
    SaveUsers(office, session);
  };
  RunLoad(steps);
}

void LoadLocations(Office& office, Session& session) {
  LoadSteps steps(office, session, DataFile::Where, "LoadLocations");
  steps.parse = [&office](std::string_view text) {
    return ParseLocations(text, office.LocationCount, office.Locations);
  };
  // A new Where.Dat is written from the office's locations as they stand; this hook changes no
  // field first.
  steps.create = [&office, &session] { SaveLocations(office, session); };
  RunLoad(steps);
}

void LoadStartDate(Office& office, Session& session) {
  LoadSteps steps(office, session, DataFile::Start, "LoadStartDate");
  // AskCreateNewFile appends "By answering no you will quit the program" to this question.
  steps.question = "Set start time to today and create new file?";
  steps.parse = [&office](std::string_view text) { return ParseStartDate(text, office.StartDate); };
  steps.create = [&office, &session] {
    office.StartDate = Now().day;
    SaveStartDate(office, session);
  };
  RunLoad(steps);
}

void SaveUsers(Office& office, Session& session) {
  // Every save composes the whole file in memory; SaveFileWhole writes it aside and renames it
  // into place.
  SaveFileWhole(office, session, FolderOf(session).Path(DataFile::Users),
                ComposeUsers(office.UserCount, office.UserNames));
}

void SavePasswords(Office& office, Session& session) {
  // Password lines leave memory only as hashes.
  SealPasswordsNow(office);
  SaveFileWhole(office, session, FolderOf(session).Path(DataFile::Pass),
                ComposePasswords(office.UserCount, office.Passwords));
}

void SaveLocations(Office& office, Session& session) {
  SaveFileWhole(office, session, FolderOf(session).Path(DataFile::Where),
                ComposeLocations(office.LocationCount, office.Locations));
}

void SaveStartDate(Office& office, Session& session) {
  SaveFileWhole(office, session, FolderOf(session).Path(DataFile::Start), ComposeStartDate(office.StartDate));
}

}  // namespace tavrin
