// The record format step by step, one digit at a time, exactly as it reads:
// the reference that the fast codec (src/store/codec.cpp) is checked against
// by the tests and the fuzz targets. Slow on purpose; never used by the
// program.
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

}  // namespace tavrin
