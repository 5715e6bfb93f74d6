#pragma once
// Readers of the tumour data files: read counts in three layouts, cancer-cell fractions turned into read
// counts, copy numbers, clone frequencies and ECM cancer-cell fractions. Each reads a blank-separated table
// whose first line names the columns and whose every further line is one data row; problems are collected
// as message lines and Parse answers false with their text.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/StringList.h"
#include "formats/GTokenizer.h"
#include "tumour/data/TumourData.h"

namespace kest {

// The tokens of a table file with one token of look-ahead, so that a row ends at its line's end.
class TTumourTableTokens {
 public:
  void Open(const std::string& fileName);
  void Close();
  // False once only blanks remain.
  bool HasToken();
  // Call only while HasToken.
  const TTokenBase& Peek();
  TTokenBase Next();
  // The line of the header: that of the first token.
  int32_t HeaderLine = 1;

 private:
  std::unique_ptr<TGTokenizer> FTokenizer;
  std::optional<TTokenBase> FPending;
};

class TAbstractCloneDataParser {
 public:
  virtual ~TAbstractCloneDataParser() = default;
  void SetFileName(const std::string& fileName) { FileName = fileName; }
  virtual bool Parse(std::string& msg) = 0;
  std::unique_ptr<TTumorSampleProfileList> GetProfiles() const;

  TStringList Messages;
  std::string FileName;
  TTumorSampleProfileList Profiles;

 protected:
  TTumourTableTokens Tokens;
};

class TDefaultCloneDataParser : public TAbstractCloneDataParser {
 public:
  bool Parse(std::string& msg) override;
  // Rows of plain whole numbers are read straight from the file's bytes; this makes every row go through
  // the tokens (the road that also gives the messages), for comparing the two.
  bool TokenRowsOnly = false;

 protected:
  virtual bool ReadHeader();
  virtual bool ReadHeaderSegment();
  virtual bool ReadDataRow();
  // The reference and mutant counts of every sample from the row on line; null on a failure.
  bool ReadCountPairs(int32_t line, int32_t readBefore, std::vector<TReadCount*>& added);
  // False, with the message, when tokens of the row's line remain after a whole row.
  bool EndOfRow(int32_t line, int32_t found);
  // False, with the message, when the file ends inside the last value of its rows.
  bool ReadEnd();
  // After a few rows the profiles are sized for the rows the file's length promises.
  void ReserveRows();
  // The rows after the header line when each is blank or holds 2 counts per sample, all plain decimals
  // within int32: true with the profiles filled; false, the profiles' rows untouched, on anything else.
  bool ReadPlainRows(std::string_view text, int32_t headerLine);
  TStringList HeaderParts;
  uintmax_t FFileSize = 0;
  uintmax_t FBytesRead = 0;
  int32_t FRowsRead = 0;
  std::optional<TTokenBase> FLastValue;
};

// Chr, posi, wild and mut columns before the count pairs.
class TAnnotatedCloneDataParser : public TDefaultCloneDataParser {
 protected:
  bool ReadHeader() override;
  bool ReadDataRow() override;
};

// Snvid, wild and mut columns before the count pairs.
class TAnnotatedCloneDataParser2 : public TDefaultCloneDataParser {
 protected:
  bool ReadHeader() override;
  bool ReadDataRow() override;
};

// One fraction per sample and SNV, turned into read counts at the given coverage.
class TCancerCellFractionsParser : public TDefaultCloneDataParser {
 public:
  // Raises "read coverage is required for parsing cancer cell fraction data" without a coverage.
  bool Parse(std::string& msg) override;
  void SetReadCoverage(double coverage) { ReadCoverage = coverage; }
  double ReadCoverage = -1.0;

 protected:
  bool ReadHeaderSegment() override;
  bool ReadDataRow() override;
};

class TCnvFileParser {
 public:
  void SetFileName(const std::string& fileName) { FileName = fileName; }
  bool Parse(std::string& msg);
  std::unique_ptr<TCnvProfileList> GetCnvProfiles() const;

  TStringList Messages;
  std::string FileName;
  TCnvProfileList CnvProfiles;

 protected:
  virtual bool ReadHeader();
  virtual bool ReadHeaderSegment();
  virtual bool ReadDataRow();
  TTumourTableTokens Tokens;
};

class TCloneFrequencyParser {
 public:
  virtual ~TCloneFrequencyParser() = default;
  void SetFileName(const std::string& fileName) { FileName = fileName; }
  virtual bool Parse(std::string& msg);
  std::unique_ptr<TTumorCloneFrequenciesList> GetCloneFrequencies() const;
  virtual void ClearFrequencies() { Frequencies.Clear(); }

  std::string FileName;
  TStringList Messages;
  TStringList CloneNames;
  TTumorCloneFrequenciesList Frequencies;

 protected:
  virtual bool ReadHeader();
  virtual bool ReadHeaderSegment();
  virtual bool ReadDataRow();
  TTumourTableTokens Tokens;
};

class TCcfFileParser {
 public:
  virtual ~TCcfFileParser() = default;
  void SetFileName(const std::string& fileName) { FileName = fileName; }
  bool Parse(std::string& msg);
  std::unique_ptr<TCancerCellFractionList> GetCancerCellFractions() const;

  TStringList Messages;
  std::string FileName;
  TCancerCellFractionList Fractions;

 protected:
  virtual bool ReadHeader();
  virtual bool ReadDataRow();
  TTumourTableTokens Tokens;
};

// The message of a data row with the wrong number of values.
std::string TumourRowLengthMessage(int32_t line, int32_t found, int32_t expected);

}  // namespace kest
