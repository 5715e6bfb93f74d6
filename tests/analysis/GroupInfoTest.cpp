/*
 * Tests how outgroup membership is kept in step across three places: the name=group lines, the
 * taxa records and the leaf flags of each tree. Groups enter from a file, from a list or through
 * single calls, and each case then reads the other places back. The info object is handed raw
 * pointers to the trees and taxa, so the tests create those first and keep them alive.
 */
#include <gtest/gtest.h>

#include "analysis/GroupInfo.h"
#include "analysis/InfoTestSupport.h"
#include "core/KestErrors.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"

namespace kest {

namespace {

std::string GroupsFile(const std::string& text) {
  const auto file = test::MakeTempDir("groups") / "groups.txt";
  test::WriteFileBytes(file, text);
  return file.string();
}

// Returns the message of an EKestError, or an empty string when nothing was thrown; other
// exception types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EKestError& e) {
    return e.what();
  }
  return {};
}

}  // namespace

TEST(GroupInfo, GroupsFileMarksTheOutgroupInEveryTree) {
  for (const char* word : {"outgroup", "OutGroup", "OUTGROUP"}) {
    auto trees = test::TreesOf({"((a,b),(c,(d,e)));", "(a,(b,(c,(d,e))));"});
    TGroupInfo groups(trees.get());
    // The spaces around e are trimmed, and the group word matches in any case. The other lines are
    // kept as groups but mark nobody.
    groups.LoadFromFile(GroupsFile(std::string("a=ingroup\nd=x\n e =") + word + "\n"));
    EXPECT_EQ(groups.GroupNames.Count(), 3);
    for (int t = 0; t < trees->Count(); ++t)
      for (int i = 0; i < 5; ++i)
        EXPECT_EQ((*trees)[t].GetIsOutgroupMember(i), i == 4) << word << " " << t << " " << i;
  }
  struct TBad {
    const char* Text;
    int LinesKept;
  };
  // One file has an outgroup line without a name, the other a taxon the tree lacks. Both lines
  // stay in GroupNames although the load throws.
  for (const TBad& bad : {TBad{"a=x\n=outgroup\n", 2}, TBad{"a=outgroup\nzz=outgroup\n", 2}}) {
    auto trees = test::TreesOf({"((a,b),(c,d));"});
    TGroupInfo groups(trees.get());
    EXPECT_EQ(ErrorOf([&] { groups.LoadFromFile(GroupsFile(bad.Text)); }),
              "invalid taxon name in groups file");
    EXPECT_EQ(groups.GroupNames.Count(), bad.LinesKept);
  }
  auto trees = test::TreesOf({"((a,b),(c,d));"});
  TGroupInfo empty(trees.get());
  empty.LoadFromFile(GroupsFile(""));
  EXPECT_EQ(empty.GroupNames.Count(), 0);
  EXPECT_EQ(empty.GetOutgroupFlags(), std::vector<bool>(4, false));
}

TEST(GroupInfo, OutgroupMembershipOfTaxa) {
  test::TTaxa taxa{"t0", "t1", "t2", "t3", "t4"};
  auto list = taxa.List();
  TGroupInfo groups;
  groups.SetOtuInfos(list.get());
  groups.GroupNames.Add("t1=alpha");
  // Works without a tree list. One call updates the flag, the group name and the list line, and
  // undoing it must leave the unrelated t1 line alone.
  groups.SetOutgroupMember(3, true);
  EXPECT_TRUE(taxa[3].IsOutgroup);
  EXPECT_EQ(taxa[3].GetGpName(), "outgroup");
  EXPECT_EQ(groups.GetGroupNames().Values("t3"), "outgroup");
  groups.SetOutgroupMember(3, false);
  EXPECT_FALSE(taxa[3].IsOutgroup);
  EXPECT_EQ(taxa[3].GetGpName(), "");
  EXPECT_EQ(groups.GetGroupNames().IndexOfName("t3"), -1);
  EXPECT_EQ(groups.GroupNames.Text(), TStringList({"t1=alpha"}).Text());

  TStringList in, out;
  groups.SetOutgroupMember(0, true);
  groups.SplitIngroupOutgroup(in, out);
  EXPECT_EQ(out.CommaText(), "t0");
  EXPECT_EQ(in.CommaText(), "t1,t2,t3,t4");
  EXPECT_EQ(groups.GetGroupNames().Values("t0"), "outgroup");
  groups.ClearOutgroup();
  EXPECT_FALSE(taxa[0].IsOutgroup);
  EXPECT_EQ(groups.GroupNames.IndexOfName("t0"), -1);
}

TEST(GroupInfo, SetGroupNamesAndOutgroupByNames) {
  test::TTaxa taxa{"a", "b", "c", "d"};
  auto list = taxa.List();
  auto trees = test::TreesOf({"((a,b),(c,d));"});
  TGroupInfo groups(trees.get());
  groups.SetOtuInfos(list.get());
  EXPECT_EQ(ErrorOf([&] { groups.SetGroupNames(TStringList()); }), "Cannot set group names from empty list");
  // " A " finds taxon a despite case and spaces. The unknown name nobody is accepted because its
  // group is not the outgroup; an unknown outgroup member throws, as shown below.
  groups.SetGroupNames(TStringList{" A =one", "c=Outgroup", "nobody=two"});
  EXPECT_EQ(taxa[0].GetGpName(), "one");
  EXPECT_TRUE(taxa[2].IsOutgroup);
  EXPECT_TRUE((*trees)[0].GetIsOutgroupMember(2));
  EXPECT_EQ(groups.GroupNames.Count(), 3);
  EXPECT_EQ(ErrorOf([&] { groups.SetGroupNames(TStringList{"zz=outgroup"}); }),
            "otu name not found in tree list");

  // Replaces the outgroup instead of extending it, so c drops out.
  groups.SetOutgroupByNames(TStringList{"b", "d"});
  EXPECT_EQ(groups.GetOutgroupFlags(), (std::vector<bool>{false, true, false, true}));
  EXPECT_TRUE(taxa[3].IsOutgroup);
  EXPECT_FALSE(taxa[2].IsOutgroup);
  // The tree list wins over the taxa where both exist.
  taxa[0].IsOutgroup = true;
  EXPECT_FALSE(groups.IsOutgroupMember(0));
  EXPECT_EQ(groups.Count(), 4);
  // Copies the taxa flags into the trees, which settles the difference made above: a becomes an
  // outgroup member there too.
  groups.ApplyOutgroupToTreeList();
  EXPECT_TRUE((*trees)[0].GetIsOutgroupMember(0));
  EXPECT_EQ(groups.GroupNames.Text(), TStringList({"a=outgroup", "b=outgroup", "d=outgroup"}).Text());

  TGroupInfo copy;
  // The copy gets a tree list of its own but points to the same taxa list.
  copy.Assign(groups);
  ASSERT_NE(copy.GetTreeList(), nullptr);
  EXPECT_NE(copy.GetTreeList(), trees.get());
  EXPECT_EQ(copy.GetOtuInfos(), list.get());
  EXPECT_EQ(copy.GroupNames.Text(), groups.GroupNames.Text());
}

}  // namespace kest
