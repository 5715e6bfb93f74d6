#pragma once
// The lexer of the native text data format, under the sequence and distance readers: a fixed read buffer
// over a file or text, token modes, raw command text, Format assignments checked against the keyword
// list, taxon statements with their metadata, and errors that name the line.
#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "core/KestErrors.h"
#include "core/SnTokenCode.h"
#include "core/StringList.h"
#include "data/GeographicalInfo.h"
#include "data/NativeTaxonName.h"
#include "formats/CharacterSet.h"

namespace kest {

class TGeographicalInfo;

// A lexical or grammar failure of a data file reader.
class EParserError : public EKestError {
 public:
  explicit EParserError(const std::string& msg, int helpContext = kHelpContext)
      : EKestError(msg, helpContext) {}
  static constexpr int kHelpContext = 4525;
};

// Token kinds: end of input, a word, or the punctuation character itself.
constexpr uint8_t tkEnd = 0;
constexpr uint8_t tkWord = 1;

// Token modes.
constexpr uint8_t tmGeneral = 0;
constexpr uint8_t tmIdentifier = 1;
constexpr uint8_t tmNumeric = '0';
constexpr uint8_t tmCharacter = 'c';
constexpr uint8_t tmTaxonName = 'o';

// Answers whether to stop (true) and learns the percent read.
using TReadProgressFunc = std::function<bool(int percent)>;

class TTokenizer {
 public:
  // The first buffer's size; a longer line grows it, up to a line of kMaxLineLength characters.
  static constexpr int kBufferSize = 100000;
  static constexpr int kMaxLineLength = (1 << 28) - 1;

  TTokenizer();
  virtual ~TTokenizer();
  TTokenizer(const TTokenizer&) = delete;
  TTokenizer& operator=(const TTokenizer&) = delete;

  // The keyword list; without one, the first Format statement loads "Private/Ini/Keywords.ini".
  void SetKeywordFile(const std::string& fileName);
  void SetDefaultKeywordFile();
  const TStringList& Keywords() const { return FKeywords; }

  // Opening raises EKestError naming a file that cannot be read.
  void OpenFile(const std::string& fileName);
  // The lines are read as the reading goes, each followed by a line feed: the list must outlive the reading.
  void OpenLines(const TStringList& lines);
  // As above, the lines handed over and released as they are read.
  void OpenLines(TStringList&& lines);
  void OpenText(std::string text);
  // Called about a hundred times per input from the reading thread; answering true stops the reading with
  // EAbort "User aborted process...".
  void SetProgressCallback(TReadProgressFunc callback) { FProgress = std::move(callback); }

  void Reset();
  uint8_t NextToken();
  // NextToken, and when the token is a general-mode word of an optional minus, digits and at most one
  // point, parsed answers true with its value as strtod gives it (both round exactly). Otherwise parsed is
  // false and the token is as NextToken reads it: the caller checks it the long way.
  uint8_t NextNumberToken(double& value, bool& parsed);
  // Receives values first, first + 1, ... (counted from 0) of a TakePlainNumbers call, from any of its
  // threads and in any order.
  using TNumberRunSink = std::function<void(int64_t first, const double* values, std::size_t count)>;
  // Reads ahead, on up to threads threads, the values that follow as long as each is a lone "?" (given as
  // missing) or an optional minus, digits and points that std::from_chars reads whole; at most most of
  // them. Answers how many it took: the reading goes on after the last of them as if NextToken had read
  // them one by one (lines counted alike), so the next token is the first one not taken. Values past that
  // count may have been given too, to be overwritten by the caller's own reading. Takes none from inputs
  // opened by OpenLines.
  int64_t TakePlainNumbers(int64_t most, double missing, int threads, const TNumberRunSink& store);
  const std::string& TokenText() const { return FTokenText; }
  uint8_t TokenKind() const { return FTokenKind; }
  bool IsToken(const std::string& text) const;
  // "Symbol Expected" unless IsToken.
  void CheckToken(const std::string& text);
  static bool IsNumericText(const std::string& text);
  double TokenAsFloat() const;

  // Raw text after the current token up to the terminator (consumed, not kept) into StatementText; "]"
  // nests over "[".
  void ReadUntil(char terminator);
  // The rest of the current line (any of the three line ends, or the end of input) into StatementText.
  void ReadRestOfLine();
  void SkipTo(char c);

  void ReadFormat();
  void ReadVariable(std::string& name, std::string& value);
  bool IsValidVariable(const std::string& name) const;
  bool IsValidOption(const std::string& name, const std::string& value) const;
  // The keyword's type text; empty when it is not listed.
  std::string KeywordType(const std::string& name) const;

  // Appends to out the run of characters up to the next punctuation token or the end of the input, blanks
  // and line breaks skipped, each taken when accept marks it; returns the first character it does not
  // accept (left unread), or NUL. lastLine becomes the line of the last character taken. The sequence
  // reader's loop: one table look-up per character, no token per character.
  char ReadCharacterRun(const TCharacterSet& accept, std::string& out, int32_t& lastLine);

  // Reads "#" (when it is the next token) and a taxon token into the current-taxon fields.
  void ReadTaxonName();
  // A token that ReadTaxonName reads as one word wherever it stands: a name's first character, then name
  // characters only.
  static bool IsPlainTaxonToken(const std::string& token);
  // After a pushed-back "#": when the input goes on with exactly this plain taxon token, takes it as
  // ReadTaxonName would (without parsing it: the current-taxon fields stay as they were) and answers true;
  // otherwise reads nothing and answers false. An empty token is never found.
  bool ReadKnownTaxonToken(const std::string& token);
  // After a pushed-back "#": when the line goes on with exactly this plain taxon token, blanks, and
  // characters that accept marks (blanks between them allowed), width of them (any number above none when
  // width is negative), and past blanks and line ends alone another "#" follows in the buffer: appends the
  // characters to out, leaves that "#" pushed back as NextToken would, and answers their count. Otherwise
  // reads nothing and answers -1. The interleaved reader's later lines, taken without a token each.
  int32_t TakeKnownTaxonLine(const std::string& token, const TCharacterSet& accept, int32_t width,
                             std::string& out);
  // The bytes of the input as opened.
  int64_t InputSize() const { return FStreamSize; }

  int32_t NoOfOtus() const { return FTaxonNames.Count(); }
  std::string GetOtuName(int32_t i) const;
  std::string GetGroupName(int32_t i) const;
  std::string GetSpeciesName(int32_t i) const;
  std::string GetPopulationName(int32_t i) const;
  bool IsOutgroupTaxon(int32_t i) const;
  TGeographicalInfo* GetGeographicalInfo(int32_t i) const;
  const TStringList& TaxonNames() const { return FTaxonNames; }
  const TStringList& GroupNames() const { return FGroupNames; }
  const TStringList& SpeciesNames() const { return FSpeciesNames; }
  const TStringList& PopulationNames() const { return FPopulationNames; }
  // Hands the geographical records over; the tokenizer keeps empty places.
  std::vector<std::unique_ptr<TGeographicalInfo>> TakeGeographicalInfos();

  int32_t Line() const { return FLine; }
  int32_t CurrentColumn() const { return FPos - FLineStart; }
  // EParserError "%s (in line %d)" with the current line, help context 4525; the file's name, when there is
  // one, goes in front of it, as it does for a failure without a line.
  [[noreturn]] void Error(const std::string& message) const;
  [[noreturn]] void ErrorInLine(const std::string& message, int32_t line) const;
  [[noreturn]] void ErrorNoLine(const std::string& message) const;

  std::function<void(const std::string& name, const std::string& value)> OnFormatVariable;
  std::function<void()> OnFormatEnd;

  uint8_t TokenMode = tmGeneral;
  bool SingleCharLimit = false;
  int32_t LimitLength = -1;
  bool PushedBack = false;
  std::string FileName;
  std::string Title = "Untitled";
  std::string Description;
  char MissingSym = '?';
  char IdenticalSym = '\0';
  char GapSym = '\0';
  TSnTokenCode DataType = snNoToken;
  TSnTokenCode DataFormat = snNoToken;
  bool FormatSeen = false;
  // The longest line read; a longer one fails with "Line Too Long". Set before opening.
  int32_t MaxLineLength = kMaxLineLength;
  int32_t NoOfTaxa = 0;
  TStringList Information;
  std::string StatementText;

  // The current taxon statement.
  bool IsOutgroup = false;
  std::string TaxonToken;
  TOtuMetadata CurrentTaxon;

 protected:
  // "#kest" and the header commands (title, description, Format, or an old title line); true when the header
  // ended at another "!" command, whose name is then pushed back.
  bool ReadHeaderCommands();
  // Appends the current taxon to every per-taxon list; its geographical record must accept the metadata.
  void AddCurrentTaxon();
  // Exchanges two taxa in every per-taxon list.
  void SwapTaxa(int32_t a, int32_t b);
  void SetGroupName(int32_t i, const std::string& group);
  void SkipCommentsAndQuotes();
  // Reads past the comment or quoted text that a token of this kind opens; false for any other kind.
  bool SkipCommentOrQuote(uint8_t kind);
  void ReadQuotedName(std::string& name, std::string& metadata);
  // True when nothing, not even a line end, follows the last token read.
  bool AtInputEnd() const;

  TStringList FTaxonNames;
  TStringList FGroupNames;
  TStringList FSpeciesNames;
  TStringList FPopulationNames;
  std::vector<bool> FOutgroupFlags;
  std::vector<std::unique_ptr<TGeographicalInfo>> FGeoInfos;
  // Where the Format statement ended.
  int32_t FFormatLine = 0;

 private:
  void OpenStream(std::unique_ptr<std::istream> stream, const std::string& fileName, int64_t size);
  void FillBuffer();
  void Consume();
  void Progress();
  void CheckIndex(int32_t i) const;

  // Copies up to n bytes of the input from offset at; one made per thread of TakePlainNumbers.
  using TReadAt = std::function<std::size_t(int64_t at, char* out, std::size_t n)>;
  std::function<TReadAt()> FReaderAt;
  std::unique_ptr<std::istream> FStream;
  std::vector<char> FBuffer;
  int32_t FCapacity = kBufferSize;  // bytes of FBuffer that hold data, before its sentinel and padding
  int32_t FDataEnd = 0;
  int32_t FSentinel = 0;
  char FSaved = '\0';
  int32_t FPos = 0;
  int64_t FConsumedBefore = 0;
  int32_t FLineStart = 0;
  int32_t FLine = 1;
  bool FAfterCR = false;
  bool FFilledFromStart = false;  // the buffer holds the stream's first fill, none of it read
  bool FStreamEnded = true;
  uint8_t FTokenKind = tkEnd;
  std::string FTokenText;
  TStringList FKeywords;
  bool FKeywordsLoaded = false;
  TReadProgressFunc FProgress;
  int64_t FStreamSize = 0;
  int64_t FCharsPerStep = 1;
  int64_t FStepCount = 0;
};

}  // namespace kest
