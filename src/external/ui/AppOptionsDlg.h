#pragma once
// The modal window in which the user sets the options of an external tool run: a shell around the options
// grid frame, read back as command-line options, analysis-options text or JSON.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "analysis/ProcessPack.h"
#include "external/AppOptionsWindow.h"

class QAction;
class QLabel;
class QToolBar;
class QWidget;

namespace kest {

class TOptionsGridFrame;

class TAppOptions : public QDialog, public IAppOptionsWindow {
  Q_OBJECT
 public:
  explicit TAppOptions(QWidget* owner = nullptr);
  ~TAppOptions() override;

  // IAppOptionsWindow
  void SetHelpContext(int context) override { FHelpContext = context; }
  bool LoadJsonSettings(const std::string& fileName, int dataType) override;
  std::vector<std::string> GetCommandLineOptions() const override;
  int ShowModal() override;

  // The settings as analysis-options text ("name = value" lines) with the request's process types.
  std::vector<std::string> GetAnalysisOptionsText(const std::vector<TProcessType>& processTypes) const;
  std::string GetJsonText() const;
  void ResizeToFitGrid();
  // A line above the settings; none when empty.
  void SetNote(const std::string& text);
  QString Note() const;
  // Called after Restore Defaults closed the window with Retry, with the stored flag.
  std::function<void(bool flag)> OnRestoreDefaults;
  bool RestoreDefaultsFlag = false;

  TOptionsGridFrame* Frame() const { return FFrame; }
  QAction* HelpAction() const { return FHelp; }
  QAction* SaveSettingsAction() const { return FSave; }
  QAction* CancelAction() const { return FCancel; }
  QAction* RestoreDefaultsAction() const { return FRestore; }
  QAction* ComputeAction() const { return FCompute; }
  QToolBar* ToolBar() const { return FToolBar; }
  QWidget* ButtonsPanel() const { return FButtons; }
  bool FrameShown() const { return FFrameShown; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

 private:
  TOptionsGridFrame* FFrame = nullptr;
  QLabel* FNote = nullptr;
  QWidget* FButtons = nullptr;
  QToolBar* FToolBar = nullptr;
  QAction* FHelp = nullptr;
  QAction* FSave = nullptr;
  QAction* FCancel = nullptr;
  QAction* FRestore = nullptr;
  QAction* FCompute = nullptr;
  int FHelpContext = 0;
  bool FFrameShown = false;
};

// The factory that gives every link its options window.
void InstallAppOptionsFactory();

}  // namespace kest
