/*
 * Checks how calibration lists are written to and read from a session, across format versions and
 * with damaged input. Records of older versions are built byte by byte by a helper that repeats
 * the layout on its own, so the reader is not merely tested against the current writer. The record
 * count is not part of these bytes: the caller hands it to the reader together with the version.
 * Reading appends to the list, and input that fails leaves both records and flags as they were.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "tree/Calibrations.h"

namespace kest {
namespace {

// The version under which the tests read back what WriteToSession produced, so it has to name the
// layout the writer uses.
constexpr int32_t kCurrent = 1210;

// One record's bytes as a session of the version holds them, written field by field.
struct TRecordBytes {
  // The defaults form an acceptable record in the current layout; a test changes just the fields
  // it is about.
  bool IsSampleTime = false, IsValid = true, IsSelected = true;
  int32_t Id = 1;
  double Min = 5, Max = 9;
  int32_t Node = 2, A = 0, B = 1;
  bool Unsaved = false;
  int32_t NumTaxa = 4, Display = 7;
  std::string Mrca = "m", NodeName = "", TaxonA = "a", TaxonB = "b", Name = "cal";
  bool HasDensity = false;
  double Mean = 7, Lambda = -1, StdDev = 0.5, Offset = -1;
  uint8_t Kind = cdNormal;
  // Differs from the category that a normal density would give, so a test can tell a stored
  // category from a derived one.
  uint8_t Category = ccMinMaxTime;

  // Order and version limits are the format itself. Version 606 has neither flags, density nor
  // category; 1003 adds the validity flags and the density; 1005 adds the category; the
  // sample-time flag comes after 1005.
  void Write(TBinaryWriter& w, int32_t version) const {
    if (version > 1005) w.WriteBool(IsSampleTime);
    if (version > 606) {
      w.WriteBool(IsValid);
      w.WriteBool(IsSelected);
    }
    w.WriteInt32(Id);
    w.WriteDouble(Min);
    w.WriteDouble(Max);
    for (int32_t v : {Node, A, B}) w.WriteInt32(v);
    w.WriteBool(Unsaved);
    w.WriteInt32(NumTaxa);
    w.WriteInt32(Display);
    for (const std::string& s : {Mrca, NodeName, TaxonA, TaxonB, Name}) w.WriteString(s);
    if (version >= 1002) {
      // The marker is inverted: 0 says that a density follows, 1 says that there is none.
      w.WriteInt32(HasDensity ? 0 : 1);
      if (HasDensity) {
        for (double v : {Mean, Lambda, StdDev, Offset}) w.WriteDouble(v);
        w.WriteByte(Kind);
      }
    }
    if (version >= 1004) w.WriteByte(Category);
  }
};

// Above version 1005 the records are preceded by the calibration type and two flags; older
// sections start directly with the first record.
std::string Section(int32_t version, const std::vector<TRecordBytes>& records,
                    int32_t type = ctDivergenceTimes) {
  std::stringstream s;
  TBinaryWriter w(s);
  if (version > 1005) {
    w.WriteInt32(type);
    w.WriteBool(true);
    w.WriteBool(false);
  }
  for (const auto& r : records) r.Write(w, version);
  return s.str();
}

// Wraps the bytes in a fresh stream. Exceptions of the reader pass through to the test.
void Read(TCalibrations& list, const std::string& bytes, int32_t version, int32_t count) {
  std::stringstream s(bytes);
  TBinaryReader r(s);
  list.ReadFromSession(r, version, count);
}

TEST(CalibrationSession, CurrentVersionKeepsEveryField) {
  TCalibrations list;
  list.CalibrationType = ctDivergenceTimes;
  list.UseRizIvozNodeIds = true;
  auto a = std::make_unique<TCalibrationTime>(false);
  a->TaxonA = "a";
  a->TaxonB = "b";
  a->SetMinTime(5);
  a->SetMaxTime(9);
  a->Category = ccMinMaxTime;
  a->CalibrationId = 3;
  a->NodeId = 2;
  a->TaxonAIndex = 0;
  a->TaxonBIndex = 1;
  a->IsUnsaved = true;
  a->NumTaxa = 4;
  a->DisplayNodeId = 7;
  // IsValid stays true while this flag is false, so swapping the two neighbouring flags in the
  // format would be noticed.
  a->IsSelected = false;
  a->CalibrationName = "split";
  a->SetNodeName("node");
  list.Add(std::move(a));
  auto b = std::make_unique<TCalibrationTime>(false);
  b->TaxonA = "c";
  b->TaxonB = "d";
  b->MrcaName = "cd";
  b->SetDensity(TCalibrationDensity::CreateLogNormal(24, 1, 0.4));
  // Set so the test can show that a sampled bound does not travel: the restored density has to
  // report its own quantile and not 30.
  b->GetDensity()->SetSampledMinTime(30);
  list.Add(std::move(b));
  list.IsValidated = true;

  std::stringstream s;
  TBinaryWriter w(s);
  ASSERT_TRUE(list.WriteToSession(w));
  TCalibrations back;
  // The count of 2 matches the two records added above; the written bytes are read without any
  // other hint of it.
  Read(back, s.str(), kCurrent, 2);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_TRUE(back.UseRizIvozNodeIds);
  EXPECT_TRUE(back.IsValidated);
  const TCalibrationTime& r = *back.GetCalibration(0);
  EXPECT_EQ(r.CalibrationId, 3);
  EXPECT_EQ(r.MinTime, 5);
  EXPECT_EQ(r.MaxTime, 9);
  EXPECT_EQ(r.NodeId, 2);
  EXPECT_EQ(r.TaxonAIndex, 0);
  EXPECT_EQ(r.TaxonBIndex, 1);
  EXPECT_TRUE(r.IsUnsaved);
  EXPECT_EQ(r.NumTaxa, 4);
  EXPECT_EQ(r.DisplayNodeId, 7);
  EXPECT_TRUE(r.IsValid);
  EXPECT_FALSE(r.IsSelected);
  EXPECT_FALSE(r.IsSampleTime);
  EXPECT_EQ(r.MrcaName, "a-b");  // an empty name comes back as the derived one
  EXPECT_EQ(r.GetNodeName(), "node");
  EXPECT_EQ(r.TaxonA, "a");
  EXPECT_EQ(r.TaxonB, "b");
  EXPECT_EQ(r.CalibrationName, "split");
  EXPECT_EQ(r.Category, ccMinMaxTime);
  EXPECT_FALSE(r.HasDensity());
  const TCalibrationTime& d = *back.GetCalibration(1);
  ASSERT_TRUE(d.HasDensity());
  EXPECT_EQ(d.GetDensity()->Kind, cdLogNormal);
  EXPECT_EQ(d.GetDensity()->Offset, 24);
  EXPECT_EQ(d.Category, ccLogNormalDist);
  // The restored density reports the distribution's points until a new sampling run.
  EXPECT_NEAR(d.GetMinTime(), TCalibrationDensity::CreateLogNormal(24, 1, 0.4)->GetMinTime(), 1e-12);
  // The record's own bound stays unset when a density is present; GetMinTime takes its answer from
  // the density instead.
  EXPECT_EQ(d.MinTime, -1);
}

TEST(CalibrationSession, UniformDensityReopensWithItsBounds) {
  TCalibrations list;
  auto u = std::make_unique<TCalibrationTime>(false);
  u->TaxonA = "a";
  u->TaxonB = "b";
  // The density part of a record has fields for mean, lambda, stddev and offset, and none named
  // for a uniform's bounds. The test makes sure that 35 and 45 come back all the same.
  u->SetDensity(TCalibrationDensity::CreateUniform(35, 45));
  list.Add(std::move(u));
  std::stringstream s;
  TBinaryWriter w(s);
  ASSERT_TRUE(list.WriteToSession(w));
  TCalibrations back;
  Read(back, s.str(), kCurrent, 1);
  const TCalibrationDensity* d = back.GetCalibration(0)->GetDensity();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Kind, cdUniform);
  EXPECT_EQ(d->UniformMin, 35);
  EXPECT_EQ(d->UniformMax, 45);
  EXPECT_EQ(back.GetCalibration(0)->GetMaxTime(), 45);
}

TEST(CalibrationSession, OlderVersions) {
  // One record serves all versions. What a version does not store falls back to a default: IsValid
  // is false here, yet 606 has no such flag and reads it as true.
  TRecordBytes withDensity;
  withDensity.HasDensity = true;
  withDensity.IsValid = false;
  withDensity.IsSampleTime = true;
  struct Case {
    int32_t version;
    bool valid, sample, density;
    TCalibrationCategory category;
  };
  // At 1003 the density is stored without a category, so normal is derived from it. At 1005 the
  // stored ccMinMaxTime stands although the density is normal, and the sample-time flag is still
  // absent.
  const Case cases[] = {{606, true, false, false, ccNone},
                        {1003, false, false, true, ccNormalDist},
                        {1005, false, false, true, ccMinMaxTime},
                        {kCurrent, false, true, true, ccMinMaxTime}};
  for (const Case& c : cases) {
    TCalibrations list;
    Read(list, Section(c.version, {withDensity}), c.version, 1);
    ASSERT_EQ(list.Count(), 1) << c.version;
    const TCalibrationTime& r = *list.GetCalibration(0);
    EXPECT_EQ(r.IsValid, c.valid) << c.version;
    EXPECT_TRUE(r.IsSelected) << c.version;
    EXPECT_EQ(r.IsSampleTime, c.sample) << c.version;
    EXPECT_EQ(r.HasDensity(), c.density) << c.version;
    // Before the category was stored a density gives it; from then on the stored one stands.
    EXPECT_EQ(r.Category, c.category) << c.version;
    EXPECT_EQ(r.CalibrationId, 1);
    EXPECT_EQ(r.MinTime, 5);
    EXPECT_EQ(r.MrcaName, "m");
    EXPECT_EQ(r.CalibrationName, "cal");
  }
}

TEST(CalibrationSession, DamagedSectionsLeaveTheListAsItWas) {
  TRecordBytes longName;
  // One character over the limit; the 4096 below is the longest name that is accepted.
  longName.Name = std::string(4097, 'x');
  TRecordBytes longest;
  longest.Name = std::string(4096, 'x');
  TRecordBytes r;
  struct Case {
    std::string bytes;
    int32_t count;
    std::string message;  // empty: accepted
  };
  // The counts ask for more records than the bytes hold, or for a negative number. In the fourth
  // case a good record precedes the bad one and must not stay behind in the list. The cut at 40
  // bytes falls inside the first record's fixed fields.
  const Case cases[] = {
      {Section(kCurrent, {r}), 2, "calibrations"},
      {Section(kCurrent, {r}), 1000000, "calibrations"},
      {Section(kCurrent, {r}), -1, "calibrations"},
      {Section(kCurrent, {r, longName}), 2,
       "Application Error: invalid number of characters(4097) when loading calibration times"},
      {Section(kCurrent, {r}, 7), 1, "Application Error: invalid calibrations type"},
      {Section(kCurrent, {r}).substr(0, 40), 1, "calibrations"},
      {Section(kCurrent, {longest}), 1, ""},
  };
  for (const Case& c : cases) {
    TCalibrations list;
    // A value other than the default, so a header applied before the records turned out to be bad
    // would be noticed.
    list.UseRizIvozNodeIds = true;
    auto kept = std::make_unique<TCalibrationTime>(false);
    kept->MrcaName = "kept";
    list.Add(std::move(kept));
    if (c.message.empty()) {
      Read(list, c.bytes, kCurrent, c.count);
      // Two, because the record read is appended after the one already in the list.
      EXPECT_EQ(list.Count(), 2);
      EXPECT_EQ(list.GetCalibration(1)->CalibrationName.size(), 4096u);
      continue;
    }
    try {
      Read(list, c.bytes, kCurrent, c.count);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const EKestError& e) {
      // Just a part of the message is compared, so cases that give "calibrations" leave the rest
      // of the wording open.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    ASSERT_EQ(list.Count(), 1) << c.message;
    EXPECT_EQ(list.GetCalibration(0)->MrcaName, "kept");
    EXPECT_TRUE(list.UseRizIvozNodeIds);
  }
}

}  // namespace
}  // namespace kest
