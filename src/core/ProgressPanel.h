#pragma once
// One extra labelled progress bar of a run-time progress window, used when one analysis runs several
// parallel or nested computations. Workers call its callback from any thread: throttling happens on their
// side, and only what passes reaches the bar and label on the GUI thread (without waiting).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/ProgressThrottle.h"

namespace kest {

// The bar and label of a panel; they belong to the progress window. Called on the GUI thread only.
class IProgressPanelView {
 public:
  virtual ~IProgressPanelView() = default;
  virtual void SetBarPosition(int percent) = 0;
  virtual void SetLabelText(const std::string& text) = 0;
  virtual void RepaintBar() = 0;
  virtual void RepaintLabel() = 0;
};

// What a worker calls: reports percent and text, answers true when it should stop.
using TProgressPanelCallback = std::function<bool(int percent, const std::string& text)>;

class TProgressPanel {
 public:
  // The update that changes nothing and only asks whether to stop.
  static constexpr int kNoUpdate = -999;

  // A panel without a view (a window that has no extra bars) keeps its state and shows nothing.
  explicit TProgressPanel(std::unique_ptr<IProgressPanelView> view,
                          TMillisecondClock clock = SteadyMilliseconds);
  ~TProgressPanel();
  TProgressPanel(const TProgressPanel&) = delete;
  TProgressPanel& operator=(const TProgressPanel&) = delete;

  // Any thread. Returns the stopped flag; a stopped panel answers true at once and changes nothing.
  bool UpdateProgress(int percent, const std::string& text);
  TProgressPanelCallback ProgressCallback();

  // Set by the progress window's Stop.
  bool Stopped() const { return FStopped.load(); }
  void SetStopped(bool on) { FStopped = on; }

  // What the bar and label show once the queued changes have reached them.
  int BarPosition() const;
  std::string LabelText() const;

 private:
  void OnGui(std::function<void(IProgressPanelView&)> call);

  std::unique_ptr<IProgressPanelView> FView;
  std::shared_ptr<char> FAlive;
  TMillisecondClock FClock;
  std::atomic<bool> FStopped{false};
  mutable std::mutex FLock;
  int64_t FLastUpdate;
  int FBar = 0;
  std::string FLabel;
};

}  // namespace kest
