#pragma once
// Tumour sequencing data of the clone module: reference and mutant read counts per SNV and sample, copy
// numbers, cancer-cell fractions and known clone frequencies. Lists own their items.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "data/LexAlleleFreq.h"
#include "data/OtuInfo.h"

namespace kest {

class TReadCount {
 public:
  std::string Chromosome;
  std::string SnvId;
  char MutantBase = '\0';
  int32_t AltCount = 0;
  int32_t RefCount = 0;
  int32_t Position = -1;
  char WildBase = '\0';

  int32_t Coverage() const { return AltCount + RefCount; }
  // 0 without reads.
  double Vaf() const;
  // The counts and the id only: the copy's annotations keep their initial values.
  void Assign(const TReadCount& source);
};

class TTumorSampleProfile {
 public:
  std::string Name;

  void Clear() { FReadCounts.clear(); }
  void Add(std::unique_ptr<TReadCount> readCount) { FReadCounts.push_back(std::move(*readCount)); }
  void Add(TReadCount&& readCount) { FReadCounts.push_back(std::move(readCount)); }
  void Reserve(int32_t count) { FReadCounts.reserve(static_cast<size_t>(std::max(count, 0))); }
  // Adds count records of the given counts, the id "-1" and no annotations: count rows of refAlt's pairs,
  // each stride pairs apart.
  void AddCountPairs(const int32_t* refAlt, size_t count, size_t stride);
  int32_t Count() const { return static_cast<int32_t>(FReadCounts.size()); }
  // Raise "Invalid index for read count access" outside the list.
  TReadCount& GetReadCount(int32_t index) const;
  double GetVaf(int32_t index) const { return GetReadCount(index).Vaf(); }
  // 'T' where the SNV has mutant reads, 'A' elsewhere.
  std::string SnvString() const;
  void Assign(const TTumorSampleProfile& source);

 private:
  // Held by value: a data set holds millions of them.
  std::vector<TReadCount> FReadCounts;
};

class TTumorSampleProfileList {
 public:
  std::string Text;

  void Clear() { FProfiles.clear(); }
  // Keeps the first count profiles.
  void Truncate(int32_t count) {
    FProfiles.resize(std::min(FProfiles.size(), static_cast<size_t>(std::max(count, 0))));
  }
  void Add(std::unique_ptr<TTumorSampleProfile> profile) { FProfiles.push_back(std::move(profile)); }
  int32_t Count() const { return static_cast<int32_t>(FProfiles.size()); }
  // Raises "Invalid tumor sample profile access" outside the list.
  TTumorSampleProfile& GetProfile(int32_t index) const;
  // The first profile's count; raises on an empty list.
  int32_t NumSnvs() const;
  void Assign(const TTumorSampleProfileList& source);

 private:
  std::vector<std::unique_ptr<TTumorSampleProfile>> FProfiles;
};

struct TCloneFrequency {
  std::string Name;
  double Frequency = -1.0;
  std::string Info;
};
using TCloneFrequencyArray = std::vector<TCloneFrequency>;

class TTumorCloneFrequencies {
 public:
  std::string Name;

  // Element k becomes clone "k" with frequency -1.
  void SetNumClones(int32_t count);
  int32_t NumClones() const { return static_cast<int32_t>(FItems.size()); }
  TCloneFrequency GetItem(int32_t index) const { return FItems.at(index); }
  void SetItem(int32_t index, const TCloneFrequency& item) { FItems.at(index) = item; }
  void Assign(const TTumorCloneFrequencies& source);

 private:
  TCloneFrequencyArray FItems;
};

// The records that the allele-frequency viewer reads, made from a clone-frequency list.
struct TAlleleFrequencyData {
  std::vector<std::unique_ptr<TOtuInfo>> Taxa;
  std::unique_ptr<TLocusInfo> Locus;
};

class TTumorCloneFrequenciesList {
 public:
  TTumorCloneFrequenciesList();
  ~TTumorCloneFrequenciesList();

  void Add(std::unique_ptr<TTumorCloneFrequencies> item) { FItems.push_back(std::move(item)); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TTumorCloneFrequencies& operator[](int32_t index) const { return *FItems.at(index); }
  void Clear() { FItems.clear(); }
  void Assign(const TTumorCloneFrequenciesList& source);

  // Those of the first tumour; 0 when empty.
  int32_t NumClones() const;
  // Empty outside the first tumour's clones.
  std::string GetCloneName(int32_t index) const;
  std::string GetTumorName(int32_t index) const;
  // -1 outside the list.
  double GetFrequency(int32_t tumor, int32_t clone) const;
  std::string HeaderLine() const;
  // The header and a line of "%.5f" frequencies per tumour: the "-frequencies.txt" export.
  std::unique_ptr<TStringList> ToStringList() const;
  // One taxon per tumour, one locus whose alleles are the clones; appends a population list.
  void ToAlleleFrequencies(TAlleleFrequencyData& out, TPopulationFrequencies& populations) const;

 private:
  std::vector<std::unique_ptr<TTumorCloneFrequencies>> FItems;
};

class TCnvData {
 public:
  std::string SampleName;
  // The token as read.
  std::string Value;
  void Assign(const TCnvData& source) { *this = source; }
};

class TCnvProfile {
 public:
  std::string Name;

  void Clear() { FData.clear(); }
  void Add(std::unique_ptr<TCnvData> data) { FData.push_back(std::move(data)); }
  int32_t Count() const { return static_cast<int32_t>(FData.size()); }
  // Null outside the list.
  TCnvData* GetData(int32_t index) const;
  void SetName(const std::string& name) { Name = name; }
  void Assign(const TCnvProfile& source);

 private:
  std::vector<std::unique_ptr<TCnvData>> FData;
};

class TCnvProfileList {
 public:
  void Clear() { FProfiles.clear(); }
  void Add(std::unique_ptr<TCnvProfile> profile) { FProfiles.push_back(std::move(profile)); }
  int32_t Count() const { return static_cast<int32_t>(FProfiles.size()); }
  // Null outside the list.
  TCnvProfile* GetProfile(int32_t index) const;
  // 0 when empty.
  int32_t NumSnvs() const { return FProfiles.empty() ? 0 : FProfiles.front()->Count(); }
  void Assign(const TCnvProfileList& source);

 private:
  std::vector<std::unique_ptr<TCnvProfile>> FProfiles;
};

class TCancerCellFraction {
 public:
  double ECM1 = 0;
  double ECM2 = 0;
  double ECpt = 0;
  void Assign(const TCancerCellFraction& source) { *this = source; }
};

class TCancerCellFractionList {
 public:
  void Clear() { FItems.clear(); }
  void Add(std::unique_ptr<TCancerCellFraction> item) { FItems.push_back(std::move(item)); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TCancerCellFraction& GetItem(int32_t index) const { return *FItems.at(index); }
  void Assign(const TCancerCellFractionList& source);
  // "ECM1\tECM2\tECPT", then "%.4f" values separated by tabs.
  std::unique_ptr<TStringList> ToStringList() const;
  void GetText(std::string& text) const { text = ToStringList()->Text(); }

 private:
  std::vector<std::unique_ptr<TCancerCellFraction>> FItems;
};

}  // namespace kest
