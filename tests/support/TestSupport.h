#pragma once
// Helpers shared by every test program: a recording UI, temporary folders and fixture paths.
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/RuntimeProgressView.h"
#include "core/UIServices.h"

namespace kest::test {

// What one run-time progress window was told, kept after the window is gone. Calls are logged as short
// texts ("show", "gauge 10", "row 1 Status=Running", "counts 12 300 -1 -1", "stop-enabled 0" ...).
class TRecordedProgressView {
 public:
  std::vector<std::string> Calls() const;
  bool Called(const std::string& call) const;
  std::vector<int> Gauges() const;
  // The status grid as written: name=value per row.
  std::vector<std::string> Rows() const;
  std::vector<std::string> Options() const;
  bool Visible() const;
  // Calls that did not come on the GUI thread (a window may only be touched there).
  int CallsOffGuiThread() const;
  void Clear();
  // What a click on the window's Stop button does (GUI thread, while its owner lives); false when the window
  // is gone.
  bool PressStop();

 private:
  friend class TRecordingProgressView;
  friend class TRecordingUIServices;
  mutable std::mutex FM;
  std::vector<std::string> FCalls;
  std::vector<int> FGauges;
  std::vector<std::string> FRows;
  std::vector<std::string> FOptions;
  bool FVisible = false;
  int FCallsOffGuiThread = 0;
  TRuntimeProgress* FOwner = nullptr;
};

// Records what engine code shows and answers prompts from a script (default button when the script is empty).
class TRecordingUIServices : public IUIServices {
 public:
  struct Shown {
    // "message", "error", "warning", "dialog", "question", "custom", "input", "wait", "save" (the caption
    // and the proposed file)
    std::string Kind;
    std::string Caption;
    std::string Text;
    TMsgDlgButtons Buttons;                   // of dialogs
    int HelpContext = 0;                      // of dialogs
    std::vector<std::string> ButtonCaptions;  // of questions with the caller's captions
    int DefaultResult = 0;                    // of dialogs and of questions with the caller's captions
    TMsgDlgType Type = mtCustom;              // of dialogs
  };

  void ShowMessage(const std::string& msg) override;
  void ShowErrorMessage(const std::string& msg) override;
  void ShowWarning(const std::string& msg) override;
  int MessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                 const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int helpContext = 0) override;
  int QuestionDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                  const std::vector<TQuestionButton>& buttons, int defaultResult,
                  int helpContext = 0) override;
  int CustomMessageDlg(TCustomMsgRequest& request) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  bool AskSaveFileName(const TSaveFileQuestion& question, std::string& fileName) override;
  void PleaseWaitBegin(const std::string& msg) override;
  void PleaseWaitEnd() override;
  void RunOnGuiThread(std::function<void()> call, bool wait) override;
  bool IsGuiThread() const override;
  int ProcessQueuedCalls() override;

  // Answers for the next prompts, in order: modal results for dialogs, texts for input queries.
  void QueueAnswer(int modalResult);
  void QueueInput(const std::string& text, bool ok = true);
  // The file chosen in the next save dialog; an empty name cancels it (as does an empty script).
  void QueueSaveFile(const std::string& fileName);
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

  std::unique_ptr<IRuntimeProgressView> CreateRuntimeProgressView(TRuntimeProgress& owner) override;
  // The record of the progress window created last; null when none was created since Clear.
  std::shared_ptr<TRecordedProgressView> LastProgressView() const;

 private:
  void Record(const std::string& kind, const std::string& caption, const std::string& text);
  mutable std::mutex FM;
  std::vector<Shown> FLog;
  std::deque<int> FAnswers;
  std::deque<std::pair<std::string, bool>> FInputs;
  std::deque<std::string> FSaveFiles;
  bool FCustomCheck = false;
  bool FHaveCustomCheck = false;
  int FWaitDepth = 0;
  std::shared_ptr<TRecordedProgressView> FLastProgressView;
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
// Saves over an old file that a second name (a hard link) also reaches, and returns what goes wrong as text
// ("" when nothing): a writer that empties and rewrites the old file in place changes the second name too,
// where one that replaces the file whole leaves it as it was; the folder keeps no temporary.
std::string ReplacedWhole(const std::filesystem::path& target, const std::function<void()>& save);
// A fixture of "key<TAB>value" lines below tests/data; empty lines and "#" lines are comments.
std::map<std::string, std::string> ReadTabTable(const std::string& relative);

// The pages of the help archive the program carries, named as help topics (folders written "%2F").
const std::set<std::string>& HelpArchiveTopics();

// The C library's numbers follow German conventions (a decimal comma) while it lives, when de_DE.UTF-8 is
// installed; the earlier conventions come back at its end.
class TGermanNumbers {
 public:
  TGermanNumbers();
  ~TGermanNumbers();
  TGermanNumbers(const TGermanNumbers&) = delete;
  TGermanNumbers& operator=(const TGermanNumbers&) = delete;
  bool Active() const { return FActive; }

 private:
  std::string FPrevious;
  bool FActive = false;
};

// Sets HOME and the XDG folders to a private temporary folder (called by the test mains).
void IsolateUserFolders();

// Steps that a window test program runs after IsolateUserFolders and before its application object (and so
// any thread) exists: the place to write the environment. Registered from static initialisers.
bool AddBeforeThreadsStep(void (*step)());
void RunBeforeThreadsSteps();

}  // namespace kest::test
