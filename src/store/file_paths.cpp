/*
 * Gives each data file's path in the data folder and keeps one bit per DataFile in the model's
 * LoadedFiles byte to record which files were read this run. It also holds the optional
 * password-sealing hook that SealPasswordsNow and SealPasswordsOf call.
 */
#include "store/file_paths.h"

#include "platform/settings.h"

namespace tavrin {
namespace {
PasswordSealer gSealer = nullptr;
}  // namespace

std::string UsersPath() { return DataPath("Users.Dat"); }
std::string PassPath() { return DataPath("Pass.Dat"); }
std::string WherePath() { return DataPath("Where.Dat"); }
std::string StartPath() { return DataPath("Start.Dat"); }
std::string TimeTablePath() { return DataPath("TimeTable.Dat"); }
std::string LoginLogPath() { return DataPath("Login.Dat"); }
std::string LockPath() { return DataPath("Lock.Dat"); }

void MarkLoaded(DataFile file, bool loaded) {
  // The mask is bit number file, so a file whose enum value is 3 gives mask 8. The uint8_t leaves
  // room for eight files.
  const auto bit = static_cast<uint8_t>(1u << static_cast<unsigned>(file));
  if (loaded) M().LoadedFiles |= bit;
  else M().LoadedFiles &= static_cast<uint8_t>(~bit);
}

bool WasLoaded(DataFile file) { return (M().LoadedFiles >> static_cast<unsigned>(file)) & 1u; }

void InstallPasswordSealer(PasswordSealer sealer) { gSealer = sealer; }

void SealPasswordsNow() { SealPasswordsOf(M()); }

void SealPasswordsOf(Model& m) {
  // With no sealer installed, this does nothing and passwords stay as they are.
  if (gSealer) gSealer(m);
}

}  // namespace tavrin
