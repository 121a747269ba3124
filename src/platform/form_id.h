// The windows of the program, by name: the registry (qt_forms.h) keeps one
// instance of each, and the window flow (shell/session_flow.h) decides which
// one follows which.
#pragma once

namespace tavrin {

// UnloadAllForms closes the registered windows in this order; frmLock is never
// closed by it.
enum class FormId {
  frmBoard,
  frmEdit,
  frmEdit2,
  frmEditAllPwd,
  frmEditOwnPwd,
  frmLoadSave,
  frmLogin,
  frmMain,
  frmSetup,
  frmView,
  frmLock,
};

}  // namespace tavrin
