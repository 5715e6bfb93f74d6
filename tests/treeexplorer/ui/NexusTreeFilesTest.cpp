// NEXUS tree files of DendroPy (with and without a TRANSLATE table, [&R] and [&U]), of this program's
// "Export Current Tree (NEXUS)" and IQ-TREE's consensus tree open from File > Open in a tree explorer with
// their names, rooting and supports; a file that cannot be read leaves no window and names itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/DataFileFormats.h"
#include "shell/ActiveData.h"
#include "shell/DataFileKind.h"
#include "shell/SessionTest.h"
#include "support/TestSupport.h"
#include "treedraw/TreeBox.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
namespace nexus_tree_files_test {

namespace fs = std::filesystem;

// Opens tree files the way File > Open does and compares the explorer that appears with a reading
// of the same files by DendroPy, or with known counts. Trees are compared by their splits, because
// node numbers and the side a branch is seen from can differ between programs. Below gathers the
// tip names under a node, SplitKey turns them into a key that is the same from both sides, and
// DendroPyRead supplies the expected values. The fixture finds a new window by comparing the
// explorers before and after opening.
std::set<std::string> Below(const TNode* v) {
  if (v->otu) return {v->name};
  std::set<std::string> s = Below(v->des1), t = Below(v->des2);
  s.insert(t.begin(), t.end());
  return s;
}

// A split as the side without the greatest name, sorted, joined by "|".
std::string SplitKey(std::set<std::string> side, const std::set<std::string>& all) {
  // Both sides of a branch must give one key. With the names A, B, C and D, the side {C, D} holds
  // the greatest name and is replaced by {A, B}, so either side gives "A|B". The full set must not
  // be empty, as its last element is read here.
  if (side.count(*all.rbegin())) {
    std::set<std::string> other;
    for (const auto& n : all)
      if (!side.count(n)) other.insert(n);
    side = other;
  }
  std::string key;
  for (const auto& n : side) key += (key.empty() ? "" : "|") + n;
  return key;
}

// Takes a joined split apart again. The order of the names does not matter, since the set sorts
// them and SplitKey chooses the side afterwards.
std::set<std::string> Split(const std::string& joined) {
  std::set<std::string> out;
  std::istringstream in(joined);
  for (std::string n; std::getline(in, n, '|');) out.insert(n);
  return out;
}

struct TPeerTree {
  bool Rooted = false;
  std::map<std::string, std::pair<long, double>> Splits;  // key -> support, length (the peer's, below the node)
};

class NexusTreeFiles : public ::testing::Test {
 protected:
  void SetUp() override { test::RecordingUI().Clear(); }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) {
        SetSessionTestMode(true);
        t->close();
        SetSessionTestMode(false);
      }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::set<TTreeViewForm*> Explorers() {
    // Windows already closed but still waiting for deletion are destroyed first. Otherwise they
    // would be listed, and comparing the sets before and after an opening would go wrong.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::set<TTreeViewForm*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) out.insert(t);
    return out;
  }
  // Opens the file as File > Open does and returns the tree explorer it opened.
  TTreeViewForm* OpenFromFileMenu(const fs::path& file) {
    // The result is the difference of the two sets, so explorers opened earlier may stay open.
    // Null means that the file opened no new one.
    const std::set<TTreeViewForm*> before = Explorers();
    ActiveData().OpenFileByExtension(file.string());
    for (TTreeViewForm* t : Explorers())
      if (!before.count(t)) return t;
    return nullptr;
  }
};

// Reads tab-separated lines of file, kind and value. A "rooted" line has "yes" or another word as
// its value; any other line holds a split, its support and its length. Empty lines and those
// starting with "#" are skipped, and a file's lines may come in any order, as the first one
// creates its entry.
std::map<std::string, TPeerTree> DendroPyRead() {
  std::map<std::string, TPeerTree> out;
  std::ifstream in(test::DataPath("nexustrees/dendropy_read.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string file, kind, a, b, c;
    std::getline(ls, file, '\t');
    std::getline(ls, kind, '\t');
    std::getline(ls, a, '\t');
    if (kind == "rooted") {
      out[file].Rooted = a == "yes";
      continue;
    }
    std::getline(ls, b, '\t');
    std::getline(ls, c);
    out[file].Splits[a] = {std::stol(b), std::stod(c)};
  }
  return out;
}

TEST_F(NexusTreeFiles, DendroPyFilesOpenWithTheirNamesRootingAndSupports) {
  const std::map<std::string, TPeerTree> peer = DendroPyRead();
  // A missing or empty list would give an empty map, and the loop below would pass without
  // checking anything.
  ASSERT_EQ(peer.size(), 2u);
  for (const auto& [name, expected] : peer) {
    SCOPED_TRACE(name);
    const fs::path file = test::DataPath("nexustrees/" + name);
    EXPECT_EQ(DataFileFormatForOpening(file.string()), dffNewick) << "a NEXUS file of trees opens as trees";
    TTreeViewForm* w = OpenFromFileMenu(file);
    ASSERT_NE(w, nullptr) << test::RecordingUI().LastText();
    TTreeBox& b = w->OriTreeBox();
    std::set<std::string> all;
    for (int i = 1; i <= b.NoOfOTUs(); ++i) all.insert(b.Node(i)->name);
    EXPECT_EQ(all, (std::set<std::string>{"Homo sapiens", "O'Brien", "Mus (Cuvier, 1800)", "a_b", "T5", "T6"}));
    EXPECT_EQ(b.isRooted, expected.Rooted);
    std::map<std::string, long> supports;
    // Tips have the numbers from 1 to the number of taxa, and inner nodes follow them, so with six
    // taxa this starts at 7.
    for (int k = b.NoOfOTUs() + 1; k <= b.GetNoOfNodes(); ++k) {
      const TNode* v = b.Node(k);
      // The root has no branch and so no split. In an unrooted tree the two nodes below the root
      // are halves of one branch and share a key, so the half without a support, marked by a
      // negative value, is passed over; it could otherwise overwrite the real one.
      if (v == b.Root || (v->anc == b.Root && !b.isRooted && v->stats < 0)) continue;
      supports[SplitKey(Below(v), all)] = std::lround(v->stats);
    }
    for (const auto& [split, value] : expected.Splits) {
      const std::string key = SplitKey(Split(split), all);
      // The presence check must come first, because the [] below would add a missing key with
      // support 0.
      ASSERT_TRUE(supports.count(key)) << key;
      EXPECT_EQ(supports[key], value.first) << key;
    }
  }
}

// This program's own NEXUS export (the tree explorer's fixture, which DendroPy read) and IQ-TREE's
// consensus tree with its bootstrap supports open from File > Open as well, a byte-order mark or not.
TEST_F(NexusTreeFiles, OwnExportAndIqtreeTreesOpenFromTheFileMenu) {
  const fs::path dir = test::MakeTempDir("nexustrees");
  const std::string own = test::ReadFileBytes(test::DataPath("treeexplorer/export_current.nex"));
  // The same bytes behind a UTF-8 byte-order mark, so both files must give the same ten taxa.
  test::WriteFileBytes(dir / "own_bom.nex", "\xEF\xBB\xBF" + own);
  for (const fs::path& file : {test::DataPath("treeexplorer/export_current.nex"), dir / "own_bom.nex"}) {
    SCOPED_TRACE(file.string());
    TTreeViewForm* w = OpenFromFileMenu(file);
    ASSERT_NE(w, nullptr) << test::RecordingUI().LastText();
    EXPECT_EQ(w->OriTreeBox().NoOfOTUs(), 10);
  }
  TTreeViewForm* w = OpenFromFileMenu(test::DataPath("nexustrees/iqtree.contree"));
  ASSERT_NE(w, nullptr) << test::RecordingUI().LastText();
  TTreeBox& b = w->OriTreeBox();
  std::set<std::string> all;
  for (int i = 1; i <= b.NoOfOTUs(); ++i) all.insert(b.Node(i)->name);
  EXPECT_EQ(all.size(), 8u);
  bool anySupport = false;
  // One positive support is enough, as some inner nodes, the root among them, need not have one.
  for (int k = b.NoOfOTUs() + 1; k <= b.GetNoOfNodes(); ++k) anySupport |= b.Node(k)->stats > 0;
  EXPECT_TRUE(anySupport) << "the bootstrap supports were read";
}

TEST_F(NexusTreeFiles, AFileThatCannotBeReadLeavesNoWindowAndNamesItself) {
  const fs::path dir = test::MakeTempDir("nexustrees_bad");
  const struct {
    const char* Name;
    const char* Text;
    std::string Message;  // after the file's name
  } rows[] = {
      {"cut.nwk", "((a:1,b:2):1,(c:1", ""},
      {"cut.nex", "#NEXUS\nbegin trees;\n  translate 1 a, 2 b, 3 c;\n  tree t = [&R] ((1,2),3);\n",
       ", line 5: the file ends inside the TREES block, before its END;"},
      {"unclosed.nex", "#NEXUS\nbegin trees;\n  tree t = ((a,b),c\nend;\n",
       ", line 5: the file ends inside a tree, before its \";\""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    const fs::path file = dir / r.Name;
    test::WriteFileBytes(file, r.Text);
    test::RecordingUI().Clear();
    const std::set<TTreeViewForm*> before = Explorers();
    ActiveData().OpenFileByExtension(file.string());
    EXPECT_EQ(Explorers(), before) << "no empty tree explorer stays behind";
    const std::string shown = test::RecordingUI().LastText();
    EXPECT_NE(shown.find(file.string()), std::string::npos) << shown;
    if (!r.Message.empty()) EXPECT_NE(shown.find(file.string() + r.Message), std::string::npos) << shown;
  }
}

}  // namespace nexus_tree_files_test
}  // namespace kest
