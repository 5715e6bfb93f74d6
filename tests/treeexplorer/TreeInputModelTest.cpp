// The tree editor's state without its window: the session line, entry names, recent trees, random trees,
// the taxon-name map and the editing commands with undo and the recovery file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>

#include <filesystem>
#include <set>

#include "core/KestErrors.h"
#include "support/NewickSplits.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treedraw/TreeEditBox.h"
#include "treeexplorer/NewickFileThreads.h"
#include "treeexplorer/RandomTree.h"
#include "treeexplorer/TreeInputModel.h"
#include "treeexplorer/TreeInputSession.h"

namespace kest {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace kest
// itself; inside the unnamed namespace below it would not be found, and failed comparisons of name
// maps would not print as name=value.
void PrintTo(const TNamePair& p, std::ostream* os) {
  *os << p.Name << "=" << p.Value;
}

namespace {

namespace fs = std::filesystem;

// An edit box and its model wired together as the editor uses them, without a window. With
// topology true the model edits a bare tree; with false the data names are what the tips get
// mapped to.
struct TEditor {
  // Must stay declared before model, which is constructed with this box; members are constructed
  // in the order of declaration.
  TTreeEditBox box;
  TTreeInputModel model{box};
  explicit TEditor(bool topology, const std::vector<std::string>& data = {}) {
    model.IsTopologyEditor = topology;
    model.SetActiveDataNames(data);
  }
  // Loads, maps and then lays out the tree. A failed ASSERT_TRUE leaves only this function, so the
  // calling test goes on. MapTaxaNames throws on duplicates and, in user-tree mode, when there are
  // no data names, so tests of those cases call the model directly.
  void Load(const std::string& newick) {
    ASSERT_TRUE(model.LoadNewickText(newick));
    model.MapTaxaNames();
    box.BuildTree();
  }
  std::string Shown(const std::string& treeName) const {
    // Tips are numbered from 1, and 0 means that no tip has this name.
    const int tip = model.TipOfTreeName(treeName);
    return tip > 0 ? box.Node(tip)->mappedName.str() : "(no tip)";
  }
  // Reads ActiveNames rather than Rows, because Rows may be filtered. An empty result means the
  // data name is known but unmapped; "(no line)" means it is not in the list.
  std::string MappedTo(const std::string& active) const {
    for (const TNamePair& p : model.ActiveNames)
      if (p.Name == active) return p.Value;
    return "(no line)";
  }
};

// Expected trees are compared by what NewickSplits reads from both texts, not by the Newick
// strings themselves.
const auto& Splits = test::NewickSplits;

TEST(TreeInputSession, LinesRoundTripAndRefuseWhatIsNotOne) {
  TTreeInputSession s;
  s.Newick = "(A,(B,C));";
  s.NameMap = {{"A", "a1"}, {"B", "b"}};
  // The line is two quoted parts joined by ">". Each name pair stands between carets, and pairs
  // are joined by "+".
  EXPECT_EQ(s.SaveToString(), "\"(A,(B,C));\">\"^A=a1^+^B=b^\"");
  TTreeInputSession back;
  back.LoadFromString(s.SaveToString());
  EXPECT_EQ(back.Newick, s.Newick);
  EXPECT_EQ(back.NameMap, s.NameMap);

  s.NameMap.clear();
  // An empty map still writes its quoted part, since a line with one part is refused below.
  EXPECT_EQ(s.SaveToString(), "\"(A,(B,C));\">\"\"");
  back.LoadFromString(s.SaveToString());
  EXPECT_EQ(back.Newick, s.Newick);
  EXPECT_TRUE(back.NameMap.empty());

  // Quotes in labels, blanks, carets, pluses and ">" in names come back as written.
  s.Newick = "('Homo sapiens',\"Pan > x\",C);";
  s.NameMap = {{"Homo^1", "Homo sapiens"}, {"a+b", "C"}};
  back.LoadFromString(s.SaveToString());
  EXPECT_EQ(back.Newick, s.Newick);
  EXPECT_EQ(back.NameMap, s.NameMap);
  // Lines written without escapes still read.
  back.LoadFromString("\"(a,b,c);\">\"^a=a^+^b=b^\"");
  EXPECT_EQ(back.NameMap, (std::vector<TNamePair>{{"a", "a"}, {"b", "b"}}));

  // In turn: nothing at all, one part, three parts and parts without quotes. All of them must end
  // in the same message.
  for (const char* bad : {"", "\"(a,b);\"", "\"(a,b);\">\"x\">\"y\"", "(a, b);>x"}) {
    SCOPED_TRACE(bad);
    try {
      back.LoadFromString(bad);
      ADD_FAILURE() << "accepted";
    } catch (const EKestError& e) {
      EXPECT_STREQ(e.what(), "Invalid or corrupt session");
    }
  }
}

TEST(TreeInputSession, EntryNamesAreNumberedAndMarkedEdited) {
  // The title is passed by reference and comes back without its "::n" and " (edited)" marks, while
  // the returned name carries them anew. So "T::3" is cut to "T" and gets the first free number,
  // "T::1". Names are compared without regard to case and to the edited mark: "t" or "T (edited)"
  // in the list both make a new "T" into "T::1".
  struct TCase {
    std::vector<std::string> existing;
    std::string title;
    bool modified;
    std::string name, cutTitle;
  } const cases[] = {
      {{}, "T", false, "T", "T"},
      {{"T"}, "T", false, "T::1", "T"},
      {{"T", "T::1"}, "T", false, "T::2", "T"},
      {{}, "T", true, "T (edited)", "T"},
      {{"T (edited)"}, "T", false, "T::1", "T"},
      {{"T (edited)"}, "T (edited)", false, "T::1 (edited)", "T"},
      {{"T::3"}, "T::3", false, "T::1", "T"},
      {{"t"}, "T", false, "T::1", "T"},
      {{}, "T (edited)", false, "T (edited)", "T"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.title + " after " + std::to_string(c.existing.size()));
    TRecentTrees recent;
    // Only the entry's name matters here; the value is the line of an empty session.
    for (const std::string& e : c.existing) recent.Set(e, "\"()\">\"\"");
    std::string title = c.title;
    EXPECT_EQ(NewRecentTreeName(recent, title, c.modified), c.name);
    EXPECT_EQ(title, c.cutTitle);
  }
}

TEST(TreeInputSession, FinishingTreesFillsTheRecentTreesFile) {
  TEditor e(true);
  e.Load("((A,D),(B,C));");
  e.model.TreeTitle = "T";
  TRecentTrees recent;
  EXPECT_EQ(e.model.AddRecentEntry(recent, true), "T");
  EXPECT_EQ(e.model.AddRecentEntry(recent, true), "T::1");
  // Interior nodes are numbered after the tips, so with four tips this focuses node 5.
  e.box.FocusOnNode(e.box.NoOfOTUs() + 1);
  ASSERT_TRUE(e.model.Flip());
  // The flip makes the tree count as edited, so the name gets the mark as well as the next free
  // number.
  EXPECT_EQ(e.model.AddRecentEntry(recent, true), "T::2 (edited)");
  const fs::path file = test::MakeTempDir("recent") / "TreeEditorMruFiles.txt";
  recent.SaveToFile(file.string());
  TRecentTrees again;
  again.LoadFromFile(file.string());
  ASSERT_EQ(again.Entries, recent.Entries);
  TTreeInputSession s;
  s.LoadFromString(again.Entries[0].Value);
  EXPECT_EQ(Splits(s.Newick), Splits("((A,D),(B,C));"));

  // An empty editor stores "()", and restoring it reads no tree.
  TEditor empty(true);
  EXPECT_EQ(empty.model.FillSession().Newick, "()");
  // The editor held four tips before this call, so the 0 below shows that restoring an empty
  // session clears the old tree.
  e.model.RestoreSession(empty.model.FillSession(), "x");
  EXPECT_EQ(e.box.NoOfOTUs(), 0);
}

TEST(RandomTree, LevelsPairRootsAndTheLastNodeIsTheRoot) {
  // The pairing is random, so the structure is checked for twenty seeds rather than one fixed
  // result for a single seed.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    // Tips are 0 to 4, and GetNode(k) describes interior node 5 + k, so k runs from 0 to 3 and k =
    // 3 is the root 8.
    const auto t = RandomTopology(5, random);
    // Level 1 pairs four of the five tips into 5 and 6; level 2 pairs two of 5, 6 and the odd tip into
    // 7; level 3 joins 7 and the one carried over into the root 8.
    std::multiset<int> children;
    for (int k = 0; k < 4; ++k) {
      children.insert(t->GetNode(k).des1);
      children.insert(t->GetNode(k).des2);
    }
    // Each node but the root is a child exactly once. A missing or doubled number would mean a
    // node cut off or a node with two parents.
    EXPECT_EQ(children, (std::multiset<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (int k = 0; k < 2; ++k) {
      EXPECT_LT(t->GetNode(k).des1, 5);
      EXPECT_LT(t->GetNode(k).des2, 5);
    }
    // Finds the tip that level 1 left unpaired: the two first nodes strike four of the five tips
    // from the set, and one remains.
    const int odd = [&] {
      std::set<int> tips{0, 1, 2, 3, 4};
      for (int k = 0; k < 2; ++k) tips.erase(t->GetNode(k).des1), tips.erase(t->GetNode(k).des2);
      return *tips.begin();
    }();
    const std::set<int> level2{5, 6, odd};
    EXPECT_TRUE(level2.count(t->GetNode(2).des1) && level2.count(t->GetNode(2).des2));
    EXPECT_TRUE(t->GetNode(3).des1 == 7 || t->GetNode(3).des2 == 7);
  }
  std::vector<std::string> ten;
  for (int i = 0; i < 10; ++i) ten.push_back("n" + std::to_string(i));
  // Missing names are filled up by position counted from 1, so index 10 becomes "Taxon 11" and not
  // "Taxon 1".
  const auto names = RandomTreeNames(ten, 12);
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(names[9], "n9");
  EXPECT_EQ(names[10], "Taxon 11");
  EXPECT_EQ(names[11], "Taxon 12");
  EXPECT_EQ(RandomTreeNames({}, 2), (std::vector<std::string>{"Taxon 1", "Taxon 2"}));
  std::mt19937 random(3);
  EXPECT_THROW(RandomTopology(kMaxRandomTreeTaxa + 1, random), EKestError);
}

TEST(RandomTree, UserTreeModeMapsEveryTipToItsDataName) {
  TEditor e(false, {"x-1", "y 2", "z3", "w4"});
  std::mt19937 random(7);
  // The tips are made from the data names themselves, so the map is complete from the start, and
  // names with a hyphen or a blank must map unchanged.
  e.model.GenerateRandomTree(e.model.ActiveNameList(), random);
  EXPECT_EQ(e.box.NoOfOTUs(), 4);
  EXPECT_TRUE(e.model.AllActiveNamesMapped());
  EXPECT_EQ(e.Shown("y 2"), "y 2");
  // A generated tree is a starting point like a loaded one and leaves nothing to undo.
  EXPECT_FALSE(e.box.CanUndo());
}

TEST(TreeNameMap, GuideTreeNamesMapAsTheTableSays) {
  // Each row holds a data name and the tip it should map to; an empty second column means that no
  // tip matches.
  const auto want = test::ReadTabTable("treeinput/guide_map.txt");
  std::vector<std::string> data;
  for (const char* n :
       {"Homo_sapiens", "Pan_troglodytes", "Gorilla_gorilla", "Pongo_abelii", "Hylobates-lar"})
    data.push_back(n);
  TEditor e(false, data);
  ASSERT_TRUE(e.model.OpenNewickFile(test::DataPath("treeinput/guide.nwk").string()));
  e.model.MapTaxaNames();
  ASSERT_EQ(want.size(), data.size());
  for (const auto& [active, tree] : want) {
    SCOPED_TRACE(active);
    EXPECT_EQ(e.MappedTo(active), tree);
    // RowOf gives the row in the shown list, which has to agree with the full map checked above.
    EXPECT_EQ(e.model.Rows[static_cast<size_t>(e.model.RowOf(active))].Value, tree);
    if (!tree.empty()) EXPECT_EQ(e.Shown(tree), active);
  }
  // Both are tips of the tree, as Shown would otherwise answer "(no tip)", but no data name was
  // mapped to them.
  EXPECT_EQ(e.Shown("Homo-Sapiens"), kUnmappedName);
  EXPECT_EQ(e.Shown("Macaca mulatta"), kUnmappedName);
  std::string text;
  // Four of the five data names are mapped. That is enough for a tree, so the user is asked
  // instead of refused.
  EXPECT_EQ(e.model.CheckAccept(text), TTreeInputModel::asAsk);
  EXPECT_EQ(text,
            "1 name in the active data is not included in the tree. Continue without using sequence data for "
            "that name?");
  // The analysis gets the tree over data names, unmapped tips pruned.
  EXPECT_EQ(Splits(e.model.GetMappedNewick()),
            Splits("('Homo_sapiens',('Pan_troglodytes','Gorilla_gorilla'),'Hylobates-lar');"));
  EXPECT_TRUE(e.model.TaxaRemoved);
}

TEST(TreeNameMap, DuplicatesNoMatchesAndPruning) {
  {
    // "Homo" and "HOMO" both match the tip "homo", because matching ignores case. The second one
    // raises the error, and the message names it.
    TEditor e(false, {"Homo", "Pan", "HOMO"});
    ASSERT_TRUE(e.model.LoadNewickText("(homo,(pan,x));"));
    try {
      e.model.MapTaxaNames();
      ADD_FAILURE() << "no duplicate found";
    } catch (const EKestError& err) {
      EXPECT_STREQ(err.what(), "Duplicate names found: HOMO");
    }
    EXPECT_EQ(e.MappedTo("Homo"), "homo") << "mappings before the duplicate stay";
  }
  {
    // No data name matches a tip, which is below the two names that CheckAccept demands.
    TEditor e(false, {"a", "b", "c"});
    e.Load("(x,(y,z));");
    for (const char* tip : {"x", "y", "z"}) EXPECT_EQ(e.Shown(tip), kUnmappedName);
    for (const TNamePair& r : e.model.Rows) EXPECT_EQ(r.Value, "");
    std::string text;
    EXPECT_EQ(e.model.CheckAccept(text), TTreeInputModel::asRefuse);
    EXPECT_EQ(text, "At least 2 names must be resolved in the tree to continue");
  }
  {
    TEditor e(false, {"a", "b"});
    e.Load("(a,(x,y));");
    // Only "a" is mapped, yet two tips remain: pruning stops at two taxa, so one unmapped tip is
    // kept.
    e.model.PruneUnmappedTaxa();
    EXPECT_EQ(e.box.NoOfOTUs(), 2);
    EXPECT_TRUE(e.model.TaxaRemoved);
    EXPECT_GT(e.model.TipOfTreeName("a"), 0);
  }
  {
    TEditor e(false, {"a", "b", "c"});
    e.Load("(a,(b,c));");
    std::string text;
    EXPECT_EQ(e.model.CheckAccept(text), TTreeInputModel::asAccept);
    EXPECT_EQ(text, "");
  }
  // User-tree mode without any data names has nothing to map to, and MapTaxaNames throws.
  TEditor none(false);
  ASSERT_TRUE(none.model.LoadNewickText("(a,b);"));
  EXPECT_THROW(none.model.MapTaxaNames(), EKestError);
}

TEST(TreeNameMap, ManualChangesUndoAndTheUnmappedFilter) {
  TEditor e(false, {"a", "b", "c", "d"});
  // The automatic mapping leaves one loose end on each side: the data name d and the tip q.
  e.Load("(a,(b,(c,q)));");
  EXPECT_EQ(e.MappedTo("d"), "");
  // d takes q; then c's tip is handed to d, which frees q and c.
  e.model.AssignTreeName("d", "q");
  EXPECT_EQ(e.MappedTo("d"), "q");
  EXPECT_EQ(e.Shown("q"), "d");
  e.model.AssignTreeName("d", "c");
  EXPECT_EQ(e.MappedTo("d"), "c");
  EXPECT_EQ(e.MappedTo("c"), "");
  EXPECT_EQ(e.Shown("q"), kUnmappedName);
  // Undo walks the map back with the tips.
  while (e.MappedTo("d") != "q" && e.box.CanUndo()) e.model.Undo();
  EXPECT_EQ(e.MappedTo("d"), "q");
  EXPECT_EQ(e.MappedTo("c"), "c");
  EXPECT_EQ(e.model.Rows[2].Value, "c");
  while (e.box.CanUndo()) e.model.Undo();
  EXPECT_EQ(e.MappedTo("d"), "");
  EXPECT_EQ(e.MappedTo("a"), "a") << "the automatic mapping is the first state";

  // Only unmapped rows are shown; a hidden row's tip unmapped comes back at once, empty.
  e.model.OnlyUnmapped = true;
  e.model.RefreshNameMapFilter();
  ASSERT_EQ(e.model.Rows.size(), 1u);
  EXPECT_EQ(e.model.Rows[0].Name, "d");
  // The row of b was hidden because b was mapped. No refresh is called here, so UnmapTreeName
  // itself has to put the row back.
  e.model.UnmapTreeName("b");
  EXPECT_EQ(e.model.Rows, (std::vector<TNamePair>{{"b", ""}, {"d", ""}})) << "in data order";
  e.model.OnlyUnmapped = false;
  e.model.RefreshNameMapFilter();
  std::vector<std::string> order;
  for (const TNamePair& r : e.model.Rows) order.push_back(r.Name);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d"}));

  // A new tip in user-tree mode is unmapped; Undo takes it away again.
  e.box.FocusOnBranch(1);
  ASSERT_TRUE(e.model.AddOTU());
  EXPECT_EQ(e.Shown("New Node 1"), kUnmappedName);
  EXPECT_TRUE(e.box.Node(e.model.TipOfTreeName("New Node 1"))->highlighted);
  e.model.Undo();
  e.model.Undo();
  EXPECT_EQ(e.model.TipOfTreeName("New Node 1"), 0);
  EXPECT_EQ(e.box.NoOfOTUs(), 4);
}

TEST(TreeNameMap, DroppedDataNamesMapOrAddTips) {
  TEditor e(false, {"a", "b", "c"});
  e.Load("(a,(b,x));");
  // The second argument is the tip dropped on and the third is the branch; 0 means not that one.
  // An empty answer means success, otherwise it is the text for the user.
  EXPECT_EQ(e.model.DropActiveName("c", e.model.TipOfTreeName("x"), 0), "");
  EXPECT_EQ(e.MappedTo("c"), "x");
  e.model.UnmapTreeName("x");
  // A drop on a branch adds a new tip there and maps it. The name must be free, which is why c was
  // unmapped first.
  EXPECT_EQ(e.model.DropActiveName("c", 0, e.model.TipOfTreeName("a")), "");
  EXPECT_EQ(e.MappedTo("c"), "<user added>-0");
  EXPECT_EQ(e.Shown("<user added>-0"), "c");
  // c now belongs to the tip it added, so a second tip for the same name is refused.
  EXPECT_EQ(e.model.DropActiveName("c", 0, 1),
            "Sorry, you may not add this OTU since it already has an association.");
  EXPECT_EQ(e.model.DropActiveName("b", e.model.TipOfTreeName("<user added>-0"), 0),
            "Sorry, OTUs added by the user can not be remapped.");
}

TEST(TreeEditCommands, EditsUndoTextsAndTheTwoTaxaFloor) {
  TEditor e(true);
  e.Load("((A,D),(B,C));");
  EXPECT_FALSE(e.model.Undo()) << "nothing to undo after loading";
  e.box.FocusOnBranch(1);
  ASSERT_TRUE(e.model.AddOTU());
  EXPECT_EQ(EditOperationHintText(e.box.TopOperation()->Kind), "Add Taxon");
  // The topology editor has no data names, so a new tip's mapped name is empty here and not
  // kUnmappedName as in user-tree mode.
  EXPECT_EQ(e.box.Node(e.model.TipOfTreeName("New Node 1"))->mappedName, "");
  EXPECT_EQ(Splits(e.box.GetNewickTree()), Splits("(((A,'New Node 1'),D),(B,C));"));
  e.box.FocusOnBranch(e.model.TipOfTreeName("B"));
  ASSERT_TRUE(e.model.RemoveOTU());
  EXPECT_EQ(EditOperationHintText(e.box.TopOperation()->Kind), "Delete Taxon");
  EXPECT_EQ(Splits(e.box.GetNewickTree()), Splits("((A,'New Node 1'),D,C);"));
  // After B is gone four tips are left; removing C and D leaves A and the new tip, the smallest
  // tree allowed.
  for (const char* gone : {"C", "D"}) {
    e.box.FocusOnBranch(e.model.TipOfTreeName(gone));
    ASSERT_TRUE(e.model.RemoveOTU()) << gone;
  }
  EXPECT_EQ(e.box.NoOfOTUs(), 2);
  e.box.FocusOnBranch(1);
  EXPECT_FALSE(e.model.CanRemoveOTU()) << "two taxa keep both";
  EXPECT_FALSE(e.model.RemoveOTU());
  // One step for the added taxon and three for the removed ones. The refused removal must not have
  // stored a step of its own.
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(e.model.Undo()) << k;
  EXPECT_EQ(Splits(e.box.GetNewickTree()), Splits("((A,D),(B,C));"));
  EXPECT_EQ(e.box.NoOfOTUs(), 4);
  EXPECT_FALSE(e.box.CanUndo());
  // Kinds 4 and 5 are absent from this table; the texts for adding and deleting are checked above
  // on the operations the box recorded. Kinds without a text, such as 0 and 12, give an empty
  // string.
  for (const auto& [kind, text] : std::vector<std::pair<int, std::string>>{{0, ""},
                                                                           {1, "Rename Taxon"},
                                                                           {2, "Rename Taxon"},
                                                                           {3, "Move Node"},
                                                                           {6, "Flip Subtree"},
                                                                           {7, "Flip Subtree"},
                                                                           {8, "Root On Midpoint"},
                                                                           {9, "Root By Outgroup"},
                                                                           {10, "Root On Branch"},
                                                                           {11, "Edit Branch Length"},
                                                                           {12, ""}})
    EXPECT_EQ(EditOperationHintText(kind), text) << kind;
}

// Run by the test below in a process of its own, which it ends as a crash would.
TEST(TreeEditCommands, DISABLED_EditsAndCrashes) {
  std::printf("recovery: %s\n", RecoveryFilePath().c_str());
  // abort does not flush stdio buffers, so without this the parent might never see the path.
  std::fflush(stdout);
  TEditor e(true);
  e.Load("(A,(B,C));");
  e.box.FocusOnBranch(1);
  e.model.AddOTU();
  // The recovery file is written in the background. Waiting makes sure it is complete before the
  // process ends.
  WaitForNewickExports();
  // Ends the process without running destructors or exit handlers, so no normal clean-up can
  // delete the recovery file.
  std::abort();
}

TEST(TreeEditCommands, TheRecoveryFileFollowsEditsAndOutlivesACrash) {
  // The child is this same test program, found through Linux's /proc.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  FILE* child = popen(
      (self + " --gtest_also_run_disabled_tests --gtest_filter=TreeEditCommands.DISABLED_EditsAndCrashes"
              " 2>/dev/null")
          .c_str(),
      "r");
  ASSERT_NE(child, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, child)) out += buf;
  const int status = pclose(child);
  // popen runs the command through a shell. Depending on the shell, the abort is seen as a signal
  // or as a non-zero exit code, and both count.
  EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) << out;
  const size_t at = out.find("recovery: ");
  ASSERT_NE(at, std::string::npos) << out;
  // The marker "recovery: " is ten characters long; the path runs from there to the end of the
  // line.
  const fs::path crashed = out.substr(at + 10, out.find('\n', at) - at - 10);
  ASSERT_TRUE(fs::exists(crashed)) << crashed;
  EXPECT_EQ(Splits(test::ReadFileBytes(crashed)), Splits("(((A,'New Node 1'),(B,C)));"));
  // The crashed program's private folders stay behind; they go here.
  for (fs::path p = crashed; p.has_parent_path() && p != p.parent_path(); p = p.parent_path())
    if (p.filename().string().rfind("kest-test-", 0) == 0) {
      fs::remove_all(p);
      break;
    }

  const std::string file = RecoveryFilePath();
  TEditor e(true);
  e.Load("(A,(B,C));");
  e.box.FocusOnNode(e.box.NoOfOTUs() + 1);
  ASSERT_TRUE(e.model.Flip());
  // The file may only be read after the background export has finished.
  WaitForNewickExports();
  EXPECT_EQ(test::ReadFileBytes(file), e.box.GetNewickTree());
  // The user-tree dialog never writes it.
  DeleteNewickFile(file);
  TEditor dialog(false, {"A", "B", "C"});
  dialog.Load("(A,(B,C));");
  dialog.box.FocusOnBranch(1);
  dialog.model.AddOTU();
  // Needed for the negative check too: a write still on its way could otherwise create the file
  // after the test had looked.
  WaitForNewickExports();
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace kest
