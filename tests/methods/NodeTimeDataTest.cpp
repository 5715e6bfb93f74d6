/*
 * Checks how the runs of several samples are pooled into one node time with bounds, and how the
 * pooled record passes through a session stream. AddRun fills a sample's parallel lists, the
 * spread functions turn them into a centre and a deviation, and finalizing combines those across
 * samples into the stored time, bounds and error. The getters finalize on demand, whereas writing
 * a session needs a record that has been finalized before. A bound on the wrong side of its time
 * makes finalizing fail, and ErrorOf turns that failure into text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "tree/NodeTimeData.h"

namespace kest {
namespace {

// One entry goes into each of the four lists, so an index means the same run in all of them. The
// constant error is why the pooled StdErr is later expected to be 0.1.
void AddRun(TNodeTimeData& d, Extended t, Extended lo, Extended hi) {
  d.RizIvozs.Add(t);
  d.RizIvozLowers.Add(lo);
  d.RizIvozUppers.Add(hi);
  d.StdErrs.Add(0.1);
}

std::string ErrorOf(TMultiSampleNodeTimeData& m) {
  try {
    m.Finalize();
  } catch (const EKestError& e) {
    return e.what();
  }
  return "";
}

TEST(NodeTimeData, SpreadsOfOneSample) {
  TNodeTimeData d("n");
  EXPECT_FALSE(d.UpperRizIvozSpread(true).HasData);
  AddRun(d, 10, 9, 11);
  AddRun(d, 10, 11, 13);  // a lower bound above its time counts as no distance
  // With true the centre is a mean: distances 1 and 3 give 2, and the n - 1 deviation is sqrt((1 +
  // 1) / 1).
  const TTimeSpread up = d.UpperRizIvozSpread(true);
  EXPECT_TRUE(up.HasData);
  EXPECT_DOUBLE_EQ(up.Centre, 2);
  EXPECT_DOUBLE_EQ(up.Spread, std::sqrt(2.0));
  const TTimeSpread down = d.LowerRizIvozSpread(true);
  // The second run counts as 0, so the distances are 1 and 0.
  EXPECT_DOUBLE_EQ(down.Centre, 0.5);
  EXPECT_DOUBLE_EQ(down.Spread, std::sqrt(0.5));
  AddRun(d, 10, 9, 17);
  // With false the centre is the median: 1, 3 and 7 give 3, where the mean would be 11/3.
  EXPECT_DOUBLE_EQ(d.UpperRizIvozSpread(false).Centre, 3);
  EXPECT_DOUBLE_EQ(d.MeanRizIvozUpper(), (11 + 13 + 17) / 3.0);
  EXPECT_EQ(d.MeanDivTime(), 0);
  d.DivTimes.Add(100);
  d.DivTimeLowers.Add(101);
  // Division times keep their sign, 100 - 101 = -1, unlike the clamped distances above.
  EXPECT_DOUBLE_EQ(d.LowerDivTimeSpread(true).Centre, -1);
}

TEST(NodeTimeData, CombinedIntervals) {
  // Upper centres 1, 2, 3 with no spread: w = 2, s = 0.
  TMultiSampleNodeTimeData m(3, "node");
  for (int k = 0; k < 3; ++k) AddRun(*m.GetSample(k), 10, 10 - (k + 1), 10 + (k + 1));
  // No Finalize call comes first: the getter triggers it, which the IsFinalized check below relies
  // on.
  EXPECT_DOUBLE_EQ(m.GetRizIvozUpper(), 12);
  EXPECT_DOUBLE_EQ(m.GetRizIvoz(), 10);
  EXPECT_DOUBLE_EQ(m.GetRizIvozLower(), 8);
  EXPECT_DOUBLE_EQ(m.GetStdErr(), 0.1);
  EXPECT_TRUE(m.IsFinalized);
  EXPECT_EQ(m.GetSample(3), nullptr);

  // With a spread: w = 2, s = sqrt(2), q = 2.
  TMultiSampleNodeTimeData spread(1, "node");
  AddRun(*spread.GetSample(0), 10, 9, 11);
  AddRun(*spread.GetSample(0), 10, 9, 13);
  EXPECT_DOUBLE_EQ(spread.GetRizIvozUpper(), 10 + 2 + std::sqrt(2.0) * 2 / 2);

  // Identical samples give their common interval.
  TMultiSampleNodeTimeData same(4, "node");
  for (int k = 0; k < 4; ++k) {
    AddRun(*same.GetSample(k), 0.1, 0.07, 0.15);
    same.GetSample(k)->DivTimes.Add(30);
    same.GetSample(k)->DivTimeLowers.Add(25);
    same.GetSample(k)->DivTimeUppers.Add(40);
  }
  same.HasDivTimes = true;
  EXPECT_NEAR(same.GetRizIvozUpper(), 0.15, 1e-12);
  EXPECT_NEAR(same.GetRizIvozLower(), 0.07, 1e-7);
  EXPECT_LE(same.GetRizIvozLower(), same.GetRizIvoz());
  EXPECT_DOUBLE_EQ(same.GetDivTime(), 30);
  EXPECT_DOUBLE_EQ(same.GetDivTimeUpper(), 40);
  EXPECT_DOUBLE_EQ(same.GetDivTimeLower(), 25);

  TMultiSampleNodeTimeData empty(2, "node");
  EXPECT_EQ(ErrorOf(empty), "");
  EXPECT_EQ(empty.RizIvozUpper, 0);
  EXPECT_EQ(empty.RizIvozLower, 0);
  EXPECT_EQ(empty.RizIvoz, 0);

  // Zero width: the bounds are the time itself.
  TMultiSampleNodeTimeData flat(2, "node");
  for (int k = 0; k < 2; ++k) AddRun(*flat.GetSample(k), 5, 5, 5);
  EXPECT_EQ(flat.GetRizIvozUpper(), 5);
  EXPECT_EQ(flat.GetRizIvozLower(), 5);
}

TEST(NodeTimeData, BoundsOnTheWrongSideFail) {
  TMultiSampleNodeTimeData m(1, "node");
  AddRun(*m.GetSample(0), 10, 9, 8);
  EXPECT_EQ(ErrorOf(m), "invalid CI - rizivoz is 10.00000000 but upper bound is 8.00000000");
  EXPECT_FALSE(m.IsFinalized);

  TMultiSampleNodeTimeData d(1, "node");
  // This first interval is valid, so the error must come from the division-time bound.
  AddRun(*d.GetSample(0), 10, 9, 11);
  d.HasDivTimes = true;
  d.GetSample(0)->DivTimes.Add(30);
  d.GetSample(0)->DivTimeLowers.Add(32);
  d.GetSample(0)->DivTimeUppers.Add(35);
  EXPECT_EQ(ErrorOf(d), "invalid CI - divtime is 30.00000000 but lower bound is 32.00000000.");
}

TEST(NodeTimeData, ResetKeepsLabelAndNode) {
  TMultiSampleNodeTimeData m(2, "clade");
  m.NodeId = 7;
  AddRun(*m.GetSample(0), 1, 0.5, 2);
  m.Finalize();
  m.ResetSamples(3);
  EXPECT_FALSE(m.IsFinalized);
  EXPECT_EQ(m.NumSamples, 3);
  EXPECT_EQ(m.GetSample(2)->Label, "clade");
  EXPECT_EQ(m.GetSample(2)->NodeId, 7);
  EXPECT_EQ(m.GetSample(0)->RizIvozs.Count(), 0);
}

TEST(NodeTimeData, SessionRecord) {
  TMultiSampleNodeTimeData m(2, "crown");
  m.NodeId = 12;
  std::ostringstream refused;
  TBinaryWriter refusedWriter(refused);
  try {
    m.WriteToSession(refusedWriter);
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "trying to save session for TMultiTreeNodeTimeData which has not been finalized");
  }
  AddRun(*m.GetSample(0), 1.25, 1, 1.5);
  AddRun(*m.GetSample(1), 1.75, 1.5, 2);
  m.Finalize();
  std::ostringstream out;
  TBinaryWriter writer(out);
  m.WriteToSession(writer);
  const std::string bytes = out.str();
  // One flag byte, seven 10-byte reals, another flag, two 4-byte integers, then a 4-byte length
  // and five characters: 89 bytes.
  ASSERT_EQ(bytes.size(), 1 + 7 * 10 + 1 + 4 + 4 + 4 + 5u);
  EXPECT_EQ(bytes.substr(bytes.size() - 5), "crown");

  std::istringstream in(bytes);
  TBinaryReader reader(in);
  TMultiSampleNodeTimeData back(0, "");
  back.ReadFromSession(reader, true);
  EXPECT_EQ(back.RizIvoz, m.RizIvoz);
  EXPECT_EQ(back.RizIvozUpper, m.RizIvozUpper);
  EXPECT_EQ(back.RizIvozLower, m.RizIvozLower);
  EXPECT_EQ(back.StdErr, m.StdErr);
  EXPECT_TRUE(back.IsFinalized);
  EXPECT_EQ(back.NodeId, 12);
  EXPECT_EQ(back.NumSamples, 2);
  EXPECT_EQ(back.Label, "crown");
  // The runs are not in the record, so the getter must return the stored value; pooling the empty
  // samples again would give 0.
  EXPECT_EQ(back.GetRizIvoz(), m.RizIvoz);

  // Older sessions hold 8-byte reals.
  std::ostringstream old;
  TBinaryWriter w(old);
  w.WriteBool(false);
  for (int k = 0; k < 7; ++k) w.WriteDouble(k + 0.5);
  w.WriteBool(true);
  w.WriteInt32(3);
  w.WriteInt32(1);
  w.WriteString("x");
  std::istringstream oldIn(old.str());
  TBinaryReader r(oldIn);
  back.ReadFromSession(r, false);
  EXPECT_EQ(back.RizIvoz, 0.5);
  EXPECT_EQ(back.StdErr, 6.5);
  EXPECT_EQ(back.Label, "x");

  // After the flag, 39 bytes hold three whole reals and nine bytes of the fourth, so the read
  // stops inside a value.
  std::istringstream cut(bytes.substr(0, 40));
  TBinaryReader shortReader(cut);
  EXPECT_THROW(back.ReadFromSession(shortReader, true), EKestError);
}

}  // namespace
}  // namespace kest
