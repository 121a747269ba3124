// The file dialog through which the user picks where to save a file of his
// own (outside the data folder). The program installs a Qt dialog; tests
// install a scripted double; without either, every dialog is cancelled.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // A modal save dialog; all texts UTF-8. suggested: the folder and file name
  // it opens on; filter: e.g. "CSV files (*.csv)"; suffix: added to a name
  // typed without one. Answers the chosen path, or "" when cancelled.
  virtual std::string SaveFileName(std::string_view caption, std::string_view suggested, std::string_view filter,
                                   std::string_view suffix) = 0;
  // A modal open dialog for an existing file; "" when cancelled (the
  // default, for choosers that only save).
  virtual std::string OpenFileName(std::string_view caption, std::string_view filter) {
    (void)caption;
    (void)filter;
    return {};
  }
};

FileChooser& TheFileChooser();
// nullptr puts back the default, which cancels every dialog.
void InstallFileChooser(FileChooser* chooser);

}  // namespace tavrin
