/*
 * Registers a factory for each window. All but frmLoadSave capture the office and session by
 * reference, and frmView and frmBoard capture the data watch too, so these must outlive every
 * window made. It then installs a progress view that shows timetable load and save progress in
 * frmLoadSave, and installs the session flow as the navigator. The view loads that window on Open,
 * passes each fraction to it only while it is loaded, and unloads it on Close.
 */
#include "shell/qt_windows.h"

#include "access/frmEditAllPwd.h"
#include "access/frmEditOwnPwd.h"
#include "access/frmLock.h"
#include "access/frmLogin.h"
#include "editor/frmEdit.h"
#include "editor/frmEdit2.h"
#include "filework/frmLoadSave.h"
#include "platform/qt_forms.h"
#include "platform/seams.h"
#include "setup/frmSetup.h"
#include "shell/frmMain.h"
#include "shell/qt_session_flow.h"
#include "viewer/frmBoard.h"
#include "viewer/frmView.h"

namespace tavrin {
namespace {

// The progress seam of the timetable load and save, shown in frmLoadSave.
class LoadSaveProgress final : public ProgressView {
 public:
  void Open(std::string_view caption) override {
    if (auto* f = static_cast<frmLoadSave*>(LoadForm(FormId::frmLoadSave))) f->Begin(caption);
  }
  void SetFraction(double fraction) override {
    // Found, not loaded: a fraction reported while the window is closed changes nothing.
    if (auto* f = FindFormAs<frmLoadSave>(FormId::frmLoadSave)) f->ShowFraction(fraction);
  }
  void Close() override { UnloadForm(FormId::frmLoadSave); }
};

// One view for the run; InstallProgress receives its address, and as a namespace-scope object it
// lasts the whole run.
LoadSaveProgress gProgress;

}  // namespace

void RegisterAllForms(Office& office, Session& session, DataWatch& watch) {
  RegisterForm(FormId::frmLoadSave, [] { return new frmLoadSave; });
  RegisterForm(FormId::frmLock, [&office, &session] { return new frmLock(office, session); });
  RegisterForm(FormId::frmLogin, [&office, &session] { return new frmLogin(office, session); });
  RegisterForm(FormId::frmEditOwnPwd, [&office, &session] { return new frmEditOwnPwd(office, session); });
  RegisterForm(FormId::frmEditAllPwd, [&office, &session] { return new frmEditAllPwd(office, session); });
  RegisterForm(FormId::frmEdit, [&office, &session] { return new frmEdit(office, session); });
  RegisterForm(FormId::frmEdit2, [&office, &session] { return new frmEdit2(office, session); });
  RegisterForm(FormId::frmView, [&office, &session, &watch] { return new frmView(office, session, watch); });
  RegisterForm(FormId::frmBoard, [&office, &session, &watch] { return new frmBoard(office, session, watch); });
  RegisterForm(FormId::frmSetup, [&office, &session] { return new frmSetup(office, session); });
  RegisterForm(FormId::frmMain, [&office, &session] { return new frmMain(office, session); });
  InstallProgress(&gProgress);
  InstallSessionFlow(office, session, watch);
}

}  // namespace tavrin
