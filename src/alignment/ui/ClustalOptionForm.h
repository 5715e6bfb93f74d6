#pragma once
// The "ClustalW Parameters" dialog: shows and edits the settings of a ClustalW component before an
// alignment. Its DNA and Protein pages are never both seen: the data kind picks one, and the settings both
// kinds share sit on the page that is seen.
#include <QComboBox>
#include <QDialog>
#include <array>
#include <functional>
#include <string>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace kest {

class TCustomClustalW;

// The genetic-code list: opening it first lets the editor choose the code.
class TGeneticCodeCombo : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  std::function<void()> OnDropDown;
  void showPopup() override;
};

class TClustalSetupDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TClustalSetupDlg(QWidget* owner = nullptr);

  // The component edited: the controls are filled from it; OK copies them back, Reset sets its defaults.
  void SetClustalW(TCustomClustalW* component);
  void FillFromComponent();
  void CopyToComponent() const;
  // For DNA the DNA page, else the Protein page; the genetic code only for coding data.
  void SetDataKindLayout(bool isDNA, bool isCoding = false);
  bool RequestUntranslate() const { return FRequestUntranslate; }

  // The alignment editor's genetic-code choice and its current code name (installed by the editor).
  std::function<void()> OnSelectGeneticCode;
  std::function<std::string()> GetGeneticCodeName;
  std::function<void(const std::string&)> SetGeneticCodeName;
  // The file chooser of the guide-tree button (tests replace it): the chosen file, empty when cancelled.
  std::function<QString(const QString& start)> ChooseGuideTreeFile;

  void OkActionExecute();
  void CancelActionExecute();
  void HelpActionExecute();
  void ResetActionExecute();
  void SelectGuideTreeBtnClick();
  void GeneticCodeComboDropDown();
  std::string HelpKeyword() const { return FHelpKeyword; }

  QTabWidget* Pages() const { return FPages; }
  QWidget* DNAPage() const { return FDnaPage; }
  QWidget* ProteinPage() const { return FProteinPage; }
  QWidget* MatrixSettingsPanel() const { return FShared; }
  QToolBar* ToolBar() const { return FToolBar; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* Header(QWidget* page, const char* name, const char* caption);
  // edits: the pairwise opening and extension, then the multiple alignment's, named after prefix.
  void AddGapPenalties(QWidget* page, QVBoxLayout* layout, const char* header, const char* prefix,
                       const std::array<QDoubleSpinBox**, 4>& edits);
  QDoubleSpinBox* RealEdit(QWidget* page, const char* name, double max);
  QSpinBox* IntEdit(QWidget* page, const char* name, int max);
  QComboBox* OnOff(QWidget* page, const char* name);

  TCustomClustalW* FComponent = nullptr;
  bool FRequestUntranslate = false;
  std::string FHelpKeyword;
  QTabWidget* FPages = nullptr;
  QWidget* FDnaPage = nullptr;
  QWidget* FProteinPage = nullptr;
  QVBoxLayout* FDnaLayout = nullptr;
  QVBoxLayout* FProteinLayout = nullptr;
  QWidget* FShared = nullptr;
  QWidget* FTransitionRow = nullptr;
  QWidget* FEndGapRow = nullptr;
  QWidget* FGeneticCodeRow = nullptr;
  QToolBar* FToolBar = nullptr;
  QDoubleSpinBox *FDnaPWOpen, *FDnaPWExtend, *FDnaOpen, *FDnaExtend, *FTransitionWeight;
  QDoubleSpinBox *FProtPWOpen, *FProtPWExtend, *FProtOpen, *FProtExtend;
  QComboBox *FDnaMatrix, *FProteinMatrix, *FResidueSpecific, *FHydrophilic, *FEndGap, *FUseNegative;
  QSpinBox *FGapSeparation, *FDivergentCutoff;
  QCheckBox* FKeepGaps = nullptr;
  QLineEdit* FGuideTree = nullptr;
  QToolButton* FGuideTreeBtn = nullptr;
  TGeneticCodeCombo* FGeneticCode = nullptr;
};

}  // namespace kest
