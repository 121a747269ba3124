/*
 * Routes MsgBox, InputBox and EndProgram through installed Dialogs and Ender pointers, which start
 * at built-in defaults: dialogs that print the text to stderr and give the least committing
 * answer, and an ender that flushes and exits.
 */
#include "platform/dialogs.h"

#include <cstdio>
#include <cstdlib>

namespace tavrin {
namespace {

class NoDialogs final : public Dialogs {
 public:
  Answer Message(std::string_view text, Buttons buttons, Icon, std::string_view) override {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    // With no window, nobody can agree to anything, so the answer is Ok only where it is the sole
    // button, and otherwise Cancel or No.
    switch (buttons) {
      case Buttons::Ok: return Answer::Ok;
      case Buttons::OkCancel: return Answer::Cancel;
      case Buttons::YesNo: return Answer::No;
      case Buttons::YesNoCancel: return Answer::Cancel;
    }
    return Answer::Cancel;
  }
  std::string Prompt(std::string_view, std::string_view, std::string_view) override { return {}; }
};

class ProcessEnder final : public Ender {
 public:
  void End(int exitCode) override {
    // _Exit runs no atexit handlers or destructors, so every C stream is flushed first, or
    // buffered stderr output would be lost.
    std::fflush(nullptr);
    std::_Exit(exitCode);
  }
};

NoDialogs gNoDialogs;
ProcessEnder gProcessEnder;
Dialogs* gDialogs = &gNoDialogs;
Ender* gEnder = &gProcessEnder;

}  // namespace

Dialogs& TheDialogs() { return *gDialogs; }
Ender& TheEnder() { return *gEnder; }
void InstallDialogs(Dialogs* d) { gDialogs = d ? d : &gNoDialogs; }
void InstallEnder(Ender* e) { gEnder = e ? e : &gProcessEnder; }

Answer MsgBox(std::string_view text, Buttons buttons, Icon icon, std::string_view title) {
  return gDialogs->Message(text, buttons, icon, title);
}

std::string InputBox(std::string_view text, std::string_view title, std::string_view defaultAnswer) {
  return gDialogs->Prompt(text, title, defaultAnswer);
}

void EndProgram(int exitCode) {
  gEnder->End(exitCode);
  std::abort();  // an Ender that returns is a programming error
}

}  // namespace tavrin
