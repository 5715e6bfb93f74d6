#pragma once
// The reader of native-format sequence files: the header, Format and gene/domain assignments, sequential
// and interleaved blocks, genes, domains and site labels.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/LongintList.h"
#include "core/ReadQuestion.h"
#include "data/DomainInfo.h"
#include "formats/Tokenizer.h"

namespace kest {

class TLexSeq : public TTokenizer {
 public:
  TLexSeq();
  ~TLexSeq() override;

  // Raises EKestError "Incomplete OTU command statement" (no "}") or "Invalid OTU command statement"
  // ("}" before "{").
  TOtuMetadata ParseOtuMetadata(const std::string& label) const { return ParseTaxonText(label); }

  void ReadHeader();
  // Reads the data part; true or raises.
  bool Read();
  // In place of Read, after ReadHeader, for text that is one "#name" line per entry followed by its
  // residues (a conversion's name=residues entries, in order): takes the residues out of the entries
  // when Read would read them unchanged (names the text writes plain or quoted whole, every residue one
  // Read takes, no command). False, with nothing read or taken, otherwise; Read then reads the text.
  bool TakeRows(TStringList& entries);

  void FormatVariable(const std::string& name, const std::string& value);
  void FormatEnd();
  void CheckSymbolsDiffer() const;
  bool IsValidSequenceChar(char c) const;

  // The whole sequence of taxon i, identical symbols resolved.
  std::string GetSequence(int32_t i) const;
  int32_t NoOfDomains() const { return AllDomainInfo ? AllDomainInfo->NoOfDomains() : 0; }
  // Once, after reading: the per-site domains and labels; without any gene or domain the data become one
  // domain "Data".
  void BuildSiteDomainMarks();
  int32_t LabelCount() const { return LabelSites.Count(); }
  char LabelChar(int32_t i) const { return LabelChars.at(i); }
  int32_t LabelSite(int32_t i) const { return LabelSites[i]; }
  // Hands the genes and domains and the site table to the data set built from them.
  std::unique_ptr<TAllDomainInfo> TakeAllDomainInfo() { return std::move(AllDomainInfo); }
  std::unique_ptr<TAllSiteDomainMark> TakeSiteDomainMarks() { return std::move(SiteDomainMarks); }

  // Whether to go on when a declared count differs from the one read, by question text: Yes goes on with
  // the count read, No fails the read with the sentence. A count without its answer stops the read with
  // the question (EReadQuestion); ReadNativeSequenceAsking asks it and reads again.
  TReadAnswers Answers;

  int32_t NoOfSites = 0;
  std::string CodeTableName;
  // One text per taxon, the stretches of all blocks joined as read (identical symbols unresolved).
  std::vector<std::string> SequenceList;
  std::unique_ptr<TAllDomainInfo> AllDomainInfo;
  std::unique_ptr<TAllSiteDomainMark> SiteDomainMarks;
  TLongintList LabelSites;
  std::vector<char> LabelChars;
  bool DomainPending = false;
  int32_t DomainStart = -1;
  int32_t CodonStart = 0;
  std::string DomainName;
  std::string GeneName;
  TSnTokenCode DomainProperty = snNoncoding;
  bool HeaderEndedOnCommand = false;
  bool InFirstBlock = true;
  int32_t SiteCount = 0;
  int32_t SeqsPerBlock = 0;
  int32_t BlockCount = 0;
  int32_t CurBlockWidth = 0;
  int32_t CurSeqInBlock = 0;
  int32_t BlockStart = 0;
  int32_t BlockEnd = 0;
  int32_t FirstSeqLength = 0;
  bool IsAligned = true;

 private:
  void ReadData();
  void SetAcceptedCharacters();
  // The counts and checks that end the data part.
  void EndData();
  // The command whose name is the current token.
  void ReadCommand();
  void ReadSequence();
  // A later block's line that ReadSequence would take without a message, its name written as in the first
  // block and its residues on it: taken from the buffer at once. False, nothing read, for any other.
  bool TakePlainLaterRow();
  void ProcessGeneDomain(int32_t site, bool withStatement);
  void ReadSiteLabels(int32_t firstSite, int32_t lastSite);
  char CheckedSymbol(const std::string& value) const;
  void CheckCount(const char* what, int32_t declared, int32_t read);
  int32_t OtuNameExists(const std::string& name) const;

  std::unordered_map<std::string, int32_t> FNameIndex;
  // Each taxon of the first block as written and as parsed: a later block that repeats the token is
  // checked against these without parsing the name again.
  struct TFirstBlockTaxon {
    std::string Token;
    std::string Name;
    std::string Group;
  };
  std::vector<TFirstBlockTaxon> FFirstBlockTaxa;
  // Characters a sequence takes: in the block's first sequence ([0], no identical symbol) and later ones.
  TCharacterSet FAccept[2];
};

}  // namespace kest
