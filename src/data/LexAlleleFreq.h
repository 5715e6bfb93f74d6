#pragma once
// The reader of allele- and genotype-frequency files: a header (title, format, description), then per
// locus its name, its allele names and one line of frequencies per population.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/ReadQuestion.h"
#include "data/LexBase.h"
#include "data/LocusInfo.h"

namespace kest {

using TLocusPopFreqList = std::vector<std::unique_ptr<TLocusPopFreqInfo>>;
using TPopulationFrequencies = std::vector<TLocusPopFreqList>;

class TLexAlleleFreq : public TLexBase {
 public:
  TLexAlleleFreq() = default;

  bool ReadHeader();
  bool ReadData();
  // The caller owns what these hand out; the reader keeps none of it.
  std::vector<std::unique_ptr<TLocusInfo>> TakeLoci();
  std::unique_ptr<TPopulationFrequencies> TakePopulationFrequencies();

  int32_t NoOfLoci = 0;
  std::vector<std::unique_ptr<TLocusInfo>> Loci;
  std::unique_ptr<TPopulationFrequencies> PopulationFrequencies;
  int32_t NoOfAlleles = -1;
  double NChr = -1.0;
  TLocusInfo* CurrentLocus = nullptr;               // in Loci
  TLocusPopFreqList* CurrentFrequencies = nullptr;  // in PopulationFrequencies
  // A sum of frequencies that is not 1 takes its answer from here, else the reading stops with the
  // question (EReadQuestion); ReadAlleleFreqAsking asks it and reads again.
  TReadAnswers Answers;

 private:
  void LoadKeywordLists();
  void ReadStatement(bool command);
  void ApplyAssignment(TSnTokenCode key, TSnTokenCode value);
  void ReadCommand();
  void ReadAlleleNames();
  void ReadPopulationLines(bool genotypes);
  // Reads the population name at the current token; false at the end of the locus.
  bool TakePopulationName(int32_t& counter);
  // The value token just read: a number, -1 for the missing symbol; raises otherwise.
  double TakeValue();
  void ConfirmSum(const char* what, const std::string& population, double sum);
  // The first locus's population names (lower case) and every locus name, for finding repeats at once.
  std::unordered_set<std::string> FNameKeys;
  std::unordered_set<std::string> FLocusNames;
};

// Reads with a fresh reader (read opens the file and reads it) until the reading stops at no question,
// asking each question it stops at. Raises what read raises.
std::unique_ptr<TLexAlleleFreq> ReadAlleleFreqAsking(const std::function<void(TLexAlleleFreq&)>& read);

}  // namespace kest
