// The encoding of every data line: a random record key, the value's character
// codes as binary digits flipped by the key, packed into letters by run
// length, and a check that detects damaged lines; plus the run compression of
// timetable rows. Files written by any program that follows this format read
// here, and ours read there, byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "format/record_check.h"

namespace tavrin {

// The record body: packed letters, "|", check, "|".
std::string EncodeRecord(std::string_view text, int key);

// Why a record could not be read.
struct RecordError {
  std::string description;
  bool badCheck = false;  // the check does not match (the letters were not read)
};

// Decodes a record body; nullopt (with the reason) for a record that cannot be
// read. The check is looked at first: a record whose check does not match is
// a bad check, whatever else is wrong with it.
std::optional<std::string> DecodeRecord(std::string_view body, int key, RecordError* error = nullptr);

// Run compression of timetable rows: for each run, its length in decimal, code
// 1, the character, code 1.
std::string CompressRuns(std::string_view text);
// nullopt (with the reason) for malformed input; never grows without bound:
// the result is refused once it would exceed maxLength.
std::optional<std::string> ExpandRuns(std::string_view compressed, RecordError* error = nullptr,
                                      size_t maxLength = 1u << 20);

// Splits a stored line into its key and body: the key is the numeric value of
// the text before the first "|" (leading spaces skipped), the body all after
// it. nullopt when the line has no "|" or the key is not 0..254.
struct RecordLine {
  int key = 0;
  std::string_view body;
};
std::optional<RecordLine> SplitRecordLine(std::string_view line);

// A whole stored line for a value under a fresh random key, CR LF included.
// keySpace: " 57|..." (Users.Dat, Pass.Dat, TimeTable.Dat) or "57|..." (Where.Dat, Start.Dat).
std::string MakeRecordLine(std::string_view value, bool keySpace);

// Draws a record key 0..254 from the random generator.
int DrawRecordKey();

}  // namespace tavrin
