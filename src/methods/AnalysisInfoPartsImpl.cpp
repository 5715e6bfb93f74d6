/*
 * Implements the IAnalysisInfoParts interface by forwarding to the concrete sequence, analyzer,
 * model and partition types, so code that holds the interface can copy, read and write them
 * without their definitions. Copies are handed back as owned parts. InstallAnalysisInfoParts
 * registers the one shared instance and has to run before anything relies on it.
 */
#include "methods/AnalysisInfoPartsImpl.h"

#include <istream>
#include <ostream>

#include "analysis/AnalysisInfoParts.h"
#include "data/OtuInfo.h"
#include "divtime/RizIvozComputer.h"
#include "divtime/SiteCoverage.h"
#include "methods/NbsPartitionList.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "tree/TreeData.h"

namespace kest {

namespace {

class TAnalysisInfoPartsImpl : public IAnalysisInfoParts {
 public:
  std::string OtuName(const TOtuInfo& otu) const override { return otu.Name; }
  bool OtuIsOutgroup(const TOtuInfo& otu) const override { return otu.IsOutgroup; }
  void SetOtuIsOutgroup(TOtuInfo& otu, bool value) const override { otu.IsOutgroup = value; }
  std::string OtuGroupName(const TOtuInfo& otu) const override { return otu.GetGpName(); }
  void SetOtuGroupName(TOtuInfo& otu, const std::string& name) const override { otu.SetGpName(name); }
  std::string OtuSpecies(const TOtuInfo& otu) const override { return otu.GetSpecies(); }
  TOwnedPart<TOtuInfo> CopyOtu(const TOtuInfo& otu) const override {
    auto copy = std::make_unique<TOtuInfo>();
    copy->Assign(otu);
    return MakeOwnedPart(std::move(copy));
  }

  // The constructor gets its own copies of the sequences, the starting tree and the model, so the
  // new analyzer does not share these with the source. A null seqs gives it no sequence list.
  TOwnedPart<TMLTreeAnalyzer> CopyAnalyzer(const TMLTreeAnalyzer& source,
                                           const TStringList* seqs) const override {
    auto analyzer = std::make_unique<TMLTreeAnalyzer>(seqs ? std::make_unique<TStringList>(*seqs) : nullptr,
                                                      source.InitTree ? source.InitTree->Clone() : nullptr,
                                                      CopySubstitutionModel(source.Model.get()));
    analyzer->Assign(source);
    // Repeated after Assign, so the copy ends up with the caller's sequences whatever Assign did
    // to the list.
    if (seqs) *analyzer->Seqs = *seqs;
    return MakeOwnedPart(std::move(analyzer));
  }
  int NumBestFitModels(const TMLTreeAnalyzer& analyzer) const override {
    return analyzer.ModelInfoList.Count();
  }
  // With no fitted models it returns false and leaves both outputs untouched; otherwise the rates
  // come from the first record.
  bool FirstModelRates(const TMLTreeAnalyzer& analyzer, double& gamma, double& invar) const override {
    if (analyzer.ModelInfoList.Count() == 0) return false;
    const TModelInfo& model = analyzer.ModelInfoList[0];
    gamma = model.Gamma;
    invar = model.PropOfInvar;
    return true;
  }
  TOwnedPart<TRizIvozComputer> CopyRizIvozComputer(const TRizIvozComputer& source) const override {
    return MakeOwnedPart(std::make_unique<TRizIvozComputer>(source));
  }

  void WriteModelInfo(const TModelInfo& model, std::ostream& out) const override { model.WriteToFile(out); }
  TOwnedPart<TModelInfo> ReadModelInfo(std::istream& in) const override {
    auto model = std::make_unique<TModelInfo>();
    model->ReadFromFile(in);
    return MakeOwnedPart(std::move(model));
  }

  bool IsMeanBclPartitionList(const TPartitionList& partitions) const override {
    // The pointer form of the cast yields null for other list types instead of throwing.
    return dynamic_cast<const TMeanBclPartitionList*>(&partitions) != nullptr;
  }

  void ComputeTargetDistances(const TSequenceList& alignments, TAnalysisInfo& info,
                              std::vector<double>& distances) const override {
    // The qualifier is needed: the bare name would find this method and recurse without end.
    kest::ComputeTargetDistances(alignments, info, distances);
  }
};

}  // namespace

void InstallAnalysisInfoParts() {
  // A function-local static lives until the program ends, so the registered pointer stays valid,
  // and repeated calls register the same object.
  static const TAnalysisInfoPartsImpl parts;
  SetAnalysisInfoParts(&parts);
  InstallSiteCoverage();
}

}  // namespace kest
