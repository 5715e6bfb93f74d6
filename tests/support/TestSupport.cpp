/*
 * Stands in for the user interface while tests run, and gives them private folders and file
 * helpers. Prompts from the code under test are logged and answered from queues that a test fills
 * beforehand; an empty queue gives the default answer or a cancel. A progress window writes into a
 * record shared with the services, so a test can read the record after the window is gone. One
 * mutex guards the services' log and queues, another guards each progress record.
 * IsolateUserFolders has to run before MakeTempDir, since both build on the same root path.
 */
#include "support/TestSupport.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/HelpFiles.h"
#include "core/PrivateFolder.h"
#include "core/RuntimeProgress.h"
#include "core/ZipArchive.h"

namespace kest::test {

namespace fs = std::filesystem;

// With a null locale setlocale only reports the current one. The name is copied into a string
// because a later setlocale call may overwrite the returned buffer.
TGermanNumbers::TGermanNumbers() : FPrevious(std::setlocale(LC_NUMERIC, nullptr)) {
  // When the locale is not installed, setlocale returns null and changes nothing, so FActive stays
  // false and a test can skip its checks. The decimal point is checked as well, since the name
  // alone does not prove a comma.
  FActive = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr &&
            std::string(std::localeconv()->decimal_point) == ",";
}

// The locale belongs to the whole process, so two of these objects must end in reverse order of
// their creation to bring back the first setting.
TGermanNumbers::~TGermanNumbers() {
  std::setlocale(LC_NUMERIC, FPrevious.c_str());
}

void TRecordingUIServices::Record(const std::string& kind, const std::string& caption,
                                  const std::string& text) {
  std::lock_guard<std::mutex> lock(FM);
  FLog.push_back({kind, caption, text, {}, 0});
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

int TRecordingUIServices::MessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                                     const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton,
                                     int helpContext) {
  // Filled in here and not through Record, because a dialog also keeps its buttons, help context,
  // default result and type. Record would also lock FM, which is not recursive.
  std::lock_guard<std::mutex> lock(FM);
  FLog.push_back(
      {"dialog", caption, msg, buttons, helpContext, {}, ModalResultOfButton(defaultButton), type});
  // MessageDlg, QuestionDlg and CustomMessageDlg draw on the same queue, so answers must be queued
  // in the order the prompts appear, whatever their kind.
  if (FAnswers.empty()) return ModalResultOfButton(defaultButton);
  int r = FAnswers.front();
  FAnswers.pop_front();
  return r;
}

int TRecordingUIServices::QuestionDlg(const std::string& caption, const std::string& msg, TMsgDlgType,
                                      const std::vector<TQuestionButton>& buttons, int defaultResult,
                                      int helpContext) {
  std::lock_guard<std::mutex> lock(FM);
  Shown shown{"question", caption, msg, {}, helpContext, {}, defaultResult};
  // Only the captions are kept; the result a button stands for is not logged, so a test queues
  // that result itself.
  for (const auto& b : buttons) shown.ButtonCaptions.push_back(b.Caption);
  FLog.push_back(std::move(shown));
  if (FAnswers.empty()) return defaultResult;
  int r = FAnswers.front();
  FAnswers.pop_front();
  return r;
}

int TRecordingUIServices::CustomMessageDlg(TCustomMsgRequest& request) {
  // Record takes and releases FM by itself, so it must come before the lock below; the other way
  // round the thread would lock a mutex it already holds.
  Record("custom", request.Caption, request.Message);
  std::lock_guard<std::mutex> lock(FM);
  // The scripted check state is not used up by one dialog: it applies to each later custom dialog
  // until Clear.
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
  // No queued input counts as a cancelled prompt, and the caller's value stays as it was.
  if (FInputs.empty()) return false;
  auto [text, ok] = FInputs.front();
  FInputs.pop_front();
  // A queued text with ok false is used up but not handed over, as when a user types and then
  // cancels.
  if (ok) value = text;
  return ok;
}

bool TRecordingUIServices::AskSaveFileName(const TSaveFileQuestion& question, std::string& fileName) {
  Record("save", question.Caption, question.FileName);
  std::lock_guard<std::mutex> lock(FM);
  if (FSaveFiles.empty()) return false;
  // The name is assigned even when it is empty, so a cancel taken from the queue also empties the
  // caller's fileName, while an empty queue leaves it alone.
  fileName = FSaveFiles.front();
  FSaveFiles.pop_front();
  return !fileName.empty();
}

void TRecordingUIServices::PleaseWaitBegin(const std::string& msg) {
  Record("wait", "", msg);
  std::lock_guard<std::mutex> lock(FM);
  ++FWaitDepth;
}
void TRecordingUIServices::PleaseWaitEnd() {
  std::lock_guard<std::mutex> lock(FM);
  // An end without a begin is ignored, so the depth never drops below zero.
  if (FWaitDepth > 0) --FWaitDepth;
}

void TRecordingUIServices::RunOnGuiThread(std::function<void()> call, bool wait) {
  // FM is not held here: the call may show a message, which locks FM to log it.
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

void TRecordingUIServices::QueueSaveFile(const std::string& fileName) {
  std::lock_guard<std::mutex> lock(FM);
  FSaveFiles.push_back(fileName);
}

std::vector<TRecordingUIServices::Shown> TRecordingUIServices::Log() const {
  std::lock_guard<std::mutex> lock(FM);
  return FLog;
}

// Resets the script and the log between tests. Calls waiting in FQueue are not dropped, and a
// progress record that a test still holds lives on through its shared pointer.
void TRecordingUIServices::Clear() {
  std::lock_guard<std::mutex> lock(FM);
  FLog.clear();
  FAnswers.clear();
  FInputs.clear();
  FSaveFiles.clear();
  FHaveCustomCheck = false;
  FWaitDepth = 0;
  FLastProgressView.reset();
}

std::string TRecordingUIServices::LastText() const {
  std::lock_guard<std::mutex> lock(FM);
  return FLog.empty() ? std::string() : FLog.back().Text;
}

std::vector<std::string> TRecordedProgressView::Calls() const {
  std::lock_guard<std::mutex> lock(FM);
  return FCalls;
}

bool TRecordedProgressView::Called(const std::string& call) const {
  std::lock_guard<std::mutex> lock(FM);
  return std::find(FCalls.begin(), FCalls.end(), call) != FCalls.end();
}

std::vector<int> TRecordedProgressView::Gauges() const {
  std::lock_guard<std::mutex> lock(FM);
  return FGauges;
}

std::vector<std::string> TRecordedProgressView::Rows() const {
  std::lock_guard<std::mutex> lock(FM);
  return FRows;
}

std::vector<std::string> TRecordedProgressView::Options() const {
  std::lock_guard<std::mutex> lock(FM);
  return FOptions;
}

int TRecordedProgressView::CallsOffGuiThread() const {
  std::lock_guard<std::mutex> lock(FM);
  return FCallsOffGuiThread;
}

bool TRecordedProgressView::Visible() const {
  std::lock_guard<std::mutex> lock(FM);
  return FVisible;
}

// Forgets the calls and gauge values only; rows, options, visibility and the count of calls off
// the GUI thread carry on.
void TRecordedProgressView::Clear() {
  std::lock_guard<std::mutex> lock(FM);
  FCalls.clear();
  FGauges.clear();
}

bool TRecordedProgressView::PressStop() {
  TRuntimeProgress* owner = nullptr;
  {
    // The owner is copied under the lock, which is released before ConfirmStop. Any call to the
    // window made from there locks FM again and would otherwise deadlock.
    std::lock_guard<std::mutex> lock(FM);
    owner = FOwner;
  }
  return owner && owner->ConfirmStop();
}

// The recording window: logs every call into its shared record.
class TRecordingProgressView : public IRuntimeProgressView {
 public:
  explicit TRecordingProgressView(std::shared_ptr<TRecordedProgressView> r) : R(std::move(r)) {}
  // Cutting the link to the owner makes PressStop return false from now on, so the record, which
  // may outlive the window, keeps no dangling pointer.
  ~TRecordingProgressView() override {
    std::lock_guard<std::mutex> lock(R->FM);
    R->FOwner = nullptr;
  }

  void Show() override { Visible(true, "show"); }
  void MakeVisible() override { Visible(true, "make-visible"); }
  void Hide() override { Visible(false, "hide"); }
  void Close() override { Visible(false, "close"); }
  // A query is neither logged nor counted as a call off the GUI thread, which is why it locks
  // directly and not through Locked.
  bool Visible() const override {
    std::lock_guard<std::mutex> lock(R->FM);
    return R->FVisible;
  }
  void Repaint() override { Log("repaint"); }
  void ProcessMessages() override { Log("process-messages"); }
  void SetGaugePosition(int percent) override {
    auto lock = Locked();
    R->FGauges.push_back(percent);
    R->FCalls.push_back("gauge " + std::to_string(percent));
  }
  void UpdateStatusRow(int row, const std::string& name, const std::string& value) override {
    auto lock = Locked();
    // The grid grows to reach the row: writing row 3 of an empty grid gives four rows, the first
    // three empty.
    if (row >= static_cast<int>(R->FRows.size())) R->FRows.resize(row + 1);
    R->FRows[row] = name + "=" + value;
    R->FCalls.push_back("row " + std::to_string(row) + " " + name + "=" + value);
  }
  void ClearStatusGrid() override {
    auto lock = Locked();
    R->FRows.clear();
    R->FCalls.push_back("clear-status");
  }
  void ShrinkStatusGrid(int rows) override {
    auto lock = Locked();
    // The argument is the number of rows to drop from the end, not the number to keep: 5 rows
    // shrunk by 2 leave 3, and shrunk by 9 leave none.
    R->FRows.resize(std::max(0, static_cast<int>(R->FRows.size()) - rows));
    R->FCalls.push_back("shrink-status " + std::to_string(rows));
  }
  void SetAnalysisOptions(const std::vector<std::string>& lines) override {
    auto lock = Locked();
    R->FOptions = lines;
    R->FCalls.push_back("options " + std::to_string(lines.size()));
  }
  void CollapseDetails() override { Log("collapse"); }
  void ExpandDetails() override { Log("expand"); }
  void UpdateDataCounts(int taxa, int sites, int threads, int groups) override {
    Log("counts " + std::to_string(taxa) + " " + std::to_string(sites) + " " + std::to_string(threads) + " " +
        std::to_string(groups));
  }
  void SetKeepOnTop(bool on) override { Log("keep-on-top " + std::to_string(on)); }
  void SetStatusUpdateTimerEnabled(bool on) override { Log("status-timer " + std::to_string(on)); }
  void SetStatusUpdateInterval(int ms) override { Log("status-interval " + std::to_string(ms)); }
  void SetMarqueeMode(bool on) override { Log("marquee " + std::to_string(on)); }
  void ShowCommandLinePage() override { Log("command-line-page"); }
  void AddCommandLineOutput(const std::string& line) override { Log("output " + line); }
  void SetStdOutText(const std::string& text) override { Log("stdout-label " + text); }
  void SetRunningActivity(const std::string& text) override { Log("activity " + text); }
  void SetExternalProcessMode(bool on) override { Log("external " + std::to_string(on)); }
  void SetShowInTray(bool on) override { Log("tray " + std::to_string(on)); }
  void SetDialogCaption(const std::string& text) override { Log("caption " + text); }
  void SetDataFileName(const std::string& text) override { Log("data-file " + text); }
  void SetDataTitle(const std::string& text) override { Log("data-title " + text); }
  // The size is constant: SetWidth and SetHeight are logged but do not change what these two
  // return.
  int GetWidth() const override { return 410; }
  int GetHeight() const override { return 413; }
  void SetWidth(int w) override { Log("width " + std::to_string(w)); }
  void SetHeight(int h) override { Log("height " + std::to_string(h)); }
  void SetStatusBarText(const std::string& text) override { Log("status-bar " + text); }
  void SetStopEnabled(bool on) override { Log("stop-enabled " + std::to_string(on)); }
  void StopProgressPanels() override { Log("panels-stopped"); }

 private:
  // Locks the record and counts a call from a wrong thread. The caller has to keep the returned
  // lock in a variable, since a discarded one unlocks at once.
  std::unique_lock<std::mutex> Locked() {
    std::unique_lock<std::mutex> lock(R->FM);
    if (!UI().IsGuiThread()) ++R->FCallsOffGuiThread;
    return lock;
  }
  void Log(const std::string& call) {
    auto lock = Locked();
    R->FCalls.push_back(call);
  }
  void Visible(bool on, const std::string& call) {
    // Flag and log entry change under one lock, so a reader on another thread sees no state
    // between them.
    auto lock = Locked();
    R->FVisible = on;
    R->FCalls.push_back(call);
  }
  std::shared_ptr<TRecordedProgressView> R;
};

std::unique_ptr<IRuntimeProgressView> TRecordingUIServices::CreateRuntimeProgressView(
    TRuntimeProgress& owner) {
  auto record = std::make_shared<TRecordedProgressView>();
  // Set before the record is shared with anyone, so its own mutex is not needed yet.
  record->FOwner = &owner;
  {
    std::lock_guard<std::mutex> lock(FM);
    FLastProgressView = record;
  }
  return std::make_unique<TRecordingProgressView>(record);
}

std::shared_ptr<TRecordedProgressView> TRecordingUIServices::LastProgressView() const {
  std::lock_guard<std::mutex> lock(FM);
  return FLastProgressView;
}

TRecordingUIServices& RecordingUI() {
  static TRecordingUIServices ui;
  return ui;
}

namespace {
// Empty until IsolateUserFolders sets it; before that, MakeTempDir would create folders relative
// to the working directory.
fs::path& Root() {
  static fs::path root;
  return root;
}
}  // namespace

namespace {
// A static inside a function is built on first use, so a static initialiser in any source file can
// register a step, whatever order the files are initialised in.
std::vector<void (*)()>& BeforeThreadsSteps() {
  static std::vector<void (*)()> steps;
  return steps;
}
}  // namespace

// The result is constant and exists so that a namespace-scope variable can be initialised with the
// call, which registers the step before main.
bool AddBeforeThreadsStep(void (*step)()) {
  BeforeThreadsSteps().push_back(step);
  return true;
}

void RunBeforeThreadsSteps() {
  // Steps run in the order they were registered; between source files that order is not fixed, so
  // a step must not rely on one from another file.
  for (auto* step : BeforeThreadsSteps()) step();
}

void IsolateUserFolders() {
  // Worked out before TMPDIR is changed below, so the new folder lies in the system's or caller's
  // temporary folder. mkdtemp writes the final name over the X characters, hence the writable
  // buffer.
  std::string templ = (fs::temp_directory_path() / "kest-test-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  Root() = templ;
  fs::create_directories(Root() / "home");
  setenv("HOME", (Root() / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (Root() / "home/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (Root() / "home/.local/share").c_str(), 1);
  // Sockets and other runtime files of the program under test stay apart from a running program's.
  fs::create_directories(Root() / "run");
  // The runtime folder has to be accessible to its owner alone, and create_directories leaves the
  // group and other bits to the umask.
  fs::permissions(Root() / "run", fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", (Root() / "run").c_str(), 1);
  setenv("XDG_CACHE_HOME", (Root() / "home/.cache").c_str(), 1);
  setenv("TMPDIR", Root().c_str(), 1);
  // Root() was first used above, so its static path is destroyed after this handler has run. The
  // error_code overload keeps a failed removal from throwing during exit. KEST_KEEP_TEST_FILES
  // keeps the folder when set to any value.
  std::atexit([] {
    std::error_code ec;
    if (!Root().empty() && !std::getenv("KEST_KEEP_TEST_FILES")) fs::remove_all(Root(), ec);
  });
}

fs::path MakeTempDir(const std::string& hint) {
  static std::atomic<int> counter{0};
  // The counter runs across all hints, so a repeated hint still gets a new folder: "export-0",
  // then "export-1". Being atomic, it also serves several threads.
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

std::string ReplacedWhole(const fs::path& target, const std::function<void()>& save) {
  // The saved content must differ from this text, since an unchanged target is taken to mean that
  // nothing was saved.
  const std::string old = "the old file, whole\n";
  WriteFileBytes(target, old);
  const fs::path link = target.string() + ".second-name";
  // create_hard_link fails when the name exists, so one left from an earlier call goes first.
  fs::remove(link);
  fs::create_hard_link(target, link);
  save();
  std::string fault;
  // The link still reaches the old file's data. A rename over the target leaves that data alone,
  // while truncating and writing the target changes it here too.
  if (ReadFileBytes(link) != old) fault += "the old file was rewritten in place; ";
  if (!fs::exists(target) || ReadFileBytes(target) == old) fault += "the new file is not there; ";
  // Leftovers are recognised by name: for the target "lines", a file "lines.tmp" is reported, but
  // one whose name does not contain "lines" is not. The target needs a parent folder in its path.
  for (const auto& e : fs::directory_iterator(target.parent_path()))
    if (e.path() != target && e.path() != link &&
        e.path().filename().string().find(target.filename().string()) != std::string::npos)
      fault += "left " + e.path().filename().string() + "; ";
  fs::remove(link);
  return fault;
}

std::map<std::string, std::string> ReadTabTable(const std::string& relative) {
  std::istringstream in(ReadFileBytes(DataPath(relative)));
  std::map<std::string, std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    // Only the first tab separates: "a<TAB>b<TAB>c" maps "a" to "b<TAB>c". A line without a tab
    // becomes a key with an empty value, and a repeated key keeps its last value.
    out[line.substr(0, tab)] = tab == std::string::npos ? std::string() : line.substr(tab + 1);
  }
  return out;
}

const std::set<std::string>& HelpArchiveTopics() {
  // The archive is read once, on the first call. If that throws, the static stays uninitialised
  // and the next call tries again.
  static const std::set<std::string> topics = [] {
    std::set<std::string> all;
    TZipReader zip;
    zip.Open(GetPrivateFile(kHelpArchiveFile, true));
    for (std::string entry : zip.EntryNames()) {
      // Turns "a/b/c" into "a%2Fb%2Fc". The replacement holds no slash, so each round removes one
      // and the loop ends.
      for (std::size_t at; (at = entry.find('/')) != std::string::npos;) entry.replace(at, 1, "%2F");
      all.insert(entry);
    }
    return all;
  }();
  return topics;
}

}  // namespace kest::test
