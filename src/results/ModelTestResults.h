#pragma once
// The products of a finished model selection: the caption with its table of models (ascending BIC) and the
// workbook with the summary sheet, the caption sheet and one rate-matrix sheet per model.
#include <memory>
#include <string>

#include "core/StringList.h"
#include "results/LegendGenerator.h"
#include "results/MatrixExport.h"

namespace kest {

class TAnalysisInfo;
class TModelInfoList;
class TTreeData;

// The result window's command that saves the test tree; the caption names it.
inline constexpr const char* kModelTestTreeCommand = "Export Test Tree (Newick)";

class TModelTestResults {
 public:
  // Sorts the analysis's model list by ascending BIC.
  explicit TModelTestResults(TAnalysisInfo* analysisInfo);
  ~TModelTestResults();
  TModelTestResults(const TModelTestResults&) = delete;
  TModelTestResults& operator=(const TModelTestResults&) = delete;

  // Each product is built on first request; the caller may take it (std::move) and the object keeps none.
  std::unique_ptr<TModelTestMatrixExport>& GetExport();
  std::unique_ptr<TLegendGenerator>& GetCaptionGenerator();
  std::unique_ptr<TStringList>& GetCaptionLines();

  // The model table of the caption (one HTML string).
  std::string MatrixTable() const;
  // The tree every model was fitted on, as Newick text with the analysis's taxon names; empty when the
  // analysis kept none (a test on subsamples fits each subsample on a tree of its own).
  std::string TestTreeNewick() const;

  TAnalysisInfo* AnalysisInfo;
  std::unique_ptr<TLegendGenerator> CaptionGenerator;
  std::unique_ptr<TModelTestMatrixExport> Export;
  std::unique_ptr<TStringList> CaptionLines;

 private:
  void BuildCaption();
  const TTreeData* TestTree() const;
  void BuildExport();
  const TModelInfoList* Models() const;
  bool IsDna() const;
  std::string States() const { return IsDna() ? "ATCG" : "ARNDCQEGHILKMFPSTWYV"; }
};

}  // namespace kest
