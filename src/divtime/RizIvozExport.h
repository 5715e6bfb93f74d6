#pragma once
// Spreadsheets of a finished RizIvoz computation: a "Vaduzaze" sheet with a header row, a row per leaf and
// a row per internal node, and a "Caption" sheet when a caption is given. The elapsed-times builder writes
// the two descendant branches of each node instead of its own.
#include <cstdint>
#include <memory>
#include <string>

#include "core/KestConsts.h"
#include "core/StringList.h"

namespace kest {

class TExcelWrite;
class TRizIvozComputer;
class TRizIvozTreeNode;

enum TRizIvozExportType { retConstraints, retRelativeTimes, retSampleTimes, retDivTimes };

class TRizIvozExportBuilder {
 public:
  TRizIvozExportBuilder();
  virtual ~TRizIvozExportBuilder();
  TRizIvozExportBuilder(const TRizIvozExportBuilder&) = delete;
  TRizIvozExportBuilder& operator=(const TRizIvozExportBuilder&) = delete;

  const TRizIvozComputer* Computer = nullptr;
  bool NoCoverage = false;
  TStringList Names;
  TStringList Labels;
  TStringList Caption;
  TArrayOfExt MinTimes, MaxTimes, SampleTimes;
  int ExportType = retRelativeTimes;
  bool IsInitialized = false;

  void InitWithConstraints(const TRizIvozComputer* computer, const TArrayOfExt& minTimes,
                           const TArrayOfExt& maxTimes, bool noCoverage, const TStringList& names,
                           const TStringList* labels);
  void InitWithSampleTimes(const TRizIvozComputer* computer, const TArrayOfExt& sampleTimes, bool noCoverage,
                           const TStringList& names, const TStringList* labels);
  void InitRelative(const TRizIvozComputer* computer, bool noCoverage, const TStringList& names,
                    const TStringList* labels);
  void AssignNames(const TStringList& names) { Names = names; }
  void AssignLabels(const TStringList* labels) {
    if (labels) Labels = *labels;
  }
  void AssignCaption(const TStringList& caption) { Caption = caption; }
  void SetExportType(int type) { ExportType = type; }
  // Raises before an initialiser ran; the caller owns the workbook.
  std::unique_ptr<TExcelWrite> GenerateSpreadsheet();
  std::string GetInternalNodeLabel(int32_t row, const TRizIvozTreeNode& node) const;

 protected:
  std::unique_ptr<TExcelWrite> Writer;
  int FHeaderCells = 0;

  virtual void WriteHeader();
  virtual void WriteLeafRows();
  virtual void WriteInternalRows();
  void Header(const std::string& text);
  void FinishHeader();
  // The header cells of the export type's time columns.
  void TypeHeaders();
  void Real(Extended v);
  void Blank();
  void Text(const std::string& s);
  bool HasOrigColumn() const;
  const TRizIvozTreeNode& Node(int32_t i) const;
  // The columns of the export type for an internal node (blanks for a marked one).
  void TypeColumns(int32_t i, const TRizIvozTreeNode& node);
  void CoverageCell(const TRizIvozTreeNode& node);
  // Elapsed days and sampling date of a leaf of a tip-dated export.
  void SampledLeafCells(int32_t i, const TRizIvozTreeNode& node);
  void LeadingCells(int32_t i, const TRizIvozTreeNode& node);
};

class TElapsedTimesExportBuilder : public TRizIvozExportBuilder {
 protected:
  void WriteHeader() override;
  void WriteLeafRows() override;
  void WriteInternalRows() override;
};

}  // namespace kest
