// The find dialog over a small label control that matches as the tree display does.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

#include "core/ui/FindDlg.h"
#include "support/TestSupport.h"
#include "treedraw/TreeLabelSearch.h"

namespace kest {
namespace {

using test::RecordingUI;

// Tip and node labels; remembers what it highlights and which label it shows.
class TLabelControl : public ITreeLabelSearch {
 public:
  // A label's position here is the index that Highlighted and Shown report.
  std::vector<std::string> Tips, Nodes;
  std::vector<int> Highlighted;
  // Stays at -1 until a search returns matches; a search returning 0 leaves the last index in
  // place.
  int Shown = -1;
  // Counts only the searches with an empty query, which are the ones that clear the highlighting.
  int Repaints = 0;

  int FindTaxonName(const std::string& query, bool contains, int& focused, bool newQuery,
                    bool highlight) override {
    return Find(Tips, "tip labels", query, contains, focused, newQuery, highlight);
  }
  int FindNodeLabel(const std::string& query, bool contains, int& focused, bool newQuery,
                    bool highlight) override {
    return Find(Nodes, "node labels", query, contains, focused, newQuery, highlight);
  }

 private:
  int Find(const std::vector<std::string>& labels, const char* kind, const std::string& query, bool contains,
           int& focused, bool newQuery, bool highlight) {
    // The records are rebuilt from the labels on each call, while FSearch lives on between calls
    // and carries the walk. Tip and node searches share that one FSearch.
    std::vector<TNodeDisplayInfo> infos;
    for (size_t i = 0; i < labels.size(); ++i)
      infos.push_back({false, static_cast<int>(i), static_cast<int>(i) + 1, labels[i]});
    const int n = FSearch.Find(infos, query, contains, focused, newQuery, kind);
    // An empty query drops the highlighting, whereas a search that finds nothing leaves the
    // earlier highlighting as it was.
    if (query.empty()) {
      Highlighted.clear();
      ++Repaints;
    } else if (n > 0 && highlight) {
      // The old list is emptied first, so repeated searches don't pile up duplicates; the indexes
      // are then gathered in record order, which lets a test compare them with a plain list such
      // as 0, 2, 4.
      Highlighted.clear();
      for (int i = 0; i < FSearch.RecordCount(); ++i)
        if (FSearch.GetRecord(i)->Matched) Highlighted.push_back(FSearch.GetRecord(i)->NodeIndex);
    }
    if (n > 0) Shown = FSearch.CurrentNodeIndex();
    return n;
  }
  TTaxaNamesSearch FSearch;
};

class FindDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    // "homo" is found at 0, 2 and 4, the last in lower case, so a count of 3 also shows that case
    // is ignored.
    Tree.Tips = {"Homo sapiens", "Pan troglodytes", "Homo erectus", "Gorilla gorilla", "homo habilis"};
    Tree.Nodes = {"", "clade A", "", "Clade B"};
    Dlg.Tree = &Tree;
    Dlg.show();
  }
  void Type(const char* text) {
    // With the old text selected, the first key replaces it, so the edit is never empty in between
    // and the clearing done for an empty edit isn't set off.
    Dlg.TaxaNameEdit->selectAll();
    QTest::keyClicks(Dlg.TaxaNameEdit, QString::fromLatin1(text));
  }
  void ClickAction(QAction* action) {
    // The click goes to the tool bar's own button for the action, so the dialog has to be shown
    // first, as SetUp does.
    QTest::mouseClick(Dlg.ToolBar1->widgetForAction(action), Qt::LeftButton);
  }
  void Next() { ClickAction(Dlg.NextAction); }
  std::string Info() const { return Dlg.ResultsInfoLabel->text().toStdString(); }

  // Declared before Dlg, so it is destroyed after the dialog that points to it.
  TLabelControl Tree;
  TFindDlg Dlg;
};

TEST_F(FindDialog, NextWalksTheMatchesAndACaseChangeGoesOn) {
  EXPECT_EQ(Dlg.windowTitle(), QStringLiteral("Find Taxon Name"));
  EXPECT_EQ(Info(), "");
  Type("homo");
  Next();
  EXPECT_EQ(Info(), "Focused on #1 of 3 matches found");
  EXPECT_EQ(Tree.Shown, 0);
  EXPECT_EQ(Tree.Highlighted, (std::vector<int>{0, 2, 4}));
  Next();
  EXPECT_EQ(Info(), "Focused on #2 of 3 matches found");
  EXPECT_EQ(Tree.Shown, 2);
  // The same word in other case empties the label but keeps the place in the walk: the next match
  // is #3, not #1.
  Type("HOMO");
  EXPECT_EQ(Info(), "") << "an edit empties the label";
  Next();
  EXPECT_EQ(Info(), "Focused on #3 of 3 matches found");
  EXPECT_EQ(Tree.Shown, 4);
  EXPECT_TRUE(RecordingUI().Log().empty());

  // The fourth Next runs past the last of three matches, which gives a message and an empty label
  // instead of a focus.
  Next();
  EXPECT_EQ(Info(), "");
  EXPECT_EQ(RecordingUI().LastText(), "No more matches found for \"HOMO\" among tip labels");
  Next();
  EXPECT_EQ(Info(), "Focused on #1 of 3 matches found") << "after the last match Next starts again";
  Next();
  EXPECT_EQ(Info(), "Focused on #2 of 3 matches found");
  // Only "Homo erectus" at index 2 fits, and a single match has a wording of its own without a
  // position.
  Type("homo e");
  Next();
  EXPECT_EQ(Info(), "1 match found");
  EXPECT_EQ(Tree.Shown, 2);
  Type("homo");
  Next();
  EXPECT_EQ(Info(), "Focused on #1 of 3 matches found") << "a changed letter starts a new walk";
  // Enter in the edit is Next.
  QTest::keyClick(Dlg.TaxaNameEdit, Qt::Key_Return);
  EXPECT_EQ(Info(), "Focused on #2 of 3 matches found");
}

TEST_F(FindDialog, ContainsOrStartsWith) {
  Type("sapiens");
  // The click lands near the left edge at mid height, on the button's mark, because a radio button
  // may be wider than the part that reacts to clicks.
  QTest::mouseClick(Dlg.StartsWithTermBtn, Qt::LeftButton, {},
                    QPoint(8, Dlg.StartsWithTermBtn->height() / 2));
  ASSERT_TRUE(Dlg.StartsWithTermBtn->isChecked());
  Next();
  EXPECT_EQ(Info(), "");
  EXPECT_EQ(RecordingUI().LastText(), "Search query \"sapiens\" not found among tip labels");
  EXPECT_EQ(Dlg.LastSearchText, "") << "the next Next starts anew";
  // "sapiens" stands inside "Homo sapiens" but begins no label, so the same text fails before this
  // switch and succeeds after it.
  QTest::mouseClick(Dlg.ContainsTermBtn, Qt::LeftButton, {}, QPoint(8, Dlg.ContainsTermBtn->height() / 2));
  Next();
  EXPECT_EQ(Info(), "1 match found");
  EXPECT_EQ(Dlg.MatchCount, 1);
  EXPECT_EQ(Dlg.FocusedMatch, 1);
}

TEST_F(FindDialog, ManyMatchesShowThousandsSeparators) {
  Tree.Tips.clear();
  // 1234 is large enough for the count to need a separator.
  for (int i = 0; i < 1234; ++i) Tree.Tips.push_back("taxon_" + std::to_string(i));
  Type("taxon");
  Next();
  EXPECT_EQ(Info(), "Focused on #1 of 1,234 matches found");
  EXPECT_EQ(Tree.Highlighted.size(), 1234u);
}

TEST_F(FindDialog, AnEmptiedEditClearsTheHighlightingAtOnce) {
  Type("Homo");
  Next();
  ASSERT_FALSE(Tree.Highlighted.empty());
  // The difference is checked rather than the total, so earlier repaints don't matter.
  const int repaints = Tree.Repaints;
  Dlg.TaxaNameEdit->selectAll();
  // One key empties the edit since all of it is selected, and Next isn't pressed: the change of
  // text alone must clear the tree.
  QTest::keyClick(Dlg.TaxaNameEdit, Qt::Key_Backspace);
  EXPECT_TRUE(Tree.Highlighted.empty());
  EXPECT_EQ(Tree.Repaints, repaints + 1);
  EXPECT_EQ(Info(), "");
  EXPECT_EQ(Dlg.LastSearchText, "");
}

TEST_F(FindDialog, NodeLabelsAndCancel) {
  Dlg.SetSearchNodeLabels(true);
  EXPECT_EQ(Dlg.windowTitle(), QStringLiteral("Find Labelled Node"));
  // Matches "clade A" at 1 and "Clade B" at 3; the empty labels between them still count as
  // positions.
  Type("clade");
  Next();
  EXPECT_EQ(Info(), "Focused on #1 of 2 matches found");
  EXPECT_EQ(Tree.Shown, 1);
  Next();
  // The first of these two reaches match #2, the second passes the end.
  Next();
  EXPECT_EQ(RecordingUI().LastText(), "No more matches found for \"clade\" among node labels");
  Next();
  ASSERT_FALSE(Tree.Highlighted.empty());
  // Cancel has to take the highlighting off the tree as well as hide the dialog.
  ClickAction(Dlg.CancelAction);
  EXPECT_TRUE(Tree.Highlighted.empty());
  EXPECT_FALSE(Dlg.isVisible());
  Dlg.SetSearchNodeLabels(false);
  EXPECT_EQ(Dlg.windowTitle(), QStringLiteral("Find Taxon Name"));
}

}  // namespace
}  // namespace kest
