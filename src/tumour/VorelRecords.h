#pragma once
// What the Vorel service hands back: the genes of a gene search (read from its XML reply) and one mutation
// prediction (one row of a prediction reply), with the text search over a prediction.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/KestConsts.h"

namespace pugi {
class xml_node;
}

namespace kest {

// The number fields' value when their column holds no number; the windows show it as "NA".
constexpr int64_t MissingValue = -99999999;

class TGeneEntry {
 public:
  TGeneEntry() = default;
  TGeneEntry(const TGeneEntry& source) { Assign(source); }
  TGeneEntry& operator=(const TGeneEntry& source) {
    Assign(source);
    return *this;
  }
  void Assign(const TGeneEntry& source);

  std::string GeneName;
  std::string NmId;
  std::string NpId;
  std::string Product;
};

class TEzidSearchResult {
 public:
  // Reads a gene-search XML file and appends its entries. Raises with the reader's message when the file
  // is no XML; a failure inside one element goes to ParseMessages and the walk goes on.
  void LoadFromFile(const std::string& fileName);
  void AddEntry(const TGeneEntry& entry);
  // Null outside 0 .. numResults() - 1.
  const TGeneEntry* GetEntry(int index) const;
  int numResults() const { return static_cast<int>(FEntries.size()); }
  // Failures of single elements, for the handler that ends the search to show once.
  const std::vector<std::string>& ParseMessages() const { return FParseMessages; }

 private:
  void ParseNode(const pugi::xml_node& element, TGeneEntry* current);
  std::vector<std::unique_ptr<TGeneEntry>> FEntries;
  std::vector<std::string> FParseMessages;
};

// One typed value of a reply row: nothing, a whole number, a floating-point number or text.
using TVorelValue = std::variant<std::monostate, int64_t, double, std::string>;
using TVorelRow = std::vector<TVorelValue>;

constexpr int kVorelReplyColumns = 44;

// A reply line split as comma text: blanks and control characters before a field are skipped, a field in
// double quotes runs to its closing quote ("" inside is one quote), any other up to a comma or a blank.
std::vector<std::string> SplitVorelCommaText(const std::string& line);
// Each field as a 32-bit whole number when it reads as one, else a floating-point number, else its text.
// False when the line does not give the reply's 44 values.
bool ParseRowValues(const std::vector<std::string>& fields, TVorelRow& values);

class TMutationDiagnosis {
 public:
  // Raises when the row has fewer than 44 values.
  explicit TMutationDiagnosis(const TVorelRow& row);

  // Number 1 to 17 of the first searchable column from startColumn on whose text contains the search text
  // (upper-cased; the column texts from 2 on too, the rsID as stored); -1 when none.
  int FindText(const std::string& searchText, int startColumn) const;

  std::string RsId;
  std::string PeptideId;
  std::string MrnaAccession;
  std::string ReferenceAA;
  std::string MutantAA;
  std::string Consensus;
  std::string EzidPrediction;
  Extended EzidPValue = MissingValue;
  std::string PolyPhen2Prediction;
  std::string PolyPhen2Balanced;
  std::string SiftPrediction;
  std::string SiftBalanced;
  Extended EzidImpact = MissingValue;
  Extended PolyPhen2Impact = MissingValue;
  Extended SiftImpact = MissingValue;
  Extended GranthamDistance = MissingValue;
  Extended Blosum62 = MissingValue;
  Extended SubstitutionRate = MissingValue;
  Extended PositionTimeSpan = MissingValue;
  Extended MutationTimeSpan = MissingValue;
  std::string Chromosome;
  int64_t ChromosomePosition = MissingValue;
  std::string Strand;
  int64_t NucleotidePosition = MissingValue;
  int64_t AAPosition = MissingValue;
  std::string WildNucleotide;
  std::string MutantNucleotide;
};

}  // namespace kest
