#pragma once
// The program's own ini-file store: sections of key=value lines read into lists, typed reads and writes, and
// the whole file written back (comments and order kept; CR LF line ends).
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/AList.h"
#include "core/DateTime.h"

namespace kest {

class TStringList;

// One line of a section: for a comment line the whole line is the name; a line without "=" has no name.
class TKestIniFileKey {
 public:
  TKestIniFileKey(std::string name, std::string value) : Name(std::move(name)), Value(std::move(value)) {}
  bool IsComment() const { return !Name.empty() && Name[0] == ';'; }
  std::string Name;
  std::string Value;
};

// The keys of one section in file order; owns them.
using TKestIniFileKeyList = TAList<TKestIniFileKey>;

// A section, or the block of comment lines before the first section (named by its first line).
class TKestIniFileSection {
 public:
  TKestIniFileSection(const std::string& name, bool commentBlock);
  bool IsCommentBlock() const { return FCommentBlock; }
  std::string Name;
  TKestIniFileKeyList Keys;

 private:
  bool FCommentBlock;
};

// The sections in file order; owns them.
using TKestIniFileSectionList = TAList<TKestIniFileSection>;

// The typed reads and writes shared by the stores; names are found only when not empty and not beginning
// with ";", sections first, then that section's keys, the first match winning.
class TKestCustomIniFile {
 public:
  TKestCustomIniFile(const std::string& fileName, bool joinContinuedLines);
  virtual ~TKestCustomIniFile() = default;
  TKestCustomIniFile(const TKestCustomIniFile&) = delete;
  TKestCustomIniFile& operator=(const TKestCustomIniFile&) = delete;

  const std::string& FileName() const { return FFileName; }
  const TKestIniFileSectionList& Sections() const { return FSections; }
  bool JoinContinuedLines() const { return FJoinContinuedLines; }
  bool CaseSensitive = false;  // off: names compare with folding of a-z only
  bool StripQuotes = false;    // on: one pair of matching quotes around a value is dropped on reading

  virtual bool SectionExists(const std::string& section) const;
  virtual std::string ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const = 0;
  virtual void WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
  virtual int32_t ReadInteger(const std::string& section, const std::string& key, int32_t defaultValue) const;
  virtual void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  virtual bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
  virtual void WriteBool(const std::string& section, const std::string& key, bool value);
  virtual TDateTime ReadDate(const std::string& section, const std::string& key,
                             TDateTime defaultValue) const;
  virtual TDateTime ReadDateTime(const std::string& section, const std::string& key,
                                 TDateTime defaultValue) const;
  virtual double ReadFloat(const std::string& section, const std::string& key, double defaultValue) const;
  virtual TDateTime ReadTime(const std::string& section, const std::string& key,
                             TDateTime defaultValue) const;
  // The value's pairs of hexadecimal digits as bytes; returns the byte count.
  virtual int ReadBinaryStream(const std::string& section, const std::string& key,
                               std::ostream& target) const;
  virtual void WriteDate(const std::string& section, const std::string& key, TDateTime value);
  virtual void WriteDateTime(const std::string& section, const std::string& key, TDateTime value);
  virtual void WriteFloat(const std::string& section, const std::string& key, double value);
  virtual void WriteTime(const std::string& section, const std::string& key, TDateTime value);
  // The whole source from its start, two upper-case hexadecimal digits a byte.
  virtual void WriteBinaryStream(const std::string& section, const std::string& key, std::istream& source);
  virtual void ReadSectionPairs(const std::string& section, TStringList& strings) const = 0;
  virtual void ReadSectionNames(TStringList& strings) const = 0;
  virtual void ReadSectionLines(const std::string& section, TStringList& strings) const = 0;
  virtual void EraseSection(const std::string& section) = 0;
  virtual void DeleteKey(const std::string& section, const std::string& key) = 0;
  virtual void UpdateFile() = 0;
  virtual bool ValueExists(const std::string& section, const std::string& key) const;

 protected:
  TKestIniFileSection* FindSection(const std::string& name) const;
  TKestIniFileKey* FindKey(const TKestIniFileSection* section, const std::string& name) const;
  bool SameName(const std::string& a, const std::string& b) const;
  void ParseLines(std::vector<std::string> lines);
  std::string Unquoted(const std::string& value) const;

  // After a change other than an added section or key, lookups build the index anew.
  void Reindex() { FIndexed = false; }
  // Called after an added section or key (its name found nowhere before), and after a key was deleted.
  void IndexAdded(TKestIniFileSection* section, TKestIniFileKey* key) const;
  void ReindexKeys(TKestIniFileSection* section);

  std::string FFileName;
  bool FJoinContinuedLines;
  TKestIniFileSectionList FSections;

 private:
  using TKeyIndex = std::unordered_map<std::string, TKestIniFileKey*>;
  // Each name to its first section and, per section, to its first key, so that a lookup costs the same in
  // a file of 20,000 sections as in one of 20; made under the case rule of its time.
  std::string IndexName(const std::string& name) const;
  void BuildIndex() const;
  mutable std::unordered_map<std::string, TKestIniFileSection*> FSectionIndex;
  mutable std::unordered_map<const TKestIniFileSection*, TKeyIndex> FKeyIndex;
  mutable bool FIndexed = false;
  mutable bool FIndexCaseSensitive = false;
};

// The store over a file (or a stream): every change is written through at once unless DeferWrites is on.
class TKestIniFile : public TKestCustomIniFile {
 public:
  // Reads the file when it exists (a missing one gives an empty store); raises when it cannot be read.
  explicit TKestIniFile(const std::string& fileName, bool joinContinuedLines = false);
  // Reads all lines of the stream; later writes go to it when it is writable. The stream is not owned.
  static std::unique_ptr<TKestIniFile> CreateFromStream(std::istream& stream,
                                                        bool joinContinuedLines = false);
  ~TKestIniFile() override;

  std::istream* Stream() const { return FStream; }
  bool DeferWrites = false;
  bool Dirty() const { return FDirty; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const override;
  void WriteString(const std::string& section, const std::string& key, const std::string& value) override;
  void ReadSectionPairs(const std::string& section, TStringList& strings) const override;
  void ReadSectionNames(TStringList& strings) const override;
  void ReadSectionLines(const std::string& section, TStringList& strings) const override;
  void EraseSection(const std::string& section) override;
  void DeleteKey(const std::string& section, const std::string& key) override;
  // Writes the whole store, reads the written lines back and clears Dirty.
  void UpdateFile() override;

 protected:
  struct FromStream {};
  TKestIniFile(FromStream, std::istream& stream, bool joinContinuedLines);
  void CommitChange();

 private:
  std::istream* FStream = nullptr;
  bool FDirty = false;
};

// The same store with writes deferred until UpdateFile or destruction, and quotes kept.
class TKestMemIniFile : public TKestIniFile {
 public:
  explicit TKestMemIniFile(const std::string& fileName, bool joinContinuedLines = false);
};

}  // namespace kest
