#pragma once
// The one checked reader of the two chromatogram containers: every count, offset and size is checked
// against the bytes in hand (in 64-bit arithmetic) before it is used, so a damaged file raises
// ETraceFormatError instead of reading past its end. The trace editor and the alignment grid's trace
// import both read through here and keep their own rules on top.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/KestErrors.h"

namespace kest {

class ETraceFormatError : public EKestError {
 public:
  using EKestError::EKestError;
};

// Big-endian numbers at a checked position.
uint32_t ReadBE32(std::string_view bytes, int64_t offset);
uint16_t ReadBE16(std::string_view bytes, int64_t offset);

// One entry of an ABIF directory, its data located: the data lies inside the entry itself when its size
// is 4 bytes or less.
struct TAbifEntry {
  std::string Name;  // four characters
  int32_t Number = 0;
  int16_t ElementType = 0;
  int16_t ElementSize = 0;
  int32_t NoOfElements = 0;
  int32_t DataSize = 0;
  int64_t DataStart = 0;  // where the data lies in the file
};

// The directory of an ABIF file ("ABIF" at byte 0). Negative counts and sizes, and a directory or a data
// block that runs past the end, are refused.
std::vector<TAbifEntry> ReadAbifDirectory(std::string_view file);
// The entry's data, DataSize bytes.
std::string_view AbifData(std::string_view file, const TAbifEntry& entry);
// The first entry of that name and number, or null.
const TAbifEntry* FindAbifEntry(const std::vector<TAbifEntry>& dir, std::string_view name, int32_t number);

// The header of an SCF file of version 3 or later (".scf" at byte 0).
struct TScfHeader {
  int32_t Samples = 0;
  int32_t SamplesOffset = 0;
  int32_t Bases = 0;
  int32_t LeftClip = 0;
  int32_t RightClip = 0;
  int32_t BasesOffset = 0;
  std::string Version;     // four characters
  int32_t SampleSize = 2;  // 2, or 1 for any other stored value
};

// True when the file starts ".scf" and its version's first character is a digit above 2.
bool IsScfVersion3(std::string_view file);
// Refuses negative counts and sample or base sections that run past the end.
TScfHeader ReadScfHeader(std::string_view file);

}  // namespace kest
