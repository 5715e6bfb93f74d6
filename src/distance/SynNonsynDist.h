#pragma once
// The distance computer of protein-coding sequences: synonymous and nonsynonymous distances by the
// Nei-Gojobori method and its modified form, by the degeneracy-class methods (Li-Wu-Luo, Pamilo-Bianchi-Li,
// modified Comeron), and the quantities of the codon-based Z and Fisher tests of selection.
#include <array>
#include <memory>
#include <string>

#include "data/Codons.h"
#include "distance/SeqDistBase.h"

namespace kest {

// Codon codes of three letters each (TCodons::EncodeCodon); an incomplete last codon is dropped.
std::string EncodeCodons(const std::string& text);

class TSynNonsynDist : public TSeqDistBase {
 public:
  TSynNonsynDist();
  // Installs a 64-letter genetic code; raises when it is not one.
  void SetCodeTable(const std::string& table);
  // Builds the codon tables the method needs (when no code was installed: the active data set's, else the
  // standard code), then the base's loop.
  bool ComputeDistances() override;
  void ComputePairDistance(int i, int j) override;
  void DoSimultaneousAnalysis(PDistanceMatrix, bool) override {}
  std::unique_ptr<TSeqDistBase> Clone() const override;

  double InaRValue = -1.0;
  // The codon tables in use (shared with the loop's clones); null before a code is installed.
  const TCodonInfo* CodonInfo() const;

 private:
  struct TTables;
  // One part of a two-part result: sites and proportion, or sites with transitions and transversions.
  struct TPart {
    double L = 0, P = 0, Ts = 0, Tv = 0;
  };
  void PrepareTables();
  void NeiGojobori(int i, int j);
  void ModifiedNeiGojobori(int i, int j);
  void DegeneracyMethod(int i, int j);
  void SetError(int code, const std::string& message);
  bool CheckSites(double sites, bool syn);
  bool CheckProportion(double p, bool syn);
  // The corrected distance of one part into d and, with analytical variance, v; false on failure.
  bool Correct(const TPart& part, bool tsTv, double& d, double& v);
  void TwoPart(const TPart& first, const TPart& second, bool tsTv, bool ratio);
  void Components(const TPart& syn, const TPart& nonsyn, bool tsTv);
  void ExactTest(double S, double N, double Sd, double Nd, bool modified);
  // The pair's selection test or distance components from its two parts (Sd and Nd their differences);
  // tsTv when the parts carry transitions and transversions apart.
  void PairResult(const TPart& syn, const TPart& nonsyn, double Sd, double Nd, bool tsTv);

  std::shared_ptr<TTables> FTables;
};

}  // namespace kest
