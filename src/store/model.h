// The one office and session of the run, while the routines move onto being
// given the ones they work on.
#pragma once

#include "store/office.h"
#include "store/session.h"

namespace tavrin {

struct Model : Office, Session {};

// The flags read by name.
inline bool HoldsLock(const Session& s) { return s.HaveLock; }
inline bool IsAdminSession(const Session& s) { return s.IsAdmin; }
inline bool InNewUserMode(const Session& s) { return s.NewUserMode; }
inline bool IsViewOnly(const Session& s) { return s.ViewOnly; }

// The single instance. Tests reset it with ResetModel().
Model& M();
void ResetModel();

}  // namespace tavrin
