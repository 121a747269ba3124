// The windows of the program and their registry. "To open a window is to make
// it visible, which loads it": the registry owns at most one instance per
// window, creates (loads) it on first use and destroys it on unload.
#pragma once

#include <QDialog>
#include <functional>

#include "platform/form_id.h"

class QWidget;
class QAbstractButton;
class QCloseEvent;
class QKeyEvent;

namespace tavrin {

// Base of every window: places controls in twips (15 twips to a pixel), has no
// control box unless asked, and gives Enter and Esc to its default and cancel
// buttons. A window without a control box still gets close requests (Alt+F4,
// a window manager that draws a close button anyway): each is taken as the
// window's own way out, OnCloseRequest.
class Form : public QDialog {
  Q_OBJECT
 public:
  explicit Form(FormId id, bool controlBox = false);
  ~Form() override;

  FormId id() const { return id_; }

  static int Tw(int twips);  // twips to pixels
  static int ToTwips(int pixels);
  static void Place(QWidget* w, int left, int top, int width, int height);
  void SetSizeTwips(int width, int height);
  void CenterOnScreen();
  // Moves this window beside `other` (a shown window), not over it
  // (window_place.h); `other` moves only when the screen leaves no room.
  void PlaceBeside(QWidget* other);

  // Esc presses this button while it is enabled (and visible).
  void SetCancelButton(QAbstractButton* b) { cancel_ = b; }
  // A close request presses this button (while enabled and visible); without
  // one it presses the cancel button.
  void SetCloseButton(QAbstractButton* b) { close_ = b; }
  // Enter presses no button that lacks the focus (no default button, no
  // auto-default): the window takes the key and does nothing with it.
  void SetEnterPressesNothing() { swallowEnter_ = true; }

  // Runs once, right after the window is created by the registry.
  virtual void FormLoad() {}

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;  // Esc
  void keyPressEvent(QKeyEvent* e) override;
  // What a close request of a shown window does: its Close or Cancel, as set
  // by SetCloseButton or SetCancelButton; nothing when it has neither (the
  // progress window) or that button is disabled. The window closes only by
  // what that button does.
  virtual void OnCloseRequest();

 private:
  FormId id_;
  bool controlBox_;
  QAbstractButton* cancel_ = nullptr;
  QAbstractButton* close_ = nullptr;
  bool swallowEnter_ = false;
};

using FormFactory = std::function<Form*()>;
void RegisterForm(FormId id, FormFactory factory);

// The loaded instance, or nullptr.
Form* FindForm(FormId id);
template <class T>
T* FindFormAs(FormId id) {
  return static_cast<T*>(FindForm(id));
}
// Loads the window when it is not loaded; nullptr when its load step
// unloaded it again.
Form* LoadForm(FormId id);
// Loads (when needed) and shows.
void ShowForm(FormId id);
void HideForm(FormId id);
// Hides it, forgets it and deletes it once control is back in the event loop.
void UnloadForm(FormId id);
bool IsLoaded(FormId id);
// True while a window other than `id`, the lock window and the progress
// window is shown.
bool IsOtherFormShown(FormId id);

// Installs the registry's UnloadAllForms as the program's FormHost.
void InstallQtForms();

}  // namespace tavrin
