/*
 * Builds and resets the desk, links its session back to it for DeskOf, and lets two desks share
 * one read base when every file digest is known and matches.
 */
#include "desk/desk.h"

#include <cassert>
#include <utility>

namespace tavrin {

Desk::Desk(std::string folder) : folder_(std::move(folder)), office_(std::make_unique<Office>()) {
  session_.desk = this;
  session_.folder = &folder_;
}

void Desk::Reset() {
  *office_ = *std::make_unique<Office>();
  session_ = Session{};
  // Session{} cleared the back links, so they are set again.
  session_.desk = this;
  session_.folder = &folder_;
  read = DeskCopy{};
  chosen.clear();
  busy = 0;
  namedInNote = false;
  readAt = {};
  readStamp = {};
}

Desk& DeskOf(const Session& session) {
  assert(session.desk);
  return *session.desk;
}

bool ShareReadBase(DeskCopy& copy, const DeskCopy& other) {
  for (size_t i = 0; i < copy.digests.size(); ++i) {
    // Any unknown digest, or any mismatch, returns false and leaves copy.base untouched.
    if (copy.digests[i].state == FileDigest::State::Unknown || !(copy.digests[i] == other.digests[i])) return false;
  }
  copy.base = other.base;
  return true;
}

}  // namespace tavrin
