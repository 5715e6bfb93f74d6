/*
 * Passes the progress of a running analysis to its window and tells the run when to stop. A
 * progress call waits out a pause, reads the stop state, lets the throttle accept or refuse the
 * update, changes the stored lines under FLock and posts the drawing to the GUI thread. Window
 * calls are made with FLock released, because the posted calls take it again to read the current
 * lines. ConfirmStop works in the other direction, from the user's answer to the thread, the
 * panels and the registered cancellable objects.
 */
#include "core/RuntimeProgress.h"

#include <algorithm>

#include "core/AnalysisRunRecord.h"
#include "core/Cancellable.h"
#include "core/DateTime.h"
#include "core/KESTThread.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgressView.h"
#include "core/UIServices.h"

namespace kest {

namespace {

// Sets name=value, replacing the line of that name or appending one (an empty value stays a line).
void SetLine(TStringList& list, const std::string& name, const std::string& value) {
  // The list is guarded by FLock, which both callers hold; this function takes no lock itself.
  const int i = list.IndexOfName(name);
  if (i >= 0)
    list.SetStrings(i, name + "=" + value);
  else
    list.Add(name + "=" + value);
}

}  // namespace

void TCancellableRegistry::Register(TCancellable* c) {
  std::lock_guard<std::mutex> lock(FLock);
  // A null or an object already listed is ignored, so one Unregister removes it. The list does not
  // own its objects.
  if (c && std::find(FItems.begin(), FItems.end(), c) == FItems.end()) FItems.push_back(c);
}

void TCancellableRegistry::Unregister(TCancellable* c) {
  std::lock_guard<std::mutex> lock(FLock);
  auto it = std::find(FItems.begin(), FItems.end(), c);
  if (it != FItems.end()) FItems.erase(it);
}

void TCancellableRegistry::CancelAll() {
  std::lock_guard<std::mutex> lock(FLock);
  while (!FItems.empty()) {
    // Called with the lock held: SetCancelled must not register or unregister anything here, as
    // the mutex is not recursive. An Unregister from another thread waits until the whole list is
    // done.
    FItems.back()->SetCancelled(true);
    FItems.pop_back();
  }
}

int TCancellableRegistry::Count() const {
  std::lock_guard<std::mutex> lock(FLock);
  return static_cast<int>(FItems.size());
}

TRuntimeProgress::TRuntimeProgress(TMillisecondClock clock)
    : FClock(std::move(clock)),
      FWindow(UI().CreateRuntimeProgressView(*this)),
      FAlive(std::make_shared<char>(0)),
      FThrottle(FClock) {
  // With a null view in place, the other methods can call FWindow without a check.
  if (!FWindow) FWindow = std::make_unique<TNullRuntimeProgressView>();
  FAnalysisOptions.Add("Using the following analysis options:");
  const TDateTime now = Now();
  AddRunStatusInfo("Start time", DateToStr(now) + " " + FormatDateTime("hh:nn:ss", now));
}

TRuntimeProgress::~TRuntimeProgress() = default;

void TRuntimeProgress::OnGui(std::function<void(IRuntimeProgressView&)> call) {
  // The call is posted without waiting and may run after this object is gone; the expired pointer
  // then stops it before it touches a member. This relies on the object being destroyed on the GUI
  // thread, since the check and the call are two steps.
  std::weak_ptr<char> alive = FAlive;
  UI().RunOnGuiThread(
      [this, alive, call = std::move(call)] {
        if (alive.expired()) return;
        try {
          call(*FWindow);
        } catch (...) {
        }
      },
      false);
}

void TRuntimeProgress::WriteStatusRow(const std::string& name) {
  int row;
  std::string value;
  {
    // Row and value are looked up when the drawing runs, not when it was posted: by then the row
    // may have moved, changed or gone. Several queued updates of one name thus all draw its latest
    // value.
    std::lock_guard<std::mutex> lock(FLock);
    row = FRunStatus.IndexOfName(name);
    if (row < 0) return;
    value = FRunStatus.ValueFromIndex(row);
  }
  FWindow->UpdateStatusRow(row, name, value);
}

void TRuntimeProgress::RewriteStatusGrid(int removedRows) {
  OnGui([this, removedRows](IRuntimeProgressView& w) {
    // A positive count takes that many rows off the grid, 0 clears it; either way the remaining
    // lines are written again, since a deletion moves up those below it.
    if (removedRows > 0)
      w.ShrinkStatusGrid(removedRows);
    else
      w.ClearStatusGrid();
    const TStringList rows = RunStatus();
    for (int i = 0; i < rows.Count(); ++i) w.UpdateStatusRow(i, rows.Names(i), rows.ValueFromIndex(i));
  });
}

void TRuntimeProgress::UpdateDataCounts() {
  OnGui([this](IRuntimeProgressView& w) {
    if (!FAnalysisInfo) return;
    int taxa = -1, sites = -1, threads = -1, groups = -1;
    FAnalysisInfo->RunDataCounts(taxa, sites, threads, groups);
    w.UpdateDataCounts(taxa, sites, threads, groups);
  });
}

bool TRuntimeProgress::IsIgnoredStatus(const std::string& name, const std::string& value) {
  // Names match in any letter case, the skip value only exactly. Only updates are filtered:
  // AddRunStatusInfo still stores a new line of such a name.
  const std::string n = LowerCase(name);
  return n == "no. of seqs" || n == "no. of sites" || n == "no. of taxa" || value == "skip-status-update";
}

void TRuntimeProgress::AddRunStatusInfo(const std::string& name, const std::string& value) {
  bool exists;
  {
    std::lock_guard<std::mutex> lock(FLock);
    exists = FRunStatus.IndexOfName(name) >= 0;
    if (!exists) FRunStatus.Add(name + "=" + value);
  }
  // The lock is released by now, as it must be: UpdateRunStatusInfo takes it too.
  if (exists)
    UpdateRunStatusInfo(name, value);
  else
    OnGui([this, name](IRuntimeProgressView&) { WriteStatusRow(name); });
  UpdateDataCounts();
}

void TRuntimeProgress::UpdateRunStatusInfo(const std::string& name, const std::string& value) {
  if (IsIgnoredStatus(name, value)) return;
  bool add = false;
  {
    std::lock_guard<std::mutex> lock(FLock);
    const int i = FRunStatus.IndexOfName(name);
    if (i < 0) {
      add = true;
    } else {
      // An unchanged value posts nothing to the GUI thread.
      if (FRunStatus.ValueFromIndex(i) == value) return;
      FRunStatus.SetStrings(i, name + "=" + value);
      FThrottle.TouchAfterInterval();
    }
  }
  // The line can vanish between the two methods when another thread removes it; each then hands
  // over to the other, and the one that fits the list finishes the work.
  if (add)
    AddRunStatusInfo(name, value);
  else
    OnGui([this, name](IRuntimeProgressView&) { WriteStatusRow(name); });
}

// The flag has no effect here.
void TRuntimeProgress::SetRunStatus(const std::string& name, const std::string& value, bool) {
  UpdateRunStatusInfo(name, value);
}

void TRuntimeProgress::RemoveRunStatusInfo(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    const int i = FRunStatus.IndexOfName(name);
    if (i < 0) return;
    FRunStatus.Delete(i);
  }
  RewriteStatusGrid(0);
}

void TRuntimeProgress::RemoveRunStatusInfos(const std::vector<std::string>& names) {
  int removed = 0;
  {
    std::lock_guard<std::mutex> lock(FLock);
    for (const auto& name : names) {
      const int i = FRunStatus.IndexOfName(name);
      if (i < 0) continue;
      FRunStatus.Delete(i);
      // Counts only lines really deleted, so that the grid shrinks by the right number: of three
      // names with one absent, 2.
      ++removed;
    }
  }
  if (removed > 0) RewriteStatusGrid(removed);
}

TStringList TRuntimeProgress::RunStatus() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FRunStatus;
}

int TRuntimeProgress::Percent() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FThrottle.Percent();
}

void TRuntimeProgress::UpdatePercentProgress(int percent) {
  int shown;
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (!FThrottle.AcceptPercent(percent)) return;
    // Copied under the lock, because the posted call reads it later without one.
    shown = FThrottle.Percent();
  }
  OnGui([shown](IRuntimeProgressView& w) { w.SetGaugePosition(shown); });
  Refresh();
}

void TRuntimeProgress::SetPercentDone(int percent) {
  int shown;
  {
    std::lock_guard<std::mutex> lock(FLock);
    // Sets the value without asking AcceptPercent, so this call is never refused.
    FThrottle.SetPercent(percent);
    shown = FThrottle.Percent();
  }
  OnGui([shown](IRuntimeProgressView& w) { w.SetGaugePosition(shown); });
}

bool TRuntimeProgress::StopState() const {
  // The flag serves runs without a thread, where ConfirmStop can set nothing else. Both members
  // are read atomically, without FLock.
  if (FStopRequested.load()) return true;
  TKESTThread* t = FThread.load();
  return t && t->Terminated();
}

void TRuntimeProgress::PauseIfAsked() {
  if (TKESTThread* t = FThread.load()) t->PausePoint();
}

bool TRuntimeProgress::ProgressCheckCancel(int percent) {
  // The pause comes before the stop state is read, so a stop asked for during the pause is seen by
  // this call and not only by the next.
  PauseIfAsked();
  const bool stop = StopState();
  UpdatePercentProgress(percent);
  return stop;
}

bool TRuntimeProgress::ProgressAndStatusCheckCancel(int percent, const std::string& name,
                                                    const std::string& value) {
  PauseIfAsked();
  const bool stop = StopState();
  int shown;
  {
    std::lock_guard<std::mutex> lock(FLock);
    // The match is case-sensitive: "Thread 1" counts as untimed, "thread 1" does not.
    const bool untimed = name.find("Thread") != std::string::npos;
    // A refused update drops the status line as well, but the stop state is still returned, so
    // throttling never delays a cancel.
    if (!FThrottle.AcceptStatusPercent(percent, untimed)) return stop;
    shown = FThrottle.Percent();
    SetLine(FRunStatus, name, value);
  }
  // Gauge and row go in one posted call, so they change together.
  OnGui([this, shown, name](IRuntimeProgressView& w) {
    w.SetGaugePosition(shown);
    WriteStatusRow(name);
  });
  Refresh();
  return stop;
}

bool TRuntimeProgress::StatusCheckCancel(int percent, const std::string& status) {
  return ProgressAndStatusCheckCancel(percent, "Status", status);
}

bool TRuntimeProgress::CommandLineOutputCheckCancel(const std::string& line) {
  PauseIfAsked();
  const bool stop = StopState();
  AddCommandLineOutput(line);
  return stop;
}

TProgressCheckCancelFunc TRuntimeProgress::ProgressCheckCancelFunc() {
  // This function and the three below capture this: they must not be called after the object is
  // destroyed.
  return [this](int p) { return ProgressCheckCancel(p); };
}

TProgressAndStatusCheckCancel TRuntimeProgress::ProgressAndStatusCheckCancelFunc() {
  return [this](int p, const std::string& n, const std::string& v) {
    return ProgressAndStatusCheckCancel(p, n, v);
  };
}

TStatusCheckCancel TRuntimeProgress::StatusCheckCancelFunc() {
  return [this](int p, const std::string& s) { return StatusCheckCancel(p, s); };
}

TCommandLineOutputCheckCancel TRuntimeProgress::CommandLineOutputCheckCancelFunc() {
  return [this](const std::string& line) { return CommandLineOutputCheckCancel(line); };
}

bool TRuntimeProgress::ConfirmStop() {
  TKESTThread* t = GetThread();
  if (!t) {
    // With no thread to signal, the run learns of the stop from StopState at its next check.
    SetStopRequested(true);
    FWindow->Hide();
    FWindow->ProcessMessages();
    return true;
  }
  FWindow->SetStopEnabled(false);
  t->Suspend();
  // Each way of declining ends here: it undoes the suspension and the disabled button and clears
  // the stop request, and its false tells the caller that the run goes on.
  auto keepRunning = [&] {
    t->Resume();
    FWindow->SetStopEnabled(true);
    SetStopRequested(false);
    return false;
  };
  const int32_t reps = t->CompletedReplicates();
  // At 49 replicates only the plain abort question is asked; from 50 on the finished ones can be
  // used. Yes stops and uses them, No stops without them, and Cancel or any other answer keeps the
  // run going.
  if (reps >= 50) {
    const int answer = UI().MessageDlg(
        "Confirm",
        IntToStr(reps) + " reps completed. Use only completed reps for bootstrap tree construction?",
        mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes);
    if (answer != mrYes && answer != mrNo) return keepRunning();
    t->SetUseCompletedReplicates(answer == mrYes);
    if (answer == mrYes) {
      // The record set on this object goes before the thread's own.
      IAnalysisRunRecord* info = FAnalysisInfo ? FAnalysisInfo : t->AnalysisInfo();
      if (info) info->SetCompletedBootReps(reps);
    }
  } else if (!AskYesNo("Confirm", "Do you want to abort the process?")) {
    return keepRunning();
  }
  // Shown once the stop is confirmed: a declined question leaves the run going.
  FWindow->SetStatusBarText("Please wait while calculation threads terminate...");
  t->RequestStop();
  for (auto& panel : FPanels) panel->SetStopped(true);
  FWindow->StopProgressPanels();
  // This also empties the registry, so each object is told once.
  FCancellables.CancelAll();
  FWindow->Hide();
  return true;
}

void TRuntimeProgress::AddAnalysisOptions(const std::vector<std::string>& lines, bool expand) {
  std::vector<std::string> shown;
  {
    std::lock_guard<std::mutex> lock(FLock);
    for (const auto& line : lines) {
      // Headings such as "====Data====" have no name: kept as lines, or each would replace the last.
      const size_t eq = line.find('=');
      // The first '=' divides name and value: "a=b=c" sets a to "b=c". A line with a blank side,
      // such as "a=", is appended each time and replaces nothing.
      if (eq != std::string::npos && !Trim(line.substr(0, eq)).empty() && !Trim(line.substr(eq + 1)).empty())
        SetLine(FAnalysisOptions, line.substr(0, eq), line.substr(eq + 1));
      else
        FAnalysisOptions.Add(line);
    }
    shown = FAnalysisOptions.ToVector();
  }
  // The window gets the whole list, earlier options included, not just the new lines.
  FWindow->SetAnalysisOptions(shown);
  if (expand) FWindow->ExpandDetails();
}

TStringList TRuntimeProgress::AnalysisOptions() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FAnalysisOptions;
}

void TRuntimeProgress::CollapseDetails() {
  FWindow->CollapseDetails();
}
void TRuntimeProgress::ExpandDetails() {
  FWindow->ExpandDetails();
}

void TRuntimeProgress::Show() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FThrottle.ResetTime();
  }
  UpdateDataCounts();
  FWindow->Show();
}

void TRuntimeProgress::MakeVisible() {
  FWindow->MakeVisible();
}
void TRuntimeProgress::Hide() {
  FWindow->Hide();
}
void TRuntimeProgress::Close() {
  FWindow->Close();
}
bool TRuntimeProgress::Visible() const {
  return FWindow->Visible();
}

void TRuntimeProgress::Refresh() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    // Limits repaints to the throttle's pace; the changed values themselves were posted before.
    if (!FThrottle.RefreshDue()) return;
  }
  OnGui([](IRuntimeProgressView& w) { w.Repaint(); });
}

void TRuntimeProgress::ProcessMessages() {
  FWindow->ProcessMessages();
}
void TRuntimeProgress::SetKeepOnTop(bool on) {
  FWindow->SetKeepOnTop(on);
}
void TRuntimeProgress::SetStatusUpdateTimerEnabled(bool on) {
  FWindow->SetStatusUpdateTimerEnabled(on);
}
void TRuntimeProgress::SetStatusUpdateInterval(int ms) {
  FWindow->SetStatusUpdateInterval(ms);
}
void TRuntimeProgress::SetMarqueeMode(bool on) {
  FWindow->SetMarqueeMode(on);
}
void TRuntimeProgress::ShowCommandLinePage() {
  FWindow->ShowCommandLinePage();
}

void TRuntimeProgress::AddCommandLineOutput(const std::string& line) {
  // Posted, unlike the direct window calls around it, because CommandLineOutputCheckCancel passes
  // on lines from the run. The line is captured by value, since the posted call can outlast the
  // argument.
  OnGui([line](IRuntimeProgressView& w) { w.AddCommandLineOutput(line); });
}

void TRuntimeProgress::SetStdOutText(const std::string& text) {
  FWindow->SetStdOutText(text);
}
void TRuntimeProgress::SetRunningActivity(const std::string& text) {
  FWindow->SetRunningActivity(text);
}
void TRuntimeProgress::SetExternalProcessMode(bool on) {
  FWindow->SetExternalProcessMode(on);
}
void TRuntimeProgress::SetShowInTray(bool on) {
  FWindow->SetShowInTray(on);
}
void TRuntimeProgress::SetDialogCaption(const std::string& text) {
  FWindow->SetDialogCaption(text);
}

void TRuntimeProgress::SetDataFileName(const std::string& text) {
  FDataFileName = text;
  FWindow->SetDataFileName(text);
}

void TRuntimeProgress::SetDataTitle(const std::string& text) {
  FDataTitle = text;
  FWindow->SetDataTitle(text);
}

int TRuntimeProgress::GetWidth() const {
  return FWindow->GetWidth();
}
int TRuntimeProgress::GetHeight() const {
  return FWindow->GetHeight();
}
void TRuntimeProgress::SetWidth(int w) {
  FWindow->SetWidth(w);
}
void TRuntimeProgress::SetHeight(int h) {
  FWindow->SetHeight(h);
}

IProgressGauge* TRuntimeProgress::GetPercentGauge() {
  return FWindow->GetPercentGauge();
}

TProgressPanel* TRuntimeProgress::AddProgressPanel(const std::string& caption, int position) {
  // The panel belongs to this object. It is held by pointer, so the returned address stays valid
  // when the vector grows.
  FPanels.push_back(std::make_unique<TProgressPanel>(FWindow->AddProgressPanel(caption, position), FClock));
  return FPanels.back().get();
}

// Neither function does anything: a call to them has no effect on a progress window.
void NoteRunStatus(const std::string&, const std::string&) {}
void NoteProgressTick() {}

}  // namespace kest
