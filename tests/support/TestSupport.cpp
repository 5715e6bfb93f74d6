#include "support/TestSupport.h"

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kest::test {

namespace fs = std::filesystem;

void TRecordingUIServices::Record(const std::string& kind, const std::string& caption,
                                  const std::string& text) {
  std::lock_guard<std::mutex> lock(FM);
  FLog.push_back({kind, caption, text});
}

void TRecordingUIServices::ShowMessage(const std::string& msg) {
  Record("message", "", msg);
}
void TRecordingUIServices::ShowErrorMessage(const std::string& msg) {
  Record("error", "", msg);
}
void TRecordingUIServices::ShowWarning(const std::string& msg) {
  Record("warning", "", msg);
}

int TRecordingUIServices::MessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType,
                                     const TMsgDlgButtons&, TMsgDlgBtn defaultButton, int) {
  Record("dialog", caption, msg);
  std::lock_guard<std::mutex> lock(FM);
  if (FAnswers.empty()) return ModalResultOfButton(defaultButton);
  int r = FAnswers.front();
  FAnswers.pop_front();
  return r;
}

int TRecordingUIServices::CustomMessageDlg(TCustomMsgRequest& request) {
  Record("custom", request.Caption, request.Message);
  std::lock_guard<std::mutex> lock(FM);
  if (FHaveCustomCheck) request.Checked = FCustomCheck;
  if (FAnswers.empty()) return request.OptionSwitch ? mrYes : mrOk;
  int r = FAnswers.front();
  FAnswers.pop_front();
  return r;
}

bool TRecordingUIServices::InputQuery(const std::string& caption, const std::string& prompt,
                                      std::string& value) {
  Record("input", caption, prompt);
  std::lock_guard<std::mutex> lock(FM);
  if (FInputs.empty()) return false;
  auto [text, ok] = FInputs.front();
  FInputs.pop_front();
  if (ok) value = text;
  return ok;
}

void TRecordingUIServices::PleaseWaitBegin(const std::string& msg) {
  Record("wait", "", msg);
  std::lock_guard<std::mutex> lock(FM);
  ++FWaitDepth;
}
void TRecordingUIServices::PleaseWaitEnd() {
  std::lock_guard<std::mutex> lock(FM);
  if (FWaitDepth > 0) --FWaitDepth;
}

void TRecordingUIServices::RunOnGuiThread(std::function<void()> call, bool wait) {
  FQueue.Run(std::move(call), wait);
}
bool TRecordingUIServices::IsGuiThread() const {
  return FQueue.IsGuiThread();
}
int TRecordingUIServices::ProcessQueuedCalls() {
  return FQueue.ProcessPending();
}

void TRecordingUIServices::QueueAnswer(int modalResult) {
  std::lock_guard<std::mutex> lock(FM);
  FAnswers.push_back(modalResult);
}
void TRecordingUIServices::QueueInput(const std::string& text, bool ok) {
  std::lock_guard<std::mutex> lock(FM);
  FInputs.emplace_back(text, ok);
}

std::vector<TRecordingUIServices::Shown> TRecordingUIServices::Log() const {
  std::lock_guard<std::mutex> lock(FM);
  return FLog;
}

void TRecordingUIServices::Clear() {
  std::lock_guard<std::mutex> lock(FM);
  FLog.clear();
  FAnswers.clear();
  FInputs.clear();
  FHaveCustomCheck = false;
  FWaitDepth = 0;
}

std::string TRecordingUIServices::LastText() const {
  std::lock_guard<std::mutex> lock(FM);
  return FLog.empty() ? std::string() : FLog.back().Text;
}

TRecordingUIServices& RecordingUI() {
  static TRecordingUIServices ui;
  return ui;
}

namespace {
fs::path& Root() {
  static fs::path root;
  return root;
}
}  // namespace

void IsolateUserFolders() {
  std::string templ = (fs::temp_directory_path() / "kest-test-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  Root() = templ;
  fs::create_directories(Root() / "home");
  setenv("HOME", (Root() / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (Root() / "home/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (Root() / "home/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (Root() / "home/.cache").c_str(), 1);
  setenv("TMPDIR", Root().c_str(), 1);
  std::atexit([] {
    std::error_code ec;
    if (!Root().empty() && !std::getenv("KEST_KEEP_TEST_FILES")) fs::remove_all(Root(), ec);
  });
}

fs::path MakeTempDir(const std::string& hint) {
  static std::atomic<int> counter{0};
  fs::path p = Root() / "tmp" / (hint + "-" + std::to_string(counter++));
  fs::create_directories(p);
  return p;
}

fs::path DataPath(const std::string& relative) {
  return fs::path(KEST_TEST_DATA_DIR) / relative;
}

std::string ReadFileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFileBytes(const fs::path& p, const std::string& bytes) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

}  // namespace kest::test
