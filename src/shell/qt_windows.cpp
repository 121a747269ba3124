#include "shell/qt_windows.h"

#include "access/frmEditAllPwd.h"
#include "access/frmEditOwnPwd.h"
#include "access/frmLock.h"
#include "access/frmLogin.h"
#include "editor/frmEdit.h"
#include "editor/frmEdit2.h"
#include "platform/qt_forms.h"
#include "platform/seams.h"
#include "setup/frmSetup.h"
#include "shell/frmMain.h"
#include "store/frmLoadSave.h"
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
    if (auto* f = FindFormAs<frmLoadSave>(FormId::frmLoadSave)) f->ShowFraction(fraction);
  }
  void Close() override { UnloadForm(FormId::frmLoadSave); }
};

LoadSaveProgress gProgress;

}  // namespace

void RegisterAllForms() {
  RegisterForm(FormId::frmLoadSave, [] { return new frmLoadSave; });
  RegisterForm(FormId::frmLock, [] { return new frmLock; });
  RegisterForm(FormId::frmLogin, [] { return new frmLogin; });
  RegisterForm(FormId::frmEditOwnPwd, [] { return new frmEditOwnPwd; });
  RegisterForm(FormId::frmEditAllPwd, [] { return new frmEditAllPwd; });
  RegisterForm(FormId::frmEdit, [] { return new frmEdit; });
  RegisterForm(FormId::frmEdit2, [] { return new frmEdit2; });
  RegisterForm(FormId::frmView, [] { return new frmView; });
  RegisterForm(FormId::frmBoard, [] { return new frmBoard; });
  RegisterForm(FormId::frmSetup, [] { return new frmSetup; });
  RegisterForm(FormId::frmMain, [] { return new frmMain; });
  InstallProgress(&gProgress);
}

}  // namespace tavrin
