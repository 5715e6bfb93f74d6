#pragma once
// One BEGIN ... END; block of a NEXUS file: its tokens, comment stripping, TITLE and LINK, the frame
// check; the TAXA and TREES blocks, the blocks accepted unread, and the factory choosing by block name.
#include <cstdint>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "formats/NexusFile.h"

namespace kest {

enum TNexusBlockKind {
  nbTaxa,
  nbData,
  nbCharacters,
  nbTrees,
  nbNotes,
  nbUnaligned,
  nbAssumptions,
  nbCodons,
  nbSets,
  nbDistances,
  nbPrivate
};

class TNexusBlock {
 public:
  explicit TNexusBlock(TNexusBlockKind kind) : Kind(kind) {}
  virtual ~TNexusBlock() = default;
  TNexusBlock(const TNexusBlock&) = delete;
  TNexusBlock& operator=(const TNexusBlock&) = delete;

  virtual bool Validate();
  virtual std::unique_ptr<TStringList> GetTokenListing() const { return nullptr; }
  virtual TStringList GetDump() const;
  virtual TStringList GetInfo() const;
  std::string KindName() const;

  // The block owns the tokens from now on; the run is left empty.
  void AddTokens(TNexusTokenOwners& run);
  int32_t TokenCount(bool clean) const;
  TNexusToken* GetToken(int32_t index, bool clean) const;
  bool HasToken(const std::string& text, bool clean) const;
  bool FindToken(const std::string& text, bool clean, int32_t& index) const;
  int32_t FindNextToken(int32_t start, const std::string& text, bool clean) const;
  std::string JoinQuotedTokens(int32_t first, int32_t last, bool clean);
  // The quote that closes the quoted word opened at index: two quotes side by side stand for one quote
  // inside it. -1 when there is none.
  int32_t FindClosingQuote(int32_t open) const;
  // The first ";" after start outside a quoted name (-1 when none): 'semi;colon' does not end a command.
  int32_t FindCommandEnd(int32_t start) const;
  // The quoted word from open to its closing quote as the name it holds: outer quotes gone, doubled
  // quotes one.
  std::string QuotedWord(int32_t open, int32_t close);
  // Records the token's position and raises the message with "(row: r, column: c)".
  [[noreturn]] void RaiseTokenError(const TNexusToken& token, const std::string& message);
  void SetTitle(const std::string& title) { Title = title; }
  void SetLink(const std::string& link) { Link = link; }

  bool CaseSensitive = false;
  TNexusTokenOwners Tokens;
  std::vector<TNexusToken*> CleanTokens;
  TNexusBlockKind Kind;
  std::string Link;
  std::string Title;
  std::string ErrorMessage;
  int32_t ErrorRow = 0;
  int32_t ErrorColumn = 0;

 protected:
  void StripComments();
  void AppendError(const std::string& message);
  // The clean token's text, empty beyond the list.
  std::string CleanText(int32_t index) const;
  // The DIMENSIONS command's clean token (into dim) and its terminating semicolon's; raises without either.
  int32_t FindDimensions(int32_t& dim);
};

class TTaxaBlock : public TNexusBlock {
 public:
  TTaxaBlock() : TNexusBlock(nbTaxa) {}
  bool Validate() override;

  int32_t NumTaxa = 0;
  TStringList TaxonLabels;

 private:
  void ReadDimensions();
  void ReadTaxLabels();
  std::string ReadLabel(int32_t& index);
};

class TTreeBlock : public TNexusBlock {
 public:
  TTreeBlock() : TNexusBlock(nbTrees) {}
  bool Validate() override;
  std::unique_ptr<TStringList> GetTokenListing() const override;
  TStringList GetInfo() const override;
  int32_t NumTrees() const;
  bool GetNewickString(int32_t index, std::string& newick);

  bool HasTranslation = false;
  std::unique_ptr<TStringList> Translations;

 private:
  bool ParseTranslate();
};

// NOTES, UNALIGNED, ASSUMPTIONS, CODONS, SETS, DISTANCES and private blocks: accepted unread.
class TUnreadBlock : public TNexusBlock {
 public:
  explicit TUnreadBlock(TNexusBlockKind kind) : TNexusBlock(kind) {}
  bool Validate() override { return true; }
};

class TNexusBlockFactory {
 public:
  static TNexusBlockKind KindOfName(const std::string& upperCaseName);
  // Raises "Unknown Nexus command block type" for a value outside the kinds.
  std::unique_ptr<TNexusBlock> CreateBlock(int kind) const;
};

}  // namespace kest
