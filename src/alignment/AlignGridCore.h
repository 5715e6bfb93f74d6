#pragma once
// The alignment grid's state and operations without any window: the rows, the grid coordinates (fixed
// columns and rows, current cell, first visible cell, selection), editing with undo, row operations, the
// clipboard texts and the name rules, and the background header line. The window class TAlignGrid
// derives from it and supplies the host (painting, text metrics, clipboard, focus).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "alignment/AlignGridUndo.h"
#include "alignment/DrawGridState.h"
#include "alignment/SiteHeader.h"
#include "data/D_Sequences.h"
#include "data/SeqGridColumns.h"

namespace kest {

class TPleaseWait;

// What the grid needs from its window; the defaults serve a grid without one (fixed metrics, an own
// clipboard).
class IAlignGridHost {
 public:
  virtual ~IAlignGridHost() = default;
  virtual void GridRepaint() {}
  virtual void HeaderRowRepaint() {}
  virtual int32_t TextWidth(const std::string& s) const { return 7 * static_cast<int32_t>(s.size()); }
  virtual int32_t TextHeight() const { return 14; }
  virtual int32_t ClientWidth() const { return 800; }
  virtual int32_t ClientHeight() const { return 400; }
  virtual int32_t ScrollBarWidth() const { return 16; }
  virtual bool GridVisible() const { return false; }
  virtual void GridTakeFocus() {}
  virtual void ProcessMessages() {}
  // Off while a command runs that lets pending messages through, so that no input reaches the grid then.
  virtual void GridSetEnabled(bool /*enabled*/) {}
  virtual bool ClipboardHasText() const { return !FClipboard.empty(); }
  virtual std::string ClipboardText() const { return FClipboard; }
  virtual void SetClipboardText(const std::string& text) { FClipboard = text; }
  // The name editor's own commands while it has the focus.
  virtual bool NameEditorFocused() const { return false; }
  virtual void NameEditorCommand(const char* /*command*/) {}

 private:
  std::string FClipboard;
};

class TAlignGridCore : public TDrawGridState {
 public:
  static constexpr int32_t kNameLimit = 1024;

  TAlignGridCore();
  ~TAlignGridCore() override;
  TAlignGridCore(const TAlignGridCore&) = delete;
  TAlignGridCore& operator=(const TAlignGridCore&) = delete;

  void SetHost(IAlignGridHost* host) { FHost = host ? host : &FDefaultHost; }
  IAlignGridHost& Host() const { return *FHost; }
  int32_t ViewWidth() const override { return Host().ClientWidth(); }
  int32_t ViewHeight() const override { return Host().ClientHeight(); }

  // ---- fields ----
  bool EditFlag = false;
  TSequenceList Sequences;
  // Each row's DNA while translated, in step with the rows; a row added since has none and keeps its text.
  std::vector<std::optional<std::string>> SavedDNA;
  // Each row's position when the grid was translated, in step with the rows while translated (-1 for a row
  // added since); left after untranslation, so that the rows can go back to the rows they came from.
  std::vector<int32_t> TranslatedFrom;
  TUndoInfoList UndoList;
  bool ShowColor = true;
  bool ShowBGColor = false;
  bool EditEnabled = true;
  bool AlignEnabled = true;
  bool ForceAlignment = false;
  bool Modified = false;
  bool Translated = false;
  std::string SearchMotif;
  bool HighlightSearchBox = false;
  std::string DNAChars = "?ABCDGHKMNRSTUVWY";
  std::string ProteinChars = "*?ACDEFGHIKLMNPQRSTVWXY";
  int32_t SelectionAnchorCol = 0;
  int32_t SelectionAnchorRow = 0;
  TFixedRowStyle FixedRowStyle = frConserved;
  bool HighlightConserved = false;
  int32_t ConservedLevel = 100;
  bool RowsLocked = false;
  TSiteCounts SiteCounts;
  bool NameColumnSized = false;
  std::string HeaderString;
  std::string CodeTable;
  std::string CodeTableName;
  bool HeaderRequestPending = false;
  int64_t HeaderRequestSite = 0;
  // The search-hit background and ink of the painting code, colour values (blue, green, red from the high
  // byte down): yellow and red.
  int32_t PaintLimitA = 65535;
  int32_t PaintLimitB = 255;
  // Told of every mouse press on a cell (column, row) before the grid's own handling, when set.
  std::function<void(int32_t col, int32_t row)> OnCellAction;
  TColList Columns;

  bool ShowFixedRow() const { return FShowFixedRow; }
  void SetShowFixedRow(bool v);
  bool ShowFixedCol() const { return FShowFixedCol; }
  void SetShowFixedCol(bool v);

  // ---- accessors ----
  bool IsEmpty() const { return Sequences.Count() == 0; }
  bool IsDNA() const { return Sequences.IsDNA; }
  void SetIsDNA(bool v) { Sequences.IsDNA = v; }
  bool IsCoding() const { return Sequences.IsDNA && Sequences.IsProteinCoding; }
  void SetIsCoding(bool v) { Sequences.IsProteinCoding = v; }
  int32_t NoOfSeqs() const { return Sequences.Count(); }
  TSequence* SequenceAt(int32_t i) const { return Sequences.GetItems(i); }
  int32_t SeqLength(int32_t i) const;
  int32_t MaxSeqLength() const { return Sequences.MaxSeqLength(); }
  int32_t MinSeqLength() const { return Sequences.MinSeqLength(); }
  const std::string& DataTitle() const { return Sequences.Title; }
  void SetDataTitle(const std::string& t) { Sequences.Title = t; }
  void SetHeaderString(const std::string& s);
  bool HasGroupNames() const { return Sequences.HasGroupNames(); }

  // ---- layout ----
  void UpdateColCount();
  void UpdateRowCount();
  void AdjustCellSize();
  void AdjustNameColumnWidth();
  void AdjustLayout();
  void FitLayoutToAddedRows();
  void Clear();
  void ResetLayout();
  // The conserved-residue counts, rebuilt only after the rows changed, then a repaint.
  void Invalidate();
  void RebuildSiteCountsIfChanged();

  // ---- transfer ----
  void AssignSequences(const TSequenceList& list);
  void AdoptSequences(TSequenceList& list);
  void GetSequenceList(TSequenceList& target) const;
  void GetAllSequences(TSequenceList& target) const;
  void GetSelectedSequences(TSequenceList& target) const;
  bool CanAlignSelection() const;

  // ---- selection and navigation ----
  bool IsCellSelectedAt(int32_t col, int32_t row) const;
  bool IsBlockSelected() const;
  bool IsAllSelected() const;
  bool IsColumnSelection() const;
  bool AnyRowSelected() const;
  int32_t LabelColumnsInSelection() const;
  int32_t SelectedSiteCount() const;
  int32_t SelectedRowCount() const;
  void GetSelectedSiteRange(int32_t& first, int32_t& last) const;
  void GetSelectedRowRange(int32_t& first, int32_t& last) const;
  // The selected sites and rows, the rows within the data.
  void GetSelectedRangesInData(int32_t& firstSite, int32_t& lastSite, int32_t& firstRow,
                               int32_t& lastRow) const;
  void GetSelectedBlock(int32_t& firstSite, int32_t& firstSeq, int32_t& lastSeq, int32_t& lastSite) const;
  void SelectRow(int32_t i);
  void SelectColumn(int32_t c);
  void SelectSequences();
  void SelectSites();
  void SelectBlock(int32_t left, int32_t top, int32_t bottom, int32_t right);
  void SelectAndShow(int32_t firstSite, int32_t firstSeq, int32_t lastSeq, int32_t lastSite);
  void SelectAll();
  void CollapseSelection();
  TGridRect SaveSelectionRect() const { return FSelection; }
  void RestoreSelectionRect(const TGridRect& r);
  void CenterSelection();
  // False when the current row has no such site: the cursor stays.
  bool GoToSite(int32_t n, bool countGaps);
  int32_t CurrentSiteNumber(bool countGaps) const;
  bool CanDeleteSelection() const;
  bool CanDelete() const { return EditEnabled && CanDeleteSelection(); }
  bool SelectionHasGap() const;
  bool IsNameColumn(int32_t c) const;
  bool IsGroupColumn(int32_t c) const;
  bool IsLabelColumn(int32_t c) const { return IsNameColumn(c) || IsGroupColumn(c); }
  // Cells of the grid itself are never edited in place; label cells go to the name editor.
  bool CanEditLabelCell(int32_t c, bool flag) const { return IsLabelColumn(c) || !flag; }
  bool ApplyColumnVisibility(int32_t i);
  // Grid column of a 1-based site.
  int32_t SiteToCol(int32_t site) const { return site + FFixedCols - 1; }

  // ---- header ----
  // The lock shared by the grids of one window; without it no header computation starts.
  void SetHeaderLock(std::shared_ptr<std::mutex> lock) { FHeaderLock = std::move(lock); }
  void UpdateHeader(int64_t firstSite);
  bool HeaderThreadRunning() const { return FHeaderThread != nullptr; }
  // Stops a running header computation and waits for it; its sites are computed again later.
  void StopHeaderThread();
  // Waits for the header computation and any rerun it asked for (tests, writers).
  void WaitForHeader();
  // The header follows edits from its per-site counts, without a pass over the rows.
  bool HeaderTallied() const { return FTallyValid; }
  void BuildSiteCounts();
  bool IsConservedResidue(char r, int32_t site0) const;

  // ---- editing and undo ----
  bool CanUndo() const { return !UndoList.Empty(); }
  void Undo();
  void InsertBlockText(int32_t site, int32_t firstRow, const std::vector<std::string>& lines);
  void DeleteBlockText(int32_t a, int32_t r1, int32_t b, int32_t r2);
  void InsertResidues(int32_t row, int32_t site, const std::string& text);
  void DeleteResidues(int32_t row, int32_t site, int32_t count);
  // Sites firstSite..lastSite deleted from each of rows firstRow..lastRow that reaches firstSite, one undo
  // group; afterRow runs after each row's deletion.
  void DeleteSpanRowByRow(int32_t firstRow, int32_t lastRow, int32_t firstSite, int32_t lastSite,
                          const std::function<void(int32_t row)>& afterRow = {});
  void PasteBlock(std::vector<std::string> lines);
  void ReplaceSelection(const std::vector<std::string>& lines);
  void InsertGap();
  void DeleteSelection();
  void DeleteGaps();
  void SetMarkedSite(int32_t row, int32_t value);
  void ToggleMarkedSite();

  // ---- rows ----
  void RemoveSequence(int32_t row);
  // kept: the row's DNA when the grid is translated (none for a row that came in translated); from: its
  // position at the translation (-1 for none).
  void PlaceSequence(int32_t row, std::unique_ptr<TSequence> s,
                     std::optional<std::string> kept = std::nullopt, int32_t from = -1);
  // The user dragged a row from grid row from to grid row to.
  void RowMoved(bool isColumn, int32_t from, int32_t to);
  void MoveRow(int32_t from, int32_t to);
  void MoveSelectedRowsUp();
  void MoveSelectedRowsDown();
  void DeleteSelectedSequences();
  void InsertSequence(std::unique_ptr<TSequence> s);
  void InsertSequences(TSequenceOwners& list);
  void AppendSequence(std::unique_ptr<TSequence> s);
  void AppendSequences(TSequenceOwners& list);
  void AddBlankSequence();
  void AddFirstBlankSequence();
  void ParseFastaLines(const std::vector<std::string>& lines, TSequenceOwners& target, bool check);
  void InsertFastaFromClipboard();
  void InsertTransferredRows();
  bool CheckTransferredDataType(const std::vector<std::string>& flags);

  // ---- clipboard and names ----
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  bool CanPaste() const;
  bool ValidatePastedText(const std::vector<std::string>& lines);
  int32_t IndexOfName(const std::string& name) const;
  int32_t InvalidNameCharPos(const std::string& name) const;
  void MakeNameValid(TSequence& s) const;
  void RenameSequence(int32_t row, const std::string& name);
  void SetGroupName(int32_t row, const std::string& name);
  // The checks of a finished name edit; true when the editor may close. On a forbidden character,
  // selectPos is its 1-based position.
  bool FinishNameEditText(int32_t row, const std::string& text, int32_t& selectPos);
  bool FinishGroupEditText(int32_t row, const std::string& text, int32_t& selectPos);

  // ---- translation, motif search, block transforms, site marks, gap-only sites ----
  char TranslateCodon(char b1, char b2, char b3) const;
  void TranslateToProtein();
  void UntranslateToDNA();
  void RemoveGapOnlySites();
  void SetSearchMotif(const std::string& text);
  bool MotifMatches(const std::string& text) const;
  bool IsInMotifMatch(int32_t row, int32_t site) const;
  int32_t FindMotifForward(int32_t row, int32_t from) const;
  int32_t FindMotifBackward(int32_t row, int32_t from) const;
  int32_t FindMotifForwardExact(int32_t row, int32_t from) const;
  int32_t FindMotifBackwardExact(int32_t row, int32_t from) const;
  bool FindMotif();
  bool FindNextMotif();
  bool FindPreviousMotif();
  void CapitalizeSelection();
  void MoveBlockRight();
  void MoveBlockLeft();
  void ReverseComplementSelection();
  void ReverseSelection();
  void ComplementSelection();
  void UnmarkAllSites();
  void AlignMarkedSites();
  bool GoToMarkedSite();
  bool HasMarkedSites() const;

  // ---- files (AlignGridFiles.cpp) ----
  // Nothing happens for an empty grid; a file that cannot be written raises EKestError and the old file
  // stays as it was.
  void WriteDataFile(const std::string& fileName);
  void WriteNexusFile(const std::string& fileName);
  void WriteFastaFile(const std::string& fileName);
  // The text each writer puts into its file ("\n" line ends).
  std::string DataFileText() const;
  std::string NexusFileText() const;
  std::string FastaFileText() const;
  // Inserts the rows of a FASTA or plain sequence file at the current row; trace files go to the importer
  // installed by SetTraceImporter (by default ImportAbiFile and ImportScfFile). False when the user
  // cancelled or nothing could be taken.
  bool ImportSequenceFile(const std::string& fileName);
  // One row of base calls; a damaged trace is refused with a message naming the file.
  bool ImportAbiFile(const std::string& fileName);
  bool ImportScfFile(const std::string& fileName);
  bool ImportFastaFile(const std::string& fileName);
  bool ImportTextFile(const std::string& fileName);

 protected:
  enum TRowTransform { rtReverseComplement, rtReverse, rtComplement };
  void TransformSelectedRows(TRowTransform kind);
  bool FindMotifFrom(bool forward, int32_t from);

 protected:
  // What a change does to the header's per-site counts: rows changed without them (they are counted again),
  // or changed only by routines that keep them.
  enum TChangeKind { ckRows, ckTallied };
  // Stops the header thread before rows change and starts the deferred computation after the outermost
  // change.
  class TRowChange {
   public:
    explicit TRowChange(TAlignGridCore& g, TChangeKind kind = ckRows);
    ~TRowChange();

   private:
    TAlignGridCore& G;
  };

  std::unique_ptr<TUndoInfo> NewRecord(TUndoKind kind) const;
  // The row placed at that index and the record of its insertion (not yet in the undo list).
  std::unique_ptr<TUndoInfo> PlaceInsertedRow(int32_t row, std::unique_ptr<TSequence> s);
  // The record of deleting that block, taken before it goes: its texts and the marks inside it.
  std::unique_ptr<TUndoInfo> BlockDeletedRecord(int32_t firstSite, int32_t firstRow, int32_t lastSite,
                                                int32_t lastRow) const;
  void FillWithView(TUndoInfo& r) const;
  void DetachOnChange() { UndoList.OnChange = nullptr; }
  void RestoreOnChange();
  void WidenNameColumn(const std::string& name);
  void MoveListItem(int32_t from, int32_t to);
  std::vector<std::string> SplitClipboardLines() const;
  int32_t CurrentSite() const { return FCol - FFixedCols + 1; }
  int32_t CurrentSeq() const { return FRow - FFixedRows; }
  // SavedDNA has one entry per row (the grid is translated).
  bool SavedDNAInStep() const {
    return !SavedDNA.empty() && static_cast<int32_t>(SavedDNA.size()) == NoOfSeqs();
  }
  bool TranslatedFromInStep() const {
    return Translated && static_cast<int32_t>(TranslatedFrom.size()) == NoOfSeqs();
  }
  void HeaderComputed(uint64_t generation);
  // The shown sites' characters of the running computation, ahead of the rest.
  void HeaderShownComputed(uint64_t generation, int64_t firstSite, const std::string& text);
  // The finished computation's header line, as far as the rows still reach.
  void TakeHeader(const TUpdateHeaderStringThread& t);
  void StartHeader(int64_t firstSite);
  // The line's letters at the sites the counts changed at since the last line, on this thread.
  void HeaderFromTally();
  void HeaderLineComputed(uint64_t generation);
  // The finished or stopped computation's line and counts, where they are whole.
  void TakeFinishedHeader(const std::shared_ptr<TUpdateHeaderStringThread>& t);
  void MarkHeaderDirty(std::size_t from, std::size_t to);
  // True when the counts are kept through an update of that many residues; a change too large for this
  // thread drops them, and the rows are counted again in the background.
  bool KeepTally(std::size_t residues);
  void ShiftHeaderDirty(std::size_t at, std::size_t inserted, std::size_t erased);
  // Runs edit, which changes the row d from site at (0-based) on and adds that many residues, keeping the
  // counts when they are kept.
  void EditTail(std::string& d, std::size_t at, std::size_t added, const std::function<void()>& edit);

 private:
  IAlignGridHost FDefaultHost;
  IAlignGridHost* FHost = &FDefaultHost;
  bool FShowFixedRow = true;
  bool FShowFixedCol = true;
  bool FRowsChanged = true;
  int32_t FChangeDepth = 0;

  std::shared_ptr<std::mutex> FHeaderLock;
  std::shared_ptr<TUpdateHeaderStringThread> FHeaderThread;
  // Completion calls of stopped computations compare it and do nothing.
  uint64_t FHeaderGeneration = 0;
  // The header's per-site counts, valid while every row change since they were made kept them; the sites
  // [FDirtyFrom, FDirtyTo) (0-based) whose letters they changed; the style and data type of the letters.
  TSiteTally FTally;
  bool FTallyValid = false;
  std::size_t FTallyBudget = 0;
  bool FDirtyAll = false;
  std::size_t FDirtyFrom = 0;
  std::size_t FDirtyTo = 0;
  TFixedRowStyle FTallyStyle = frConserved;
  bool FTallyDNA = true;
  // Lets queued completion calls see that the grid is gone.
  std::shared_ptr<TAlignGridCore*> FAlive;
};

}  // namespace kest
