#include "shell/qt_session_flow.h"

#include "access/frmEditAllPwd.h"
#include "access/frmLock.h"
#include "access/lock.h"
#include "base/text.h"
#include "platform/dialogs.h"
#include "platform/navigator.h"
#include "platform/qt_forms.h"
#include "platform/seams.h"
#include "shell/session_end.h"
#include "shell/session_flow.h"
#include "viewer/qt_data_watch.h"

namespace tavrin {
namespace {

class SessionFlow final : public Navigator {
 public:
  SessionFlow(Office& office, Session& session, DataWatch& watch) : office_(office), session_(session), watch_(watch) {}

  void Done(Outcome outcome) override {
    // A step may show a window whose loading reports an outcome of its own
    // (the chooser with nobody to choose): the steps are a copy.
    const std::vector<FlowStep> steps = StepsAfter(outcome, session_);
    for (const FlowStep& step : steps)
      if (!Run(step)) return;
  }

 private:
  // False when the remaining steps are not to run.
  bool Run(const FlowStep& step) {
    using K = FlowStep::Kind;
    switch (step.kind) {
      case K::Show: ShowForm(step.form); return true;
      case K::Hide: HideForm(step.form); return true;
      case K::Unload: UnloadForm(step.form); return true;
      case K::UnloadAll: UnloadAllForms(); return true;
      case K::ViewOnlyOn: session_.ViewOnly = true; return true;
      case K::ViewOnlyOff: session_.ViewOnly = false; return true;
      case K::BackToLock:
        if (auto* lock = FindFormAs<frmLock>(FormId::frmLock)) {
          lock->ViewOnlyOver();
          ShowForm(FormId::frmLock);
        }
        return true;
      case K::MenuBackUnlessReplaced:
        // A window may hand over to another while it loads: the menu comes
        // back only when no window took its place.
        if (Form* menu = FindForm(FormId::frmMain))
          if (!IsLoaded(step.form) && !menu->isVisible() && !IsOtherFormShown(FormId::frmMain)) menu->show();
        return true;
      case K::HideMenuIfLoaded:
        if (IsLoaded(step.form)) HideForm(FormId::frmMain);
        return true;
      case K::StopUnlessLoaded: return IsLoaded(step.form);
      case K::SelectAdmin:
        if (auto* editor = FindFormAs<frmEditAllPwd>(FormId::frmEditAllPwd)) {
          editor->SelectUser(0);
          return true;
        }
        return false;
      case K::ShowBesideMenu:
        if (!IsLoaded(step.form)) {
          // Opened from the main menu, it stands beside it rather than over it.
          Form* f = LoadForm(step.form);
          Form* menu = FindForm(FormId::frmMain);
          if (f && menu && menu->isVisible()) f->PlaceBeside(menu);
        }
        ShowForm(step.form);
        return true;
      case K::SaveAndLogOut: return SaveAndLogOut(office_, session_);
      case K::LookAtFiles:
        watch_.Start(office_, session_);
        watch_.CheckNow();
        return true;
      case K::StopWatching: watch_.Stop(); return true;
      case K::HoldLockForSetup:
        if (HoldLockForSetup(office_, session_)) return true;
        // The user may be gone from the folder read afresh: the desk ends the session.
        watch_.CheckNow();
        return false;
      case K::LetGoOfLock: LetGoOfLock(session_); return true;
    }
    return true;
  }

  Office& office_;
  Session& session_;
  DataWatch& watch_;
};

}  // namespace

void InstallSessionFlow(Office& office, Session& session, DataWatch& watch) {
  static SessionFlow* flow = nullptr;
  delete flow;
  flow = new SessionFlow(office, session, watch);
  InstallNavigator(flow);
  // The windows that name users and locations by their place in the office
  // keep it as it is while they are open (the login window too, shown over a
  // session a wrong old password ended).
  watch.SetRefreshAllowed([] {
    for (FormId id : {FormId::frmEdit, FormId::frmEdit2, FormId::frmEditAllPwd, FormId::frmEditOwnPwd, FormId::frmSetup,
                      FormId::frmLogin})
      if (IsLoaded(id)) return false;
    return true;
  });
  // A session lasts while its menu is loaded: the desk's notices are for
  // it, and one whose user is no longer that person in the folder ends,
  // saving and logging nothing.
  watch.SetNoticeHandler([&watch](const std::string& notice, bool endsSession) {
    if (!IsLoaded(FormId::frmMain)) return false;
    if (!endsSession) {
      MsgBox(Cp1252ToUtf8(notice), Buttons::Ok, Icon::Exclamation);
      return true;
    }
    watch.Stop();
    MsgBox(Cp1252ToUtf8(notice) +
               "\r\n\r\nThis session has ended, and what it had not saved is lost. Please log in again.",
           Buttons::Ok, Icon::Exclamation);
    WindowDone(Outcome::UserGone);
    return true;
  });
}

}  // namespace tavrin
