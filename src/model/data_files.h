// The files of the data folder by name: the five data files, in the orders
// the program writes them, and the session log and the lock beside them. The
// one table of their names.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace tavrin {

// In the order SaveAll puts them in place.
enum class DataFile { TimeTable, Users, Where, Pass, Start };
inline constexpr std::array<DataFile, 5> kSaveAllOrder = {DataFile::TimeTable, DataFile::Users, DataFile::Where,
                                                          DataFile::Pass, DataFile::Start};
// Where a file stands in kSaveAllOrder (and in every array kept in that order).
inline constexpr size_t SaveAllIndex(DataFile file) { return static_cast<size_t>(file); }
static_assert([] {
  for (size_t i = 0; i < kSaveAllOrder.size(); ++i)
    if (SaveAllIndex(kSaveAllOrder[i]) != i) return false;
  return true;
}());
// The order in which the recovery copies are written.
inline constexpr std::array<DataFile, 5> kRecoveryOrder = {DataFile::Pass, DataFile::Start, DataFile::TimeTable,
                                                           DataFile::Users, DataFile::Where};

// The names of the data files, by DataFile.
inline constexpr std::array<const char*, 5> kDataFileNames = {"TimeTable.Dat", "Users.Dat", "Where.Dat", "Pass.Dat",
                                                              "Start.Dat"};
inline constexpr const char* kLoginLogName = "Login.Dat";  // the session log
inline constexpr const char* kLockName = "Lock.Dat";

// "TimeTable.Dat", "Users.Dat", "Where.Dat", "Pass.Dat", "Start.Dat".
inline const char* DataFileName(DataFile file) { return kDataFileNames[static_cast<size_t>(file)]; }
// The name without ".Dat": the start of a recovery copy's name.
inline std::string DataFileStem(DataFile file) {
  const std::string name = DataFileName(file);
  return name.substr(0, name.size() - 4);
}

}  // namespace tavrin
