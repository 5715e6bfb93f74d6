/*
 * Cuts a stream, either an opened file or a text held in memory, into tokens parted by blanks and
 * by delimiter characters the caller chooses. NextToken walks a fixed buffer one character at a
 * time, Ensure refills it once the read position passes the last valid index, and line and column
 * advance as characters are consumed. Callers loop while HasMore is true; it turns false at the
 * end of the input or when reading throws. Separately, a folder string shared by the whole process
 * and guarded by a mutex keeps the folder of the last remembered file, against which relative
 * names are resolved.
 */
#include "formats/GTokenizer.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

bool IsGBlank(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

std::mutex FFolderLock;
std::string FLastFolder;

}  // namespace

// Row and Column go to 0, not to the -1 of a newly made token, so a token returned at the end of
// the input with no text reports 0 for both.
void TTokenBase::Reset() {
  Row = 0;
  Column = 0;
  Pattern.clear();
  BaseType = btUnknown;
}

void TTokenBase::Assign(const TTokenBase& other) {
  Row = other.Row;
  Column = other.Column;
  Pattern = other.Pattern;
  BaseType = other.BaseType;
}

std::string TTokenBase::BaseTypeName() const {
  switch (BaseType) {
    case btInteger:
      return "Integer";
    case btReal:
      return "Real";
    case btString:
      return "String";
    case btDelimiter:
      return "Delimiter";
    default:
      return "Unknown";
  }
}

std::string TTokenBase::ToString() const {
  return Format("Row: %-7d Col: %-7d Type: %-10s Pattern: %s", Row, Column, BaseTypeName(), Pattern);
}

TDelimiterSet MakeDelimiterSet(const std::string& chars) {
  TDelimiterSet set;
  // The cast keeps bytes above 127 in the range 128 to 255; where char is signed they would turn
  // into huge indexes, on which bitset::set throws.
  for (const char c : chars) set.set(static_cast<unsigned char>(c));
  return set;
}

TTokenBaseType ClassifyPattern(const std::string& pattern) {
  try {
    const std::string t = Trim(pattern);
    if (t.empty()) return btString;
    if (t.front() == '.' || t.back() == '.') return btString;
    int64_t i = 0;
    // Whole numbers are tried first because they would also read as real: "12" stops here as
    // Integer, while "1.5" fails here and becomes Real below.
    if (TryStrToInt64(t, i)) return btInteger;
    double d = 0;
    if (TryStrToFloat(t, d)) return btReal;
    return btString;
  } catch (...) {
    return btUnknown;
  }
}

TGTokenizer::TGTokenizer(const std::string& fileName, const TDelimiterSet& delimiters)
    : FFileName(fileName),
      FStream(std::make_unique<std::ifstream>(fileName, std::ios::binary)),
      FDelimiters(delimiters) {
  if (!static_cast<std::ifstream&>(*FStream).is_open())
    throw EKestError("Unable to open the file " + fileName);
  FBuffer.assign(kBufferSize, '\0');
}

TGTokenizer::TGTokenizer(const std::string& fileName, const std::string& text,
                         const TDelimiterSet& delimiters)
    : FFileName(fileName), FStream(std::make_unique<std::istringstream>(text)), FDelimiters(delimiters) {
  FBuffer.assign(kBufferSize, '\0');
}

// Overwrites the whole buffer, so it may run only when all earlier characters are consumed. A
// short last read still delivers its bytes; the call after it finds the stream no longer good,
// empties the buffer and returns false.
bool TGTokenizer::Fill() {
  if (!FStream->good()) {
    FLastIndex = -1;
    FPos = 0;
    return false;
  }
  FStream->read(FBuffer.data(), kBufferSize - 1);
  const auto got = static_cast<int32_t>(FStream->gcount());
  if (FStream->bad()) HasMore = false;
  FLastIndex = got - 1;
  // At most kBufferSize - 1 bytes are read, so index got is still inside the buffer.
  FBuffer[got] = '\0';
  FPos = 0;
  return got > 0;
}

bool TGTokenizer::Ensure() {
  if (!FFilled) {
    FFilled = true;
    if (!Fill()) return false;
    // A byte-order mark before the text is no part of it.
    if (FLastIndex >= 2 && FBuffer[0] == '\xEF' && FBuffer[1] == '\xBB' && FBuffer[2] == '\xBF') FPos = 3;
    // An input of nothing but the three mark bytes leaves FPos at 3 and FLastIndex at 2, so a
    // refill is tried and decides.
    return FPos <= FLastIndex || Fill();
  }
  if (FPos <= FLastIndex) return true;
  return Fill();
}

bool TGTokenizer::AtEnd() {
  if (FStream->good() && FStream->peek() != std::char_traits<char>::eof()) return false;
  // Trailing blanks count as the end: after the "b" of "ab \n" HasMore is already false, which
  // spares the caller an extra empty token.
  for (int32_t k = FPos; k <= FLastIndex; ++k)
    if (!IsGBlank(FBuffer[k])) return false;
  return true;
}

void TGTokenizer::ConsumeBlank() {
  const char c = FBuffer[FPos++];
  if (c == '\r' || c == '\n') {
    ++Row;
    FColumn = 1;
    // "\r\n" counts as one line. Ensure comes first because the "\n" may be the first byte of the
    // next buffer.
    if (c == '\r' && Ensure() && FBuffer[FPos] == '\n') ++FPos;
  } else {
    ++FColumn;
  }
}

void TGTokenizer::NextToken(TTokenBase& token) {
  token.Reset();
  TTokenBase current;
  current.Reset();
  bool delimiter = false;
  try {
    if (!Ensure()) {
      HasMore = false;
    } else {
      bool haveChar = true;
      while (IsGBlank(FBuffer[FPos])) {
        ConsumeBlank();
        if (!Ensure()) {
          HasMore = false;
          haveChar = false;
          break;
        }
      }
      if (haveChar) {
        // The position is taken before the blank that ends the token is consumed, as that blank
        // may move Row on to the next line.
        current.Row = Row;
        current.Column = FColumn;
        for (;;) {
          const char c = FBuffer[FPos];
          if (IsGBlank(c)) {
            ConsumeBlank();
            break;
          }
          // A delimiter ends a word without being consumed and is returned by the next call, so
          // "a,b" gives "a", "," and "b". Blanks are tested earlier, so a blank in the set never
          // becomes a token.
          if (FDelimiters.test(static_cast<unsigned char>(c))) {
            if (current.Pattern.empty()) {
              current.Pattern = std::string(1, c);
              current.BaseType = btDelimiter;
              delimiter = true;
              ++FPos;
              ++FColumn;
            }
            break;
          }
          current.Pattern += c;
          ++FPos;
          ++FColumn;
          if (AtEnd()) {
            HasMore = false;
            break;
          }
          if (!Ensure()) {
            HasMore = false;
            break;
          }
        }
      }
    }
  } catch (...) {
    // An exception ends the input instead of reaching the caller; the characters gathered so far
    // are still handed over below.
    HasMore = false;
  }
  // A delimiter skips both trimming and classification; otherwise a digit used as a delimiter
  // would come back as an Integer.
  current.Pattern = delimiter ? current.Pattern : Trim(current.Pattern);
  if (!delimiter) current.BaseType = ClassifyPattern(current.Pattern);
  token.Assign(current);
}

bool RememberFileFolder(const std::string& fileName) {
  const std::string folder = ExtractFilePath(Trim(fileName));
  if (folder.empty() || !DirectoryExists(folder)) return false;
  std::lock_guard<std::mutex> lock(FFolderLock);
  // The folder is tested on disk before the lock is taken, so the lock covers only this
  // assignment.
  FLastFolder = IncludeTrailingPathDelimiter(folder);
  return true;
}

std::string LastFileFolder() {
  std::lock_guard<std::mutex> lock(FFolderLock);
  return FLastFolder;
}

std::string ResolveInLastFolder(const std::string& fileName) {
  const std::string folder = LastFileFolder();
  if (folder.empty() || fileName.empty() || std::filesystem::path(fileName).is_absolute()) return fileName;
  return (std::filesystem::path(folder) / fileName).string();
}

}  // namespace kest
