// The one rule for every file a user chooses to write: a report, the grid
// saved as CSV, the chart printed to a file, a user's export before the user
// is deleted, the lost records of a new start date, and the export and the
// calendars of tavrin-cli. None of them may land on a file Tavrin keeps in
// the data folder, however the path is spelled (a link, "..", a hard link,
// another letter case), in any mode, with the lock or without it; and none
// writes over anything that is not a regular file.
#pragma once

#include <string>
#include <string_view>

#include "folder/folder.h"
#include "platform/file_system.h"

namespace tavrin {

// True for the name of a file Tavrin keeps in the data folder: the five data
// files, Login.Dat, Lock.Dat, the note of a save set and every file whose
// name begins with the note's, the temporaries of any of these
// (".<name>.tmp-XXXXXX", which is what a staged file is), and the recovery
// copies ("<stem><stamp>.Bak"). Letter case is ignored: a share may ignore
// it. A file that a new version keeps in the folder is added here.
bool IsKeptFileName(std::string_view name);

// Ok when an output the user chose may write path, next to the data folder
// `folder`. Otherwise Other, with the reason for the user as the description
// and "check" as the source:
//   - path names a file Tavrin keeps in the data folder: the file it names
//     now (through any link) has the device and inode of one of them, or,
//     when there is no file yet, its folder is the data folder (same device
//     and inode) and its name is a kept name;
//   - path names something that is not a regular file (a folder, a device,
//     a FIFO, a socket), which is never replaced.
// The path is never compared as text.
FileStatus CheckOutputTarget(const Folder& folder, const std::string& path);

}  // namespace tavrin
