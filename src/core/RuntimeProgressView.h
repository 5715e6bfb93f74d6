#pragma once
// What a run-time progress object asks of its window. The window is a ui/ class created through the UI
// services; every call comes on the GUI thread.
#include <memory>
#include <string>
#include <vector>

#include "core/ProgressPanel.h"

namespace kest {

// The window's percent gauge, driven directly by readers that report from loops on the GUI thread.
class IProgressGauge {
 public:
  virtual ~IProgressGauge() = default;
  virtual void SetRange(int min, int max) = 0;
  virtual int Min() const = 0;
  virtual int Max() const = 0;
  virtual void SetPosition(int position) = 0;
  virtual int Position() const = 0;
};

class IRuntimeProgressView {
 public:
  virtual ~IRuntimeProgressView() = default;

  virtual void Show() = 0;  // shows the window and brings it to front
  virtual void MakeVisible() = 0;
  virtual void Hide() = 0;
  virtual void Close() = 0;
  virtual bool Visible() const = 0;
  virtual void Repaint() = 0;
  virtual void ProcessMessages() = 0;

  // Gauge position (0-100), repainted at once.
  virtual void SetGaugePosition(int percent) = 0;
  // Writes row `row` of the run-status grid (growing the grid when needed).
  virtual void UpdateStatusRow(int row, const std::string& name, const std::string& value) = 0;
  virtual void ClearStatusGrid() = 0;
  // Cuts the status grid by rows (never below one row).
  virtual void ShrinkStatusGrid(int rows) = 0;
  // The lines of the analysis-options page; the window rebuilds its display from them.
  virtual void SetAnalysisOptions(const std::vector<std::string>& lines) = 0;
  virtual void CollapseDetails() = 0;
  virtual void ExpandDetails() = 0;
  // Positive counts become rows of the options display; -1 means not known.
  virtual void UpdateDataCounts(int taxa, int sites, int threads, int groups) = 0;

  virtual void SetKeepOnTop(bool on) = 0;
  virtual void SetStatusUpdateTimerEnabled(bool on) = 0;
  virtual void SetStatusUpdateInterval(int ms) = 0;
  virtual void SetMarqueeMode(bool on) = 0;
  virtual void ShowCommandLinePage() = 0;
  virtual void AddCommandLineOutput(const std::string& line) = 0;
  virtual void SetStdOutText(const std::string& text) = 0;
  virtual void SetRunningActivity(const std::string& text) = 0;
  virtual void SetExternalProcessMode(bool on) = 0;
  virtual void SetShowInTray(bool on) = 0;
  virtual void SetDialogCaption(const std::string& text) = 0;
  virtual void SetDataFileName(const std::string& text) = 0;
  virtual void SetDataTitle(const std::string& text) = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual void SetWidth(int w) = 0;
  virtual void SetHeight(int h) = 0;

  // The Stop flow: the status-bar text, the Stop button's state, and the extra progress bars' stop.
  virtual void SetStatusBarText(const std::string& text) = 0;
  virtual void SetStopEnabled(bool on) = 0;
  virtual void StopProgressPanels() = 0;

  // The bar and label of a new extra progress bar (the progress object keeps the panel); null for a
  // window without extra bars.
  virtual std::unique_ptr<IProgressPanelView> AddProgressPanel(const std::string& /*caption*/,
                                                               int /*position*/) {
    return nullptr;
  }
  // The gauge (owned by the window); null for a window without one.
  virtual IProgressGauge* GetPercentGauge() { return nullptr; }
};

// The view of runs without a window: accepts every call and shows nothing.
class TNullRuntimeProgressView : public IRuntimeProgressView {
 public:
  void Show() override {}
  void MakeVisible() override {}
  void Hide() override {}
  void Close() override {}
  bool Visible() const override { return false; }
  void Repaint() override {}
  void ProcessMessages() override {}
  void SetGaugePosition(int) override {}
  void UpdateStatusRow(int, const std::string&, const std::string&) override {}
  void ClearStatusGrid() override {}
  void ShrinkStatusGrid(int) override {}
  void SetAnalysisOptions(const std::vector<std::string>&) override {}
  void CollapseDetails() override {}
  void ExpandDetails() override {}
  void UpdateDataCounts(int, int, int, int) override {}
  void SetKeepOnTop(bool) override {}
  void SetStatusUpdateTimerEnabled(bool) override {}
  void SetStatusUpdateInterval(int) override {}
  void SetMarqueeMode(bool) override {}
  void ShowCommandLinePage() override {}
  void AddCommandLineOutput(const std::string&) override {}
  void SetStdOutText(const std::string&) override {}
  void SetRunningActivity(const std::string&) override {}
  void SetExternalProcessMode(bool) override {}
  void SetShowInTray(bool) override {}
  void SetDialogCaption(const std::string&) override {}
  void SetDataFileName(const std::string&) override {}
  void SetDataTitle(const std::string&) override {}
  int GetWidth() const override { return 0; }
  int GetHeight() const override { return 0; }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  void SetStatusBarText(const std::string&) override {}
  void SetStopEnabled(bool) override {}
  void StopProgressPanels() override {}
};

}  // namespace kest
