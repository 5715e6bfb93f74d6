/*
 * Exercises the unpacking of the help archive into the private folder, the zip reader's refusals
 * and its size limit, and the lookup of help pages by context number. The tests that unpack help
 * share one real folder, so each of them empties it first and they must not run at the same time
 * on the same private folder. Fixture archives supply the input, and the outcome is mostly read
 * from the file system, as a sorted list of relative paths or as file contents.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>

#include "core/HelpBrowser.h"
#include "core/HelpFiles.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ZipArchive.h"
#include "support/TestSupport.h"

namespace kest {

namespace fs = std::filesystem;
using test::DataPath;
using test::ReadFileBytes;

namespace {

std::string Fixture(const std::string& name) {
  return DataPath("core/archives/" + name).string();
}

std::string HelpFolder() {
  return ExtractFilePath(GetPrivateFilePath(kHelpIndexFile));
}

// A manager that reads a fixture archive into an emptied help folder.
THelpFilesManager FreshManager(const std::string& archive) {
  fs::remove_all(HelpFolder());
  THelpFilesManager m;
  m.ArchiveFile = Fixture(archive);
  return m;
}

// Folders are not listed, and a missing root gives an empty list, so a folder that was never made
// and one without files compare alike. The directory iterator promises no order, hence the sort
// before lists are compared.
std::vector<std::string> FilesBelow(const fs::path& root) {
  std::vector<std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root).string());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TEST(HelpFiles, MissingEntriesAreExtractedAndPresentOnesLeftAlone) {
  THelpFilesManager m = FreshManager("help_small.zip");
  ASSERT_TRUE(m.CheckHelpFiles()) << m.LastError;
  const fs::path folder = HelpFolder();
  EXPECT_EQ(FilesBelow(folder),
            (std::vector<std::string>{"First_Time_User.htm", "index.htm", "topics/Open_Data.htm"}));

  // One page deleted and another changed: only the deleted one comes back.
  fs::remove(folder / "topics/Open_Data.htm");
  // This text differs from the archived page, so the comparison below shows whether the second
  // check overwrote it.
  test::WriteFileBytes(folder / "index.htm", "changed by the user");
  ASSERT_TRUE(m.CheckHelpFiles());
  EXPECT_EQ(ReadFileBytes(folder / "topics/Open_Data.htm"), "<html><body>open</body></html>\n");
  EXPECT_EQ(ReadFileBytes(folder / "index.htm"), "changed by the user");

  // With everything present nothing is extracted and the answer is whether the index page exists.
  fs::remove(folder / "index.htm");
  test::WriteFileBytes(folder / "index.htm", "again");
  EXPECT_TRUE(m.CheckHelpFiles());
  EXPECT_EQ(ReadFileBytes(folder / "index.htm"), "again");
}

TEST(HelpFiles, ArchiveWithoutAnIndexPageFails) {
  THelpFilesManager m = FreshManager("help_without_index.zip");
  EXPECT_FALSE(m.CheckHelpFiles());
  // This failure comes back as false with LastError set, whereas the link test further down
  // expects an exception.
  EXPECT_EQ(m.LastError, "failed to unzip help archive: " + Fixture("help_without_index.zip"));
}

TEST(HelpFiles, MissingArchiveEndsTheThreadWithItsMessage) {
  fs::remove_all(HelpFolder());
  TCheckHelpFilesThread thread;
  const std::string archive = (test::MakeTempDir("help") / "kest_web_help.zip").string();
  thread.Manager().ArchiveFile = archive;
  test::RecordingUI().Clear();
  bool reported = false;
  std::string reportedMessage;
  // The flag is set only by a call that reports failure, so a handler that is never called and one
  // told of success both fail the check below.
  thread.OnTerminate = [&](bool success, const std::string& message) {
    reported = !success;
    reportedMessage = message;
  };
  thread.Start();
  thread.WaitFor();
  // The queue is run after the wait, so that a handler call posted by the worker has been made
  // before its values are read.
  test::RecordingUI().ProcessQueuedCalls();
  EXPECT_FALSE(thread.Success);
  const std::string expected =
      "An error occurred when extracting the Kest help files: missing help archive: " + archive;
  EXPECT_EQ(thread.Message, expected);
  EXPECT_TRUE(reported);
  EXPECT_EQ(reportedMessage, expected);
}

// A hostile archive is refused as a whole: nothing of it is written, inside the folder or outside.
TEST(HelpFiles, HostileEntriesAreRefusedAndNothingIsWritten) {
  // For a path that ends in a separator the first parent_path only drops the separator and the
  // second goes up one folder: /p/help/ becomes /p/help, then /p.
  const fs::path outside = fs::path(HelpFolder()).parent_path().parent_path();
  for (const char* archive : {"hostile_dotdot.zip", "hostile_nested_dotdot.zip", "hostile_absolute.zip",
                              "hostile_drive.zip", "hostile_backslash.zip", "hostile_symlink.zip"}) {
    // A file left by an earlier archive or an earlier run would otherwise be taken for one written
    // by this archive.
    fs::remove(outside / "escaped.htm");
    TCheckHelpFilesThread thread;
    fs::remove_all(HelpFolder());
    thread.Manager().ArchiveFile = Fixture(archive);
    // Execute is called directly, so the work is done on the test's own thread and the results can
    // be read at once, without Start, WaitFor or the queue.
    thread.Execute();
    EXPECT_FALSE(thread.Success) << archive;
    EXPECT_NE(thread.Message.find("holds an entry that may not be unpacked"), std::string::npos)
        << thread.Message;
    EXPECT_TRUE(FilesBelow(HelpFolder()).empty()) << archive;
    // An entry could land in the folder worked out above, one level higher, or at an absolute
    // path, so each of these places is looked at.
    EXPECT_FALSE(fs::exists(outside / "escaped.htm")) << archive;
    EXPECT_FALSE(fs::exists(outside.parent_path() / "escaped.htm")) << archive;
    EXPECT_FALSE(fs::exists("/tmp/kest_abs_escaped.htm")) << archive;
  }
}

TEST(HelpFiles, EntryNameChecks) {
  // Two dots matter only as a whole part of the path: x..y.htm and ..a pass. A trailing slash, as
  // in a/, is allowed too.
  for (const char* good : {"index.htm", "a/b.htm", "a/", "x..y.htm", "..a"})
    EXPECT_TRUE(IsSafeZipEntryName(good)) << good;
  // The name a/.. fails although it leads back only to the starting folder. A drive letter fails
  // with or without a slash after it, and a backslash or a line break fails wherever the rest of
  // the name would pass.
  for (const char* bad : {"", "/abs", "../x", "a/../../x", "a/..", "C:/x", "c:x", "a\\b", "a\nb"})
    EXPECT_FALSE(IsSafeZipEntryName(bad)) << bad;
}

// A symbolic link placed in the help folder cannot carry an extraction outside it.
TEST(HelpFiles, LinkInsideTheFolderDoesNotLeadOutside) {
  THelpFilesManager m = FreshManager("help_small.zip");
  const fs::path elsewhere = test::MakeTempDir("elsewhere");
  fs::create_directories(HelpFolder());
  // The archive holds topics/Open_Data.htm, so unpacking it has to pass through this link.
  fs::create_directory_symlink(elsewhere, fs::path(HelpFolder()) / "topics");
  EXPECT_THROW(m.CheckHelpFiles(), EKestError);
  EXPECT_TRUE(FilesBelow(elsewhere).empty());
}

// An archive past the limit is refused and leaves nothing in the folder: neither when its declared sizes say
// so, nor when an entry inflates past what it declares, after others were unpacked whole.
TEST(ZipArchive, AnArchivePastItsLimitLeavesNothingBehind) {
  for (const char* archive : {"large_entries.zip", "lying_sizes.zip"}) {
    SCOPED_TRACE(archive);
    const fs::path folder = test::MakeTempDir("unzip");
    // The archive has an entry of this name as well, so the old text shows whether a refused run
    // had already replaced the file.
    test::WriteFileBytes(folder / "a.dat", "kept");
    TZipReader zip;
    zip.Open(Fixture(archive));
    // The entries unpack to 400000 and 700000 bytes, 1100000 together. A limit of 1000000 lets
    // either one through alone but not both, and the limit of 1100000 set further down is met
    // exactly, which still counts as allowed.
    zip.MaxExtractedBytes = 1000000;
    try {
      zip.Extract(folder.string());
      // Reached only if Extract did not throw. ADD_FAILURE records the failure and lets the checks
      // below run.
      ADD_FAILURE() << "unpacked";
    } catch (const EKestError& e) {
      EXPECT_EQ(std::string(e.what()),
                "The zip archive " + Fixture(archive) + " unpacks to more than its allowed size");
    }
    // The folder is listed with everything in it, not just regular files, so a temporary file or
    // an empty subfolder left by the refused run would show up too.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"a.dat"});
    EXPECT_TRUE(ReadFileBytes(folder / "a.dat") == "kept") << "the file that was there stays";
    // The same open reader is used again after its refusal, and this time the entry does replace
    // the a.dat that was there.
    zip.MaxExtractedBytes = 1100000;
    zip.Extract(folder.string());
    EXPECT_EQ(fs::file_size(folder / "a.dat"), 400000u);
    EXPECT_EQ(fs::file_size(folder / "b.dat"), 700000u);
  }
}

// A link already in the folder is replaced by the entry of its name; the file it names stays as it was.
TEST(ZipArchive, AnEntryReplacesALinkInTheFolderNotTheFileItNames) {
  const fs::path folder = test::MakeTempDir("unzip");
  const fs::path outside = test::MakeTempDir("elsewhere") / "notes.txt";
  test::WriteFileBytes(outside, "the user's notes");
  // Opening index.htm for writing would follow this link and change notes.txt, so the extraction
  // has to put a new file in the link's place.
  fs::create_symlink(outside, folder / "index.htm");
  TZipReader zip;
  zip.Open(Fixture("help_small.zip"));
  zip.Extract(folder.string());
  EXPECT_EQ(ReadFileBytes(outside), "the user's notes");
  EXPECT_FALSE(fs::is_symlink(folder / "index.htm"));
  EXPECT_EQ(ReadFileBytes(folder / "index.htm"), "<html><body>index</body></html>\n");
  EXPECT_EQ(FilesBelow(folder),
            (std::vector<std::string>{"First_Time_User.htm", "index.htm", "topics/Open_Data.htm"}));
}

// The rows are samples of the table. Different contexts may share a page, as 2588 and 3077 do, and
// a page in a subfolder has its slashes written as %2F because the topic becomes part of the
// address that is opened.
TEST(HelpFiles, TopicsOfHelpContexts) {
  struct Case {
    int context;
    const char* topic;
  } cases[] = {
      {2000, "Alignment_Explorer.htm"},
      {2028,
       "Part_II_Assembling_Data_For_Analysis%2FBuilding_Sequence_Alignments%2FMUSCLE%2FMuscle_Options_(DNA)."
       "htm"},
      {2585, "Analysis_Preferences_Maximum_Likelihood.htm"},
      {2588, "Estimate_Selection_for_each_Codon_HyPhy.htm"},
      {3077, "Estimate_Selection_for_each_Codon_HyPhy.htm"},
      // The options dialog's context of each operation opens the page of that operation's options.
      {2501, "Analysis_Preferences_Maximum_Parsimony.htm"},
      {2502, "Analysis_Preferences_Distance_Options.htm"},
      {2503, "Analysis_Preferences_NJ_and_UPGMA_Trees.htm"},
      {2505, "Analysis_Preferences_Codon_Fisher_Exact_Test.htm"},
      {2507, "Analysis_Preferences_Composition_and_Disparity.htm"},
      {6010, "Analysis_Preferences.htm"},
      // The main window's tree commands open the page of their own method.
      {3030, "UPGMA_Construct_Phylogeny.htm"},
      {3033, "Maximum_Parsimony_Construct_Phylogeny.htm"},
      {3034, "Open_Tree_Session.htm"},
      {3002, "Open_Data.htm"},
      {3003, "Export_Data_(Sequence_Data_Explorer).htm"},
      {3501, "Export_Data_(Sequence_Data_Explorer).htm"},
      {3010, "Sequence_Data_Explorer.htm"},
      {3031, "Neighbor_Joining_Construct_Phylogeny.htm"},
      {3067, "Maximum_Likelihood_ML.htm"},
      {3533, "Display_Menu_in_Sequence_Data_Explorer.htm"},
      {3540, "Display_Menu_in_Sequence_Data_Explorer.htm"},
      {4512, "Not_Enough_Groups_Selected.htm"},
      {5000, "Part_II_Assembling_Data_For_Analysis%2FText_Editor_And_Utilities%2FText_Editor.htm"},
      {5026, "Part_II_Assembling_Data_For_Analysis%2FText_Editor_And_Utilities%2FText_Editor.htm"},
      {5006, "Exit_Editor_in_Text_Editor.htm"},
      {5023, "Part_II_Assembling_Data_For_Analysis%2FText_Editor_And_Utilities%2FConvert_to_Kest_Format.htm"},
      {5500, "TreeExplorer_HC_files%2FTree_Explorer.htm"},
      {6000, "Introduction.htm"},
      {6017, "Analyze_and_Prototype_Modes.htm"},
      {5015, "First_Time_User.htm"},
      {3536, "First_Time_User.htm"},
      {0, "First_Time_User.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(HelpTopicForContext(c.context), c.topic) << c.context;

  const auto table = HelpTopicTable();
  std::set<std::string> topics;
  for (const auto& row : table) topics.insert(row.Topic);
  // With 181 rows and 158 different topics, 23 rows repeat a page named by another row. Both
  // counts have to be changed here when the table gains or loses a row.
  EXPECT_EQ(table.size(), 181u);
  EXPECT_EQ(topics.size(), 158u);
  // Comparing with <= makes equal neighbours count as out of order, so the contexts must rise
  // strictly: 3002 before 3003 passes, while 3002 twice fails.
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end(), [](const THelpTopicRow& a, const THelpTopicRow& b) {
    return a.Context <= b.Context;
  }));
}

// The sequence explorer's commands open the page of the command, not of a neighbouring menu.
TEST(HelpFiles, SequenceExplorerCommandsOpenTheirOwnPages) {
  const std::pair<int, const char*> cases[] = {
      {3502, "Translate_Untranslate_(in_Sequence_Data_Explorer).htm"},
      {3504, "Select_Genetic_Code_(in_Sequence_Data_Explorer).htm"},
      {3505, "Setup_Select_Taxa_Groups_in_Sequence_Data_Explorer.htm"},
      {3506, "Quit_Data_Viewer.htm"},
      {3514, "Sort_Sequences_As_per_Taxa_Group_Organizer.htm"},
      {3518, "Change_Font.htm"},
  };
  for (const auto& [context, topic] : cases) EXPECT_EQ(HelpTopicForContext(context), topic) << context;
}

TEST(HelpFiles, ShowHelpPageOpensTheIndexPageWithTheTopic) {
  std::string opened;
  // The replacement only records the path, so no browser starts. It refers to the local variable
  // opened, so the previous opener has to be put back before the test returns.
  THelpBrowserOpener previous = SetHelpBrowserOpener([&](const std::string& path) { opened = path; });
  ShowHelpPage("Open_Data.htm");
  EXPECT_EQ(opened, GetPrivateFilePath(kHelpIndexFile) + "#t=Open_Data.htm");
  ShowHelpPageForContext(5500);
  // The topic's %2F arrives as it stands in the table and is not encoded a second time.
  EXPECT_EQ(opened, GetPrivateFilePath(kHelpIndexFile) + "#t=TreeExplorer_HC_files%2FTree_Explorer.htm");
  SetHelpBrowserOpener(previous);
}

}  // namespace kest
