/*
 * Turns a computed tree into a workbook by appending cells one after another, so the header and
 * the rows stay aligned only while both emit the same columns in the same order. An initialiser
 * stores the computer, names, labels and export type, and GenerateSpreadsheet then runs the
 * header, leaf and internal writers in turn. They share Writer and ExportType, and the type
 * decides which time columns appear. The elapsed-times builder overrides those three writers and
 * reuses the cell helpers. The TRizIvozComputer methods at the end mark the outgroup, choose an
 * initialiser, add the caption and return the workbook.
 */
#include "divtime/RizIvozExport.h"

#include <cmath>

#include "core/AppFlags.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "divtime/RizIvozComputer.h"

namespace kest {

namespace {
// Times and dates at or below this count as not set and give a blank cell.
constexpr Extended kEps = 1e-12;
constexpr const char* kSheet = "Vaduzaze";
}  // namespace

TRizIvozExportBuilder::TRizIvozExportBuilder() : Writer(std::make_unique<TExcelWrite>(kSheet)) {}

TRizIvozExportBuilder::~TRizIvozExportBuilder() = default;

void TRizIvozExportBuilder::InitWithConstraints(const TRizIvozComputer* computer, const TArrayOfExt& minTimes,
                                                const TArrayOfExt& maxTimes, bool noCoverage,
                                                const TStringList& names, const TStringList* labels) {
  ExportType = retConstraints;
  MinTimes = minTimes;
  MaxTimes = maxTimes;
  InitRelative(computer, noCoverage, names, labels);
  // InitRelative has just reset ExportType to retRelativeTimes, so the type has to be set again
  // after it.
  ExportType = retConstraints;
}

void TRizIvozExportBuilder::InitWithSampleTimes(const TRizIvozComputer* computer,
                                                const TArrayOfExt& sampleTimes, bool noCoverage,
                                                const TStringList& names, const TStringList* labels) {
  SampleTimes = sampleTimes;
  InitRelative(computer, noCoverage, names, labels);
  ExportType = retSampleTimes;
}

// Shared last step of the initialisers. It keeps a plain pointer to the computer, which must
// therefore outlive the builder's use. Because it overwrites ExportType, any other type has to be
// set after this call.
void TRizIvozExportBuilder::InitRelative(const TRizIvozComputer* computer, bool noCoverage,
                                         const TStringList& names, const TStringList* labels) {
  ExportType = retRelativeTimes;
  Computer = computer;
  AssignNames(names);
  // A null labels pointer leaves Labels as it was, which is empty in a new builder; internal nodes
  // then get the fallback texts of GetInternalNodeLabel.
  AssignLabels(labels);
  NoCoverage = noCoverage;
  IsInitialized = true;
}

std::unique_ptr<TExcelWrite> TRizIvozExportBuilder::GenerateSpreadsheet() {
  if (!IsInitialized)
    throw EKestError("TRizivozExport.Intialize must be called before generating a spreadsheet");
  // A new workbook is made for each run, because the return below moves Writer out and leaves it
  // null. The header count is reset for the same reason.
  Writer = std::make_unique<TExcelWrite>(kSheet);
  Writer->SetIsSpreadsheet(true);
  FHeaderCells = 0;
  WriteHeader();
  WriteLeafRows();
  WriteInternalRows();
  if (!Trim(Caption.Text()).empty()) Writer->AddStringsSheet(Caption, "Caption");
  Writer->ApplyColumnWidths();
  return std::move(Writer);
}

const TRizIvozTreeNode& TRizIvozExportBuilder::Node(int32_t i) const {
  return *Computer->Nodes.at(static_cast<size_t>(i));
}

void TRizIvozExportBuilder::Header(const std::string& text) {
  Writer->Add(text);
  ++FHeaderCells;
}

void TRizIvozExportBuilder::FinishHeader() {
  Writer->WriteLine();
  // The rectangle covers row 0 from column 0 to the last header cell. A relative export without
  // the developer and coverage columns has 5 + 3 + 2 = 10 headers, so it ends at column 9.
  const TRect r{0, 0, FHeaderCells - 1, 0};
  Writer->BoldCells(r);
  Writer->AlignCells(r, caCenter, caCenter);
}

void TRizIvozExportBuilder::Real(Extended v) {
  Writer->AddWithPrecision(v, 6);
}
void TRizIvozExportBuilder::Blank() {
  Writer->AddBlank();
}
void TRizIvozExportBuilder::Text(const std::string& s) {
  Writer->Add(s);
}

// Asked by the header, leaf and internal writers alike, so that the optional column appears in all
// of them or in none.
bool TRizIvozExportBuilder::HasOrigColumn() const {
  return IsDeveloper() && !Computer->IsTipDated && !Computer->PreAnchorHeights.empty();
}

// Names the columns that TypeColumns fills, in the same order: 7 for constraints, 2 for relative
// times, 5 for sample times and 3 for divergence times. A column added here also needs a cell
// there, in SampledLeafCells where it applies, and in both kCells tables.
void TRizIvozExportBuilder::TypeHeaders() {
  if (ExportType != retRelativeTimes) Header("DivTime");
  if (ExportType == retSampleTimes) Header("Elapsed (days)");
  Header("CI_Lower");
  Header("CI_Upper");
  if (ExportType == retConstraints)
    for (const char* h : {"CI_Lower_No_Constraint", "CI_Upper_No_Constraint", "MinTime", "MaxTime"})
      Header(h);
  if (ExportType == retSampleTimes) Header("SampleTime");
}

void TRizIvozExportBuilder::WriteHeader() {
  for (const char* h : {"NodeLabel", "NodeId", "Outgroup", "Des1", "Des2"}) Header(h);
  if (HasOrigColumn()) Header("Orig_RizIvoz");
  Header("RizIvoz");
  Header("StdErr(RizIvoz)");
  if (IsDeveloper()) Header("BLen");
  Header("Rate");
  TypeHeaders();
  if (!NoCoverage) Header("Data Coverage");
  FinishHeader();
}

// Fills the five columns from NodeLabel to Des2. Ids are written as index + 1, so node 0 appears
// as 1 and the Des1 and Des2 cells match the NodeId column.
void TRizIvozExportBuilder::LeadingCells(int32_t i, const TRizIvozTreeNode& node) {
  if (node.IsLeaf()) {
    Text(i < Names.Count() ? Names[i] : std::string());
    Writer->Add(node.index + 1);
    Text(node.outgroupMember || node.marked ? "yes" : "no");
    Blank();
    Blank();
    return;
  }
  const std::string label = GetInternalNodeLabel(Computer->GetTableRowIndex(node.index), node);
  if (Trim(label).empty())
    Blank();
  else
    Text(label);
  Writer->Add(node.index + 1);
  Text(node.marked ? "yes" : "no");
  Writer->Add(node.des1->index + 1);
  Writer->Add(node.des2->index + 1);
}

void TRizIvozExportBuilder::WriteLeafRows() {
  // Leaves occupy positions 0 to NoOfOtus - 1 of Nodes and internal nodes the positions after
  // them; the internal writer starts where this loop stops.
  for (int32_t i = 0; i < Computer->NoOfOtus; ++i) {
    const TRizIvozTreeNode& node = Node(i);
    LeadingCells(i, node);
    if (HasOrigColumn()) Blank();
    // These two blanks stand under RizIvoz and its standard error. Without them the leaf's rate
    // would slide into an earlier column.
    Blank();
    Blank();
    if (IsDeveloper()) Real(node.blen());
    Real(node.rate());
    if (ExportType == retSampleTimes) SampledLeafCells(i, node);
    Writer->WriteLine();
  }
}

// Five cells matching the sample-time headers: DivTime and the two bounds stay blank, while
// elapsed days and the sampling date are filled.
void TRizIvozExportBuilder::SampledLeafCells(int32_t i, const TRizIvozTreeNode& node) {
  Blank();
  Writer->Add(Computer->GetElapsedDays(i));
  Blank();
  Blank();
  if (node.sampleTime > kEps)
    Text(Computer->GetDateText(node.sampleTime));
  else
    Blank();
}

void TRizIvozExportBuilder::TypeColumns(int32_t i, const TRizIvozTreeNode& node) {
  // Indexed by ExportType, so the order follows the enum. The range check below must come before
  // the lookup, since ExportType is a plain int that SetExportType accepts unchecked.
  static const int kCells[] = {7, 2, 5, 3};
  if (ExportType < retConstraints || ExportType > retDivTimes)
    throw EKestError("invalid Rizivoz export type");
  if (node.marked) {
    for (int k = 0; k < kCells[ExportType]; ++k) Blank();
    return;
  }
  // Reads 0 beyond the end of the array, so a node without an entry is treated as having no
  // constraint.
  auto at = [i](const TArrayOfExt& v) {
    return static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : 0.0;
  };
  switch (ExportType) {
    case retConstraints: {
      Real(Computer->GetDivTime(i));
      Real(Computer->GetMinDivTime(i));
      Real(Computer->GetMaxDivTime(i));
      const Extended mn = at(MinTimes), mx = at(MaxTimes);
      // The unconstrained lower bound is shown only where a minimum time was set, and the upper
      // one only where a maximum was set. A node with just a minimum gets a value, a blank, its
      // minimum and a blank.
      if (mn > kEps)
        Real(Computer->GetMinDivTimeUnconstrained(i));
      else
        Blank();
      if (mx > kEps)
        Real(Computer->GetMaxDivTimeUnconstrained(i));
      else
        Blank();
      if (mn > kEps)
        Real(mn);
      else
        Blank();
      if (mx > kEps)
        Real(mx);
      else
        Blank();
      break;
    }
    case retRelativeTimes:
      Real(Computer->GetMinDivTime(i));
      Real(Computer->GetMaxDivTime(i));
      break;
    case retSampleTimes:
      Text(Computer->GetDateText(Computer->GetDivTime(i)));
      Writer->Add(Computer->GetElapsedDays(i));
      Text(Computer->GetDateText(Computer->GetMinDivTime(i)));
      Text(Computer->GetDateText(Computer->GetMaxDivTime(i)));
      if (node.sampleTime > kEps)
        Text(Computer->GetDateText(node.sampleTime));
      else
        Blank();
      break;
    default:
      Real(Computer->GetDivTime(i));
      Real(Computer->GetMinDivTime(i));
      Real(Computer->GetMaxDivTime(i));
  }
}

void TRizIvozExportBuilder::CoverageCell(const TRizIvozTreeNode& node) {
  // Coverage is held as a fraction, so 0.875 is written as 87.50%.
  if (!NoCoverage) Text(Trim(Format("%13.2f%%", node.DataCoverage() * 100.0)));
}

void TRizIvozExportBuilder::WriteInternalRows() {
  for (int32_t i = Computer->NoOfOtus; i < Computer->GetNodeCount(); ++i) {
    const TRizIvozTreeNode& node = Node(i);
    LeadingCells(i, node);
    if (node.marked) {
      if (HasOrigColumn()) Blank();
      Blank();
      Blank();
      if (IsDeveloper()) Blank();
      Blank();
    } else {
      if (HasOrigColumn() && static_cast<size_t>(i) < Computer->PreAnchorHeights.size())
        Real(Computer->PreAnchorHeights[static_cast<size_t>(i)]);
      Real(node.height());
      Real(std::sqrt(node.Vh()));
      if (IsDeveloper()) Real(node.blen());
      Real(node.rate());
    }
    TypeColumns(i, node);
    CoverageCell(node);
    Writer->WriteLine();
  }
}

// A row outside Labels or an empty label falls back to "outgroup" or "-". With a label "X", an
// outgroup node gives "outgroup-X" and any other node gives "X".
std::string TRizIvozExportBuilder::GetInternalNodeLabel(int32_t row, const TRizIvozTreeNode& node) const {
  const bool outgroup = node.outgroupMember || node.marked;
  if (row >= 0 && row < Labels.Count() && !Labels[row].empty())
    return outgroup ? "outgroup-" + Labels[row] : Labels[row];
  return outgroup ? "outgroup" : "-";
}

void TElapsedTimesExportBuilder::WriteHeader() {
  for (const char* h : {"NodeLabel", "NodeId", "Outgroup", "Des1", "Des2", "RizIvoz", "StdErr(RizIvoz)",
                        "Des1 BLen", "Des2 BLen", "Des1 Rate", "Des2 Rate"})
    Header(h);
  TypeHeaders();
  Header("Des1 Elapsed Time");
  Header("Des2 Elapsed Time");
  if (!NoCoverage) Header("Data Coverage");
  FinishHeader();
}

void TElapsedTimesExportBuilder::WriteLeafRows() {
  for (int32_t i = 0; i < Computer->NoOfOtus; ++i) {
    const TRizIvozTreeNode& node = Node(i);
    Text(i < Names.Count() ? Names[i] : std::string());
    Writer->Add(node.index + 1);
    Text(node.outgroupMember || node.marked ? "yes" : "no");
    // Eight blanks cover Des1 to Des2 Rate, the columns between Outgroup and the time columns.
    for (int k = 0; k < 8; ++k) Blank();
    if (ExportType == retSampleTimes) SampledLeafCells(i, node);
    Blank();
    Blank();
    Writer->WriteLine();
  }
}

void TElapsedTimesExportBuilder::WriteInternalRows() {
  // The cell-count table below has entries for the first three export types only, so the fourth is
  // refused before any row is written.
  if (ExportType == retDivTimes) throw EKestError("invalid Rizivoz export type");
  for (int32_t i = Computer->NoOfOtus; i < Computer->GetNodeCount(); ++i) {
    const TRizIvozTreeNode& node = Node(i);
    LeadingCells(i, node);
    if (node.marked) {
      Blank();
      Blank();
    } else {
      Real(node.height());
      Real(std::sqrt(node.Vh()));
    }
    Real(node.des1->blen());
    Real(node.des2->blen());
    Real(node.des1->rate());
    Real(node.des2->rate());
    if (node.marked) {
      // Each count is the type's own columns plus the two elapsed-time cells, for example 7 + 2 =
      // 9 for constraints.
      static const int kCells[] = {9, 4, 7};
      for (int k = 0; k < kCells[ExportType]; ++k) Blank();
    } else {
      TypeColumns(i, node);
      const Extended t = Computer->GetDivTime(i);
      for (const TRizIvozTreeNode* c : {node.des1, node.des2}) {
        Extended tc;
        if (!c->IsLeaf())
          tc = Computer->GetDivTime(c->index);
        else
          tc = ExportType == retSampleTimes ? Computer->GetDivTime(c->index) : 0.0;
        Real(ExportType == retConstraints ? t - tc : std::fabs(t - tc));
      }
    }
    CoverageCell(node);
    Writer->WriteLine();
  }
}

std::unique_ptr<TExcelWrite> TRizIvozComputer::GenerateCalibratedTimesSpreadsheet(
    const TStringList& names, const TStringList* labels, const TDivTimesArray& minTimes,
    const TDivTimesArray& maxTimes, const TStringList* caption) {
  // Must run before the rows are written, since they read the marked and outgroupMember flags.
  MarkOutgroup();
  TRizIvozExportBuilder builder;
  builder.InitWithConstraints(this, minTimes, maxTimes, IsDeduRoda || NoDataCoverage, names, labels);
  if (caption) builder.AssignCaption(*caption);
  return builder.GenerateSpreadsheet();
}

std::unique_ptr<TExcelWrite> TRizIvozComputer::GenerateDivTimesSpreadsheet(const TStringList& names,
                                                                           const TStringList* labels,
                                                                           const TStringList* caption) {
  MarkOutgroup();
  TRizIvozExportBuilder builder;
  builder.InitRelative(this, IsDeduRoda || NoDataCoverage, names, labels);
  if (caption) builder.AssignCaption(*caption);
  // Has to follow InitRelative, which sets the type to relative times.
  builder.SetExportType(retDivTimes);
  return builder.GenerateSpreadsheet();
}

std::unique_ptr<TExcelWrite> TRizIvozComputer::GenerateElapsedTimesSpreadsheet(const TStringList& names,
                                                                               const TStringList* labels,
                                                                               const TStringList* caption) {
  MarkOutgroup();
  TElapsedTimesExportBuilder builder;
  const bool noCoverage = IsDeduRoda || NoDataCoverage;
  // Calibrations win over tip dates, and relative times are the fallback. Only types that the
  // elapsed-times builder accepts can result.
  if (!OrigMinTimes.empty()) {
    builder.InitWithConstraints(this, OrigMinTimes, OrigMaxTimes, noCoverage, names, labels);
  } else if (IsTipDated) {
    TArrayOfExt times;
    for (int32_t i = 0; i < NoOfOtus; ++i) times.push_back(Nodes[static_cast<size_t>(i)]->sampleTime);
    builder.InitWithSampleTimes(this, times, noCoverage, names, labels);
  } else {
    builder.InitRelative(this, noCoverage, names, labels);
  }
  if (caption) builder.AssignCaption(*caption);
  return builder.GenerateSpreadsheet();
}

}  // namespace kest
