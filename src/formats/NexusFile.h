#pragma once
// The NEXUS reader: tokens with their NEXUS types, the "#NEXUS" header, the cut into BEGIN ... END; blocks
// and the validation of every block.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/GTokenizer.h"

namespace kest {

enum TNexusTokenType {
  ntBlockBegin,
  ntBlockEnd,
  ntNexus,
  ntString,
  ntInteger,
  ntDouble,
  ntSemicolon,
  ntTaxa,
  ntTitle,
  ntDimensions,
  ntNtax,
  ntTaxLabels,
  ntData,
  ntCharacters,
  ntLink,
  ntFormat,
  ntDataType,
  ntSymbols,
  ntMissing,
  ntGap,
  ntNchar,
  ntMatrix,
  ntTranslate,
  ntTree,
  ntTrees,
  ntTaxLabel,
  ntCommentBegin,
  ntCommentEnd,
  ntEquals,
  ntWhitespace,
  ntComma,
  ntSingleQuote,
  ntDoubleQuote,
  ntUnknown
};

class TNexusToken : public TTokenBase {
 public:
  void ClassifyNexusType(bool caseSensitive);
  // Keywords become upper case, so that later tests compare exact texts.
  void UpperCaseKeyword();
  bool IsKeyword() const;
  std::string NexusTypeName() const;
  std::string ToString() const override;

  TNexusTokenType NexusType = ntUnknown;
  // The text as written: keywords are upper-cased in Pattern, but quoted labels and titles keep their case.
  std::string Original;
};

using TNexusTokenOwners = std::vector<std::unique_ptr<TNexusToken>>;

class TNexusTokenizer {
 public:
  TNexusTokenizer(const std::string& fileName, bool caseSensitive);
  // Reads the text given; the name only names it in messages.
  TNexusTokenizer(const std::string& fileName, const std::string& text, bool caseSensitive);
  void NextToken(TNexusToken& token);
  bool HasMore() const { return FTokenizer.HasMore; }

  bool CaseSensitive;

 private:
  TGTokenizer FTokenizer;
};

class TNexusBlock;
class TNexusBlockFactory;
class TCharactersBlock;

class TNexusFile {
 public:
  explicit TNexusFile(bool caseSensitive);
  ~TNexusFile();
  TNexusFile(const TNexusFile&) = delete;
  TNexusFile& operator=(const TNexusFile&) = delete;

  void SetFileName(const std::string& fileName) { FFileName = fileName; }
  const std::string& FileName() const { return FFileName; }
  // Parse reads this text in place of the file, which then only names it in messages (an editor's text).
  void SetText(std::string text) {
    FText = std::move(text);
    FHasText = true;
  }
  // False leaves the reason in ErrorLine, ErrorColumn and ErrorMessage; exceptions raised while a block is
  // cut out propagate.
  bool Parse();
  // "Line %d, Column %d - %s", after the file's name.
  std::string ErrorText() const;

  int32_t CharactersBlockCount() const { return static_cast<int32_t>(CharactersBlocks.size()); }
  TCharactersBlock* GetCharactersBlock(int32_t index) const;
  TCharactersBlock* ActiveCharactersBlock() const { return GetCharactersBlock(ActiveCharactersIndex); }

  bool CaseSensitive;
  int32_t ErrorLine = -1;
  int32_t ErrorColumn = -1;
  std::string ErrorMessage;
  int32_t ActiveCharactersIndex = -1;
  int32_t ActiveTreesIndex = -1;
  std::vector<std::unique_ptr<TNexusBlock>> Blocks;
  std::vector<TNexusBlock*> TaxaBlocks;
  std::vector<TCharactersBlock*> CharactersBlocks;
  std::vector<TNexusBlock*> TreesBlocks;
  TNexusTokenOwners CommentTokens;

 private:
  void ProcessBlock(TNexusTokenOwners& run);
  bool Validate();
  void SetError(const TNexusToken& token, const std::string& message);

  std::string FFileName;
  std::string FText;
  bool FHasText = false;
  std::unique_ptr<TNexusTokenizer> FTokenizer;
  std::unique_ptr<TNexusBlockFactory> FFactory;
};

// The deleter the active data set keeps its NEXUS reader with.
void FreeNexusFile(TNexusFile* file);

}  // namespace kest
