/*
 * Answers dialogs without any window and carries calls from worker threads to the GUI thread. UI()
 * hands out the installed services or, while none are installed, one headless object. That object
 * sends its calls through a TGuiCallQueue, where a worker's call lies until the GUI thread drains
 * the queue with ProcessPending or ProcessUntil. A worker that waits therefore stays blocked for
 * as long as nobody drains it.
 */
#include "core/UIServices.h"

#include "core/PleaseWait.h"
#include "core/RuntimeProgressView.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace kest {

int ModalResultOfButton(TMsgDlgBtn b) {
  switch (b) {
    case mbYes:
      return mrYes;
    case mbNo:
      return mrNo;
    case mbOK:
      return mrOk;
    case mbCancel:
      return mrCancel;
    case mbAbort:
      return mrAbort;
    case mbRetry:
      return mrRetry;
    case mbIgnore:
      return mrIgnore;
    case mbAll:
      return mrAll;
    case mbNoToAll:
      return mrNoToAll;
    case mbYesToAll:
      return mrYesToAll;
    case mbHelp:
      return mrHelp;
    case mbClose:
      return mrClose;
  }
  return mrNone;
}

int IUIServices::QuestionDlg(const std::string& caption, const std::string& msg, TMsgDlgType,
                             const std::vector<TQuestionButton>&, int defaultResult, int) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), msg.c_str());
  // The buttons are not looked at, so the caller must pass a result that it can handle itself.
  return defaultResult;
}

bool IUIServices::AskSaveFileName(const TSaveFileQuestion& question, std::string&) {
  std::fprintf(stderr, "%s: no dialog to choose %s\n", question.Caption.c_str(), question.FileName.c_str());
  return false;
}

bool AskSaveFile(const TSaveFileQuestion& question, std::string& fileName) {
  // A copy, because a refused name becomes the next proposal while the caller's question stays as
  // it was.
  TSaveFileQuestion q = question;
  for (;;) {
    std::string chosen;
    if (!UI().AskSaveFileName(q, chosen) || chosen.empty()) return false;
    std::error_code ec;
    // The error_code form does not throw; a check that fails counts as "not there".
    if (!std::filesystem::exists(chosen, ec)) {
      fileName = chosen;
      return true;
    }
    const int answer = UI().MessageDlg("", "The specified file already exists. Shall we overwrite it?",
                                       mtWarning, {mbYes, mbNo, mbCancel}, mbNo);
    if (answer == mrYes) {
      fileName = chosen;
      return true;
    }
    // Only No asks again. Cancel, or a box closed some other way, gives up and leaves fileName
    // untouched.
    if (answer != mrNo) return false;
    q.FileName = chosen;
  }
}

std::unique_ptr<IRuntimeProgressView> IUIServices::CreateRuntimeProgressView(TRuntimeProgress&) {
  return std::make_unique<TNullRuntimeProgressView>();
}

std::unique_ptr<IPleaseWaitView> IUIServices::CreatePleaseWaitView() {
  return nullptr;
}

struct TGuiCallQueue::Impl {
  struct Item {
    std::function<void()> Call;
    // Shared by the item and the worker in Run, since either may let go first: a worker that does
    // not wait returns before its call has run.
    std::shared_ptr<std::atomic<bool>> Done;
  };
  // Guarded by M like the items, because AdoptCurrentThread may change it while workers ask.
  std::thread::id Gui = std::this_thread::get_id();
  std::mutex M;
  std::condition_variable Posted;
  std::condition_variable Finished;
  std::deque<Item> Items;
};

// Constructor and destructor stand after Impl because unique_ptr can delete only a complete type.
TGuiCallQueue::TGuiCallQueue() : FImpl(std::make_unique<Impl>()) {}
TGuiCallQueue::~TGuiCallQueue() = default;

void TGuiCallQueue::AdoptCurrentThread() {
  std::lock_guard<std::mutex> lock(FImpl->M);
  FImpl->Gui = std::this_thread::get_id();
}

bool TGuiCallQueue::IsGuiThread() const {
  std::lock_guard<std::mutex> lock(FImpl->M);
  return std::this_thread::get_id() == FImpl->Gui;
}

void TGuiCallQueue::Run(std::function<void()> call, bool wait) {
  // Queuing here would block the very thread that has to drain the queue. The test comes before
  // the lock below, as IsGuiThread takes M itself and a std::mutex cannot be locked twice by one
  // thread.
  if (IsGuiThread()) {
    call();
    return;
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::unique_lock<std::mutex> lock(FImpl->M);
  FImpl->Items.push_back({std::move(call), done});
  FImpl->Posted.notify_all();
  // Finished wakes every waiting worker after each call, so each one looks at its own flag. The
  // wait gives M up, which lets the GUI thread fetch the item.
  if (wait) FImpl->Finished.wait(lock, [&] { return done->load(); });
}

int TGuiCallQueue::ProcessPending() {
  int n = 0;
  for (;;) {
    Impl::Item item;
    {
      // M is held only while an item is taken out; the call runs without it, so it may use the
      // queue and workers can go on posting.
      std::lock_guard<std::mutex> lock(FImpl->M);
      if (FImpl->Items.empty()) break;
      item = std::move(FImpl->Items.front());
      FImpl->Items.pop_front();
    }
    // A waiting worker is released even when the call throws; the exception goes on to the caller.
    struct Release {
      Impl& I;
      std::shared_ptr<std::atomic<bool>> Done;
      ~Release() {
        {
          // Set under M: otherwise a worker could find the flag false, miss the notification and
          // then sleep for good.
          std::lock_guard<std::mutex> lock(I.M);
          Done->store(true);
        }
        I.Finished.notify_all();
      }
    } release{*FImpl, item.Done};
    ++n;
    item.Call();
  }
  return n;
}

bool TGuiCallQueue::ProcessUntil(const std::function<bool()>& done, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    ProcessPending();
    if (done()) return true;
    std::unique_lock<std::mutex> lock(FImpl->M);
    // Reached after at least one round of calls, even with a timeout of 0. This last check runs
    // with M held, so the predicate must not call into the queue.
    if (std::chrono::steady_clock::now() >= deadline) return done();
    // At most 5 ms at a time, because the predicate may come true without a call being posted.
    FImpl->Posted.wait_for(lock, std::chrono::milliseconds(5), [&] { return !FImpl->Items.empty(); });
  }
}

void THeadlessUIServices::ShowMessage(const std::string& msg) {
  std::fprintf(stderr, "%s\n", msg.c_str());
}
void THeadlessUIServices::ShowErrorMessage(const std::string& msg) {
  std::fprintf(stderr, "error: %s\n", msg.c_str());
}
void THeadlessUIServices::ShowWarning(const std::string& msg) {
  std::fprintf(stderr, "warning: %s\n", msg.c_str());
}

int THeadlessUIServices::MessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType,
                                    const TMsgDlgButtons&, TMsgDlgBtn defaultButton, int) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), msg.c_str());
  return ModalResultOfButton(defaultButton);
}

int THeadlessUIServices::CustomMessageDlg(TCustomMsgRequest& request) {
  std::fprintf(stderr, "%s: %s\n", request.Caption.c_str(), request.Message.c_str());
  // The result of the confirming button in either mode; the check box stays as the caller set it.
  return request.OptionSwitch ? mrYes : mrOk;
}

bool THeadlessUIServices::InputQuery(const std::string&, const std::string&, std::string&) {
  return false;
}
void THeadlessUIServices::PleaseWaitBegin(const std::string&) {}
void THeadlessUIServices::PleaseWaitEnd() {}
void THeadlessUIServices::RunOnGuiThread(std::function<void()> call, bool wait) {
  FQueue.Run(std::move(call), wait);
}
bool THeadlessUIServices::IsGuiThread() const {
  return FQueue.IsGuiThread();
}
int THeadlessUIServices::ProcessQueuedCalls() {
  return FQueue.ProcessPending();
}

namespace {
// Built on first use, and the thread that gets here first becomes the GUI thread of its queue.
THeadlessUIServices& Headless() {
  static THeadlessUIServices headless;
  return headless;
}
std::atomic<IUIServices*> gServices{nullptr};
}  // namespace

IUIServices& UI() {
  IUIServices* s = gServices.load();
  return s ? *s : Headless();
}

IUIServices* SetUIServices(IUIServices* services) {
  // Returns null if the headless default was in use, so handing the result back later restores the
  // earlier state.
  return gServices.exchange(services);
}

}  // namespace kest
