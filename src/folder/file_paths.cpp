/*
 * Normalises folder paths, keeps a per-session bitmask of the data files loaded, and holds one
 * process-wide password-sealing hook.
 */
#include "folder/file_paths.h"

namespace tavrin {
namespace {
PasswordSealer gSealer = nullptr;
}  // namespace

std::string FolderWithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

void MarkLoaded(Session& session, DataFile file, bool loaded) {
  // Each DataFile value picks one bit: a value of 3 sets 0x08. The uint8_t mask has room for eight
  // files.
  const auto bit = static_cast<uint8_t>(1u << static_cast<unsigned>(file));
  if (loaded)
    session.LoadedFiles |= bit;
  else
    session.LoadedFiles &= static_cast<uint8_t>(~bit);
}

bool WasLoaded(const Session& session, DataFile file) {
  return (session.LoadedFiles >> static_cast<unsigned>(file)) & 1u;
}

void InstallPasswordSealer(PasswordSealer sealer) { gSealer = sealer; }

void SealPasswordsNow(Office& office) {
  // With no sealer installed, sealing does nothing.
  if (gSealer) gSealer(office);
}

}  // namespace tavrin
