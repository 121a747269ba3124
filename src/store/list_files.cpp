// Users.Dat, Pass.Dat, Where.Dat and Start.Dat: loading with the failure
// policy, creating a missing file on request, and saving.
#include "store/list_files.h"

#include "platform/seams.h"
#include "platform/settings.h"
#include "store/file_contents.h"
#include "store/file_policy.h"
#include "store/file_paths.h"
#include "base/text.h"

namespace tavrin {

// This must run before LoadUsers. ParsePasswords fills UserCount, and Users.Dat has no count of
// its own, so ParseUsers relies on the count left here.
void LoadPasswords() {
  LoadSteps steps;
  steps.file = DataFile::Pass;
  steps.path = PassPath();
  steps.source = "LoadPasswords";
  steps.question = "Create new file?";
  steps.parse = [](std::string_view text) {
    return ParsePasswords(text, M().UserCount, M().Passwords);
  };
  steps.create = [] {
    Model& m = M();
    m.UserCount = 0;
    // The box shows the password in UTF-8, while the model keeps it converted to Cp1252.
    const std::string password = InitialAdminPassword();  // UTF-8, as settings are
    m.Passwords[0] = Utf8ToCp1252(password);
    MsgBox("Admin's password is '" + password + "'", Buttons::Ok, Icon::None);
    // SavePasswords seals the model first, so the new file never holds the clear password shown
    // above. RunLoad then goes round again and reads the file back.
    SavePasswords();
  };
  RunLoad(steps);
}

void LoadUsers() {
  LoadSteps steps;
  steps.file = DataFile::Users;
  steps.path = UsersPath();
  steps.source = "LoadUsers";
  steps.question = "Create new file?";
  // RunLoad calls begin before every attempt, including each retry and the reread after create, so
  // slot 0 always holds the admin name.
  steps.begin = [] { M().UserNames[0] = kAdminName; };
  steps.parse = [](std::string_view text) {
    return ParseUsers(text, M().UserCount, M().UserNames);
  };
  steps.create = [] {
    // With a count of zero, the new file is composed from an empty user list.
    M().UserCount = 0;
    SaveUsers();
  };
  RunLoad(steps);
}

void LoadLocations() {
  LoadSteps steps;
  steps.file = DataFile::Where;
  steps.path = WherePath();
  steps.source = "LoadLocations";
  steps.question = "Create new file?";
  steps.parse = [](std::string_view text) {
    return ParseLocations(text, M().LocationCount, M().Locations);
  };
  // Whatever LocationCount and Locations hold at this point is written out.
  steps.create = [] { SaveLocations(); };
  RunLoad(steps);
}

void LoadStartDate() {
  LoadSteps steps;
  steps.file = DataFile::Start;
  steps.path = StartPath();
  steps.source = "LoadStartDate";
  steps.question = "Set start time to today and create new file?";
  steps.parse = [](std::string_view text) { return ParseStartDate(text, M().StartDate); };
  steps.create = [] {
    // Today's day becomes the start date, as the question asked.
    M().StartDate = Now().day;
    SaveStartDate();
  };
  RunLoad(steps);
}

void SaveUsers() { SaveFileWhole(UsersPath(), ComposeUsers(M().UserCount, M().UserNames)); }

void SavePasswords() {
  // Password lines leave memory only as hashes.
  SealPasswordsNow();
  // After sealing, the model and the written file hold the same sealed forms.
  SaveFileWhole(PassPath(), ComposePasswords(M().UserCount, M().Passwords));
}

void SaveLocations() { SaveFileWhole(WherePath(), ComposeLocations(M().LocationCount, M().Locations)); }

void SaveStartDate() { SaveFileWhole(StartPath(), ComposeStartDate(M().StartDate)); }

}  // namespace tavrin
