// The exit codes of the command-line tools (tavrin-cli and tavrin-serve): one
// table, so that a script reads the same number the same way from either.
#pragma once

namespace tavrin {

inline constexpr int kExitOk = 0;      // done
inline constexpr int kExitFailed = 1;  // a problem found, or the work could not be done
inline constexpr int kExitLocked = 2;  // tavrin-cli restore and set: another desk holds the data folder
inline constexpr int kExitUsage = 64;  // the command line itself is wrong (EX_USAGE)

}  // namespace tavrin
