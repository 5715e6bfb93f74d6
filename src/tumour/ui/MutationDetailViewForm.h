#pragma once
// One prediction as a two-column table of properties and values in five sections; fetches the species
// alignment of its transcript into the sequence data explorer and starts the ancestral inference on it.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "core/IniPropStorage.h"

class QAction;
class QTableWidget;
class QToolBar;
class QToolButton;

namespace kest {

class TMultiStageProgressForm;
class TMutationDiagnosis;

class TMutationDetailViewForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMutationDetailViewForm(QWidget* owner);
  ~TMutationDetailViewForm() override;

  void SetMutation(const TMutationDiagnosis* mutation);
  const TMutationDiagnosis* Mutation() const { return FMutation; }
  void UpdateToolbarEnabled();
  // Downloads first; closes the active data (asking about unsaved changes) only once the alignment is here.
  bool FetchAlignment(bool show);
  // Raises when the download fails.
  bool OpenGeneAlignment(const std::string& nmAccession, const std::string& npAccession);
  void GetAlignmentActionExecute();
  void AncMLActionExecute();
  void AncParsimonyActionExecute();
  // Both ancestral commands on again (a remote-service analysis has ended).
  void EnableAncestorsActions();

  // Row 1..32: the value shown, empty for section rows and rows outside.
  std::string GetValueText(int row) const;
  std::string FormatDecimal(double value) const;
  static std::string FormatInteger(int64_t value);
  static bool IsSectionRow(int row);
  const std::vector<std::string>& RowLabels() const { return FRowLabels; }

  std::string TranscriptId;
  std::string PeptideId;
  int64_t SitePosition = -1;
  int32_t Precision = 2;
  bool AlignmentStale = true;
  bool AlignmentOpened = false;
  // Downloads of this window (a test counts them).
  int DownloadCount = 0;

  QToolBar* ToolBar1 = nullptr;
  QAction* GetAlignmentAction = nullptr;
  QToolButton* AncestorsButton = nullptr;
  QAction* AncMLAction = nullptr;
  QAction* AncParsimonyAction = nullptr;
  QTableWidget* DetailsDrawGrid = nullptr;
  TMultiStageProgressForm* ProgressWindow = nullptr;

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void StoreSize();
  void InitLabels();
  void InitGrid();
  void PaintGrid();
  void FitColumns();
  // Runs work on a worker behind the progress window; raises what the work raised.
  std::string RunBehindProgress(const std::string& operation, const std::function<std::string()>& work);
  // Downloads, opens it as the active data and shows it captioned for the peptide at the site.
  void OpenAlignmentFile(const std::string& nmAccession, const std::string& peptide, int64_t site, bool show);
  void RunAncestors(QAction* sender, bool ml);

  std::vector<std::string> FRowLabels;
  const TMutationDiagnosis* FMutation = nullptr;
  // The explorer that shows this window's alignment, and the peptide it shows.
  QPointer<QWidget> FExplorer;
  std::string FExplorerPeptide;
  TIniPropStorage FSizeStore{"TMutationDetailViewForm"};
};

// The one detail window (null when none exists).
TMutationDetailViewForm* MutationDetailViewForm();

}  // namespace kest
