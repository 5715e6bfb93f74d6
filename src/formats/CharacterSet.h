#pragma once
// A set of characters as a table of 256 flags, with the two questions the sequence readers ask of long
// runs of residues answered 32 bytes a step where the processor allows.
#include <cstdint>
#include <string_view>

namespace kest {

class TCharacterSet {
 public:
  // The members are the characters whose flag is set, NUL never: it ends every run.
  void Assign(const bool (&members)[256]);
  bool Contains(char c) const { return FMembers[static_cast<unsigned char>(c)]; }
  // The end of the run of members from p on. Reads up to 31 bytes past the first character that is none,
  // which must be readable (a buffer's NUL and padding end it).
  const char* RunEnd(const char* p) const;
  // Whether every character of s is a member; reads s alone.
  bool All(std::string_view s) const;
  // Whether the questions go 32 bytes a step: every member is below 128 and the processor has AVX2.
  bool Vectorised() const { return FVectorised; }

 private:
  bool FMembers[256] = {};
  // Per low nibble, bit h when the character 16h + low nibble is a member (h below 8).
  alignas(16) uint8_t FLowNibble[16] = {};
  bool FVectorised = false;
};

}  // namespace kest
