/*
 * Exercises the process-wide ActiveData() object: the questions it asks before data are reused,
 * saved or closed, the way a file name is routed to a window or to the data opener, and what
 * closing the data frees and stops. The fixture replaces its surroundings with fakes: a host that
 * answers the open dialog and holds back posted calls, an opener that installs a tracked object,
 * and a recorder that plays queued answers and logs the messages. Because this state outlives a
 * single test, SetUp and TearDown reset it, and the table tests run both again for each row.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "core/AppFlags.h"
#include "core/KESTThread.h"
#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "core/StringList.h"
#include "shell/ActiveData.h"
#include "shell/GlobalPreferences.h"
#include "shell/MainFormFacts.h"
#include "shell/OpenDataFile.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;

// A data set object that tells when it is freed.
struct TTracked {
  // The flag is borrowed and written by the destructor, so it must outlive the object. The
  // fixture's flags are members, and TearDown closes the data while they still exist.
  explicit TTracked(bool* freed) : Freed(freed) {}
  ~TTracked() { *Freed = true; }
  bool* Freed;
};

class TFakeHost : public IActiveDataHost {
 public:
  // The request is logged before the answer is looked at, so a cancelled dialog counts as shown
  // too. Without a ChosenFile the result is false and the request's file name stays untouched.
  bool ExecuteOpenDataDialog(TOpenDataDialogRequest& request) override {
    Dialogs.push_back(request);
    if (!ChosenFile) return false;
    request.FileName = *ChosenFile;
    return true;
  }
  // Holds the call instead of running it, so a test can look at the state after the handler has
  // returned and before the posted work starts.
  void PostCall(std::function<void()> call) override { Posted.push_back(std::move(call)); }
  void ShowInStatusBar(const std::string& text) override { StatusText = text; }
  void ApplyPrototyperDataType(int choice) override { PrototyperChoices.push_back(choice); }
  void AddRecentFile(const std::string& name) override { RecentFiles.push_back(name); }
  void RunPosted() {
    // The calls are moved to a local list first. A call that posts another one then adds to the
    // emptied Posted rather than to the vector being walked, and the new one waits for the next
    // RunPosted.
    auto calls = std::move(Posted);
    Posted.clear();
    for (auto& c : calls) c();
  }

  std::optional<std::string> ChosenFile;
  std::vector<TOpenDataDialogRequest> Dialogs;
  std::vector<std::function<void()>> Posted;
  std::vector<int> PrototyperChoices;
  std::vector<std::string> RecentFiles;
  std::string StatusText;
};

// Every test starts with no data, analyze mode, the default preferences and a recording opener.
class ActiveDataTest : public ::testing::Test {
 public:
  // Also called by hand from the table tests, where it must follow a TearDown. OldFreed is not
  // reset here; OpenOldData does that.
  void SetUp() override {
    RecordingUI().Clear();
    Host = TFakeHost();
    Opened.clear();
    OpenedWithExplorer.clear();
    Saves.clear();
    SaveSucceeds = true;
    SetIsPrototyperMode(false);
    SetSessionTestMode(false);
    ActiveData().CloseActiveData();
    ActiveData().OpenFolderCaption.clear();
    ActiveData().SetHost(&Host);
    ClosePreferences();
    PreferencesMenu().Clear();
    Dir = test::MakeTempDir("active");
    // A fresh copy of the settings in a new folder keeps an answer remembered by one test or table
    // row from silencing the question in the next.
    ExtractResourceFile("Settings.ini", (Dir / "Settings.ini").string(), true);
    LoadPreferences((Dir / "Settings.ini").string());
    // The opener in place before is kept for TearDown. Two SetUp calls without a TearDown between
    // them would store this fixture's own lambda here, and the outer opener would be lost.
    PreviousOpener =
        SetDataFileOpener([this](const std::string& name, bool showExplorer, const TDataFileInfoEvent&) {
          Opened.push_back(name);
          OpenedWithExplorer.push_back(showExplorer);
          // The refusal comes before anything is closed, which lets a row check that old data
          // survive a failed read. The attempt is already recorded in Opened by then.
          if (name.find("damaged") != std::string::npos) return false;
          // A real opener reads everything first, then replaces the previous data.
          ActiveData().CloseActiveData();
          ActiveData().SetObject(adoSeqData, MakeActiveDataObject(std::make_unique<TTracked>(&NewFreed)));
          ActiveData().SetActiveDataInfo(name, "New data", "", snNucleotide);
          return true;
        });
  }
  void TearDown() override {
    SetDataFileOpener(PreviousOpener);
    // Closing here makes the tracked objects write their flags while the fixture that holds those
    // flags is still alive.
    ActiveData().CloseActiveData();
    // Host is a member of the fixture, so the global object must let go of its address before the
    // fixture is destroyed.
    ActiveData().SetHost(nullptr);
    SetIsPrototyperMode(false);
    SetSessionTestMode(false);
    ClosePreferences();
    PreferencesMenu().Clear();
  }

  // Puts a tracked object in the sequence role and then describes it. The order matters, since the
  // facts are not taken while there is no data set, as FactsAndCodeTable checks.
  void OpenOldData(const std::string& name = "/data/old.kst") {
    ActiveData().SetObject(adoSeqData, MakeActiveDataObject(std::make_unique<TTracked>(&OldFreed)));
    ActiveData().SetActiveDataInfo(name, "Old data", "about", snNucleotide);
    // Cleared last, because an earlier object sharing this flag may have set it to true, for
    // example when the preceding table row was torn down. From here on, true means that these data
    // were freed.
    OldFreed = false;
  }
  // Installs the two hooks behind the save question. Saves gets one entry per attempt, also for a
  // failing one, and SaveSucceeds is read when the save runs, so a test may change it after this
  // call.
  void SetChanges(bool subset, bool view) {
    ActiveData().Hooks.ExplorerChanges = [subset, view] { return TDataExplorerChanges{subset, view}; };
    ActiveData().Hooks.SaveSession = [this](bool throughExplorer, const std::string&) {
      Saves.push_back(throughExplorer);
      return SaveSucceeds;
    };
  }
  // OpenFileByExtension refuses names that do not exist, so a real file is needed. One byte is
  // enough, since the replaced opener and window factories do not read it.
  std::filesystem::path WriteFile(const std::string& name) {
    const auto p = Dir / name;
    test::WriteFileBytes(p, "x");
    return p;
  }
  // Gives the log as "kind: text" without the wait entries, so the expected strings start with the
  // kind, such as "custom: " or "question: ".
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& s : RecordingUI().Log())
      if (s.Kind != "wait") texts.push_back(s.Kind + ": " + s.Text);
    return texts;
  }
  // Joins both halves of a preference in one string: a checked preference with value True gives
  // "checked True". The "?" remains if the lookup does not write a value.
  std::string PrefValue(const char* key) {
    bool checked = false;
    std::string value = "?";
    GetGlobalPreference(key, checked, value);
    return (checked ? "checked " : "unchecked ") + value;
  }

  TFakeHost Host;
  std::filesystem::path Dir;
  TDataFileOpener PreviousOpener;
  std::vector<std::string> Opened;
  std::vector<bool> OpenedWithExplorer;
  std::vector<bool> Saves;
  bool SaveSucceeds = true;
  bool OldFreed = false;
  bool NewFreed = false;
};

// The question names the file without its folder: OpenOldData's /data/old.kst appears as old.kst.
const std::string kReuseQuestion = "custom: Would you like to use the currently active data (old.kst)?";
const std::string kSubsetQuestion =
    "question: Your data subset selection can be preserved by creating a session file. Would you like to "
    "create "
    "one?";
const std::string kViewQuestion =
    "question: You can preserve your data view by creating a session file. Would you like to create one?";
const std::string kKdsxQuestion =
    "question: Would you like to save your changes back to the open KDSX session file?";

// The branches of the gate of analysis commands, each with its scripted answers.
TEST_F(ActiveDataTest, ConfirmUseActiveDataBranches) {
  // One scripted run of the gate. Answers are used up in the order of the questions, and a null
  // Setup means that no data are open.
  struct TRow {
    const char* Name;
    std::function<void(ActiveDataTest&)> Setup;
    std::vector<int> Answers;
    // Left empty, the recorder's check box result is not set for the row, which suits rows that
    // expect no reuse question.
    std::optional<bool> CheckBox;
    std::optional<std::string> Chosen;  // the open dialog's answer
    bool Want;
    std::vector<std::string> WantShown;
    // Compared only when sequence data were open before the call, so in the rows without data its
    // value is not a check of OldFreed.
    bool WantOldKept;
    // One entry per expected save attempt: true for a save through the explorer, false for one
    // straight to the session file.
    std::vector<bool> WantSaves;
    std::string WantReusePref;
  };
  const std::string chosen = "/data/new.kst";
  const std::vector<TRow> rows = {
      {"no data: the open dialog, a file opened",
       nullptr,
       {},
       {},
       chosen,
       true,
       {},
       false,
       {},
       "unchecked False"},
      {"no data: the dialog cancelled", nullptr, {}, {}, {}, false, {}, false, {}, "unchecked False"},
      {"reuse answered yes, remembered",
       [](auto& t) { t.OpenOldData(); },
       {mrYes},
       true,
       {},
       true,
       {kReuseQuestion},
       true,
       {},
       "checked True"},
      {"use another, a file opened: the old data go after the read",
       [](auto& t) { t.OpenOldData(); },
       {mrNo},
       false,
       chosen,
       true,
       {kReuseQuestion},
       false,
       {},
       "unchecked False"},
      {"use another, the dialog cancelled: the old data stay and the command stops",
       [](auto& t) { t.OpenOldData(); },
       {mrNo},
       false,
       {},
       false,
       {kReuseQuestion},
       true,
       {},
       "unchecked False"},
      {"use another, a damaged file: the old data stay",
       [](auto& t) { t.OpenOldData(); },
       {mrNo},
       false,
       std::string("/data/damaged.kst"),
       false,
       {kReuseQuestion},
       true,
       {},
       "unchecked False"},
      {"remembered True: reused without a question",
       [](auto& t) {
         t.OpenOldData();
         // Both halves count: the checked flag lets the stored value replace the question. With
         // the flag off, the same value True still leads to the question, as a later row shows.
         SetGlobalPreference(kPrefRememberReuseData, true, "True");
       },
       {},
       {},
       {},
       true,
       {},
       true,
       {},
       "checked True"},
      {"remembered False: the open dialog without a question",
       [](auto& t) {
         t.OpenOldData();
         SetGlobalPreference(kPrefRememberReuseData, true, "False");
       },
       {},
       {},
       chosen,
       true,
       {},
       false,
       {},
       "checked False"},
      {"a value remembered but not checked still asks",
       [](auto& t) {
         t.OpenOldData();
         // The stored True survives because the question is answered with the box unchecked, hence
         // the expected "unchecked True" rather than "unchecked False".
         SetGlobalPreference(kPrefRememberReuseData, false, "True");
       },
       {mrYes},
       false,
       {},
       true,
       {kReuseQuestion},
       true,
       {},
       "unchecked True"},
      {"subset changed, Cancel: nothing closes and no dialog opens",
       [](auto& t) {
         t.OpenOldData();
         // The first answer, mrNo, declines reuse and leads to the subset question; the second,
         // mrCancel, stops there. A chosen file is supplied all the same, so data that were
         // replaced by mistake would show as freed.
         t.SetChanges(true, false);
       },
       {mrNo, mrCancel},
       false,
       chosen,
       false,
       {kReuseQuestion, kSubsetQuestion},
       true,
       {},
       "unchecked False"},
      {"subset changed, Save Session: saved through the explorer before the data close",
       [](auto& t) {
         t.OpenOldData();
         t.SetChanges(true, false);
       },
       {mrNo, mrYes},
       false,
       chosen,
       true,
       {kReuseQuestion, kSubsetQuestion},
       false,
       {true},
       "unchecked False"},
      {"subset changed, saving fails: the data stay",
       [](auto& t) {
         t.OpenOldData();
         t.SetChanges(true, false);
         // The attempt is still recorded, so WantSaves holds one true although the command returns
         // false and the old data stay.
         t.SaveSucceeds = false;
       },
       {mrNo, mrYes},
       false,
       chosen,
       false,
       {kReuseQuestion, kSubsetQuestion},
       true,
       {true},
       "unchecked False"},
      {"view changed, Close Without Saving",
       [](auto& t) {
         t.OpenOldData();
         // The two mrNo answers mean different things: the first declines reuse, the second
         // declines saving. The data then close with no save attempt.
         t.SetChanges(false, true);
       },
       {mrNo, mrNo},
       false,
       chosen,
       true,
       {kReuseQuestion, kViewQuestion},
       false,
       {},
       "unchecked False"},
      {"a data session with changes, Save Changes: saved straight to the file",
       [](auto& t) {
         // The extension decides the way of saving. With .kdsx the question is about the open
         // session file and the hook gets false; with .kst, mrYes to the subset question gives
         // true.
         t.OpenOldData("/data/old.kdsx");
         t.SetChanges(false, true);
       },
       {mrNo, mrYes},
       false,
       chosen,
       true,
       {"custom: Would you like to use the currently active data (old.kdsx)?", kKdsxQuestion},
       false,
       {false},
       "unchecked False"},
      {"prototyper mode without data: its placeholder data load",
       [](auto&) { SetIsPrototyperMode(true); },
       {},
       {},
       {},
       true,
       {},
       false,
       {},
       "unchecked False"},
      {"prototyper mode with data: nothing asked",
       [](auto& t) {
         SetIsPrototyperMode(true);
         t.OpenOldData();
       },
       {},
       {},
       {},
       true,
       {},
       true,
       {},
       "unchecked False"},
      {"session test: never asks",
       [](auto& t) {
         t.OpenOldData();
         SetSessionTestMode(true);
       },
       {},
       {},
       {},
       true,
       {},
       true,
       {},
       "unchecked False"},
  };
  for (const auto& row : rows) {
    // The framework has already run SetUp once, so TearDown comes first. This pairing restores the
    // outer opener before SetUp stores it again.
    TearDown();
    SetUp();
    if (row.Setup) row.Setup(*this);
    for (int a : row.Answers) RecordingUI().QueueAnswer(a);
    if (row.CheckBox) RecordingUI().SetCustomCheckResult(*row.CheckBox);
    Host.ChosenFile = row.Chosen;
    // Taken before the call, which may free the data. In rows without old data OldFreed can still
    // be true from an earlier row, so it is not compared there.
    const bool hadOld = ActiveData().HasActiveSequenceData();
    EXPECT_EQ(ActiveData().ConfirmUseActiveData(), row.Want) << row.Name;
    EXPECT_EQ(Shown(), row.WantShown) << row.Name;
    EXPECT_EQ(Saves, row.WantSaves) << row.Name;
    if (hadOld) EXPECT_EQ(!OldFreed, row.WantOldKept) << row.Name;
    // Covers the rows where a chosen file took the place of the old data or of none: the new name
    // must be active, and one dialog must have been enough.
    if (row.Want && !row.WantOldKept && row.Chosen) {
      EXPECT_EQ(ActiveData().DataFileName(), *row.Chosen) << row.Name;
      EXPECT_EQ(Host.Dialogs.size(), 1u) << row.Name;
    }
    EXPECT_EQ(PrefValue(kPrefRememberReuseData), row.WantReusePref) << row.Name;
    // A result of 0 from rfind with start 0 is a prefix test, so this picks the single row for
    // prototyper mode without data. Its placeholder data are requested once, with choice 0.
    if (std::string(row.Name).rfind("prototyper mode without", 0) == 0)
      EXPECT_EQ(Host.PrototyperChoices, std::vector<int>{0});
  }
}

// True means that the command may go on, whether the data were kept or closed. False comes from
// Cancel and from prototyper mode without data.
TEST_F(ActiveDataTest, ConfirmReuseOrCloseDataBranches) {
  struct TRow {
    const char* Name;
    bool Data;
    bool Prototyper;
    // The checked flag and the stored value, in that order. Left empty, the defaults loaded by
    // SetUp apply, which read as "unchecked False".
    std::optional<std::pair<bool, std::string>> Remembered;
    std::vector<int> Answers;
    bool CheckBox;
    bool Want;
    bool WantDataKept;
    std::string WantPref;
  };
  const std::vector<TRow> rows = {
      {"no data", false, false, {}, {}, false, true, false, "unchecked False"},
      {"prototyper without data", false, true, {}, {}, false, false, false, "unchecked False"},
      {"prototyper with data", true, true, {}, {}, false, true, true, "unchecked False"},
      {"remembered True",
       true,
       false,
       std::make_pair(true, std::string("True")),
       {},
       false,
       true,
       true,
       "checked True"},
      {"remembered False: closed without a question",
       true,
       false,
       std::make_pair(true, std::string("False")),
       {},
       false,
       true,
       false,
       "checked False"},
      {"Yes keeps the data", true, false, {}, {mrYes}, true, true, true, "checked True"},
      {"No closes the data", true, false, {}, {mrNo}, false, true, false, "unchecked False"},
      {"Cancel stops the command", true, false, {}, {mrCancel}, true, false, true, "unchecked False"},
  };
  for (const auto& row : rows) {
    TearDown();
    SetUp();
    SetIsPrototyperMode(row.Prototyper);
    if (row.Data) OpenOldData();
    if (row.Remembered)
      SetGlobalPreference(kPrefRememberReuseData, row.Remembered->first, row.Remembered->second);
    for (int a : row.Answers) RecordingUI().QueueAnswer(a);
    RecordingUI().SetCustomCheckResult(row.CheckBox);
    EXPECT_EQ(ActiveData().ConfirmReuseOrCloseData(), row.Want) << row.Name;
    if (row.Data) EXPECT_EQ(!OldFreed, row.WantDataKept) << row.Name;
    EXPECT_EQ(ActiveData().HasActiveData(), row.WantDataKept) << row.Name;
    EXPECT_EQ(PrefValue(kPrefRememberReuseData), row.WantPref) << row.Name;
    // As many messages as scripted answers: a question that was skipped fails here, and so does an
    // extra one. The remembered rows have no answers and must therefore stay silent.
    EXPECT_EQ(Shown().size(), row.Answers.size()) << row.Name;
  }
}

TEST_F(ActiveDataTest, OpenFileByExtensionRoutesByTheOneTable) {
  std::vector<std::pair<TFileWindowKind, std::string>> windows;
  std::vector<TFileWindowFactory> previous;
  // Each window kind gets a recorder in place of its factory, so a file sent to the wrong kind
  // shows up in the list. The counter is captured by value, since it changes with the next pass.
  for (int k = 0; k < fwFileWindowKindCount; ++k)
    previous.push_back(
        RegisterFileWindowFactory(static_cast<TFileWindowKind>(k), [&windows, k](const std::string& f) {
          // The folder is a temporary one with a varying path, so just the last part of the name
          // is kept for the comparison.
          windows.emplace_back(static_cast<TFileWindowKind>(k), std::filesystem::path(f).filename().string());
          return true;
        }));

  // Capitals are the same extension: a Newick file loads in the background and the call says false.
  EXPECT_FALSE(ActiveData().OpenFileByExtension(WriteFile("tree.PH").string()));
  EXPECT_TRUE(ActiveData().OpenFileByExtension(WriteFile("data.KST").string()));
  EXPECT_EQ(Opened.size(), 1u);
  EXPECT_TRUE(ActiveData().HasActiveSequenceData());
  // A tree session opens beside the data without a question.
  EXPECT_TRUE(ActiveData().OpenFileByExtension(WriteFile("s.ktsx").string()));
  EXPECT_TRUE(RecordingUI().Log().empty());
  // An alignment session while data are active: kept data stop it.
  RecordingUI().QueueAnswer(mrNo);
  // No keeps the data here and ends the call with false, while the mrYes queued for the next file
  // lets them close. In the reuse question the sense is reversed: there Yes keeps the data.
  EXPECT_FALSE(ActiveData().OpenFileByExtension(WriteFile("a.kasx").string()));
  EXPECT_TRUE(ActiveData().HasActiveData());
  // An unlisted extension and a name without extension: the data close, nothing opens, the result is true.
  RecordingUI().QueueAnswer(mrYes);
  EXPECT_TRUE(ActiveData().OpenFileByExtension(WriteFile("notes.unknown").string()));
  EXPECT_FALSE(ActiveData().HasActiveData());
  // The data are already gone after the previous call, so no answer is queued for this one.
  EXPECT_TRUE(ActiveData().OpenFileByExtension(WriteFile("README").string()));
  // A FASTA file asks how to open it, after the handler has returned.
  EXPECT_FALSE(ActiveData().OpenFileByExtension(WriteFile("seqs.Fasta").string()));
  ASSERT_EQ(Host.Posted.size(), 1u);
  // Answer 21 sends the file to the alignment editor, which gives the last entry of the expected
  // windows.
  RecordingUI().QueueAnswer(21);
  Host.RunPosted();
  // Missing files and folders open nothing and say nothing.
  RecordingUI().Clear();
  // These two come after the log was emptied, so the check below sees messages from them alone and
  // not the questions asked earlier.
  EXPECT_FALSE(ActiveData().OpenFileByExtension((Dir / "missing.kst").string()));
  EXPECT_FALSE(ActiveData().OpenFileByExtension(Dir.string()));
  EXPECT_TRUE(RecordingUI().Log().empty());

  const std::vector<std::pair<TFileWindowKind, std::string>> want = {
      {fwNewickTree, "tree.PH"}, {fwTreeSession, "s.ktsx"}, {fwAlignmentEditor, "seqs.Fasta"}};
  // The order of opening counts too. data.KST is absent because it went to the data opener, and
  // a.kasx because the kept data stopped it.
  EXPECT_EQ(windows, want);
  // The recorders hold a reference to the local list, so the former factories must be back before
  // this function ends.
  for (int k = 0; k < fwFileWindowKindCount; ++k)
    RegisterFileWindowFactory(static_cast<TFileWindowKind>(k), previous[k]);
}

// The result tells whether the file was opened as data; a file shown in a window gives false, as
// does one that was declined.
TEST_F(ActiveDataTest, OpenDataFileWithPromptRoutes) {
  std::vector<std::pair<TFileWindowKind, std::string>> windows;
  std::vector<TFileWindowFactory> previous;
  for (int k = 0; k < fwFileWindowKindCount; ++k)
    previous.push_back(
        RegisterFileWindowFactory(static_cast<TFileWindowKind>(k), [&windows, k](const std::string& f) {
          windows.emplace_back(static_cast<TFileWindowKind>(k), f);
          return true;
        }));
  const struct {
    const char* File;
    std::vector<int> Answers;
    std::optional<TFileWindowKind> WantWindow;
    bool WantData;
  } rows[] = {
      // CLUSTAL and PHYLIP alignments open as data, as NEXUS does; the other foreign formats in the editor.
      {"x.aln", {}, {}, true},
      {"x.MSF", {}, fwTextEditor, false},
      {"x.ig", {}, fwTextEditor, false},
      {"x.phylip2", {}, {}, true},
      {"x.ab1", {}, fwTraceEditor, false},
      {"x.nwk", {}, fwNewickTree, false},
      {"x.kts", {}, fwTreeSession, false},
      {"x.kas", {21}, fwAlignmentSession, false},
      {"x.kasx", {22}, {}, true},
      {"x.nex", {}, {}, true},
      {"x.kst", {}, {}, true},
      {"x.bin", {mrYes}, fwTextEditor, false},
      {"x.bin", {mrNo}, {}, false},
  };
  for (const auto& row : rows) {
    windows.clear();
    Opened.clear();
    // Without this, data opened by the previous row would bring up a further question, and the
    // answers of the row cover only the file's own prompt.
    ActiveData().CloseActiveData();
    for (int a : row.Answers) RecordingUI().QueueAnswer(a);
    // Drops the leading x of the name: "x.MSF" gives ".MSF", dot and capitals included.
    const std::string ext = std::string(row.File).substr(1);
    EXPECT_EQ(ActiveData().OpenDataFileWithPrompt(row.File, ext, 2), row.WantData) << row.File;
    EXPECT_EQ(Opened.size(), row.WantData ? 1u : 0u) << row.File;
    if (row.WantData) EXPECT_EQ(Host.StatusText, std::string(row.File) + "     ") << row.File;
    if (row.WantWindow) {
      // Stops the test on a wrong count, because the next line reads the first element.
      ASSERT_EQ(windows.size(), 1u) << row.File;
      EXPECT_EQ(windows[0].first, *row.WantWindow) << row.File;
    } else {
      EXPECT_TRUE(windows.empty()) << row.File;
    }
  }
  // Every name reaches the recently used files outside prototyper mode.
  EXPECT_EQ(Host.RecentFiles.size(), std::size(rows));
  for (int k = 0; k < fwFileWindowKindCount; ++k)
    RegisterFileWindowFactory(static_cast<TFileWindowKind>(k), previous[k]);
}

TEST_F(ActiveDataTest, FastaPromptAnalyzeOpensAsDataAfterAskingAboutTheActiveData) {
  OpenOldData();
  // False here means that the work is postponed, not refused: the open mode question sits in
  // Host.Posted until RunPosted.
  EXPECT_FALSE(ActiveData().OpenDataFileWithPrompt("/data/s.fas", ".fas", 2));
  // Nothing is asked or closed before the user says how to open the file.
  EXPECT_TRUE(RecordingUI().Log().empty());
  EXPECT_FALSE(OldFreed);
  RecordingUI().QueueAnswer(22);     // Analyze
  RecordingUI().QueueAnswer(mrYes);  // use another file
  Host.RunPosted();
  EXPECT_TRUE(OldFreed);
  EXPECT_EQ(ActiveData().DataFileName(), "/data/s.fas");
  // Two messages, the open mode question first and the one about the active data second, which is
  // also the order in which the answers were queued.
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_EQ(RecordingUI().Log()[0].ButtonCaptions, (std::vector<std::string>{"Align", "Analyze", "Cancel"}));
  EXPECT_EQ(RecordingUI().Log()[0].DefaultResult, 22);
  EXPECT_EQ(Host.StatusText, "s.fas     ");
}

// Cancel (and Escape, which gives it) opens nothing and keeps the active data, for a FASTA file and an
// alignment session alike.
TEST_F(ActiveDataTest, OpenModeCancelOpensNothing) {
  for (const char* file : {"/data/s.fas", "/data/s.kasx"}) {
    SCOPED_TRACE(file);
    // On the second pass the data of the first are still open. OpenOldData clears the flag after
    // replacing them, so OldFreed speaks for the new object.
    OpenOldData();
    RecordingUI().Clear();
    std::vector<std::string> windows;
    const auto previous = RegisterFileWindowFactory(fwAlignmentSession, [&](const std::string& name) {
      windows.push_back(name);
      return true;
    });
    RecordingUI().QueueAnswer(mrCancel);
    EXPECT_FALSE(
        ActiveData().OpenDataFileWithPrompt(file, std::filesystem::path(file).extension().string(), 2));
    // The FASTA question is asked in here. The session file has already asked during the call
    // above.
    Host.RunPosted();
    // Put back before the assertion below, which can leave the function early; the recorder refers
    // to a list that lives for one pass of the loop.
    RegisterFileWindowFactory(fwAlignmentSession, previous);
    ASSERT_EQ(RecordingUI().Log().size(), 1u);
    EXPECT_EQ(RecordingUI().Log()[0].Text, "Analyze or Align File?");
    EXPECT_EQ(RecordingUI().Log()[0].ButtonCaptions.back(), "Cancel");
    EXPECT_FALSE(OldFreed);
    EXPECT_TRUE(windows.empty());
  }
}

TEST_F(ActiveDataTest, WindowsThatAreNotBuiltSaySo) {
  // An empty factory stands for a window kind that cannot be opened. The user gets a message with
  // the full file name, and the call returns false.
  const auto previous = RegisterFileWindowFactory(fwTextEditor, {});
  EXPECT_FALSE(ActiveData().OpenDataFileWithPrompt("/data/x.txt", ".txt", 2));
  EXPECT_EQ(RecordingUI().LastText(),
            "The text editor is not available in this build, so /data/x.txt cannot be opened.");
  RegisterFileWindowFactory(fwTextEditor, previous);
  const auto opener = SetDataFileOpener({});
  EXPECT_FALSE(ActiveData().OpenDataFileWithPrompt("/data/x.kst", ".kst", 2));
  EXPECT_EQ(RecordingUI().LastText(),
            "Oh no! An error has occurred: Opening data files is not available in this build: /data/x.kst");
  SetDataFileOpener(opener);
}

// A run that reads the data in place (as the sparse-learning runs do) ends before the data go; other runs
// go on.
TEST_F(ActiveDataTest, ClosingTheDataStopsTheRunsThatReadThemFirst) {
  struct TData {
    // Atomic because the reader's thread counts up while the test's own thread works with the
    // data.
    std::atomic<int> Reads{0};
  };
  // TOwner below takes over this pointer and deletes it; the reader merely borrows it. That is why
  // the run has to end before the owner is destroyed.
  auto* data = new TData;
  bool freed = false;
  struct TOwner {
    TOwner(TData* d, bool* f) : Data(d), Freed(f) {}
    ~TOwner() {
      *Freed = true;
      delete Data;
    }
    TData* Data;
    bool* Freed;
  };
  ActiveData().SetObject(adoSeqData, MakeActiveDataObject(std::make_unique<TOwner>(data, &freed)));
  ActiveData().SetActiveDataInfo("/d/x.kst", "T", "D", snNucleotide);
  // Runs until it is told to terminate, touching the data on each pass. Without a data pointer it
  // just spins, as a run that has nothing to do with the active data.
  class TReader : public TKESTThread {
   public:
    explicit TReader(TData* d) : Data(d) {}
    TData* Data;

   protected:
    void Execute() override {
      while (!Terminated()) {
        if (Data) ++Data->Reads;
        std::this_thread::yield();
      }
    }
  };
  std::vector<std::string> ended;
  auto reader = std::make_unique<TReader>(data);
  // This mark sets the two runs apart: closing the data ends the marked one, and the unmarked one
  // goes on.
  reader->SetUsesActiveData(true);
  reader->OnTerminate = [&](TKESTThread& t) {
    // The label records the order: had the data been freed before this handler ran, the comparison
    // with "reader" below would fail.
    ended.push_back(freed ? "reader after the data" : "reader");
    EXPECT_TRUE(t.StoppedByUser());
  };
  auto other = std::make_unique<TReader>(nullptr);
  other->OnTerminate = [&](TKESTThread&) { ended.push_back("other"); };
  const int32_t before = TKESTThread::FreeOnTerminateCount();
  // The run is handed over by move, so the local pointer is empty afterwards and the thread may no
  // longer be used through it.
  ASSERT_TRUE(TKESTThread::StartFreeOnTerminate(std::move(reader)));
  ASSERT_TRUE(TKESTThread::StartFreeOnTerminate(std::move(other)));
  ActiveData().CloseActiveData();
  EXPECT_TRUE(freed);
  EXPECT_EQ(ended, std::vector<std::string>{"reader"});
  // One of the two started runs is left, the unmarked one. The count is compared with its value
  // before the start, so runs from elsewhere do not disturb it.
  EXPECT_EQ(TKESTThread::FreeOnTerminateCount(), before + 1);
  // The main window's end stops every run, each handler running while the window still exists.
  EXPECT_EQ(TKESTThread::StopRunning(), 1);
  EXPECT_EQ(ended, (std::vector<std::string>{"reader", "other"}));
  EXPECT_EQ(TKESTThread::FreeOnTerminateCount(), before);
}

TEST_F(ActiveDataTest, CloseActiveDataFreesEverythingInRoleOrder) {
  std::vector<int> freed;
  struct TOrder {
    TOrder(std::vector<int>* l, int r) : List(l), Role(r) {}
    ~TOrder() { List->push_back(Role); }
    std::vector<int>* List;
    int Role;
  };
  // The roles are filled from the highest to the lowest, so the ascending order expected below can
  // come only from the roles and not from the order of setting.
  for (int role = adoRoleCount - 1; role >= 0; --role)
    ActiveData().SetObject(static_cast<TActiveDataObjectRole>(role),
                           MakeActiveDataObject(std::make_unique<TOrder>(&freed, role)));
  ActiveData().SetActiveDataInfo("/d/x.kst", "T", "D", snProtein);
  ActiveData().Hooks.SelectedTaxonNames = [] { return std::vector<std::string>{"a", "", "b"}; };
  TStringList names;
  ActiveData().GetSelectedTaxonNames(&names);
  // Three names are delivered and two arrive: the empty one in the middle is dropped.
  EXPECT_EQ(names.Count(), 2);
  EXPECT_THROW(ActiveData().GetSelectedTaxonNames(nullptr), EKestError);
  EXPECT_EQ(ActiveData().GetActiveDataTypeText(), "protein");
  EXPECT_EQ(ActiveData().GetDataFileBaseName(), "x");
  ActiveData().CloseActiveData();
  EXPECT_EQ(freed, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(ActiveData().HasActiveData());
  EXPECT_EQ(ActiveData().DataFileName(), "");
  EXPECT_EQ(ActiveData().DataTitle(), "");
  // Closing drops this hook too, so names belonging to the closed data can no longer be asked for.
  EXPECT_FALSE(ActiveData().Hooks.SelectedTaxonNames);
  EXPECT_EQ(Host.StatusText, "");
}

TEST_F(ActiveDataTest, FactsAndCodeTable) {
  IMainFormFacts* previous = SetMainFormFacts(&ActiveDataFacts());
  EXPECT_FALSE(MainFormFacts().HasActiveData());
  // Without a data set the facts are not taken.
  ActiveData().SetActiveDataInfo("/d/x.kst", "", "", snNucleotide);
  EXPECT_FALSE(MainFormFacts().HasActiveData());
  // With an object in the role, the same kind of call that was ignored above now takes effect.
  ActiveData().SetObject(adoDistData, MakeActiveDataObject(std::make_unique<int>(1)));
  ActiveData().Hooks.DistanceOverallMean = [] { return 0.25; };
  ActiveData().SetActiveDataInfo("/d/d.kst", "", "", snDistance);
  EXPECT_TRUE(MainFormFacts().HasDistanceDataSet());
  EXPECT_EQ(MainFormFacts().DataKindWord(), "distances");
  EXPECT_DOUBLE_EQ(MainFormFacts().DistanceDataOverallMean(), 0.25);
  EXPECT_EQ(MainFormFacts().GeneticCodeTableName(), "Standard");
  // One entry per codon: three positions with four bases give 4 * 4 * 4 = 64.
  EXPECT_EQ(ActiveData().CodeTable().size(), 64u);
  ActiveData().SetCodeTable("");
  ActiveData().SetCodeTableName("Vertebrate Mitochondrial");
  EXPECT_EQ(ActiveData().CodeTableName(), "Standard");
  // The former facts object goes back in place, since this setting is not covered by TearDown.
  SetMainFormFacts(previous);
}

TEST_F(ActiveDataTest, CloseDataCommandAsksBeforeClosing) {
  OpenOldData();
  SetChanges(true, false);
  RecordingUI().QueueAnswer(mrCancel);
  // False has two sources in this test: the cancelled question here, and further down the command
  // given with no data left to close.
  EXPECT_FALSE(ActiveData().CloseDataCommand());
  EXPECT_FALSE(OldFreed);
  // Without changes there is nothing to ask, and the data close.
  SetChanges(false, false);
  EXPECT_TRUE(ActiveData().CloseDataCommand());
  EXPECT_TRUE(OldFreed);
  EXPECT_FALSE(ActiveData().CloseDataCommand());
  // Saving without active data raises an error instead of returning false.
  EXPECT_THROW(ActiveData().SaveDataSession(false), EKestError);
}

}  // namespace
}  // namespace kest
