/*
 * Works out which editor commands are enabled, checkable and checked, and returns the answers in a
 * map keyed by command name. It reads two grids and a few flags from the view and changes none of
 * them. Both grid pointers must be set, since they are dereferenced before the first rule.
 * Enabling and checking are separate steps that write to the same record, so a command with a
 * check mark usually passes through both.
 */
#include "alignment/AlignEditRules.h"

#include "alignment/AlignGridCore.h"

namespace kest {

std::string ConservedLevelItemName(int level) {
  return "Conserved" + std::to_string(level) + "Item";
}

TCommandStates AlignEditCommandStates(const TAlignEditView& v) {
  TCommandStates s;
  const TAlignGridCore& g = *v.Current;
  const TAlignGridCore& dna = *v.Dna;
  const bool data = g.NoOfSeqs() > 0;
  const bool dnaPage = v.DnaPageCurrent;
  // Indexing the map creates the record at first mention. A command that no rule names is
  // therefore absent from the result, not present and disabled.
  auto on = [&s](std::initializer_list<const char*> names, bool enabled) {
    for (const char* n : names) s[n].Enabled = enabled;
  };
  // Leaves Enabled alone, so a checkable command still needs its own enabling rule.
  auto check = [&s](const std::string& name, bool checked) {
    s[name].Checkable = true;
    s[name].Checked = checked;
  };

  // With data loaded these need the DNA page; an empty grid allows them on either page.
  on({"ActionNewFile", "ActionOpenFile", "OpenMenu", "OpenAlignmentSessionItem", "ImportFromFileItem"},
     !data || dnaPage);
  on({"ExportAlignmentItem", "ActionExportFASTA", "ActionExportKest", "ActionExportPaup", "ActionSaveSession",
      "ActionClose", "ActionSelectSite", "ActionSelectSeq", "ActionSelectAll"},
     data);
  on({"ActionReferToGenbank"}, data && g.AnyRowSelected() && v.CurrentRowHasAccession);
  on({"ActionDataType", "DNAMenuItem", "ProteinMenuItem"}, dnaPage);
  check("DNAMenuItem", dna.IsDNA());
  check("ProteinMenuItem", !dna.IsDNA());
  on({"ActionGeneticCode"}, dnaPage && dna.IsCoding());
  on({"ActionTranslate"}, data && dna.IsCoding());
  on({"ActionUndo"}, g.CanUndo());
  on({"ActionCopy"}, data && g.CanDeleteSelection());
  on({"ActionCut", "ActionDelete"}, data && g.CanDelete() && dnaPage);
  on({"ActionPaste"}, g.CanPaste());
  on({"ActionAddSeq", "ActionAddClipbrd", "ActionAddFromFile"}, g.EditEnabled);
  on({"ActionEditSeqName"}, g.EditEnabled && data);
  on({"ActionToUpper", "ActionFind", "ActionFindNext", "ActionFindPrevious", "ActionMarkSite",
      "ActionFindMark", "ActionMoveLeft", "ActionMoveRight", "ActionDelGapOnlySites", "ActionFontSetup",
      "ActionSelectSiteOnClick", "ActionSelectSeqOnClick", "SiteIndexLabel", "SiteIndexNSEdit", "WGapRBtn",
      "WOGapRBtn"},
     data);
  on({"ActionDelSeq"}, data && g.AnyRowSelected());
  on({"ActionFillEnd"}, data && dnaPage);
  check("ActionFillEnd", g.ForceAlignment);
  on({"ActionHighlightMotif"}, data && !g.SearchMotif.empty());
  check("ActionHighlightMotif", g.HighlightSearchBox);
  // One marked row is enough and ends the search; a MarkedSite of 0 counts as no mark.
  bool marked = false;
  for (int32_t i = 0; i < g.NoOfSeqs() && !marked; ++i) marked = g.SequenceAt(i)->MarkedSite > 0;
  on({"ActionUnmarkSite", "ActionAlignMarkedSites"}, data && marked);
  // Several sites of a single sequence are no alignment job.
  on({"ActionClustalAlign", "ActionMuscleAlign"},
     data && !(g.SelectedSiteCount() > 1 && g.SelectedRowCount() == 1));
  on({"ActionClustalAlignCodons", "ActionMuscleAlignCodons"}, g.IsCoding());
  on({"ActionEditEnabled"}, true);
  check("ActionEditEnabled", g.EditEnabled);
  on({"ActionUseColor"}, data);
  // Tied to the data as well, so an empty grid shows no check even while ShowColor is set.
  check("ActionUseColor", data && g.ShowColor);
  on({"ActionShowBgColor"}, data);
  check("ActionShowBgColor", data && g.ShowBGColor);
  on({"ActionRevComp", "ActionRev", "ActionComp"},
     data && g.IsDNA() && (g.IsBlockSelected() || g.AnyRowSelected()));
  on({"ActionAnalyze"}, data && !v.HandOffRunning);
  on({"ToggleConservedItem"}, data);
  check("ToggleConservedItem", g.HighlightConserved);
  s["ConservedNoneItem"].Enabled = true;
  check("ConservedNoneItem", !g.HighlightConserved);
  // The levels and ConservedNoneItem exclude each other: with highlighting on and ConservedLevel
  // 70, only the item for 70 is checked.
  for (int level : {50, 60, 70, 80, 90, 100}) {
    s[ConservedLevelItemName(level)].Enabled = true;
    check(ConservedLevelItemName(level), g.HighlightConserved && g.ConservedLevel == level);
  }
  return s;
}

}  // namespace kest
