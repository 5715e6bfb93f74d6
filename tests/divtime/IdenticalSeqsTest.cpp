// The identical-sequence question before dating runs.
#include "divtime/IdenticalSeqs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/UIServices.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// The items are added in the order given, so the list index of a name is also its sequence index
// in the pairs checked below.
TStringList List(std::initializer_list<const char*> items) {
  TStringList l;
  for (const char* s : items) l.Add(s);
  return l;
}

// The range constructor copies exactly the characters of each row, with no terminator, so a
// comparison limited by a site count sees the same letters as the string form.
TSeqBlockList Blocks(const TStringList& seqs) {
  TSeqBlockList blocks;
  for (int i = 0; i < seqs.Count(); ++i) blocks.emplace_back(seqs[i].begin(), seqs[i].end());
  return blocks;
}

// Swaps the process-wide UI services for a recorder while the object lives. Both members are
// initialised before the constructor body runs, so the null default cannot overwrite the saved
// pointer. The destructor body puts the old services back before Recording itself is destroyed, so
// the global never points at a dead recorder.
struct TUI {
  TUI() { Saved = SetUIServices(&Recording); }
  ~TUI() { SetUIServices(Saved); }
  test::TRecordingUIServices Recording;
  IUIServices* Saved = nullptr;
};

TEST(IdenticalSeqs, PairsInRowOrderLaterNameFirstInBothForms) {
  struct TCase {
    TStringList Seqs;
    std::vector<std::string> Pairs;
  };
  const TStringList names = List({"A", "B", "C", "D"});
  const std::vector<TCase> cases = {
      {List({"ACGTAC", "ACGTAC", "ACGTAC"}), {"B=A", "C=A", "C=B"}},
      // Same composition, other order: no pair.
      {List({"AACCGT", "ACACGT"}), {}},
      {List({"ACGT"}), {}},
      {List({"TTTT", "ACGT", "TTTT", "ACGT"}), {"C=A", "D=B"}},
  };
  for (const TCase& c : cases) {
    TFindIdenticalSeqs finder(false);
    const auto ml = finder.FindIdenticalML(c.Seqs, names, nullptr);
    EXPECT_EQ(std::vector<std::string>(ml->begin(), ml->end()), c.Pairs);
    const auto ls = finder.FindIdenticalLS(Blocks(c.Seqs), names, nullptr, 6);
    EXPECT_EQ(std::vector<std::string>(ls->begin(), ls->end()), c.Pairs);
  }
  // The distance form compares the given number of sites only.
  TFindIdenticalSeqs finder(false);
  // The first four sites are ACGT in both rows and the last two differ, AA against CC. With 4 as
  // the site count they pair, while a full comparison would not.
  const auto head = finder.FindIdenticalLS(Blocks(List({"ACGTAA", "ACGTCC"})), names, nullptr, 4);
  EXPECT_EQ(std::vector<std::string>(head->begin(), head->end()), std::vector<std::string>{"B=A"});
}

TEST(IdenticalSeqs, TheQuestionNamesTheFirstPairAndOnlyYesGoesOn) {
  const TStringList names = List({"A", "B", "C"});
  const TStringList same = List({"ACGT", "ACGT", "ACGT"});
  for (int answer : {mrYes, mrNo, mrCancel}) {
    TUI ui;
    ui.Recording.QueueAnswer(answer);
    TCheckAbortRizIvoz check(false);
    // True means stop: it is expected for No and Cancel alike, and false only for Yes.
    EXPECT_EQ(check.CheckML(same, names, nullptr), answer != mrYes);
    const auto log = ui.Recording.Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Caption, "Identical Sequence Data Found");
    EXPECT_EQ(
        log[0].Text,
        "At least one sequence pair (B and A) with identical data (after subsetting) was found. This may "
        "negatively affect the Rizivoz calculation. Do you want to continue anyway?");
  }
  TUI ui;
  TCheckAbortRizIvoz check(false);
  // These rows hold the same letters in another order, so there is no pair, no question and no
  // reason to stop.
  EXPECT_FALSE(check.CheckLS(Blocks(List({"AACCGT", "ACACGT"})), names, nullptr, 6));
  EXPECT_TRUE(ui.Recording.Log().empty());
}

}  // namespace
}  // namespace kest
