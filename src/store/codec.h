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

namespace tavrin {

// Binary digits of n (n >= 0), most significant first, no leading zeros; 0 gives "0".
std::string ToBinary(int64_t n);
// 8 digits per character, each digit kept where the repeated key digits hold
// "1" and flipped where they hold "0".
std::string ScrambleBits(std::string_view text, std::string_view keyDigits);
// Runs of equal digits as letters: "A".."Z" for 1..26 ones, "a".."z" for zeros.
std::string PackBits(std::string_view digits);
// The reverse of PackBits; nullopt for a character below code 96 other than "A".."Z".
std::optional<std::string> UnpackBits(std::string_view packed);
// The reverse of ScrambleBits (surrounding spaces removed first).
std::string UnscrambleBits(std::string_view digits, std::string_view keyDigits);
// A digit string of up to 8 digits as one character.
char BitsToChar(std::string_view digits);

struct CheckParams {
  int a = 10;   // prime index 0..9
  int b = 10;   // second index 0..9
  int m = 10;   // modulus 100..999
};
// The check over the packed letters. Unless a < 10 and 100 <= m <= 999 the
// parameters are drawn from the random generator first (and written back to
// params).
std::string RecordCheck(std::string_view packed, CheckParams& params);

// The record body: packed letters, "|", check, "|".
std::string EncodeRecord(std::string_view text, int key);

// Why a record could not be read (other than a failed check).
struct RecordError {
  std::string description;
};

// Decodes a record body. A check that does not match shows
// "Oh dear!\r\nCRC wrong!\r\nByebye!" and ends the program. Any other damage is
// returned as an error for the caller's fatal-file path.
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
