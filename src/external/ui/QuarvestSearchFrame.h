#pragma once
// The time search of one tree node: the mapped taxa below it, the service's median time and confidence
// interval, the choice of calibration kind, and the hand-over of the node's map to the calibration editor.
// TQuarvestCalibrationDlg is the small window that hosts the frame.
#include <QDialog>
#include <QFrame>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "external/QuarvestApi.h"
#include "treeexplorer/ui/QuarvestSearchFace.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QTableWidget;
class QMenu;
class QTimer;

namespace kest {

class TQuarvestFlatButton;

class TQuarvestSearchFrame : public QFrame {
  Q_OBJECT

 public:
  explicit TQuarvestSearchFrame(QWidget* parent = nullptr);
  ~TQuarvestSearchFrame() override;

  void Reset(int nodeCount);
  bool HasMap(int nodeId) const;
  void ShowNode(int nodeId);
  void SetMap(const TQuarvestMap& map);
  void ShowNoData();
  void TimeSearchActionExecute();
  void ApplyCalibrationActionExecute();
  // The studies of the shown map written to a workbook the user names; whether the file exists.
  bool StudiesBtnClick();
  bool Searching() const { return FRunning > 0; }
  uint8_t GetCalibrationType() const;

  QTableWidget* MrcaSearchDrawGrid = nullptr;
  QLabel* TimeSearchFeedbackLabel = nullptr;
  QRadioButton* UniformDistRadioBtn = nullptr;
  QLineEdit* ConfidenceIntervalEdit = nullptr;
  QRadioButton* MinTimeRadioBtn = nullptr;
  QRadioButton* MaxTimeRadioBtn = nullptr;
  QRadioButton* FixedTimeRadioBtn = nullptr;
  QLineEdit* MedianTimeEdit = nullptr;
  TQuarvestFlatButton* SearchButton = nullptr;
  TQuarvestFlatButton* StudiesBtn = nullptr;
  TQuarvestFlatButton* CalibrateNodeBtn = nullptr;
  TQuarvestFlatButton* CloseBtn = nullptr;
  QCheckBox* StayOnTopCheckbox = nullptr;
  QAction* TimeSearchAction = nullptr;
  QAction* ApplyCalibrationAction = nullptr;
  QTimer* ProgressTimer = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* MenuItem1 = nullptr;

  std::string ApplyCaption;
  TQuarvestMap* CurrentMap = nullptr;
  std::vector<std::unique_ptr<TQuarvestMap>> NodeMaps;
  QProgressBar* ProgressBar = nullptr;
  std::function<void(const TQuarvestMap&)> OnUpdateMap;
  std::function<void(TQuarvestSearchFrame&)> OnClose;
  std::function<void(TQuarvestSearchFrame&)> OnApplied;

 private:
  TQuarvestMap* Slot(int nodeId) const;
  void EnableResults(bool on);
  void ShowEstimate(const TQuarvestMap& m);
  void Preselect(const TQuarvestMap& m);
  void SetKind(uint8_t kind);
  void UpdateStudiesButton();
  void SetGridRows();
  void SetStatus(const std::string& text);
  void StopProgress();
  void SearchDone(TQuarvestApiThread& t);
  void CalibrationTypeRadioBtnChange(QObject* sender);
  void SetApplyCaptionText(const std::string& caption);

  bool Updating = false;
  int FRunning = 0;
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

// The studies, summary and taxa of a map in a workbook; the user picks XLS, XLSX or ODS and the file.
bool ExportQuarvestStudies(const TQuarvestMap& map, QWidget* parent = nullptr);

class TQuarvestCalibrationDlg : public QDialog, public IQuarvestTimeSearch {
  Q_OBJECT

 public:
  explicit TQuarvestCalibrationDlg(QWidget* parent = nullptr);

  void HideOnFrameClose() { hide(); }
  void HideAfterApply();

  void InitForNodes(int nodeCount) override;
  bool HasMapForNode(int nodeId) const override;
  void ShowNode(int nodeId) override;
  void AddMap(const TQuarvestMap& map) override;
  void ShowNoData() override;
  void TimeSearchActionExecute(QObject* sender) override;
  void ShowAt(int top, int left) override;
  bool IsShown() const override { return isVisible(); }
  void Hide() override { hide(); }
  int Width() const override { return width(); }

  TQuarvestSearchFrame* Frame = nullptr;
  QProgressBar* ProgressBar = nullptr;
};

// Installs the name search and this window as the calibration editor's Quarvest windows.
void InstallQuarvestWindows();

}  // namespace kest
