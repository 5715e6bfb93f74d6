#pragma once
// Helpers shared by every test program: a recording UI, temporary folders and fixture paths.
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/UIServices.h"

namespace kest::test {

// Records what engine code shows and answers prompts from a script (default button when the script is empty).
class TRecordingUIServices : public IUIServices {
 public:
  struct Shown {
    std::string Kind;  // "message", "error", "warning", "dialog", "custom", "input", "wait"
    std::string Caption;
    std::string Text;
  };

  void ShowMessage(const std::string& msg) override;
  void ShowErrorMessage(const std::string& msg) override;
  void ShowWarning(const std::string& msg) override;
  int MessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                 const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int helpContext = 0) override;
  int CustomMessageDlg(TCustomMsgRequest& request) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  void PleaseWaitBegin(const std::string& msg) override;
  void PleaseWaitEnd() override;
  void RunOnGuiThread(std::function<void()> call, bool wait) override;
  bool IsGuiThread() const override;
  int ProcessQueuedCalls() override;

  // Answers for the next prompts, in order: modal results for dialogs, texts for input queries.
  void QueueAnswer(int modalResult);
  void QueueInput(const std::string& text, bool ok = true);
  // Sets the check-box state that the next custom dialogs report back.
  void SetCustomCheckResult(bool checked) {
    FCustomCheck = checked;
    FHaveCustomCheck = true;
  }

  std::vector<Shown> Log() const;
  void Clear();
  int PleaseWaitDepth() const { return FWaitDepth; }
  TGuiCallQueue& Queue() { return FQueue; }
  // The last text shown, of any kind; empty when nothing was shown.
  std::string LastText() const;

 private:
  void Record(const std::string& kind, const std::string& caption, const std::string& text);
  mutable std::mutex FM;
  std::vector<Shown> FLog;
  std::deque<int> FAnswers;
  std::deque<std::pair<std::string, bool>> FInputs;
  bool FCustomCheck = false;
  bool FHaveCustomCheck = false;
  int FWaitDepth = 0;
  TGuiCallQueue FQueue;
};

// The recording services installed by the test main.
TRecordingUIServices& RecordingUI();

// A fresh empty folder below the test program's private temporary folder.
std::filesystem::path MakeTempDir(const std::string& hint = "t");
// A fixture below tests/data.
std::filesystem::path DataPath(const std::string& relative);
std::string ReadFileBytes(const std::filesystem::path& p);
void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes);

// Sets HOME and the XDG folders to a private temporary folder (called by the test mains).
void IsolateUserFolders();

}  // namespace kest::test
