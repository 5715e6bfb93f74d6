// The analysis info's section of tree sessions: a flat little-endian record whose items are gated by the
// session version (602 to 1208 read; 1210 written).
#include <istream>
#include <optional>
#include <ostream>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisInfoParts.h"
#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "tree/Calibrations.h"

namespace kest {

namespace {

// An old session keeps no site index; one is made for NoOfSites sites, which nothing in the record bounds.
constexpr int32_t kMaxSitesWithoutIndex = 1 << 26;

// A null list goes out as a bare zero count, so it reads back just like an empty one.
void WriteStrings(TBinaryWriter& w, const TStringList* list) {
  w.WriteInt32(list ? list->Count() : 0);
  if (list)
    for (const std::string& s : *list) w.WriteString(s);
}

// The count goes first, then one 32-bit value per element: the shape ReadInts takes back.
void WriteInts(TBinaryWriter& w, const std::vector<int32_t>& values) {
  w.WriteInt32(static_cast<int32_t>(values.size()));
  for (int32_t v : values) w.WriteInt32(v);
}

// Empty texts stay, so that the list keeps its count.
void ReadStrings(TBinaryReader& r, TStringList& list, const char* what) {
  // The count comes from the stream, so it is checked before it drives the loop, and the list's
  // old contents are dropped only after that check.
  const int32_t count = r.ReadInt32();
  r.CheckCount(count, 4, what);
  list.Clear();
  for (int32_t i = 0; i < count; ++i) list.Add(r.ReadString());
}

std::vector<int32_t> ReadInts(TBinaryReader& r, const char* what) {
  const int32_t count = r.ReadInt32();
  // Checked before the cast to size_t, where a count of -1 would become an enormous allocation.
  r.CheckCount(count, 4, what);
  std::vector<int32_t> values(static_cast<size_t>(count));
  for (int32_t& v : values) v = r.ReadInt32();
  return values;
}

// Guards the casts from a stored byte to an enum: with a count of 3, the bytes 0, 1 and 2 pass and
// 3 raises.
uint8_t ReadOrdinal(TBinaryReader& r, int count, const char* what) {
  const uint8_t v = r.ReadByte();
  if (v >= count)
    throw EKestError(Format("Damaged session data: %s %d is not known", what, static_cast<int>(v)));
  return v;
}

}  // namespace

// Only the first block looks at the version. All later items go out unconditionally, in the order
// and widths that ReadFromSession expects from version 1208 on. The record holds no tags or
// offsets, so an item added, dropped or moved here shifts everything behind it unless the reader
// changes in step.
void TAnalysisInfo::WriteToSession(std::ostream& out, int32_t version) const {
  TBinaryWriter w(out);
  if (version >= 602) {
    w.WriteBool(MergeRates);
    w.WriteByte(static_cast<uint8_t>(ClockType));
    w.WriteByte(static_cast<uint8_t>(ClockLevel));
    w.WriteByte(static_cast<uint8_t>(InitialUsrOperation));
    w.WriteInt32(SiteCoverage);
    w.WriteInt32(NumCalibrations());
    // The count is already in the stream, and the reader expects that many calibrations after it,
    // so a failed write can't be passed over.
    if (NumCalibrations() > 0 && !MyCalibrations->WriteToSession(w))
      throw EKestError("Application Error: the calibrations could not be written to the tree session");
  }
  const bool hasSessionStrings = MySessionStrings && MySessionStrings->Count() > 0;
  w.WriteBool(hasSessionStrings);
  if (hasSessionStrings) WriteStrings(w, MySessionStrings.get());
  // This lands in the reader's SubsetOptionsSize. Any value but 1 makes it take the subset options
  // as a full 32-bit integer, which is how they are written below.
  w.WriteInt32(4);
  // The two zeros hold places that the reader reads and discards; without them the number of
  // states would be taken from the wrong position.
  for (int32_t v : {NoOfSeqs, NoOfSites, 0, 0, NoOfStates, NoOfInfoSites, ConstContribute, TvWeight,
                    SearchFactor, SearchLevel, NoOfGps})
    w.WriteInt32(v);
  WriteInts(w, MyGpIds);
  w.WriteInt32(0);
  // The reader takes this zero as the length of an integer list, so it stands for an empty list
  // and not for a plain number.
  w.WriteInt32(0);
  w.WriteInt32(static_cast<int32_t>(MySubsetOpt));
  WriteStrings(w, &MyOtuNames);
  WriteStrings(w, &MyGroupInfo->GetGroupNames());
  WriteInts(w, BootFreqTable);
  w.WriteInt32(MyBootReps);
  w.WriteInt32(NoOfReps);
  w.WriteInt32(ValidReps);
  w.WriteBool(GeneDupsInfo != nullptr);
  // Nested blocks write to the stream directly, between the writer's own items, so each must stay
  // right behind its presence flag.
  if (GeneDupsInfo) GeneDupsInfo->WriteToSession(out, version);
  // A nonzero byte announces the outgroup flags; on zero the reader skips both the taxon count and
  // the flags.
  w.WriteByte(1);
  const int taxa = MyGroupInfo->Count();
  w.WriteInt32(taxa);
  for (int i = 0; i < taxa; ++i) w.WriteBool(MyGroupInfo->IsOutgroupMember(i));
  w.WriteBool(UseFixedEvolutionaryRate);
  w.WriteDouble(FFixedEvolutionaryRate);
  w.WriteDouble(PercentSitesPerSubSample);
  w.WriteInt32(FMaxNumSitesPerSubSample);
  w.WriteInt32(MaxNumRepsPerSubSample);
  w.WriteInt32(MaxNumBootstrapSubSamples);
  w.WriteBool(LbsTiming);
  w.WriteDouble(FTargetPrecisionStdDev);
  w.WriteBool(DoLbsDoubleCheck);
  w.WriteBool(SkipReplicateTreeSwapping);
  w.WriteInt32(NumRepsPerSubSample);
  w.WriteInt32(NumSubSamples);
  w.WriteBool(IsSubsampling);
  w.WriteBool(UseAdaptiveRepsPerSample);
  w.WriteBool(UseAdaptiveNumSamples);
  w.WriteBool(UseAdaptivePercentageOfSites);
  w.WriteInt32(NumSitesPerSubSample);
  WriteInts(w, MySiteIndex);
  w.WriteBool(LbsSummary != nullptr);
  if (LbsSummary) LbsSummary->WriteToFile(out);
  w.WriteInt32(NumberOfThreads);
  w.WriteInt32(NoOfGammaCat);
  w.WriteBool(ModelInfo != nullptr);
  if (ModelInfo) AnalysisInfoParts().WriteModelInfo(*ModelInfo, out);
  // A stream that has failed stays failed until it is cleared, so one test here covers the writes
  // before it.
  if (!out) throw EKestError("Disk write failure while saving the analysis information");
}

// Fields are filled as they are read, so an exception leaves the object partly loaded. Items that
// the version lacks keep the values they had, apart from the site index, which is built. The
// return value is false only when the gene duplication block reports failure; the other damage
// found here raises.
bool TAnalysisInfo::ReadFromSession(std::istream& in, int32_t version) {
  std::optional<TBinaryReader> reader(std::in_place, in);
  // Nested blocks read the stream themselves; the counts of what follows are measured afresh.
  auto fresh = [&]() -> TBinaryReader& { return reader.emplace(in); };
  TBinaryReader* r = &*reader;
  bool result = true;
  if (version >= 602) {
    MergeRates = r->ReadBool();
    ClockType = static_cast<TClockType>(ReadOrdinal(*r, 3, "clock type"));
    ClockLevel = static_cast<TClockLevel>(ReadOrdinal(*r, 5, "clock level"));
    InitialUsrOperation =
        static_cast<TDistTreeDlgOption>(ReadOrdinal(*r, DistTreeDlgOptionCount, "operation"));
    SiteCoverage = r->ReadInt32();
    const int32_t calibrations = r->ReadInt32();
    if (calibrations < 0) throw EKestError("Damaged session data: a negative number of calibrations");
    if (calibrations > 0) {
      // Read into a local first, so that a failure leaves the previous calibrations in place.
      // SessionCalibrations owns the object and MyCalibrations merely points to it.
      auto read = std::make_unique<TCalibrations>();
      read->ReadFromSession(*r, version, calibrations);
      SessionCalibrations = std::move(read);
      MyCalibrations = SessionCalibrations.get();
    }
  }
  if (version >= 606) {
    const bool hasStrings = r->ReadBool();
    // From version 606 on the list exists even when the session held no strings.
    MySessionStrings = std::make_unique<TStringList>();
    if (hasStrings) ReadStrings(*r, *MySessionStrings, "number of session strings");
  }
  SubsetOptionsSize = r->ReadInt32();
  NoOfSeqs = r->ReadInt32();
  NoOfSites = r->ReadInt32();
  r->ReadInt32();
  r->ReadInt32();
  NoOfStates = r->ReadInt32();
  NoOfInfoSites = r->ReadInt32();
  ConstContribute = r->ReadInt32();
  TvWeight = r->ReadInt32();
  SearchFactor = r->ReadInt32();
  SearchLevel = r->ReadInt32();
  NoOfGps = r->ReadInt32();
  MyGpIds = ReadInts(*r, "number of group ids");
  r->ReadInt32();
  ReadInts(*r, "reserved count");
  // A size of 1 marks the two-byte form, low byte first: the bytes 0x34 0x12 give 0x1234.
  if (SubsetOptionsSize == 1) {
    uint8_t low[2];
    r->ReadBytes(low, 2);
    MySubsetOpt = static_cast<TDataSubsetOptions>(low[0] | (low[1] << 8));
  } else {
    MySubsetOpt = static_cast<TDataSubsetOptions>(r->ReadInt32());
  }
  ReadStrings(*r, MyOtuNames, "number of taxon names");
  ReadStrings(*r, MyGroupInfo->GroupNames, "number of group names");
  BootFreqTable = ReadInts(*r, "number of bootstrap weights");
  MyBootReps = r->ReadInt32();
  NoOfReps = r->ReadInt32();
  ValidReps = r->ReadInt32();
  // The version test must stand first: an older session has no flag byte here, and reading one
  // would eat into the next item.
  if (version >= 604 && r->ReadBool()) {
    auto dups = std::make_unique<TGeneDupsInfo>();
    // A false result does not stop the reading; the block is kept and the rest of the record still
    // loads.
    result = dups->ReadFromSession(in, version);
    GeneDupsInfo = std::move(dups);
    r = &fresh();
  }
  if (version >= 700) {
    if (r->ReadByte() != 0) {
      const int32_t taxa = r->ReadInt32();
      r->CheckCount(taxa, 1, "number of outgroup flags");
      // The flags wait here because the taxon list made below is still empty, so there is no taxon
      // to set them on.
      FPendingOutgroupFlags.assign(static_cast<size_t>(taxa), false);
      for (int32_t i = 0; i < taxa; ++i) FPendingOutgroupFlags[static_cast<size_t>(i)] = r->ReadBool();
    }
    // Replacing the list destroys the previous one, so the group info must be given the new
    // pointer at once.
    MyUsedOtuInfos = std::make_unique<std::vector<TOtuInfo*>>();
    MyGroupInfo->SetOtuInfos(MyUsedOtuInfos.get());
  }
  if (version >= 1004) {
    UseFixedEvolutionaryRate = r->ReadBool();
    FFixedEvolutionaryRate = r->ReadDouble();
  }
  if (version >= 1202) {
    PercentSitesPerSubSample = r->ReadDouble();
    FMaxNumSitesPerSubSample = r->ReadInt32();
    MaxNumRepsPerSubSample = r->ReadInt32();
    MaxNumBootstrapSubSamples = r->ReadInt32();
    LbsTiming = r->ReadBool();
    FTargetPrecisionStdDev = r->ReadDouble();
    DoLbsDoubleCheck = r->ReadBool();
    SkipReplicateTreeSwapping = r->ReadBool();
    NumRepsPerSubSample = r->ReadInt32();
    NumSubSamples = r->ReadInt32();
    if (version >= 1205) {
      IsSubsampling = r->ReadBool();
      UseAdaptiveRepsPerSample = r->ReadBool();
      UseAdaptiveNumSamples = r->ReadBool();
      UseAdaptivePercentageOfSites = r->ReadBool();
      NumSitesPerSubSample = r->ReadInt32();
    }
  }
  // Without a stored index every site is taken in order, counted from 1: three sites give 1, 2, 3.
  // The bound keeps a damaged site count from asking for more than 1 << 26 entries, which is 256
  // MiB.
  if (version < 1204) {
    if (NoOfSites < 0 || NoOfSites > kMaxSitesWithoutIndex)
      throw EKestError(Format("Damaged session data: %d sites", NoOfSites));
    MySiteIndex.resize(static_cast<size_t>(NoOfSites));
    for (int32_t i = 0; i < NoOfSites; ++i) MySiteIndex[static_cast<size_t>(i)] = i + 1;
  } else {
    MySiteIndex = ReadInts(*r, "number of site indices");
  }
  if (version >= 1206 && r->ReadBool()) {
    auto summary = std::make_unique<TLittleBootstrapsSummary>();
    summary->ReadFromFile(in, version);
    LbsSummary = std::move(summary);
    r = &fresh();
  }
  if (version >= 1207) {
    NumberOfThreads = r->ReadInt32();
    NoOfGammaCat = r->ReadInt32();
  }
  if (version >= 1208 && r->ReadBool()) {
    ModelInfo = AnalysisInfoParts().ReadModelInfo(in);
    r = &fresh();
  }
  return result;
}

}  // namespace kest
