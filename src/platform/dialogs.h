// Message boxes, prompts and ending the process: the seams through which the
// program asks the person at the desk and ends itself. Only the desktop's
// layers (filework and above) include this header; the core reports outcomes
// and leaves the asking and the ending to them (cmake/CheckLayers.cmake). The
// program installs Qt or system implementations at start; tests install
// scripted doubles.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// ---- message boxes and prompts ------------------------------------------
// All texts are UTF-8. Line breaks inside a message are "\r\n", as the program
// writes them; the windows show them as line breaks.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Answer { Ok, Cancel, Yes, No };

inline constexpr std::string_view kAppTitle = "Tavrin";

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual Answer Message(std::string_view text, Buttons buttons, Icon icon, std::string_view title) = 0;
  // A modal text prompt; a cancelled prompt answers the empty string.
  virtual std::string Prompt(std::string_view text, std::string_view title, std::string_view defaultAnswer) = 0;
};

// Shorthands through the installed Dialogs.
Answer MsgBox(std::string_view text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
              std::string_view title = kAppTitle);
std::string InputBox(std::string_view text, std::string_view title = kAppTitle, std::string_view defaultAnswer = {});

// ---- ending the program -------------------------------------------------
class Ender {
 public:
  virtual ~Ender() = default;
  // Must not return: the real one terminates the process (the kernel closes
  // every file and releases the lock); the test double throws ProgramEnded.
  virtual void End(int exitCode) = 0;
};

// Thrown by the test double of Ender.
struct ProgramEnded {
  int exitCode = 0;
};

// Ends the program at once: nothing more is saved or logged.
[[noreturn]] void EndProgram(int exitCode = 0);

// Access to the installed implementations. Each Install* takes a pointer that
// must outlive its use; nullptr puts back the built-in default (no windows:
// dialogs answer Cancel/No; the ender ends the process).
Dialogs& TheDialogs();
Ender& TheEnder();
void InstallDialogs(Dialogs* d);
void InstallEnder(Ender* e);

}  // namespace tavrin
