#pragma once
// A buffered file tokenizer for readers that bring their own delimiter set: tokens with their line,
// column, text and a base type (whole number, real number, text or delimiter).
#include <bitset>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace kest {

enum TTokenBaseType { btInteger, btReal, btString, btDelimiter, btUnknown };

class TTokenBase {
 public:
  TTokenBase() = default;
  virtual ~TTokenBase() = default;

  void Reset();
  void Assign(const TTokenBase& other);
  std::string BaseTypeName() const;
  int32_t EndColumn() const { return Column + static_cast<int32_t>(Pattern.size()); }
  // "Row: %-7d Col: %-7d Type: %-10s Pattern: %s".
  virtual std::string ToString() const;

  int32_t Row = -1;
  int32_t Column = -1;
  std::string Pattern;
  TTokenBaseType BaseType = btUnknown;
};

using TDelimiterSet = std::bitset<256>;
// The set of the given characters.
TDelimiterSet MakeDelimiterSet(const std::string& chars);
// The base type a pattern reads as: text when it is empty or begins or ends with "."; else a whole
// number, a real number or text.
TTokenBaseType ClassifyPattern(const std::string& pattern);

class TGTokenizer {
 public:
  static constexpr int kBufferSize = 1024;

  // Raises EKestError naming a file that cannot be opened.
  TGTokenizer(const std::string& fileName, const TDelimiterSet& delimiters);
  // Reads the text given; the file name only names it in messages.
  TGTokenizer(const std::string& fileName, const std::string& text, const TDelimiterSet& delimiters);
  TGTokenizer(const TGTokenizer&) = delete;
  TGTokenizer& operator=(const TGTokenizer&) = delete;

  // Call only while HasMore. The final token may be empty (a String with no text): treat it as nothing.
  void NextToken(TTokenBase& token);

  const std::string& FileName() const { return FFileName; }
  // False once the input is exhausted or unreadable.
  bool HasMore = true;
  // Line of the read position, from 1; the blank that ends a token is consumed with it, so after the last
  // token of a line this is already the next line.
  int32_t Row = 1;

 private:
  bool Ensure();
  bool Fill();
  bool AtEnd();
  // Consumes the blank at the read position with line counting.
  void ConsumeBlank();

  std::string FFileName;
  std::unique_ptr<std::istream> FStream;
  TDelimiterSet FDelimiters;
  std::vector<char> FBuffer;
  int32_t FLastIndex = -1;
  int32_t FPos = 0;
  int32_t FColumn = 1;
  bool FFilled = false;
};

// Makes the file's folder the folder that open and save dialogs start in, without touching the process's
// current folder. False, changing nothing, when that folder does not exist.
bool RememberFileFolder(const std::string& fileName);
// The folder last remembered, ending in a separator; empty when none was.
std::string LastFileFolder();
// A relative name taken from the last remembered folder; absolute names and names with no folder
// remembered are returned as they are.
std::string ResolveInLastFolder(const std::string& fileName);

}  // namespace kest
