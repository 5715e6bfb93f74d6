#pragma once
// Named sequences with their descriptive fields, the owning sequence list every reader, the alignment
// explorer and the data set exchange, and the list that concatenates long alignments piece by piece.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/FreshMemory.h"
#include "core/RareText.h"

namespace kest {

class TKestStringBuilder;

// The IUPAC complement of one base (either case in, upper case out); "-" stays, anything else is "?".
char IupacComplement(char c);

// One named sequence (an alignment row). Sites are numbered from 1.
class TSequence {
 public:
  // Defined where the members are: a constructor defaulted here would have a new sequence's whole memory
  // cleared before its members are set, which costs loaders of millions of records much of their time.
  TSequence();
  // A loader's millions of records lie in blocks of their own (FreshMemory's block objects).
  static void* operator new(std::size_t bytes) { return NewBlockObject(bytes); }
  static void operator delete(void* p) noexcept { DeleteBlockObject(p); }

  // Copies every field but CodeTable; SeqData receives the source's current data.
  void Assign(const TSequence& source);
  // The current data: TranslatedSeq while translated, else SeqData.
  const std::string& GetSeqData() const { return IsTranslated ? TranslatedSeq : SeqData; }
  void SetSeqData(std::string data);
  int32_t GetSeqLength() const { return static_cast<int32_t>(GetSeqData().size()); }
  // One character of SeqData (never of TranslatedSeq); a site outside the data raises EKestError.
  char GetBase(int32_t site) const;
  void SetBase(int32_t site, char c);

  void Translate();
  char TranslateCodon(char b1, char b2, char b3) const;
  // Rebuilds SeqData from the edited TranslatedSeq, keeping the codons of the amino acids left.
  void UnTranslate(TKestStringBuilder& builder);

  std::string GetReverseComplement() const;
  std::string GetComplementRange(int32_t first, int32_t last) const;
  std::string GetReverseRange(int32_t first, int32_t last) const;

  int32_t Index = -1;
  std::string CodeTable;
  std::string SeqData;
  std::string TranslatedSeq;
  std::string SeqName;
  std::string Description;
  TRareText SeqId;
  TRareText IdDatabase;
  TRareText Accession;
  std::string GroupName;
  TRareText Uid;
  TRareText SourceFile;
  int32_t MarkedSite = 0;
  bool IsTranslated = false;
  TRareText Species;
  TRareText Subspecies;
  TRareText Strain;
  TRareText Gene;
  TRareText Allele;
  TRareText Host;
  TRareText Serotype;
};

using TSequenceOwners = std::vector<std::unique_ptr<TSequence>>;

// An ordered list that owns its sequences.
class TSequenceList {
 public:
  TSequenceList() = default;
  virtual ~TSequenceList() = default;
  TSequenceList(const TSequenceList&) = delete;
  TSequenceList& operator=(const TSequenceList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Takes the sequence as it is (its Index unchanged).
  void Add(std::unique_ptr<TSequence> sequence);
  // Adds them all in their order, as Add does one; a list of millions is joined without a call for each.
  void AddAll(TSequenceOwners sequences);
  // Room for count sequences in all, so that adding them one by one does not move the list.
  void Reserve(int32_t count) { FItems.reserve(static_cast<std::size_t>(count > 0 ? count : 0)); }
  virtual void Clear();
  // Empties the list and hands the sequences to whoever takes them.
  TSequenceOwners ReleaseAll();
  TSequenceOwners RemoveAll() { return ReleaseAll(); }
  // Null for an index outside the list.
  TSequence* GetItems(int32_t index) const;
  // Replaces the entry (an index outside the list raises EKestError) and sets the sequence's Index.
  void SetItems(int32_t index, std::unique_ptr<TSequence> sequence);

  int32_t MaxSeqLength() const;
  int32_t MinSeqLength() const;
  virtual int64_t MaxCurrentLength() const;
  std::string DataTypeName() const;
  bool HasTwoNonGapSequences() const;
  bool HasGroupNames() const;
  virtual int32_t IndexOfName(const std::string& name) const;

  // Appends a copy, front-padded with padCount pad characters when the list already holds sequences.
  virtual void AddSequence(const TSequence& sequence, char pad, int32_t padCount);
  virtual void PadToMaxLength(char pad);
  // Deep copy; an empty source leaves this list as it is.
  virtual void Assign(const TSequenceList& source);
  // Appends the residues of other by position (the names must match one to one) or by name (missing
  // sequences are padded). False, with nothing changed, when positions do not match.
  virtual bool AppendSequences(TSequenceList& other, char pad, bool byPosition);
  void TrimTrailingGaps();
  void Translate();
  void UnTranslate();
  // A guess from the letters that only one kind of data uses; N, X, "?" and gaps tell nothing.
  bool IsNucleotideData() const;

  bool IsDNA = true;
  bool IsProteinCoding = true;
  std::string Title;
  std::string CodeTable;

 protected:
  // Positions match when the counts are equal and every name equals the name at the same place.
  bool PositionsMatch(const TSequenceList& other) const;
  TSequenceOwners FItems;
};

// A sequence list for concatenating many alignments: names are looked up through a hash map and appended
// residues collect as pieces that BuildSequences joins once.
class TFastSequenceList : public TSequenceList {
 public:
  TFastSequenceList() = default;

  void Clear() override;
  int64_t MaxCurrentLength() const override;
  int32_t IndexOfName(const std::string& name) const override;
  void PadToMaxLength(char pad) override;
  void Assign(const TSequenceList& source) override;
  bool AppendSequences(TSequenceList& other, char pad, bool byPosition) override;

  // Joins each sequence's pieces into its data; the pieces are released.
  void BuildSequences();
  // -1 for an index outside the list.
  int64_t PendingSize(int32_t index) const;
  int64_t CurrentLength() const { return FCurrentLength; }

 private:
  void AddPiece(int32_t index, std::string piece);
  void AddPadded(TSequence& sequence, char pad, int64_t count);

  std::unordered_map<std::string, TSequence*> FNameMap;
  std::vector<std::vector<std::string>> FPending;
  std::vector<int64_t> FPendingSizes;
  int64_t FCurrentLength = 0;
};

// The first "*" before the last two characters of a sequence, by sequence then site, both 1-based;
// -1 and -1 when there is none.
bool FindFirstStopSymbol(const TSequenceList& list, int32_t& seqNo, int32_t& site);

}  // namespace kest
