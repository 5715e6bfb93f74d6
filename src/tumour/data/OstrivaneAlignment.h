#pragma once
// Tumour samples and candidate clones as a presence/absence alignment of SNVs: 'T' where an SNV is present,
// 'A' where it is absent, under a root sequence "Normal" of all 'A', written as native data text.
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "tumour/data/TumourData.h"

namespace kest {

class TClone {
 public:
  TClone(std::string name, std::string sequence) : Name(std::move(name)), Sequence(std::move(sequence)) {}
  void Assign(const TClone& source) { *this = source; }

  std::string Name;
  std::string Sequence;
  std::vector<TCloneFrequency> Frequencies;
};

class TCandidateClones {
 public:
  void Clear() { FClones.clear(); }
  int32_t Count() const { return static_cast<int32_t>(FClones.size()); }
  // Null outside the list.
  TClone* GetClone(int32_t index) const;
  // The first clone's sequence length; 0 when empty.
  int32_t NumSites() const;
  void AddClone(const std::string& name, const std::string& sequence);
  // One clone per profile, named after it, with its SNV string.
  void BuildFromProfiles(const TTumorSampleProfileList& profiles);
  void Assign(const TCandidateClones& source);
  // Removes every clone whose sequence an earlier one has (exact comparison); how many went.
  int32_t RemoveDuplicates();
  // The alignment text of the clones with duplicate sequences removed; the caller owns it.
  std::unique_ptr<TStringList> ToAlignment() const;

 private:
  std::vector<std::unique_ptr<TClone>> FClones;
};

class TOstrivaneAlignment {
 public:
  bool BuildFromProfiles(const TTumorSampleProfileList& profiles);
  // False when there is no clone.
  bool BuildFromCandidateClones(const TCandidateClones& clones);
  // The native data text; with removeDuplicates the object's own lines lose repeated sequences first.
  std::unique_ptr<TStringList> GetStrings(bool removeDuplicates);
  // Keeps the first of each sequence ("Normal" first, so samples without a present SNV go too). Raises
  // "invalid ostrivane alignment strings - must be name/value pairs" for an odd line count.
  bool RemoveDuplicateSequences();
  const TStringList& Lines() const { return FLines; }

 private:
  TStringList FLines;
};

}  // namespace kest
