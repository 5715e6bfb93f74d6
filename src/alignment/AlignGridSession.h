#pragma once
// Alignment session files (.kas): the grid's rows, labels, display switches, font, view and selection and
// the aligner's settings, little-endian, closed by a CRC-32 of every byte before it. A save goes to a
// temporary file beside the target that replaces it only when the file and its checksum are complete.
#include <cstdint>
#include <string>

namespace kest {

class TAlignGridCore;
class TBinaryReader;
class TBinaryWriter;
class TCustomClustalW;
class TRuntimeProgress;

constexpr int32_t kSessionMagic = 0x53414B23;  // "#KAS" on disk
constexpr int32_t kSessionVersion = 1201;
// The first body version whose row records end with the row's group name.
constexpr int32_t kSessionGroupNamesVersion = 1201;
constexpr int32_t kSessionFontNameLimit = 4095;

// The grid's font as the window has it; the session keeps it for the window to apply.
struct TGridFont {
  std::string Name = "Open Sans";
  int32_t Color = 0;
  int32_t Size = 8;
  // Bit 0 bold, 1 italic, 2 underline, 3 strike-out.
  int32_t Style = 0;
  bool operator==(const TGridFont&) const = default;
};

// The grid body. The writer checks the progress window's Stop every 500 ms and then sets cancelled and
// returns false. The reader takes the whole body before the grid changes: a damaged body raises
// EKestError and leaves the grid as it was.
bool WriteSessionBody(TAlignGridCore& grid, const TGridFont& font, TBinaryWriter& out, bool& cancelled,
                      TRuntimeProgress* progress);
bool ReadSessionBody(TAlignGridCore& grid, TGridFont& font, TBinaryReader& in);

// True when the whole file and its checksum were written; on failure the previous file stays.
bool SaveAlignmentSession(TAlignGridCore& grid, const TGridFont& font, const TCustomClustalW& clustal,
                          const std::string& fileName);
// True when the session was read into the grid, the font and the aligner's settings. The checksum question
// and the messages go through the UI services; a refused or damaged file leaves the grid empty.
bool RestoreAlignmentSession(TAlignGridCore& grid, TGridFont& font, TCustomClustalW& clustal,
                             const std::string& fileName);
// Tells the user that sessions of version 111 and older are not read here; false.
bool RefuseOldSession();

}  // namespace kest
