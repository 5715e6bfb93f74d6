#pragma once
// One table of results for the results matrix window: a square matrix of pairwise values between taxa or
// groups, or one column of per-group values, each with an optional second value (a standard error or a
// test statistic), the display order of its rows and the texts about the analysis.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/DistType.h"
#include "core/DistanceMatrix.h"
#include "core/StringList.h"
#include "distance/SeqDistBase.h"
#include "results/MatrixCaption.h"

namespace kest {

class TDistExportOptions;

inline bool IsInvalidDist(double v) {
  return !IsValidDistValue(v);
}

class TVS_DisplayMatrix {
 public:
  TVS_DisplayMatrix() : StatusTexts({" ", " "}) {}
  void DecPrecision() {
    if (Precision > 0) --Precision;
  }
  void IncPrecision() {
    if (Precision < 10) ++Precision;
  }

  int32_t Precision = 5;
  bool ResizingNamesColumn = false;
  int32_t NamesColumnWidth = 0;
  bool Initialized = false;
  TStringList StatusTexts;
};

// One row while rows are sorted by their distance to the first displayed taxon.
struct TPairwiseDist {
  int32_t Index = 0;
  int32_t FocalIndex = 0;
  double Distance = 0.0;
  std::string Name;
};
// True when a sorts before b.
bool ComparePairwiseDist(const TPairwiseDist& a, const TPairwiseDist& b);

enum TMatrixSort { msInputOrder, msByName, msByGroup, msByDistToFirst };

class TD_DisplayMatrix {
 public:
  TD_DisplayMatrix();
  ~TD_DisplayMatrix();
  TD_DisplayMatrix(const TD_DisplayMatrix&) = delete;
  TD_DisplayMatrix& operator=(const TD_DisplayMatrix&) = delete;

  void SetNoOfTaxa(int32_t n);
  void SetTaxonName(int32_t i, const std::string& name);
  void SetNoOfGps(int32_t n);
  void SetName(int32_t i, const std::string& name);
  void SetDescription(const TStringList& lines) { Description = lines; }
  void SetVS_DisplayMatrix(TVS_DisplayMatrix* vs) { ViewState = vs; }
  // Takes the lower triangles (rows as many as the kind's rows); the matrix frees them.
  void SetDistMatrix(PDistanceMatrix values, PDistanceMatrix stdErr = nullptr);

  void Initialize();

  bool IsSquare() const;
  int32_t StorageRows() const { return ComputeType == gdPairwise ? NoOfTaxa : NoOfGps; }
  // row and col 1-based display positions.
  double GetValue(int32_t row, int32_t col, bool& isInvalid, bool& isSE) const;
  std::string GetRowName(int32_t k) const;
  std::string GetGroupName(int32_t k) const;
  std::string GetTaxonNameAt(int32_t i) const { return FTaxonNames[i]; }
  std::string GetGroupNameAt(int32_t i) const { return GroupNames[i]; }
  std::string GetColumnName(int32_t c) const;
  bool HasInvalidData() const;
  bool HasGroups() const;

  // from and to: 1-based display positions.
  void MoveRow(int32_t from, int32_t to);
  int32_t RowOrderIndexOf(int32_t inputIndex) const;
  // rowLabel gives the label of a display position without its number (used by the distance sort).
  void SortRows(TMatrixSort how, const std::vector<std::string>& rowLabels);

  // The mean of the valid value cells; InvalidDistValue when there is none.
  double OverallMean() const;
  // within: one entry per group; between: lower triangle of groups (null for within kind).
  void ComputeGroupAverages(TDistType kind, std::vector<std::string>& groupList, std::vector<double>& within,
                            PDistanceMatrix& between) const;
  void ListInvalidPairs(bool& more, int32_t& startRow, TStringList& list, std::vector<int32_t>& counts) const;
  void AddInvalidCountsSummary(const std::vector<int32_t>& counts, TStringList& list) const;

  std::unique_ptr<TStringList> Export(TDistExportOptions& options);
  std::unique_ptr<TStringList> ExportMatrixData(const TDistExportOptions& options, PDistanceMatrix values,
                                                PDistanceMatrix stdErr,
                                                const std::vector<std::string>& names);
  std::unique_ptr<TStringList> ExportColumnData(const TDistExportOptions& options, PDistanceMatrix values,
                                                PDistanceMatrix stdErr,
                                                const std::vector<std::string>& names);

  std::unique_ptr<TStringList> AnalysisSummary;
  std::unique_ptr<IMatrixCaption> LegendGenerator;
  std::vector<int32_t> RowOrder;
  bool AllowNegative = false;
  TDistType ComputeType = gdPairwise;
  std::string ValueCaption;
  TStringList Description;
  std::vector<double> Values;
  PDistanceMatrix DistMatrix = nullptr;
  std::string MethodText;
  int32_t NoOfRows = 0;
  int32_t NoOfCols = 0;
  TStringList GroupNames;
  bool IsTestResult = false;
  bool IsSelectionTest = false;
  int32_t NoOfGps = 0;
  int32_t NoOfTaxa = 0;
  bool NoStdErr = true;
  std::vector<double> StdErrValues;
  PDistanceMatrix StdErrMatrix = nullptr;
  TStringList FTaxonNames;
  std::string Title;
  // The data file the results come from (empty when not known): exports are proposed beside it.
  std::string DataFileName;
  std::string StdErrCaption;
  bool isDataLowerLeft = true;
  double MaxAbsValue = 0.0;
  double MinAbsValue = 2147483647.0;
  TVS_DisplayMatrix* ViewState = nullptr;
  // The last export reported an error; its lines are partial.
  bool LastExportFailed = false;

 private:
  double ValueCell(int32_t i, int32_t j) const;
  void FreeStorage();
  int32_t FStorageRows = 0;
};

}  // namespace kest
