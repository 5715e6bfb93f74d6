#pragma once
// The sparse-learning options window of one clade: where the alignments come from, the character types and
// the model grid's size; Launch starts the run with its progress window. A hidden page keeps the general
// sparse-learning options that the parameter listing shows.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QWidget;

namespace kest {

class TKESTThread;
struct TVelmoraRequest;

class TEslOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  using TDoneEvent = std::function<void(TKESTThread& thread)>;
  explicit TEslOptionsDlg(QWidget* owner = nullptr);
  ~TEslOptionsDlg() override;

  void SetVelmoraMode(bool on);
  void SetNewickString(const std::string& text, int numTaxa);
  void SetTargetCladeSize(int n);
  void SetHasDomains(bool on);
  void SetNumSites(int n);
  void SetDataType(const std::string& text);
  void SetHasActiveData(bool on);
  void SetFastaDir(const std::string& dir);

  void LaunchActionExecute();
  void ResetDefaultsActionExecute();
  void HelpActionExecute();
  void CloseActionExecute();
  void DevActionExecute();
  void NumSitesPerPartitionSpinEditEditingDone();
  void UseGenesDomainsBtnChange();

  std::vector<std::string> BuildVelmoraArguments() const;
  std::vector<std::string> BuildTreeParams() const;
  std::vector<std::string> BuildResponseParams() const;
  std::vector<std::string> BuildCommonParams() const;
  std::vector<std::string> RunSettings() const;

  int32_t NumSites = 0;
  bool HasDomains = false;
  int32_t CladeSize = 0;
  bool Updating = false;
  std::string FastaDir;
  bool VelmoraMode = false;
  std::string NewickString;
  int32_t TargetCladeSize = 0;
  int32_t NumTaxaInTree = 0;
  std::string TargetNodeName;
  // The main window's handler of a finished run.
  TDoneEvent OnVelmoraDone;

  QTabWidget* PageControl = nullptr;
  QWidget* VelmoraTab = nullptr;
  QWidget* TreeBasedTab = nullptr;
  QLineEdit* VelmoraFastaDirectoryEdit = nullptr;
  QRadioButton* UseGenesDomainsBtn = nullptr;
  QRadioButton* PartitionActiveDataBtn = nullptr;
  QSpinBox* NumSitesPerPartitionSpinEdit = nullptr;
  QRadioButton* UseFilesInDirectoryBtn = nullptr;
  QCheckBox* VelmoraDnaCheckBox = nullptr;
  QCheckBox* VelmoraProteinCheckBox = nullptr;
  QSpinBox* VelmoraNumTaxaSpinEdit = nullptr;
  QSpinBox* VelmoraNumGroupsSpinEdit = nullptr;
  QLabel* TreeInfoLabel = nullptr;
  QToolBar* ToolBar = nullptr;
  QAction* ResetDefaultsAction = nullptr;
  QAction* HelpAction = nullptr;
  QAction* CloseAction = nullptr;
  QAction* LaunchAction = nullptr;
  QAction* DevAction = nullptr;

  QRadioButton* FixedSparsityParamsCheckbox = nullptr;
  QRadioButton* IntervalSparsityParamsCheckbox = nullptr;
  QDoubleSpinBox* LambdaSpinEdit = nullptr;
  QDoubleSpinBox* Lambda2SpinEdit = nullptr;
  QDoubleSpinBox* LambdaMinSpinEdit = nullptr;
  QDoubleSpinBox* LambdaMaxSpinEdit = nullptr;
  QDoubleSpinBox* LambdaStepSpinEdit = nullptr;
  QDoubleSpinBox* Lambda2MinSpinEdit = nullptr;
  QDoubleSpinBox* Lambda2MaxSpinEdit = nullptr;
  QDoubleSpinBox* Lambda2StepSpinEdit = nullptr;
  QComboBox* MethodCBox = nullptr;
  QCheckBox* SmartSamplingCheckbox = nullptr;
  QSpinBox* SmartSamplingSpinEdit = nullptr;
  QSpinBox* GeneDisplayLimitSpinEdit = nullptr;
  QDoubleSpinBox* GeneDisplayCutoffFloatSpinEdit = nullptr;
  QLineEdit* GenePenaltiesFilenameEdit = nullptr;
  QLineEdit* SlepOptionsFilenameEdit = nullptr;
  QLineEdit* NodeListFileEdit = nullptr;
  QLineEdit* TreeFileEdit = nullptr;
  QLineEdit* ResponseFileEdit = nullptr;
  QCheckBox* SampleBalanceChBox = nullptr;
  // Kept with the window's values; the run's listing does not use them.
  QSpinBox* CrossValidationSpinEdit = nullptr;
  QSpinBox* MinCladeSizeSpinEdit = nullptr;
  QSpinBox* MaxCladeSizeSpinEdit = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildVelmoraTab();
  void BuildTreeBasedTab();
  void FixedSparsityParamsCheckboxChange();
  void LaunchVelmora();
  void LoadSettings();
  void SaveSettings() const;
};

// The window open now, if any.
TEslOptionsDlg* EslOptionsDlg();
// Replaces any open window by a new one configured for the request and shows it.
// The main window's sparse-learning command: one options window for the program, without a phylogeny.
TEslOptionsDlg* ShowEslOptions(TEslOptionsDlg::TDoneEvent done, QWidget* owner);
TEslOptionsDlg* ShowVelmoraOptions(const TVelmoraRequest& request, TEslOptionsDlg::TDoneEvent done,
                                   QWidget* owner = nullptr);
// Where Help opens the documentation page (an address and a tab caption); installed by the program.
using TVelmoraHelpOpener = std::function<void(const std::string& url, const std::string& caption)>;
TVelmoraHelpOpener SetVelmoraHelpOpener(TVelmoraHelpOpener opener);

}  // namespace kest
