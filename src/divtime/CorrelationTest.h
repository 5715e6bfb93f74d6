#pragma once
// The rate-correlation test: Spearman correlations of four lists of lineage-rate pairs (sisters, parent
// and child, two and three levels down), combined by a fixed logistic model into a score whose bands
// stand for p-values of the hypothesis that rates vary independently among lineages.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/KestConsts.h"

namespace kest {

class TDeduRodaData {
 public:
  TDeduRodaData(Extended x, Extended y) : X(x), Y(y) {}
  Extended X;
  Extended Y;
  Extended RankY = 0;
  Extended RankX = 0;
  void SetRankY(Extended v) { RankY = v; }
  void SetRankX(Extended v) { RankX = v; }
};

class TDeduRodaDataList {
 public:
  std::vector<std::unique_ptr<TDeduRodaData>> Items;
  Extended MeanRankY = 0;
  Extended MeanRankX = 0;

  int Count() const { return static_cast<int>(Items.size()); }
  // Pairs holding a value of (nearly) zero are dropped.
  void AddData(Extended x, Extended y);
  Extended SpearmanRho();

 private:
  void AssignRanks();
};

enum TPValueBand : uint8_t { pvb001, pvb01, pvb05, pvbAbove05, pvbUnknown };

class TCorrelationTest {
 public:
  // The lists stay with the caller.
  TCorrelationTest(TDeduRodaDataList& sisterPairs, TDeduRodaDataList& ancestorPairs,
                   TDeduRodaDataList& grandchildPairs, TDeduRodaDataList& greatGrandchildPairs);

  TDeduRodaDataList* SisterPairs;
  TDeduRodaDataList* AncestorPairs;
  TDeduRodaDataList* GrandchildPairs;
  TDeduRodaDataList* GreatGrandchildPairs;
  Extended RhoSisters = 0, RhoAncestor = 0, RhoGrandchild = 0, RhoGreatGrandchild = 0;
  Extended ZSisters = 0, ZAncestor = 0;
  Extended Decay1 = 0, Decay2 = 0;
  Extended ZDecay1 = 0, ZDecay2 = 0;
  uint8_t PValueBand = 0;
  Extended CorrScore = 0;

  // False when the parent-child correlation is zero; the decays are then left alone.
  bool Compute();
  void ForgetLists() { SisterPairs = AncestorPairs = GrandchildPairs = GreatGrandchildPairs = nullptr; }
  std::string GetPValueString() const;
  std::string GetConclusionText() const;
};

uint8_t PValueBandOfScore(Extended score);

}  // namespace kest
