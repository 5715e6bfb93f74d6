#pragma once
// What the analysis record and its group info need of the objects of higher folders that they hold: taxa,
// the likelihood analyzer, the RizIvoz computer, the fitted model, the bootstrap partitions and the target
// distances of a placement. The folders that define those types install one implementation at start-up
// (InstallAnalysisInfoParts); without it an operation that needs one raises an application error.
#include <iosfwd>
#include <string>
#include <vector>

#include "core/OwnedPart.h"

namespace kest {

class TAnalysisInfo;
class TMLTreeAnalyzer;
class TModelInfo;
class TOtuInfo;
class TPartitionList;
class TRizIvozComputer;
class TSequenceList;
class TStringList;

class IAnalysisInfoParts {
 public:
  virtual ~IAnalysisInfoParts() = default;

  // Taxa.
  virtual std::string OtuName(const TOtuInfo& otu) const = 0;
  virtual bool OtuIsOutgroup(const TOtuInfo& otu) const = 0;
  virtual void SetOtuIsOutgroup(TOtuInfo& otu, bool value) const = 0;
  virtual std::string OtuGroupName(const TOtuInfo& otu) const = 0;
  virtual void SetOtuGroupName(TOtuInfo& otu, const std::string& name) const = 0;
  virtual std::string OtuSpecies(const TOtuInfo& otu) const = 0;
  virtual TOwnedPart<TOtuInfo> CopyOtu(const TOtuInfo& otu) const = 0;

  // A new analyzer on a copy of seqs (may be null) with a copy of the source's initial tree and model,
  // then assigned from the source.
  virtual TOwnedPart<TMLTreeAnalyzer> CopyAnalyzer(const TMLTreeAnalyzer& source,
                                                   const TStringList* seqs) const = 0;
  // Models in the analyzer's model-test list.
  virtual int NumBestFitModels(const TMLTreeAnalyzer& analyzer) const = 0;
  // The gamma parameter and invariant fraction of the analyzer's first fitted model; false without one.
  virtual bool FirstModelRates(const TMLTreeAnalyzer& analyzer, double& gamma, double& invar) const = 0;
  virtual TOwnedPart<TRizIvozComputer> CopyRizIvozComputer(const TRizIvozComputer& source) const = 0;

  // The fitted model's session block; the reader raises on a damaged block.
  virtual void WriteModelInfo(const TModelInfo& model, std::ostream& out) const = 0;
  virtual TOwnedPart<TModelInfo> ReadModelInfo(std::istream& in) const = 0;

  // The partitions keep mean support values of little bootstraps.
  virtual bool IsMeanBclPartitionList(const TPartitionList& partitions) const = 0;

  // The target's distance to each sequence from its pairwise alignments.
  virtual void ComputeTargetDistances(const TSequenceList& alignments, TAnalysisInfo& info,
                                      std::vector<double>& distances) const = 0;
};

// The installed parts; raises "Application Error: ..." while none is installed.
const IAnalysisInfoParts& AnalysisInfoParts();
bool HasAnalysisInfoParts();
// Not owned; nullptr removes it. Returns the previous one.
const IAnalysisInfoParts* SetAnalysisInfoParts(const IAnalysisInfoParts* parts);

}  // namespace kest
