#pragma once
// Turns GenBank flat-file records and FASTA text copied from database pages into sequences, and lists
// the coding regions of a record so that only the chosen ones are extracted.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/SnTokenCode.h"
#include "core/StringList.h"

namespace kest {

class TSequence;

struct TCDSRange {
  int32_t Start = 0;
  int32_t End = 0;
  bool operator==(const TCDSRange&) const = default;
};

// One coding region of a record; its ranges are 1-based and inclusive, in the order written.
struct TCDS {
  std::string Accession;
  std::string GeneName;
  std::string AlleleName;
  bool IsComplement = false;
  // join(complement(a),complement(b)): every range lies on the other strand and is read in the order
  // written, so each range is reverse-complemented on its own.
  bool EachRangeComplement = false;
  int32_t NumRanges = 0;
  std::vector<TCDSRange> Ranges;
  // Why the region cannot be extracted (ranges on both strands, ranges of another record, single-base
  // positions); empty when it can.
  std::string Unsupported;
};
using TCDSArray = std::vector<TCDS>;

class TSequenceFactory {
 public:
  TSequenceFactory() = default;

  // The sequence is returned whatever the parse answers.
  std::unique_ptr<TSequence> CreateSequence(const TStringList& lines);
  bool ParseRecord(const TStringList& lines, TSequence& sequence);
  // As ParseRecord, with the residues cut down to the chosen coding regions.
  bool ParseRecordWithCDS(const TStringList& lines, const TCDSArray& cds, TSequence& sequence);
  void GetCDSList(const TStringList& lines, TCDSArray& list);
  std::string GetAccession(const TStringList& lines) const;
  bool IsCompleteRecord(const TStringList& lines) const;
  // Drops browser link lines from the list, then checks that what remains is FASTA.
  bool IsValidFastaText(TStringList& lines) const;
  std::unique_ptr<TSequence> CreateFromFasta(const std::string& header, const std::string& data) const;
  TSnTokenCode GuessSeqDataType(const std::string& text) const;

  int32_t CdsCount() const { return FCdsCount; }
  const TCDSArray& Cds() const { return FCds; }

  // The reverse complement under the IUPAC table, upper case.
  static std::string ReverseComplement(const std::string& text);

 private:
  int FindLine(const std::string& keyword) const;
  bool ParseDefinition(TSequence& sequence);
  bool ParseFeatures(TSequence& sequence);
  bool ParseOrigin(TSequence& sequence);
  bool ParseOriginWithCDS(const TCDSArray& cds, TSequence& sequence);
  int SourceBlock(int i, TSequence& sequence);
  int GeneBlock(int i, TSequence& sequence);
  int CdsBlock(int i);
  const std::string& Line(int i) const { return (*FLines)[i]; }
  int LineCount() const { return FLines ? FLines->Count() : 0; }

  const TStringList* FLines = nullptr;
  int32_t FCdsCount = 0;
  TCDSArray FCds;
};

bool IsHeaderKeyword(const std::string& line);
// The name of a FASTA header: the last "|" field, or the header without its ">".
std::string GetFastaName(const std::string& header);
// The "|" field after the first field equal to tag; "undefined" when there is none.
std::string GetFieldAfter(const std::string& header, const std::string& tag);

}  // namespace kest
