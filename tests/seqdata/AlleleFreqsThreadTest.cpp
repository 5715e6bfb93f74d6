/*
 * Runs the search for sites by minor allele frequency on small alignments and checks when the data
 * changes. The thread keeps what it finds to itself, and the sites and group names reach the data
 * only through ApplyResult, after WaitFor. A stopped run must leave the data as it was.
 */
#include "data/AlleleFreqsThread.h"

#include <gtest/gtest.h>

#include "SeqDataBuilder.h"
#include "core/RuntimeProgress.h"
#include "data/D_InputSeqData.h"

namespace kest {

using test::BuildSeqData;
using test::TTaxonSpec;

namespace {

std::vector<TTaxonSpec> Taxa(const std::vector<std::string>& seqs) {
  std::vector<TTaxonSpec> taxa;
  for (std::size_t i = 0; i < seqs.size(); ++i) taxa.push_back({"t" + std::to_string(i + 1), seqs[i], ""});
  return taxa;
}

std::vector<std::string> GroupsOf(const TD_InputSeqData& d) {
  std::vector<std::string> out;
  for (const auto& o : d.OtuInfos->OtuList) out.push_back(o->GetGpName());
  return out;
}

}  // namespace

TEST(AlleleFreqsThread, ComputesWithoutTouchingTheDataUntilApplied) {
  // The minor allele has a share of 0 in column 1, 1/4 in column 2 and 2/4 in column 3. Only the
  // last lies within 0.3 to 0.5, giving index 2 counted from 0. Its states A, A, G, G make the two
  // groups.
  auto d = BuildSeqData(Taxa({"AAA", "AAA", "ACG", "AAG"}), true, false);
  TAlleleFreqsThread thread(nullptr, 0.3, 0.5, false, true, d.get());
  ASSERT_TRUE(thread.Start());
  thread.WaitFor();
  EXPECT_TRUE(thread.Success());
  EXPECT_TRUE(thread.Found);
  EXPECT_EQ(thread.GroupCount, 2);
  ASSERT_TRUE(thread.Report);
  EXPECT_EQ(thread.Report->Count(), 5);
  EXPECT_TRUE(d->AlleleFreqSites.empty());
  EXPECT_EQ(GroupsOf(*d), (std::vector<std::string>{"", "", "", ""}));
  thread.ApplyResult();
  EXPECT_EQ(d->AlleleFreqSites, (std::vector<int32_t>{2}));
  EXPECT_EQ(GroupsOf(*d), (std::vector<std::string>{"Group-1", "Group-1", "Group-2", "Group-2"}));
}

TEST(AlleleFreqsThread, NoSiteInRangeAndStop) {
  // Columns 2 and 3 each have one deviating sequence of four, so 0.25 lies above the upper bound
  // of 0.2.
  auto d = BuildSeqData(Taxa({"AAA", "AAA", "AAA", "ACG"}), true, false);
  TAlleleFreqsThread thread(nullptr, 0.1, 0.2, false, true, d.get());
  ASSERT_TRUE(thread.Start());
  thread.WaitFor();
  EXPECT_FALSE(thread.Found);
  EXPECT_EQ(thread.GroupCount, 0);
  EXPECT_EQ(thread.GetMessagesText().find(
                "No sites with minor allele frequency in the range (10.00% - 20.00%) were found"),
            0u);

  TRuntimeProgress progress;
  progress.SetStopRequested(true);
  // This range would accept the 0.25 of the same data, so finding nothing is due to the stop
  // requested before the start.
  TAlleleFreqsThread stopped(&progress, 0.2, 0.5, false, true, d.get());
  ASSERT_TRUE(stopped.Start());
  stopped.WaitFor();
  EXPECT_TRUE(stopped.Cancelled());
  EXPECT_FALSE(stopped.Found);
  stopped.ApplyResult();
  EXPECT_TRUE(d->AlleleFreqSites.empty());
}

}  // namespace kest
