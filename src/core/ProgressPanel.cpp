/*
 * Thins out progress reports from worker threads and passes the accepted ones to a bar and label
 * on the GUI thread. UpdateProgress decides and stores the new state under FLock, then hands the
 * drawing to OnGui. Its answer comes from an atomic flag, read again at the end so that a stop set
 * meanwhile is reported.
 */
#include "core/ProgressPanel.h"

#include <algorithm>

#include "core/PascalRtl.h"
#include "core/UIServices.h"

namespace kest {

namespace {
constexpr int64_t kThousandDaysMs = 1000LL * 86400LL * 1000LL;
}

TProgressPanel::TProgressPanel(std::unique_ptr<IProgressPanelView> view, TMillisecondClock clock)
    : FView(std::move(view)),
      FAlive(std::make_shared<char>(0)),
      FClock(std::move(clock)),
      FLastUpdate(FClock() - kThousandDaysMs) {}

TProgressPanel::~TProgressPanel() = default;

void TProgressPanel::OnGui(std::function<void(IProgressPanelView&)> call) {
  if (!FView) return;
  std::weak_ptr<char> alive = FAlive;
  UI().RunOnGuiThread(
      [this, alive, call = std::move(call)] {
        // The call may run after the panel is gone; FAlive dies with it, and this test then keeps
        // FView from being touched.
        if (alive.expired()) return;
        try {
          call(*FView);
        } catch (...) {
        }
      },
      false);
}

bool TProgressPanel::UpdateProgress(int percent, const std::string& text) {
  if (FStopped.load()) return true;
  if (percent == kNoUpdate) return false;
  int bar;
  bool newText;
  bool completed;
  {
    std::lock_guard<std::mutex> lock(FLock);
    const int64_t now = FClock();
    // A new text or a 100 gets through however early it comes; otherwise the report must wait out
    // the interval.
    if (now - FLastUpdate < TProgressThrottle::kMinIntervalMs && percent != 100 && FLabel == text)
      return false;
    bar = std::min(percent, 100);
    newText = !Trim(text).empty();
    if (newText) FLabel = text;
    completed = bar == 100;
    // At 100 the stored state goes straight back to 0 and an empty label, while the view first
    // paints the full bar.
    FBar = completed ? 0 : bar;
    if (completed) FLabel.clear();
    FLastUpdate = now;
  }
  // FLock is released by now, so GUI code that reads BarPosition or LabelText cannot deadlock on
  // it.
  OnGui([bar, newText, completed, text](IProgressPanelView& v) {
    v.SetBarPosition(bar);
    if (newText) {
      v.SetLabelText(text);
      v.RepaintLabel();
    }
    v.RepaintBar();
    if (completed) {
      v.SetBarPosition(0);
      v.SetLabelText("");
    }
  });
  return FStopped.load();
}

TProgressPanelCallback TProgressPanel::ProgressCallback() {
  // The callback holds a bare this, so the panel must outlive every copy.
  return [this](int percent, const std::string& text) { return UpdateProgress(percent, text); };
}

int TProgressPanel::BarPosition() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FBar;
}

std::string TProgressPanel::LabelText() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FLabel;
}

}  // namespace kest
