// The data of a desk that only looks, without the lock: the five data files
// read as one set into the office, when that was, and a cheap stamp of the
// files that tells whether they changed since.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/office.h"
#include "platform/seams.h"

namespace tavrin {

class Desk;

// Reads the desk's data folder's five files as one set; when the set is
// whole, puts its users, passwords, locations, start date and timetable into
// m (the run's state stays) and notes on the desk the moment and the stamp of
// the files just before (Desk::readAt, Desk::readStamp). Otherwise m is left
// as it was and error says what was wrong. Never writes, never asks, never
// takes the lock.
bool LoadViewData(Desk& desk, Office& m, std::string& error);

// "as of 09:41:07": when the data the desk shows was read.
std::string AsOfText(const Desk& desk);

// Identity, size and modification time of each of the five data files and
// Office.Dat (a missing file counts too), and the digest of each one's bytes.
// Equal stamps: the bytes are the same; an identity that repeats over new
// bytes (a reused inode, a time put back) never makes two stamps equal.
struct DataStamp {
  std::vector<int64_t> parts;
  bool operator==(const DataStamp&) const = default;
};
DataStamp ReadDataStamp(const std::string& folder);

}  // namespace tavrin
