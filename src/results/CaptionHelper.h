#pragma once
// Everything the tree explorer's caption says: the legend sentences of the builders and the small values,
// set as flags of the caption engine, and the objects whose published properties the templates read.
#include <memory>
#include <string>
#include <vector>

#include "results/CaptionSources.h"

namespace kest {

class IPropertySource;
class TAnalysisInfo;
class TLegendGenerator;
class TMLTreeAnalyzer;

class TCaptionHelper {
 public:
  TCaptionHelper();
  ~TCaptionHelper();
  TCaptionHelper(const TCaptionHelper&) = delete;
  TCaptionHelper& operator=(const TCaptionHelper&) = delete;

  // Raises what a builder raises (the RizIvoz legend of an operation it does not describe).
  void SetCaptionFlags(TLegendGenerator& generator);

  std::string AncStateMode;
  const TCaptionTreeBox* TreeBox = nullptr;
  const IPropertySource* TreeBoxProperties = nullptr;  // the box as templates read it, may be null
  const IPropertySource* TreeInfo = nullptr;
  const TCaptionTreeWindow* TreeViewForm = nullptr;
  const TAnalysisInfo* AnalysisInfo = nullptr;
  const IPropertySource* IQTreeLink = nullptr;
  const TMLTreeAnalyzer* Analyzer = nullptr;
  double MolecularClockTest = -1.0;
  bool DisplayingDivTimes = false;
  bool DisplayingErrorBars = false;
  bool UseExtendedIupac = false;

 private:
  void SetTreeLegend(TLegendGenerator& g);

  // The pack views registered with the engine; they live until the caption is generated.
  std::vector<std::unique_ptr<IPropertySource>> FViews;
};

}  // namespace kest
