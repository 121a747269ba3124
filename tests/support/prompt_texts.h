// The exact texts of the file-failure prompts and of the login's warning, and a script of the fatal
// file error's two boxes, for every test that meets them.
#pragma once

#include <string>

#include "platform/dialogs.h"
#include "platform/seams.h"
#include "support/test_env.h"

namespace tavrin::test {

inline std::string PermissionDenied(const std::string& path) {
  return path + "\r\nPermission denied!\r\nRetry opening file?";
}
inline std::string ReadFailure(const std::string& path, const std::string& reason) {
  return path + "\r\n" + reason + "\r\nRetry opening file?";
}
inline std::string CreateNew(const std::string& question = "Create new file?") {
  return question + "By answering no you will quit the program";
}
inline std::string FatalText(const std::string& description, const std::string& source) {
  return "Oh dear!\r\nAn unpredictable error has occured :\r\n" + description + "\r\nSource : " + source +
         "\r\nYou can try to save your files as a .Bak (Rather than .Dat so they arent corrupted unless they are "
         "already)\r\nSave files as .Bak files?";
}
inline std::string RenameText(const std::string& path) {
  return "It is possible a corrupted file caused this error.\r\nIt is recommended you rename the file :\r\n" + path;
}
// After a login as the administrator with the initial password (Yes/No, titled
// "Login").
inline const char* kInitialPasswordWarning =
    "You are logged in as the administrator with the initial password.\r\n"
    "Anyone who knows it can change every timetable and every password.\r\n\r\n"
    "Change the administrator's password now?";
// Expects that box and answers No: on to the main menu.
inline void ExpectInitialPasswordWarning(ScriptedDialogs& dialogs) {
  dialogs.Expect(kInitialPasswordWarning, Buttons::YesNo, Answer::No, "Login");
}
// After a fatal error because the disk is full: said so, not a corrupted file.
inline std::string DiskFullText(const std::string& path) {
  return "The disk is full.\r\nThis file could not be written :\r\n" + path +
         "\r\nFree some space on the disk, then try again.";
}
inline const char* kNoCopyWritten =
    "No copy was written: no data file was read in this run, so there is nothing of the office to copy.";
inline const char* kCrcWrong = "Oh dear!\r\nCRC wrong!\r\nByebye!";

// A fatal file error whose offer of recovery copies is declined: the first
// box (answered No), then the box that names the file.
inline void ExpectFatalFileError(ScriptedDialogs& dialogs, const std::string& description, const std::string& source,
                                 const std::string& path) {
  dialogs.Expect(FatalText(description, source), Buttons::YesNo, Answer::No);
  dialogs.Expect(description == "No space left on device" ? DiskFullText(path) : RenameText(path), Buttons::Ok,
                 Answer::Ok);
}

}  // namespace tavrin::test
