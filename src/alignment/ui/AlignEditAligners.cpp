// The alignment editor's aligner commands: the checks before a run, the ClustalW options, the codon
// preparation, the external aligner's input and result, the cursor kept over a run over everything.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "alignment/ui/AlignEditMainForm.h"
#include "alignment/ui/AlignEditState.h"
#include "alignment/ui/AlignGrid.h"
#include "alignment/ui/ClustalOptionForm.h"
#include "analysis/AnalysisInfo.h"
#include "analysis/ProcessPack.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "data/D_Sequences.h"

namespace kest {

void TEditorMuscleThread::Execute() {
  const TMuscleAligner& aligner = MuscleAligner();
  if (!aligner) throw EKestError("no external aligner is installed");
  Result = aligner(Request, FCancel);
  SetSuccess(Result.Succeeded && !Result.Cancelled);
  if (!Result.Succeeded && !Result.Message.empty()) AddMessage(Result.Message);
}

namespace {

constexpr const char* kNothingSelected = "Nothing selected for alignment. Select all?";
constexpr const char* kOnlyIndels = "Alignable data not found. Cannot align only indels";

std::vector<std::string> RowsOf(const TSequenceList& list) {
  std::vector<std::string> rows;
  for (int32_t i = 0; i < list.Count(); ++i) rows.push_back(list.GetItems(i)->GetSeqData());
  return rows;
}

// The grid's selection replaced with editing allowed for the moment.
void ReplaceEditing(TAlignGrid* g, const std::vector<std::string>& rows) {
  const bool edit = g->EditEnabled;
  g->EditEnabled = true;
  g->ReplaceSelection(rows);
  g->EditEnabled = edit;
}

}  // namespace

TClustalWComponent* TAlignEditMainForm::ClustalW() const {
  return FState->Clustal;
}

bool TAlignEditMainForm::MuscleRunning() const {
  return FState->Muscle && !FState->Muscle->Finished();
}

TRuntimeProgress* TAlignEditMainForm::MuscleProgress() const {
  return FState->MuscleProgress.get();
}

QMenu* TAlignEditMainForm::ClustalOptionsPopup() const {
  return FState->ClustalOptionsPopup;
}

QMenu* TAlignEditMainForm::MuscleOptionsPopup() const {
  return FState->MuscleOptionsPopup;
}

void TAlignEditMainForm::BuildAlignerMenus(QMenu* align) {
  FState->Clustal = new TClustalWComponent(this);
  TClustalW& c = FState->Clustal->Clustal();
  c.SaveSettingsOnDestroy = true;
  try {
    if (!c.LoadSettingsFromFile(ClustalSettingsPath())) c.SetDefaults();
  } catch (const std::exception&) {
    c.SetDefaults();
  }
  c.OnTerminate = [this](TClustalWThread&) { ClustalDone(); };

  BindCommand(Action("ActionClustalAlign"), [this] { ActionClustalAlignExecute(false); });
  BindCommand(Action("ActionClustalAlignCodons"), [this] { ActionClustalAlignExecute(true); });
  BindCommand(Action("ActionMuscleAlign"), [this] { ActionMuscleAlignExecute(false); });
  BindCommand(Action("ActionMuscleAlignCodons"), [this] { ActionMuscleAlignExecute(true); });
  align->addSeparator();
  BindCommand(AddAction(align, "ActionSetupClustal", "Setup ClustalW"),
              [this] { ActionSetupClustalExecute(); });

  // The two tool buttons' drop-down menus: which item is open depends on the data.
  auto dropDown = [this](const char* name, const char* prefix, bool muscle) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    struct TItem {
      const char* Suffix;
      const char* Caption;
      bool Codons;
    };
    for (const TItem& it : {TItem{"DNABtn", "Align &DNA", false}, TItem{"cDNABtn", "Align &Codons", true},
                            TItem{"ProteinBtn", "Align &Protein", false}}) {
      QAction* a = menu->addAction(QString::fromUtf8(it.Caption));
      a->setObjectName(QString::fromLatin1(prefix) + QString::fromLatin1(it.Suffix));
      FActions[a->objectName().toStdString()] = a;
      const bool codons = it.Codons;
      BindCommand(a, [this, codons, muscle] {
        if (muscle)
          ActionMuscleAlignExecute(codons);
        else
          ActionClustalAlignExecute(codons);
      });
    }
    connect(menu, &QMenu::aboutToShow, this, [this, prefix] {
      const bool data = !FCurrent->IsEmpty();
      const std::string p = prefix;
      Action(p + "DNABtn")->setEnabled(data && FCurrent->IsDNA());
      Action(p + "cDNABtn")->setEnabled(data && FCurrent->IsCoding());
      Action(p + "ProteinBtn")->setEnabled(data && !FCurrent->IsDNA());
    });
    return menu;
  };
  FState->ClustalOptionsPopup = dropDown("ClustalOptionsPopup", "Clustal", false);
  FState->MuscleOptionsPopup = dropDown("MuscleOptionsPopup", "Muscle", true);
  auto* clustalBtn = new QToolButton(FFileBar);
  clustalBtn->setObjectName(QStringLiteral("ClustalBtn"));
  clustalBtn->setText(QStringLiteral("Align by C&lustalW (Codons)"));
  clustalBtn->setToolTip(QStringLiteral("Align selected by codons using the ClustalW algorithm"));
  clustalBtn->setMenu(FState->ClustalOptionsPopup);
  clustalBtn->setPopupMode(QToolButton::InstantPopup);
  auto* muscleBtn = new QToolButton(FFileBar);
  muscleBtn->setObjectName(QStringLiteral("ToolButton13"));
  muscleBtn->setText(QStringLiteral("Align by &MUSCLE"));
  muscleBtn->setToolTip(QStringLiteral("Align using the MUSCLE algorithm"));
  muscleBtn->setMenu(FState->MuscleOptionsPopup);
  muscleBtn->setPopupMode(QToolButton::InstantPopup);
}

// ---- before a run ----

bool TAlignEditMainForm::CheckBeforeAlign(bool muscle) {
  TAlignGrid* g = FCurrent;
  FState->CursorSavedByCheck = false;
  // A prototype only sets MUSCLE up, so what is selected does not matter.
  if (muscle && IsPrototyperMode()) return true;
  if (!g->IsBlockSelected() && !g->AnyRowSelected()) {
    if (UI().MessageDlg("", kNothingSelected, mtConfirmation, {mbOK, mbCancel}, mbOK) != mrOk) return false;
    SaveCursorAndSelectAll();
    FState->CursorSavedByCheck = true;
  }
  if (g->SelectedRowCount() < 2) {
    UI().ShowMessage(muscle ? "At least two sequences need to be selected for alignment."
                            : "You need to have more than one sequence selected for alignment.");
    return false;
  }
  if (!g->CanAlignSelection()) {
    UI().ShowMessage(kOnlyIndels);
    return false;
  }
  return true;
}

void TAlignEditMainForm::SaveCursorAndSelectAll() {
  TAlignEditState& s = *FState;
  // The check before the run already kept the cursor of a run over everything.
  if (s.CursorSavedByCheck) {
    s.CursorSavedByCheck = false;
    FCurrent->SelectAll();
    return;
  }
  TAlignGrid* g = FCurrent;
  s.SavedResidues = s.SavedGaps = s.SavedRow = s.SavedLeft = s.SavedTop = 0;
  if (g->IsBlockSelected() || g->AnyRowSelected()) return;
  const int32_t seq = g->Row() - g->FixedRows();
  if (seq >= 0 && seq < g->NoOfSeqs()) {
    const std::string& d = g->SequenceAt(seq)->GetSeqData();
    const int32_t upTo = std::min<int32_t>(g->Col() - g->FixedCols() + 1, static_cast<int32_t>(d.size()));
    for (int32_t k = 0; k < upTo; ++k)
      (d[static_cast<std::size_t>(k)] == '-' ? s.SavedGaps : s.SavedResidues)++;
    s.SavedRow = g->Row();
    s.SavedLeft = g->LeftCol();
    s.SavedTop = g->TopRow();
  }
  g->SelectAll();
}

void TAlignEditMainForm::RestoreSavedCursor(TAlignGrid* g) {
  TAlignEditState& s = *FState;
  if (s.SavedResidues <= 0 || s.SavedRow <= 0) return;
  const int32_t seq = s.SavedRow - g->FixedRows();
  if (seq < 0 || seq >= g->NoOfSeqs()) return;
  const std::string& d = g->SequenceAt(seq)->GetSeqData();
  int32_t seen = 0, site = 0;
  for (std::size_t k = 0; k < d.size(); ++k)
    if (d[k] != '-' && ++seen == s.SavedResidues) {
      site = static_cast<int32_t>(k) + 1;
      break;
    }
  if (site == 0) return;
  const int32_t col = g->SiteToCol(site);
  g->CollapseSelection();
  g->SetCol(col);
  g->SetRow(s.SavedRow);
  g->CollapseSelection();
  g->SetLeftCol(std::max(g->FixedCols(), col + s.SavedLeft - s.SavedResidues - s.SavedGaps));
  g->SetTopRow(std::max(g->FixedRows(), s.SavedTop));
  s.SavedResidues = s.SavedGaps = s.SavedRow = 0;
}

// ---- codon preparation ----

bool TAlignEditMainForm::RemoveGapsKeepingFrame() {
  if (!FDnaGrid->IsCoding()) return false;
  TSequenceList list;
  FDnaGrid->GetSelectedSequences(list);
  std::vector<std::string> a = RowsOf(list), b(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::erase(a[i], '-');
    if (a[i].empty())
      throw EKestError("Could not remove gaps.  Sequence #" + std::to_string(i + 1) + " contains only gaps.");
    const std::size_t rest = a[i].size() % 3;
    b[i] = a[i].substr(a[i].size() - rest);
    a[i].resize(a[i].size() - rest);
  }
  std::size_t longA = 0, longB = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    longA = std::max(longA, a[i].size());
    longB = std::max(longB, b[i].size());
  }
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i].resize(longA, '-');
    b[i].resize(longB, '-');
    lines.push_back(a[i] + b[i]);
  }
  const TGridRect before = FDnaGrid->Selection();
  ReplaceEditing(FDnaGrid, lines);
  // The codon part only: the incomplete codons stay behind the aligned ones.
  const int32_t left = before.Left;
  FDnaGrid->SelectBlock(left, before.Top, before.Bottom, left + static_cast<int32_t>(longA) - 1);
  return true;
}

bool TAlignEditMainForm::TranslateForAlignment() {
  if (!FDnaGrid->IsCoding()) return false;
  if (!TranslateToProteinGrid(true, false)) return false;
  FCurrent = FProteinGrid;
  return true;
}

bool TAlignEditMainForm::CheckStopCodons() {
  if (FProteinGrid->IsDNA() || FProteinGrid->IsEmpty()) return true;
  for (int32_t i = 0; i < FProteinGrid->NoOfSeqs(); ++i) {
    const std::string& d = FProteinGrid->SequenceAt(i)->GetSeqData();
    for (std::size_t k = 0; k + 2 < d.size(); ++k) {
      if (d[k] != '*') continue;
      const int answer = UI().MessageDlg(
          "",
          "Stop Codon(s) are found in the translated sequences. Please select a correct Genetic Code or "
          "coding frame.",
          mtWarning, {mbAbort, mbIgnore}, mbAbort);
      if (answer == mrIgnore) return true;
      FProteinGrid->SetCol(FProteinGrid->SiteToCol(static_cast<int32_t>(k) + 1));
      FProteinGrid->SetRow(i + FProteinGrid->FixedRows());
      FProteinGrid->CollapseSelection();
      return false;
    }
  }
  return true;
}

void TAlignEditMainForm::ReturnToDnaPage() {
  setEnabled(true);
  show();
  FState->OwnPageSwitch = true;
  FPages->setCurrentIndex(0);
  FState->OwnPageSwitch = false;
  FCurrent = FDnaGrid;
  FStatusLabel->setText(FDnaGrid->EditEnabled ? QStringLiteral("Editing enabled")
                                              : QStringLiteral("Editing disabled"));
  DataTabSheetShow();
}

// ---- ClustalW ----

bool TAlignEditMainForm::ActionSetupClustalExecute() {
  FState->ClustalAccepted = false;
  TClustalW& c = FState->Clustal->Clustal();
  TClustalSetupDlg dlg(this);
  dlg.SetClustalW(&c);
  const bool coding = FDnaGrid->IsCoding();
  dlg.SetDataKindLayout(FCurrent->IsDNA() && !c.RequestUntranslate, coding && c.RequestUntranslate);
  dlg.GetGeneticCodeName = [this] { return FDnaGrid->CodeTableName; };
  dlg.OnSelectGeneticCode = [this] { ActionGeneticCodeExecute(); };
  dlg.SetGeneticCodeName = [this](const std::string& name) { SelectGeneticCodeByName(name); };
  if (dlg.exec() == QDialog::Accepted) FState->ClustalAccepted = true;
  return FState->ClustalAccepted;
}

void TAlignEditMainForm::ActionClustalAlignExecute(bool codons) {
  if (FAligning) return;
  if (!CheckBeforeAlign(false)) return;
  TClustalW& c = FState->Clustal->Clustal();
  SetAligningState(true);
  try {
    c.RequestUntranslate = codons;
    if (!ActionSetupClustalExecute()) {
      FState->CursorSavedByCheck = false;
      SetAligningState(false);
      return;
    }
    if (codons) {
      if (c.ResetGaps && !RemoveGapsKeepingFrame())
        throw EKestError("Error, was not able to remove gaps prior to codon alignment.");
      if (!TranslateForAlignment()) throw EKestError("Error, was not able to translate DNA to Protein.");
      if (!CheckStopCodons()) {
        ReturnToDnaPage();
        SetAligningState(false);
        return;
      }
    }
    SaveCursorAndSelectAll();
    TSequenceList list;
    FCurrent->GetSelectedSequences(list);
    if (list.Count() > 1) {
      std::vector<std::string> rows, names;
      for (int32_t i = 0; i < list.Count(); ++i) {
        rows.push_back(list.GetItems(i)->GetSeqData());
        names.push_back(list.GetItems(i)->SeqName);
      }
      c.SetSequences(rows);
      c.SetSequenceNames(names);
      c.IsDNA = FCurrent->IsDNA();
      FState->ClustalCodons = codons;
      SetAligningState(true);
      c.Align();
      if (!c.Running() && !c.Thread()) SetAligningState(false);
    } else {
      SetAligningState(false);
    }
  } catch (const std::exception& e) {
    SetAligningState(false);
    UI().ShowErrorMessage(std::string("Application Error: ") + e.what());
  }
}

void TAlignEditMainForm::ClustalDone() {
  SetAligningState(false);
  TClustalW& c = FState->Clustal->Clustal();
  try {
    if (c.Succeeded) {
      ReplaceEditing(FCurrent, c.Sequences());
      if (!FState->ClustalCodons) RestoreSavedCursor(FCurrent);
    }
    QCoreApplication::processEvents();
    if (FState->ClustalCodons) {
      ReturnToDnaPage();
      if (c.Succeeded) RestoreSavedCursor(FDnaGrid);
    }
    LimitNameColumn();
    show();
    activateWindow();
    FCurrent->setFocus();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error occurred: ") + e.what());
  }
  FCurrent->Refresh();
  SyncScrollBars(FPages->currentIndex(), false);
  UpdateActions(true);
}

// ---- MUSCLE ----

void TAlignEditMainForm::ActionMuscleAlignExecute(bool codons) {
  if (FAligning) return;
  if (!MuscleAligner()) {
    UI().ShowMessage(
        "Kest installation appears to be corrupted; critical MUSCLE files are missing. Please reinstall "
        "Kest.");
    return;
  }
  if (!CheckBeforeAlign(true)) return;
  TAlignEditState& s = *FState;
  SetAligningState(true);
  try {
    const bool codonRun = codons && FCurrent->IsDNA();
    const TMuscleDataType type = codonRun ? snCodingDna : FCurrent->IsDNA() ? snNucleotide : snProtein;
    EnsureGeneticCode();
    std::vector<std::string> options;
    bool given = false;
    try {
      given = AskMuscleOptions(type, FDnaGrid->CodeTableName, options) && !options.empty();
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(std::string("Application error when initializing MUSCLE options: ") + e.what());
    }
    if (!given) {
      s.CursorSavedByCheck = false;
      SetAligningState(false);
      FCurrent->Refresh();
      return;
    }
    if (type == snCodingDna) {
      if (UI().MessageDlg("Remove Gaps", "Would you like to remove gaps before alignment?", mtConfirmation,
                          {mbYes, mbNo}, mbYes) == mrYes &&
          !RemoveGapsKeepingFrame())
        throw EKestError("Kest was not able to remove gaps prior to cDNA alignment.");
      auto code = std::find_if(options.begin(), options.end(),
                               [](const std::string& o) { return o.rfind("Genetic Code Table=", 0) == 0; });
      if (code == options.end()) throw EKestError("Missing genetic code table");
      SelectGeneticCodeByName(code->substr(std::string("Genetic Code Table=").size()));
      options.erase(code);
      if (!TranslateToProteinGrid(true, true)) throw EKestError("Unable to translate DNA to Protein.");
      if (!CheckStopCodons()) {
        ReturnToDnaPage();
        SetAligningState(false);
        return;
      }
      FCurrent = FProteinGrid;
    } else if (type == snProtein && !CheckStopCodons()) {
      SetAligningState(false);
      FCurrent->Refresh();
      return;
    }
    SaveCursorAndSelectAll();
    TSequenceList list;
    FCurrent->GetSelectedSequences(list);
    if (list.Count() < 2) {
      SetAligningState(false);
      return;
    }
    s.MuscleRows = RowsOf(list);
    s.MuscleNames.clear();
    for (int32_t i = 0; i < list.Count(); ++i) s.MuscleNames.push_back(list.GetItems(i)->SeqName);
    s.MuscleDNA = FCurrent->IsDNA();
    const TMuscleInput input = MakeMuscleInput(s.MuscleRows, s.MuscleDNA);
    s.MuscleReplaced = input.ReplacedChars;
    if (s.Muscle) {
      if (!s.Muscle->Finished()) s.Muscle->RequestStop();
      s.Muscle->WaitFor();
    }
    auto thread = std::make_unique<TEditorMuscleThread>();
    thread->Request.IsDNA = type != snProtein;
    thread->Request.Translated = type == snCodingDna;
    thread->Request.Options = options;
    thread->Request.InputFasta = input.Fasta;
    s.MuscleProgress = std::make_unique<TRuntimeProgress>();
    TRuntimeProgress* progress = s.MuscleProgress.get();
    // The run is an analysis of its own: the progress window reads its request and describes the run.
    s.MuscleAnalysis = std::make_shared<TAnalysisInfo>();
    s.MuscleAnalysis->SetProcessPack(
        std::make_unique<TProcessPack>(std::initializer_list<TProcessType>{ppAlign, ppMuscle}).release());
    s.MuscleAnalysis->SetRuntimeProgress(progress);
    s.MuscleAnalysis->NoOfSeqs = list.Count();
    s.MuscleAnalysis->NoOfSites = FCurrent->MaxSeqLength();
    progress->SetAnalysisInfo(s.MuscleAnalysis.get());
    progress->SetExternalProcessMode(true);
    progress->SetRunningActivity("Executing MUSCLE sequence alignment...");
    TEditorMuscleThread* worker = thread.get();
    thread->Request.OnAnalysisInfo = [worker, progress](const std::vector<std::string>& lines) {
      worker->Queue([progress, lines] { progress->AddAnalysisOptions(lines); });
    };
    thread->Request.OnStatus = [progress](const std::string& name, const std::string& value) {
      progress->UpdateRunStatusInfo(name, value);
    };
    thread->Request.OnPercent = [progress](int percent) { progress->SetPercentDone(percent); };
    s.MuscleProgress->SetMarqueeMode(true);
    s.MuscleProgress->Show();
    thread->OnTerminate = [this](TKESTThread&) { MuscleDone(); };
    s.Muscle = std::move(thread);
    // Stop in the progress window ends the aligner through the thread's cancel flag.
    s.MuscleProgress->SetThread(s.Muscle.get());
    if (!s.Muscle->Start()) throw EKestError(s.Muscle->GetMessagesText());
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("An error occurred when doing MUSCLE sequence alignment: ") + e.what());
    SetAligningState(false);
    if (s.MuscleProgress) {
      s.MuscleProgress->Hide();
      s.MuscleProgress->SetAnalysisInfo(nullptr);
    }
  }
}

void TAlignEditMainForm::MuscleDone() {
  TAlignEditState& s = *FState;
  SetAligningState(false);
  if (s.MuscleProgress) {
    s.MuscleProgress->SetThread(nullptr);
    s.MuscleProgress->Hide();
  }
  TEditorMuscleThread& t = *s.Muscle;
  const TMuscleAlignResult& r = t.Result;
  const bool translated = t.Request.Translated;
  try {
    if (r.Cancelled || t.StoppedByUser()) throw EAbort("user cancelled");
    if (!t.Success()) {
      const std::string m = t.GetMessagesText();
      UI().ShowErrorMessage(Trim(m).empty() ? std::string("MUSCLE alignment failed with an unknown error")
                                            : m);
    } else if (r.ExitStatus == msOk) {
      const TProcessPack* request = s.MuscleAnalysis ? s.MuscleAnalysis->MyProcessPack() : nullptr;
      if (s.MuscleProgress && !(request && request->ContainsProcessType(ppPhyloQ))) {
        s.MuscleProgress->UpdateRunStatusInfo("Status", "Reading in MUSCLE Results...");
        s.MuscleProgress->SetPercentDone(10);
      }
      TMuscleMerge merged =
          MergeMuscleResult(r.ResultFasta, s.MuscleNames, s.MuscleRows, s.MuscleReplaced, s.MuscleDNA);
      if (!merged.Warning.empty()) UI().ShowWarning(merged.Warning);
      ReplaceEditing(FCurrent, merged.Rows);
      FCurrent->setEnabled(true);
      if (!translated) RestoreSavedCursor(FCurrent);
      if (translated) {
        ReturnToDnaPage();
        RestoreSavedCursor(FDnaGrid);
      }
    } else {
      const std::string m = MuscleExitStatusMessage(r.ExitStatus);
      if (!m.empty()) UI().ShowErrorMessage(m);
      if (translated) ReturnToDnaPage();
    }
    activateWindow();
  } catch (const EAbort&) {
    UI().ShowMessage("MUSCLE alignment cancelled");
    if (translated) ReturnToDnaPage();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error finalizing MUSCLE alignment: ") + e.what());
    if (translated) ReturnToDnaPage();
  }
  SetAligningState(false);
  s.SavedResidues = s.SavedRow = 0;
  if (s.MuscleProgress) s.MuscleProgress->SetAnalysisInfo(nullptr);
  s.MuscleAnalysis.reset();
  FCurrent->Refresh();
  SyncScrollBars(FPages->currentIndex(), false);
  UpdateActions(true);
}

}  // namespace kest
