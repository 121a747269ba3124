#include "shell/qt_app.h"

#include <sys/stat.h>

#include <string>

#include "access/password_hash.h"
#include "access/qt_lock_wait.h"
#include "platform/qt_forms.h"
#include "platform/qt_platform.h"
#include "shell/qt_windows.h"
#include "shell/startup.h"

namespace tavrin {
namespace {

// The built-in default folder is made on first use; a configured shared folder
// that is missing is reported by the first file routine that needs it.
void MakeDefaultDataFolder(const std::string& folder) {
  std::string path;
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == '/') {
      path = folder.substr(0, i);
      ::mkdir(path.c_str(), 0777);
    }
  }
}

}  // namespace

void Main(Desk& desk, DataWatch& watch, bool defaultFolder) {
  Office& office = desk.office();
  Session& session = desk.session();
  InstallQtPlatform();
  InstallPasswordHashing();
  InstallQtLockWaitView();
  RegisterAllForms(office, session, watch);
  if (defaultFolder) MakeDefaultDataFolder(desk.folder().path());
  StartRun(session);
  ShowForm(FormId::frmLock);
}

}  // namespace tavrin
