/*
 * Keeps the installed FileChooser behind a pointer that starts at, and falls back to, a chooser
 * answering every save dialog with the empty path: cancelled.
 */
#include "platform/file_dialog.h"

namespace tavrin {
namespace {

class CancellingChooser final : public FileChooser {
 public:
  std::string SaveFileName(std::string_view, std::string_view, std::string_view, std::string_view) override {
    return {};
  }
};

CancellingChooser gCancelling;
FileChooser* gChooser = &gCancelling;

}  // namespace

FileChooser& TheFileChooser() { return *gChooser; }
void InstallFileChooser(FileChooser* chooser) { gChooser = chooser ? chooser : &gCancelling; }

}  // namespace tavrin
