/*
 * Keeps the calibration records of a tree and the list that owns them, and turns both into command
 * text, session bytes, per-node time arrays and validation messages. Records enter the list from
 * parsed command lines, from a session or through Add; consumers work on deep copies of those that
 * are valid and selected. These two flags tie the parts together: validation clears them on
 * rejected records, so later steps and array builders no longer see them. Node numbers come in
 * several schemes, and conversions between them need NumTaxa to be set. The node lookup holds raw
 * pointers into the list and has to be built before a node is queried with HasCalibrationAtNode.
 */
#include "tree/Calibrations.h"

#include <algorithm>
#include <cmath>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "core/TextRoutines.h"
#include "tree/CalibrationReader.h"
#include "tree/CalibrationsValidator.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

constexpr double kTiny = 1e-12;
// Must stay in lower case, because IngroupRootName searches for it in a lower-cased name.
constexpr const char* kIngroupRoot = "ingroup-root";
constexpr int32_t kMaxSessionString = 4096;

std::string F(double v) {
  return Format("%.8n", v);
}

// A name that already holds the marker, in whatever case, comes back unchanged, so passing a name
// through twice does not stack prefixes. "Apes" becomes "ingroup-root-Apes", and that result maps
// to itself.
std::string IngroupRootName(const std::string& name) {
  return LowerCase(name).find(kIngroupRoot) != std::string::npos ? name
                                                                 : std::string(kIngroupRoot) + "-" + name;
}

// A length of zero or less keeps the current value instead of clearing it. The length is checked
// against the cap and then against the bytes left before the buffer is made, so a damaged length
// cannot cause a huge allocation.
std::string ReadSessionString(TBinaryReader& r, const std::string& current) {
  const int32_t length = r.ReadInt32();
  if (length > kMaxSessionString)
    throw EKestError(
        Format("Application Error: invalid number of characters(%d) when loading calibration times", length));
  if (length <= 0) return current;
  if (!r.Has(length)) throw EKestError("Damaged session data: a calibration ends early");
  std::string s(static_cast<size_t>(length), '\0');
  r.ReadBytes(s.data(), s.size());
  return s;
}

// The fewest bytes a record of the version takes, to bound a count read from a session.
int64_t MinRecordBytes(int32_t version) {
  // 61 is the part common to the versions: 4 for the id, 16 for two times, 12 for three node and
  // taxon indexes, 1 for a flag, 8 for the taxon count and display id, and 20 for five string
  // lengths. The additions are the sample flag, two state flags, the density marker and the
  // category. Version 1006 thus gives 61 + 1 + 2 + 4 + 1 = 69. A field added to the record has to
  // be added here too.
  return 61 + (version > 1005 ? 1 : 0) + (version > 606 ? 2 : 0) + (version >= 1002 ? 4 : 0) +
         (version >= 1004 ? 1 : 0);
}

}  // namespace

// Picks the kind of quote the name does not contain, since the splitter treats the other kind as
// an ordinary character: O'Brien is written as "O'Brien" in double quotes, a plain name in single
// ones. A name with both kinds has no readable form and raises.
std::string QuoteCalibrationName(const std::string& name) {
  const bool single = name.find('\'') != std::string::npos;
  const bool dbl = name.find('"') != std::string::npos;
  if (single && dbl)
    throw EKestError("A calibration name cannot hold both a single and a double quote: " + name);
  return single ? "\"" + name + "\"" : "'" + name + "'";
}

// ---- TCalibrationTime

TCalibrationTime::TCalibrationTime(bool isSampleTime) : IsSampleTime(isSampleTime) {
  CalibrationType = isSampleTime ? ctSampleTimes : ctDivergenceTimes;
  // -1 marks a bound that was not given. The code that uses the bounds tests for > 0, so 0 counts
  // as not given as well.
  SetMinTime(-1);
  SetMaxTime(-1);
}

TCalibrationTime::~TCalibrationTime() = default;

// The last fallback is reached with MrcaName empty, so GetMrcaName can then yield just the name
// built from the two taxa, or nothing.
std::string TCalibrationTime::GetLabel() const {
  if (!GetNodeName().empty()) return GetNodeName();
  if (!MrcaName.empty()) return MrcaName;
  if (!CalibrationName.empty()) return CalibrationName;
  return GetMrcaName();
}

// NodeId counts internal nodes first (0 to NumTaxa-2) and tips after them, while the tree counts
// tips first. With 5 taxa, NodeId 0 becomes 5, 3 becomes 8, 4 becomes 0 and 8 becomes 4. The
// NodeId of a sample time is a tip index already and needs no shift.
int32_t TCalibrationTime::GetTreeNodeId() const {
  if (IsSampleTime) return NodeId;
  return NodeId < NumTaxa - 1 ? NodeId + NumTaxa : NodeId - NumTaxa + 1;
}

std::string TCalibrationTime::GetTaxaText() const {
  return " TaxonA=" + QuoteCalibrationName(TaxonA) + " TaxonB=" + QuoteCalibrationName(TaxonB);
}

// A density takes precedence over the stored time. This is why SetMinTime and SetMaxTime refuse to
// work while one is attached: the value they stored would not be seen.
double TCalibrationTime::GetMinTime() const {
  return FDensity ? FDensity->GetMinTime() : MinTime;
}

double TCalibrationTime::GetMaxTime() const {
  return FDensity ? FDensity->GetMaxTime() : MaxTime;
}

void TCalibrationTime::SetMinTime(double value) {
  if (FDensity) throw EKestError("cannot set min time when using a density distribution");
  MinTime = value;
}

void TCalibrationTime::SetMaxTime(double value) {
  if (FDensity) throw EKestError("cannot set max time when using a density distribution");
  MaxTime = value;
}

// Takes ownership of the density and derives Category from its kind. Passing null drops the
// density but leaves Category as it was.
void TCalibrationTime::SetDensity(std::unique_ptr<TCalibrationDensity> density) {
  FDensity = std::move(density);
  if (!FDensity) return;
  switch (FDensity->Kind) {
    case cdNormal:
      Category = ccNormalDist;
      break;
    case cdExponential:
      Category = ccExponentialDist;
      break;
    case cdUniform:
      Category = ccUniformDist;
      break;
    case cdLogNormal:
      Category = ccLogNormalDist;
      break;
    default:
      Category = ccNone;
      break;
  }
}

void TCalibrationTime::SetCategory(TCalibrationCategory value) {
  // Setting the current category again is a no-op and leaves an attached density alone.
  if (value == Category) return;
  Category = value;
  // Moving to a plain time category drops the density, which puts MinTime and MaxTime back in
  // force. The range test relies on ccMinTime to ccFixedTime staying contiguous in the enum.
  if (value >= ccMinTime && value <= ccFixedTime) FDensity.reset();
}

void TCalibrationTime::SetCalibrationType(TCalibrationType value) {
  CalibrationType = value;
  if (value == ctSampleTimes) SetCategory(ccFixedTime);
}

// Display ids are tree numbers plus one, with tips first. NumTaxa must be set before the call,
// because the shift depends on it.
void TCalibrationTime::SetNodeIdFromDisplay(int32_t displayId) {
  DisplayNodeId = displayId;
  NodeId = displayId - 1;
  if (IsSampleTime) {
    TaxonAIndex = TaxonBIndex = NodeId;
    return;
  }
  const int32_t k = displayId - 1;
  // Inverse of GetTreeNodeId. With 5 taxa, display id 6 gives k = 5 and NodeId 0, and display id 1
  // gives k = 0 and NodeId 4.
  NodeId = k >= NumTaxa ? k - NumTaxa : k + NumTaxa - 1;
}

// An unresolved node reports -1 even when a display id is stored. Otherwise the stored id wins
// over the one worked out from NodeId.
int32_t TCalibrationTime::GetDisplayNodeId() const {
  if (NodeId == -1) return -1;
  if (DisplayNodeId >= 0) return DisplayNodeId;
  return GetTreeNodeId() + 1;
}

// An explicit name is returned at full length; just the name built from the taxa is shortened,
// once it passes 90 bytes. Both taxa are needed to build one, and callers use the empty result to
// move on to another fallback.
std::string TCalibrationTime::GetMrcaName() const {
  if (!MrcaName.empty()) return MrcaName;
  if (TaxonA.empty() || TaxonB.empty()) return "";
  const std::string s = TaxonA + "-" + TaxonB;
  if (s.size() > 90) return AbbreviateMiddle(TaxonA, 40) + "-" + AbbreviateMiddle(TaxonB, 40);
  return s;
}

// Builds a name when none was given: "A-sample_time" for a sample time, "A-B-split" for a
// divergence. The result is empty when a needed taxon is missing.
std::string TCalibrationTime::GetCalibrationName() const {
  if (!CalibrationName.empty()) return CalibrationName;
  if (IsSampleTime) {
    if (TaxonA.empty()) return "";
    const std::string s = TaxonA + "-sample_time";
    return s.size() > 90 ? AbbreviateMiddle(TaxonA, 80) + "-sample_time" : s;
  }
  if (TaxonA.empty() || TaxonB.empty()) return "";
  const std::string s = TaxonA + "-" + TaxonB + "-split";
  return s.size() > 90 ? AbbreviateMiddle(TaxonA, 40) + "-" + AbbreviateMiddle(TaxonB, 40) + "-split" : s;
}

std::string TCalibrationTime::GetTimesDisplayText() const {
  if (FDensity) return Format("[%.1f - %.1f]", FDensity->GetMinTime(), FDensity->GetMaxTime());
  switch (Category) {
    case ccMinTime:
      return Format("[\u2265 %.1f]", MinTime);
    case ccMaxTime:
      return Format("[\u2264 %.1f]", MaxTime);
    case ccMinMaxTime:
      return Format("[%.1f - %.1f]", MinTime, MaxTime);
    // A fixed time is shown from MaxTime, whereas the command text of a sample time is taken from
    // the minimum, so a fixed record needs both set to the same value.
    case ccFixedTime:
      return Format("[= %.1f]", MaxTime);
    case ccFixedRate:
      throw EKestError("fixed rates are not supported");
    default:
      return "";
  }
}

std::string TCalibrationTime::GetCommandText() const {
  return IsSampleTime ? GetTaxonCommandText() : GetMrcaCommandText();
}

std::string TCalibrationTime::GetTaxonCommandText() const {
  return "!Taxon=" + QuoteCalibrationName(TaxonA) + " Time=" + F(GetMinTime());
}

// Bounds that are not positive are left out, and two bounds within 1e-8 of each other collapse
// into a single Time. So 5 and 9 give MinTime and MaxTime, 5 and 5 give Time, and -1 and 9 give
// MaxTime alone.
std::string TCalibrationTime::TimesCommandText() const {
  const double lo = GetMinTime(), hi = GetMaxTime();
  if (lo > 0 && hi > 0) {
    if (std::fabs(hi - lo) > 1e-8) return " MinTime=" + F(lo) + " MaxTime=" + F(hi);
    return " Time=" + F(lo);
  }
  if (lo > 0) return " MinTime=" + F(lo);
  if (hi > 0) return " MaxTime=" + F(hi);
  return "";
}

// Supplies the closing ";" in both cases, so it has to be the last piece of a command. A built
// name is not written; the test is on the stored one.
std::string TCalibrationTime::NameCommandText() const {
  return CalibrationName.empty() ? ";"
                                 : " calibrationName=" + QuoteCalibrationName(GetCalibrationName()) + ";";
}

// The node is named by its MRCA name, else by its node name, else by its display id, as in
// 'Node_6', so the command has a name even for a record with no names at all.
std::string TCalibrationTime::GetMrcaCommandText() const {
  std::string node;
  if (!GetMrcaName().empty())
    node = QuoteCalibrationName(GetMrcaName());
  else if (!GetNodeName().empty())
    node = QuoteCalibrationName(GetNodeName());
  else
    node = "'Node_" + std::to_string(GetDisplayNodeId()) + "'";
  std::string text = "!MRCA=" + node + GetTaxaText();
  // A density describes itself in place of the times, since its bounds follow from it.
  text += FDensity ? " " + FDensity->GetDescription() : TimesCommandText();
  return text + NameCommandText();
}

// Text for the lists of disregarded constraints. It leaves out the "!MRCA=" head, and a record
// with a density shows the density's bounds as plain times.
std::string TCalibrationTime::GetConstraintText() const {
  if (IsSampleTime) return GetTaxonCommandText();
  return " TaxonA=" + QuoteCalibrationName(TaxonA) + " TaxonB=" + QuoteCalibrationName(TaxonB) +
         TimesCommandText() + NameCommandText();
}

// Gives 0 for an index outside the samples, which covers a record whose samples have not been
// prepared yet. The time arrays use the same 0 for a node without a bound.
double TCalibrationTime::GetSampledMinTime(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < SampledMinTimes.size() ? SampledMinTimes[index] : 0;
}

double TCalibrationTime::GetSampledMaxTime(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < SampledMaxTimes.size() ? SampledMaxTimes[index] : 0;
}

void TCalibrationTime::PrepareSamples() {
  // Three arrays of every sample cost 240 KB a record: made when sampling starts, not on reading.
  for (TArrayOfExt* a : {&SampledMinTimes, &SampledMaxTimes, &SampledTimes})
    if (a->size() < static_cast<size_t>(kCalibrationSamples)) a->resize(kCalibrationSamples, 0.0);
}

void TCalibrationTime::SetSampledTime(int32_t index, double value) {
  if (SampledTimes.empty()) PrepareSamples();
  // at() raises on an index past the end, and a negative index turns into a huge one through the
  // cast and raises too.
  SampledTimes.at(static_cast<size_t>(index)) = value;
}

// Stores one pair of bounds for the sample at index, from the density if there is one and
// otherwise from the fixed times.
void TCalibrationTime::DrawSample(int32_t index, TRandomEngine& engine) {
  double lo = 0, hi = 0;
  if (FDensity) {
    FDensity->DrawMinMaxPair(engine, lo, hi);
  } else {
    // A bound that was not given is widened instead of being passed on as -1: the minimum becomes
    // 0 and the maximum the largest signed 32-bit integer.
    lo = MinTime > 0 ? MinTime : 0;
    hi = MaxTime > 0 ? MaxTime : 2147483647.0;
  }
  if (SampledMinTimes.empty()) PrepareSamples();
  SampledMinTimes.at(static_cast<size_t>(index)) = lo;
  SampledMaxTimes.at(static_cast<size_t>(index)) = hi;
}

// Replaces the sampled bounds of the density by the central 95% of the sampled times. Does nothing
// without a density or before samples exist.
void TCalibrationTime::UpdateDensityBoundsFromSamples() {
  if (!FDensity || SampledTimes.empty()) return;
  // Taken before the sampled bounds are set below, because with a density attached these getters
  // ask the density itself.
  PriorMinTime = GetMinTime();
  PriorMaxTime = GetMaxTime();
  // A copy is sorted, so the original array keeps its order by sample index.
  TArrayOfExt sorted = SampledTimes;
  std::sort(sorted.begin(), sorted.end());
  const auto m = static_cast<int64_t>(sorted.size());
  // Ranks are turned into zero-based positions and clamped to the array. 10000 samples give
  // positions 249 and 9749; with 10 samples the lower rank rounds to 0, the subtraction gives -1,
  // and the clamp brings it back to 0.
  const int64_t lo = std::max<int64_t>(Round(m * 0.025) - 1, 0);
  const int64_t hi = std::min<int64_t>(Round(m * 0.975) - 1, m - 1);
  FDensity->SetSampledMinTime(sorted[static_cast<size_t>(lo)]);
  FDensity->SetSampledMaxTime(sorted[static_cast<size_t>(hi)]);
}

// Copies the values of a record into this one in place, so pointers to this record stay good. The
// type of the object does not change, which is why GetActiveCopies picks it beforehand.
void TCalibrationTime::Assign(const TCalibrationTime& source) {
  CalibrationId = source.CalibrationId;
  NodeId = source.NodeId;
  // The getter may build the name, so a copy of a record without an MRCA name stores "A-B" as its
  // own. The calibration name below is handled the same way, and the copy then writes it in its
  // command text.
  SetMrcaName(source.GetMrcaName());
  SetNodeName(source.GetNodeName());
  TaxonAIndex = source.TaxonAIndex;
  TaxonBIndex = source.TaxonBIndex;
  TaxonA = source.TaxonA;
  TaxonB = source.TaxonB;
  IsUnsaved = source.IsUnsaved;
  NumTaxa = source.NumTaxa;
  SetCalibrationName(source.GetCalibrationName());
  DisplayNodeId = source.DisplayNodeId;
  IsValid = source.IsValid;
  // Overwrites what the constructor was given, so callers can create the target with false even
  // when copying a sample time.
  IsSampleTime = source.IsSampleTime;
  IsSelected = source.IsSelected;
  RizIvozNodeId = source.RizIvozNodeId;
  CalibrationType = source.CalibrationType;
  Category = source.Category;
  SampledMinTimes = source.SampledMinTimes;
  SampledMaxTimes = source.SampledMaxTimes;
  SampledTimes = source.SampledTimes;
  if (source.FDensity) {
    if (!FDensity) FDensity = std::make_unique<TCalibrationDensity>();
    FDensity->Assign(*source.FDensity);
  } else {
    // The density has to go before the times are set, because the setters raise while one is
    // attached.
    FDensity.reset();
    SetMinTime(source.GetMinTime());
    SetMaxTime(source.GetMaxTime());
  }
  // The map is cloned, so source and target own separate ones. A source without a map leaves the
  // target's map in place.
  if (source.QuarvestMap) QuarvestMap = source.QuarvestMap->Clone();
}

std::unique_ptr<TCalibrationTime> TCalibrationTime::Clone() const {
  auto c = std::make_unique<TCalibrationTime>(IsSampleTime);
  c->Assign(*this);
  return c;
}

// The order and size of the fields must match ReadFromSession and the count in MinRecordBytes. An
// exception is turned into false, and bytes written before it stay in the stream.
bool TCalibrationTime::WriteToSession(TBinaryWriter& w) const {
  try {
    w.WriteBool(IsSampleTime);
    w.WriteBool(IsValid);
    w.WriteBool(IsSelected);
    w.WriteInt32(CalibrationId);
    // A uniform density's bounds are not part of its record: they travel in the record's own times.
    const bool uniform = FDensity && FDensity->Kind == cdUniform;
    w.WriteDouble(uniform ? FDensity->UniformMin : MinTime);
    w.WriteDouble(uniform ? FDensity->UniformMax : MaxTime);
    for (int32_t v : {NodeId, TaxonAIndex, TaxonBIndex}) w.WriteInt32(v);
    w.WriteBool(IsUnsaved);
    w.WriteInt32(NumTaxa);
    w.WriteInt32(DisplayNodeId);
    for (const std::string& s : {GetMrcaName(), GetNodeName(), TaxonA, TaxonB, CalibrationName})
      w.WriteString(s);
    // The marker is inverted: 0 says that a density follows, 1 that there is none.
    w.WriteInt32(FDensity ? 0 : 1);
    if (FDensity) FDensity->WriteToSession(w);
    w.WriteByte(Category);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Reads the fields in the order WriteToSession writes them, skipping those an older version does
// not have. Skipped fields keep the values the record had.
void TCalibrationTime::ReadFromSession(int32_t version, TBinaryReader& r) {
  if (version > 1005) IsSampleTime = r.ReadBool();
  if (version > 606) {
    IsValid = r.ReadBool();
    IsSelected = r.ReadBool();
  }
  CalibrationId = r.ReadInt32();
  // The fields are set directly, and the density is attached further down once its bounds can be
  // filled in from them.
  MinTime = r.ReadDouble();
  MaxTime = r.ReadDouble();
  NodeId = r.ReadInt32();
  TaxonAIndex = r.ReadInt32();
  TaxonBIndex = r.ReadInt32();
  IsUnsaved = r.ReadBool();
  NumTaxa = r.ReadInt32();
  DisplayNodeId = r.ReadInt32();
  SetMrcaName(ReadSessionString(r, MrcaName));
  SetNodeName(ReadSessionString(r, GetNodeName()));
  TaxonA = ReadSessionString(r, TaxonA);
  TaxonB = ReadSessionString(r, TaxonB);
  CalibrationName = ReadSessionString(r, CalibrationName);
  // The version test comes first so that the marker is not read from a session that lacks it,
  // which would shift the fields after it.
  if (version >= 1002 && r.ReadInt32() == 0) {
    auto density = std::make_unique<TCalibrationDensity>();
    density->ReadFromSession(r);
    // Counterpart of the writer: the bounds of a uniform density were stored as the times of the
    // record.
    if (density->Kind == cdUniform) {
      density->UniformMin = MinTime;
      density->UniformMax = MaxTime;
    }
    // This derives Category from the density. From version 1004 on, the stored category then
    // replaces it; versions 1002 and 1003 keep the derived one.
    SetDensity(std::move(density));
  }
  if (version >= 1004) {
    const uint8_t category = r.ReadByte();
    // Checked before the cast so that an unknown number does not become an enum value. The test
    // needs ccNone to stay the highest category.
    if (category > ccNone)
      throw EKestError(Format("Damaged session data: calibration category %d is not known", category));
    Category = static_cast<TCalibrationCategory>(category);
  }
  // The type is not stored per record but follows from the sample flag.
  if (IsSampleTime) CalibrationType = ctSampleTimes;
}

// ---- TGroupCalibrationTime

std::string TGroupCalibrationTime::GetTaxaText() const {
  std::string names;
  for (size_t i = 0; i < TaxaNames.size(); ++i) names += (i ? "," : "") + TaxaNames[i];
  return " Taxa=\"" + names + "\"";
}

// Expects a list in double quotes. From Taxa="A, B" the text after the opening quote is cut at the
// closing one, split at the comma and trimmed to A and B. The key is found in any letter case,
// while the names are taken from the original line.
void TGroupCalibrationTime::ParseTaxaList(const std::string& line) {
  const size_t at = LowerCase(line).find("taxa=");
  if (at == std::string::npos)
    throw EKestError(Format("failed to split calibration string by comma separator: %s", line));
  // Past "=" and the opening quote.
  const size_t start = at + 6;
  std::string rest = start < line.size() ? line.substr(start) : std::string();
  if (!rest.empty() && rest.front() == '"') rest.erase(0, 1);
  const size_t close = rest.find('"');
  if (close != std::string::npos) rest.resize(close);
  TStringList pieces;
  if (!SplitOnDelimiter(rest, ',', pieces, false))
    throw EKestError(Format("failed to split calibration string by comma separator: %s", line));
  // Cleared after the split has succeeded, so a line that raises leaves the previous names in
  // place. Pieces that are empty after trimming and normalizing are dropped.
  TaxaNames.clear();
  for (const std::string& p : pieces) {
    std::string name = Trim(p);
    NormalizeTaxonName(name);
    if (!name.empty()) TaxaNames.push_back(name);
  }
}

// An empty list of names leaves an earlier lookup untouched. For a name that occurs twice, emplace
// keeps the first index.
void TGroupCalibrationTime::BuildTaxaLookup(const TStringList& names) {
  if (names.Count() == 0) return;
  FTaxaLookup.clear();
  for (int i = 0; i < names.Count(); ++i) FTaxaLookup.emplace(names[i], i);
  FLookupBuilt = true;
}

int32_t TGroupCalibrationTime::TaxonIndex(const std::string& name) const {
  const auto it = FTaxaLookup.find(name);
  return it == FTaxaLookup.end() ? -1 : it->second;
}

// Folds the taxa from left to right into their common ancestor. The running node is in tree
// numbering, a tip below n or an internal node as n + k. With 5 tips, tips 0 and 2 meeting at
// internal node 1 give 6, and the next taxon is joined to 6.
void TGroupCalibrationTime::ResolveNode(const TTreeData& tree, const std::vector<std::string>& otuNames) {
  const int32_t n = tree.NoOfOTUs();
  int32_t node = -1;
  for (const std::string& name : TaxaNames) {
    int32_t taxon = -1;
    for (size_t i = 0; i < otuNames.size() && i < static_cast<size_t>(n); ++i)
      if (otuNames[i] == name) {
        taxon = static_cast<int32_t>(i);
        break;
      }
    // Names that are not in the tree are skipped and do not stop the search.
    if (taxon < 0) continue;
    if (node < 0) {
      node = taxon;
      continue;
    }
    const int32_t k = tree.FindMrca(node, taxon);
    if (k >= 0) node = n + k;
  }
  // Back to numbering with internal nodes first, so 6 with 5 tips becomes 1. If fewer than two
  // different tips were found, the node is still a tip or unset and the record stays unresolved at
  // -1.
  SetNodeId(node >= n ? node - n : -1);
}

// ---- TIngroupRootCalibration

void TIngroupRootCalibration::SetMrcaName(const std::string& name) {
  MrcaName = IngroupRootName(name);
}

std::string TIngroupRootCalibration::GetTaxaText() const {
  // Without taxa the bare word marks the record as the ingroup root; one taxon is enough to get
  // the usual pair of parameters.
  return TaxonA.empty() && TaxonB.empty() ? " IngroupRoot" : TCalibrationTime::GetTaxaText();
}

void TIngroupRootCalibration::SetCalibrationName(const std::string& name) {
  CalibrationName = IngroupRootName(name);
}

// ---- TCalibrations

TCalibrations::TCalibrations() : FValidator(std::make_unique<TCalibrationsValidator>()) {}
TCalibrations::~TCalibrations() = default;

// Returns the index of the new record, or -1 when its values went into the record already at that
// node. With replaceExisting the node lookup must have been built and cover the NodeId, otherwise
// HasCalibrationAtNode raises.
int TCalibrations::Add(std::unique_ptr<TCalibrationTime> calibration, bool replaceExisting) {
  IsValidated = false;
  if (replaceExisting && HasCalibrationAtNode(calibration->NodeId)) {
    GetCalibrationAtNode(calibration->NodeId)->Assign(*calibration);
    return -1;
  }
  TCalibrationTime* raw = calibration.get();
  FItems.push_back(std::move(calibration));
  // Keeps an existing lookup in step with the list. A record added to an occupied node takes over
  // its slot.
  if (FNodeLookup && raw->NodeId >= 0 && static_cast<size_t>(raw->NodeId) < FNodeLookup->size())
    (*FNodeLookup)[static_cast<size_t>(raw->NodeId)] = raw;
  return Count() - 1;
}

void TCalibrations::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  // The slots are cleared before the record is destroyed, or the lookup would hold a dangling
  // pointer. The whole lookup is searched for the pointer, so this does not depend on NodeId still
  // matching the slot.
  if (FNodeLookup)
    std::replace(FNodeLookup->begin(), FNodeLookup->end(), FItems[static_cast<size_t>(index)].get(),
                 static_cast<TCalibrationTime*>(nullptr));
  FItems.erase(FItems.begin() + index);
}

void TCalibrations::Clear() {
  IsValidated = false;
  // The lookup is emptied but kept, so it still counts as built and later adds go on filling it.
  if (FNodeLookup) std::fill(FNodeLookup->begin(), FNodeLookup->end(), nullptr);
  while (!FItems.empty()) FItems.pop_back();
}

// The source has to be another list, because this one is cleared first. The copies are plain
// TCalibrationTime records, whatever type the source records had.
void TCalibrations::Assign(const TCalibrations& source) {
  Clear();
  CalibrationType = source.CalibrationType;
  for (const auto& c : source.FItems) {
    auto copy = std::make_unique<TCalibrationTime>(false);
    copy->Assign(*c);
    FItems.push_back(std::move(copy));
  }
  UseRizIvozNodeIds = source.UseRizIvozNodeIds;
  if (!FTreeList) FTreeList = std::make_unique<TTreeList>();
  FTreeList->Clear();
  if (source.FTreeList) FTreeList->Assign(*source.FTreeList);
  // Set at the end, since Clear resets it at the start.
  IsValidated = source.IsValidated;
}

void TCalibrations::SetInfo(std::function<int32_t()> numTaxa, const TTreeList* treeList) {
  FInfoNumTaxa = std::move(numTaxa);
  if (treeList) SetTreeList(*treeList);
}

void TCalibrations::SetTreeList(const TTreeList& list) {
  if (!FTreeList) FTreeList = std::make_unique<TTreeList>();
  FTreeList->Assign(list);
}

// The callback takes precedence over the tree list and is asked at each call, so a changed taxon
// count is picked up. With neither of them the count is 0.
int32_t TCalibrations::GetNumTaxa() const {
  if (FInfoNumTaxa) return FInfoNumTaxa();
  return FTreeList ? FTreeList->GetNoOfOTUs() : 0;
}

bool TCalibrations::HasDensities() const {
  return std::any_of(FItems.begin(), FItems.end(), [](const auto& c) { return c->HasDensity(); });
}

double TCalibrations::GetLatestSamplingTime() const {
  if (!IsSampleTimes())
    throw EKestError("Application Error: trying to get sampling time for non-RIDT analysis");
  // Starting from 0 keeps records without a time (-1) from counting, and an empty list gives 0.
  // Disabled records are included.
  double latest = 0;
  for (const auto& c : FItems) latest = std::max(latest, c->GetMinTime());
  return latest;
}

int TCalibrations::CountValid() const {
  return static_cast<int>(
      std::count_if(FItems.begin(), FItems.end(), [](const auto& c) { return c->IsValid; }));
}

int TCalibrations::CountSelected() const {
  return static_cast<int>(
      std::count_if(FItems.begin(), FItems.end(), [](const auto& c) { return c->IsSelected; }));
}

int TCalibrations::CountInvalid() const {
  return Count() - CountValid();
}

int TCalibrations::CountInvalidSelected() const {
  return static_cast<int>(std::count_if(FItems.begin(), FItems.end(),
                                        [](const auto& c) { return !c->IsValid && c->IsSelected; }));
}

int TCalibrations::CountWithQuarvestMap() const {
  return static_cast<int>(
      std::count_if(FItems.begin(), FItems.end(), [](const auto& c) { return c->QuarvestMap != nullptr; }));
}

void TCalibrations::GetCounts(int& selected, int& valid, int& invalid) const {
  selected = CountSelected();
  valid = CountValid();
  invalid = CountInvalid();
}

void TCalibrations::GetKinds(bool& hasDivergenceTimes, bool& hasSampleTimes) const {
  hasDivergenceTimes = hasSampleTimes = false;
  // The conditional picks which of the two flags to set. Since active copies are used, disabled
  // records do not influence the result.
  for (const auto& c : GetActiveCopies()) (c->IsSampleTime ? hasSampleTimes : hasDivergenceTimes) = true;
}

void TCalibrations::RemoveInvalid() {
  // Runs backwards, so that a deletion does not shift the records still to be visited.
  for (int i = Count() - 1; i >= 0; --i)
    if (!FItems[static_cast<size_t>(i)]->IsValid) Delete(i);
}

// Moves the maps out to the caller, who owns them from then on; the records are left without one.
std::vector<std::unique_ptr<TCalibrationOrigin>> TCalibrations::ClearQuarvestMaps() {
  std::vector<std::unique_ptr<TCalibrationOrigin>> maps;
  for (int i = 0; i < Count(); ++i)
    if (auto m = ClearQuarvestMap(i)) maps.push_back(std::move(m));
  return maps;
}

std::unique_ptr<TCalibrationOrigin> TCalibrations::ClearQuarvestMap(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  return std::move(FItems[static_cast<size_t>(index)]->QuarvestMap);
}

// Copies are deep, so a change made to one does not reach the list. CalibrationId is copied too,
// and DisableInvalid uses it to find the original again.
TCalibrationArray TCalibrations::GetActiveCopies() const {
  TCalibrationArray copies;
  for (const auto& c : FItems) {
    if (!c->IsValid || !c->IsSelected) continue;
    std::unique_ptr<TCalibrationTime> copy;
    // The ingroup root keeps its type because GetMinMaxTimesArraysWithRoot recognizes it by type.
    // Other records become plain ones, with the sample flag restored by Assign.
    if (dynamic_cast<const TIngroupRootCalibration*>(c.get()))
      copy = std::make_unique<TIngroupRootCalibration>();
    else
      copy = std::make_unique<TCalibrationTime>(false);
    copy->Assign(*c);
    copies.push_back(std::move(copy));
  }
  return copies;
}

// Makes slots + 1 entries, and one entry for a negative argument. When records share a node, the
// last one in the list holds the slot. An enabled record outside the range raises.
void TCalibrations::BuildNodeLookup(int32_t slots) {
  FNodeLookup =
      std::make_unique<std::vector<TCalibrationTime*>>(static_cast<size_t>(std::max(slots, 0) + 1), nullptr);
  for (const auto& c : FItems) {
    const bool outside = c->NodeId < 0 || static_cast<size_t>(c->NodeId) >= FNodeLookup->size();
    // A disabled calibration that found no node (a tip missing from the tree) holds no node to look up.
    if (outside && (!c->IsValid || !c->IsSelected)) continue;
    if (outside)
      throw EKestError(Format("The calibration %s refers to node %d, which is not in the tree",
                              c->GetCalibrationName(), c->NodeId));
    (*FNodeLookup)[static_cast<size_t>(c->NodeId)] = c.get();
  }
}

bool TCalibrations::HasCalibrationAtNode(int32_t nodeId) const {
  if (!FNodeLookup || nodeId < 0 || static_cast<size_t>(nodeId) >= FNodeLookup->size())
    throw EKestError(
        "Fast node lookup list needs to be initialized before checking if a calibration already exists for a "
        "node ID");
  return (*FNodeLookup)[static_cast<size_t>(nodeId)] != nullptr;
}

// Unlike HasCalibrationAtNode, a lookup that was not built or a node outside it gives null here
// and does not raise.
TCalibrationTime* TCalibrations::GetCalibrationAtNode(int32_t nodeId) const {
  if (!FNodeLookup || nodeId < 0 || static_cast<size_t>(nodeId) >= FNodeLookup->size()) return nullptr;
  return (*FNodeLookup)[static_cast<size_t>(nodeId)];
}

void TCalibrations::RemoveAtNode(int32_t nodeId) {
  for (int i = Count() - 1; i >= 0; --i)
    if (FItems[static_cast<size_t>(i)]->NodeId == nodeId) Delete(i);
}

// The first record in list order keeps its node and later ones on it lose both flags. The flags of
// the first are not consulted, so a disabled record also takes its node. Unresolved records are
// passed over.
int TCalibrations::DisableDuplicates() {
  std::vector<bool> taken(static_cast<size_t>(std::max(GetNumNodes(), 0) + 1), false);
  int count = 0;
  for (const auto& c : FItems) {
    if (c->NodeId < 0 || static_cast<size_t>(c->NodeId) >= taken.size()) continue;
    if (taken[static_cast<size_t>(c->NodeId)]) {
      c->IsValid = c->IsSelected = false;
      ++count;
    } else {
      taken[static_cast<size_t>(c->NodeId)] = true;
    }
  }
  return count;
}

// Borrows the node lookup as scratch space, so it must not be in use on entry, and it is freed
// again before returning. Counts the surplus records: three selected ones on a node give 2, and
// msg names the second and third.
int TCalibrations::FindDuplicateNodes(std::string& msg) {
  msg.clear();
  if (FNodeLookup) throw EKestError("Application error: fast node ID lookup list already initialized");
  FNodeLookup = std::make_unique<std::vector<TCalibrationTime*>>(
      static_cast<size_t>(std::max(GetNumNodes(), 0) + 1), nullptr);
  int count = 0;
  for (const auto& c : FItems) {
    if (!c->IsSelected || c->NodeId < 0 || static_cast<size_t>(c->NodeId) >= FNodeLookup->size()) continue;
    auto& slot = (*FNodeLookup)[static_cast<size_t>(c->NodeId)];
    if (slot) {
      msg += c->GetCalibrationName() + "\r\n";
      ++count;
    } else {
      slot = c.get();
    }
  }
  FreeNodeLookup();
  return count;
}

// Rebuilds the lookup of the other list and frees it at the end, so a lookup built there earlier
// is gone afterwards. The summary is put in front of the text already in msg.
bool TCalibrations::FindDuplicatesIn(std::string& msg, TCalibrations& other) {
  other.BuildNodeLookup(other.GetNumNodes());
  std::string list;
  int count = 0;
  if (Count() > 0 && other.Count() > 0)
    for (const auto& c : FItems)
      if (TCalibrationTime* o = other.GetCalibrationAtNode(c->NodeId)) {
        list += "Duplicate calibration: " + o->GetCalibrationName() + "\r\n";
        ++count;
      }
  if (count > 0) msg = Format("%d duplicates found. %s", count, list) + "\r\n" + msg;
  other.FreeNodeLookup();
  return count > 0;
}

// Deletes from the other list; this one stays as it is. The count is not the number of deleted
// records, since RemoveAtNode may delete several at a node.
int TCalibrations::RemoveDuplicatesFrom(TCalibrations& other) {
  other.BuildNodeLookup(other.GetNumNodes());
  int count = 0;
  for (const auto& c : FItems)
    if (other.GetCalibrationAtNode(c->NodeId)) {
      // Delete clears the slot as well, so a second record here on the same node finds nothing and
      // is not counted again.
      other.RemoveAtNode(c->NodeId);
      ++count;
    }
  other.FreeNodeLookup();
  return count;
}

TCalibrationTime* TCalibrations::FindByDisplayNodeId(int32_t id) const {
  for (const auto& c : FItems)
    if (c->GetDisplayNodeId() == id) return c.get();
  return nullptr;
}

// The loop does not stop at a match, so the last record at the node supplies the values, whereas
// FindByDisplayNodeId returns the first. Without a match the output arguments are left untouched.
bool TCalibrations::GetTimesAtDisplayNode(int32_t id, double& minTime, bool& isSelected,
                                          double& maxTime) const {
  bool found = false;
  for (const auto& c : FItems)
    if (c->GetDisplayNodeId() == id) {
      found = true;
      minTime = c->GetMinTime();
      isSelected = c->IsSelected;
      maxTime = c->GetMaxTime();
    }
  return found;
}

// Appends to ids without clearing it. Records with a blank taxon are left out, as are those with
// no positive display id, such as unresolved ones.
void TCalibrations::GetCalibratedDisplayNodeIds(bool includeUnselected, std::vector<int32_t>& ids) const {
  for (const auto& c : FItems)
    if ((includeUnselected || c->IsSelected) && !Trim(c->TaxonA).empty() && !Trim(c->TaxonB).empty() &&
        c->GetDisplayNodeId() > 0)
      ids.push_back(c->GetDisplayNodeId());
}

// Chooses the numbering for the time arrays: the raw NodeId, the RizIvozNodeId or the tree number
// with tips first.
int32_t TCalibrations::ArrayIndex(const TCalibrationTime& c, bool useRizIvozNodeIds,
                                  bool treeNumbering) const {
  if (!treeNumbering) return c.NodeId;
  if (useRizIvozNodeIds) return c.RizIvozNodeId;
  // An unresolved or foreign node would otherwise land on some other node.
  if (c.NodeId < 0 || c.NodeId > 2 * c.NumTaxa - 2) return -1;
  return c.IsSampleTime ? c.NodeId : c.GetTreeNodeId();
}

namespace {

size_t CheckedIndex(const TCalibrationTime& c, int32_t index, size_t size) {
  if (index < 0 || static_cast<size_t>(index) >= size)
    throw EKestError(Format("The calibration %s refers to node %d, which is not in the tree",
                            c.GetCalibrationName(), index));
  return static_cast<size_t>(index);
}

}  // namespace

void TCalibrations::GetMinMaxTimesArrays(TArrayOfExt& minTimes, TArrayOfExt& maxTimes, int32_t numTaxa,
                                         bool useRizIvozNodeIds, TStringList* nodeLabels,
                                         bool treeNumbering) const {
  // A rooted binary tree with n tips has 2n - 1 nodes; the clamp gives empty arrays for 0 taxa.
  const size_t nodes = static_cast<size_t>(std::max(2 * numTaxa - 1, 0));
  minTimes.assign(nodes, 0.0);
  maxTimes.assign(nodes, 0.0);
  for (const auto& c : GetActiveCopies()) {
    const size_t k = CheckedIndex(*c, ArrayIndex(*c, useRizIvozNodeIds, treeNumbering), nodes);
    // Bounds that were not given are skipped, so the entry stays 0 or keeps what an earlier record
    // on the node supplied.
    if (c->GetMinTime() > 0) minTimes[k] = c->GetMinTime();
    if (c->GetMaxTime() > 0) maxTimes[k] = c->GetMaxTime();
    if (nodeLabels && !c->GetLabel().empty()) {
      // Internal nodes are labelled by their position among internal nodes: with 5 taxa, k = 6
      // goes to label 1. The list is padded with empty labels up to that position.
      const int at = static_cast<int>(k) >= numTaxa ? static_cast<int>(k) - numTaxa : static_cast<int>(k);
      while (nodeLabels->Count() <= at) nodeLabels->Add("");
      (*nodeLabels)[at] = c->GetLabel();
    }
  }
}

void TCalibrations::GetMinMaxTimesArraysWithRoot(TArrayOfExt& minTimes, TArrayOfExt& maxTimes,
                                                 int32_t numTaxa, bool useRizIvozNodeIds,
                                                 int32_t ingroupRootIndex, bool treeNumbering) const {
  const size_t nodes = static_cast<size_t>(std::max(2 * numTaxa - 1, 0));
  minTimes.assign(nodes, 0.0);
  maxTimes.assign(nodes, 0.0);
  for (const auto& c : GetActiveCopies()) {
    // The node of the ingroup root is supplied by the caller, so its own NodeId is not used. The
    // given index must still lie within the arrays, or CheckedIndex raises.
    const int32_t index = dynamic_cast<TIngroupRootCalibration*>(c.get())
                              ? ingroupRootIndex
                              : ArrayIndex(*c, useRizIvozNodeIds, treeNumbering);
    const size_t k = CheckedIndex(*c, index, nodes);
    if (c->GetMinTime() > 0) minTimes[k] = c->GetMinTime();
    if (c->GetMaxTime() > 0) maxTimes[k] = c->GetMaxTime();
  }
}

void TCalibrations::GetSampledMinMaxTimesArrays(TArrayOfExt& minTimes, TArrayOfExt& maxTimes, int32_t numTaxa,
                                                bool useRizIvozNodeIds, int32_t sampleIndex) const {
  const size_t nodes = static_cast<size_t>(std::max(2 * numTaxa - 1, 0));
  minTimes.assign(nodes, 0.0);
  maxTimes.assign(nodes, 0.0);
  // The copies carry the sample arrays with them, so a call costs a copy of the samples of each
  // active record.
  for (const auto& c : GetActiveCopies()) {
    const size_t k = CheckedIndex(*c, useRizIvozNodeIds ? c->RizIvozNodeId : c->GetTreeNodeId(), nodes);
    minTimes[k] = c->GetSampledMinTime(sampleIndex);
    maxTimes[k] = c->GetSampledMaxTime(sampleIndex);
  }
}

void TCalibrations::GetSampleTimesArray(TArrayOfExt& times, const TStringList& names) const {
  times.assign(static_cast<size_t>(names.Count()), 0.0);
  for (const auto& c : GetActiveCopies()) {
    if (!c->IsSampleTime) continue;
    // Matched by node name, so a record whose node name is not in names is left out. A time of 0
    // in the result means that the name has no sample time.
    const int i = names.IndexOf(c->GetNodeName());
    if (i >= 0 && c->GetMinTime() > 0) times[static_cast<size_t>(i)] = c->GetMinTime();
  }
}

void TCalibrations::GetSampleTimesAndCalibrations(TArrayOfExt& times, TCalibrationArray& records,
                                                  const TStringList& names) const {
  times.assign(static_cast<size_t>(names.Count()), 0.0);
  records.clear();
  // Starts as null pointers. Slots of names without a usable time stay null, which keeps records
  // and times parallel to names.
  records.resize(static_cast<size_t>(names.Count()));
  for (const auto& c : GetActiveCopies()) {
    if (!c->IsSampleTime) continue;
    const int i = names.IndexOf(c->GetNodeName());
    // Written as a negated comparison, so a NaN time is rejected too.
    if (i < 0 || !(c->GetMinTime() > 0)) continue;
    times[static_cast<size_t>(i)] = c->GetMinTime();
    auto r = std::make_unique<TCalibrationTime>(true);
    r->Assign(*c);
    records[static_cast<size_t>(i)] = std::move(r);
  }
}

void TCalibrations::SaveToStrings(TStringList& lines) const {
  lines.Clear();
  for (const auto& c : FItems) lines.Add(c->GetCommandText());
}

void TCalibrations::SaveSelectedToStrings(TStringList& lines) const {
  lines.Clear();
  for (const auto& c : FItems)
    if (c->IsSelected) lines.Add(c->GetCommandText());
}

// False means that the file does not exist; faulty lines raise from the reader instead.
bool TCalibrations::LoadFromFile(const std::string& fileName) {
  if (!FileExists(fileName)) return false;
  LoadFromStrings(LoadCalibrationFileLines(fileName), fileName);
  return true;
}

bool TCalibrations::LoadFromStrings(const TStringList& lines, const std::string& fileName) {
  if (lines.Count() == 0) return false;
  if (!FReader) FReader = std::make_unique<TCalibrationReader>(GetNumTaxa());
  // The tree may have been bound since the first load.
  FReader->NumTaxa = GetNumTaxa();
  FReader->FileName = fileName;
  // The lines are parsed as a whole before the first record is added, so a faulty line leaves the
  // list as it was.
  TCalibrationArray read = FReader->ParseLines(lines);
  for (auto& r : read) Add(std::move(r));
  std::string msg;
  // Looks at the whole list, with records from earlier loads included, and so has to follow the
  // adds. When it raises, the new records are already in the list.
  if (!CheckSingleType(msg)) throw EKestError(msg);
  return true;
}

// Also sets the type of the list from its first record; an empty list keeps the type it had.
bool TCalibrations::CheckSingleType(std::string& msg) {
  if (FItems.empty()) return true;
  CalibrationType = FItems.front()->CalibrationType;
  for (const auto& c : FItems)
    if (c->CalibrationType != CalibrationType) {
      msg = "Invalid calibrations - cannot mix tip dates with divergence times";
      return false;
    }
  return true;
}

void TCalibrations::DoProgress(int percent, const std::string& status) const {
  if (OnProgress) OnProgress(percent, status);
}

// ---- sessions

bool TCalibrations::WriteToSession(TBinaryWriter& w) const {
  // The number of records is not written here. ReadFromSession takes it as an argument, so the
  // caller has to store it.
  w.WriteInt32(CalibrationType);
  w.WriteBool(IsValidated);
  w.WriteBool(UseRizIvozNodeIds);
  for (const auto& c : FItems)
    if (!c->WriteToSession(w)) return false;
  return true;
}

void TCalibrations::ReadFromSession(TBinaryReader& r, int32_t version, int32_t count) {
  // The header goes into locals that start from the current values, which therefore remain in
  // force for versions without these fields.
  TCalibrationType type = CalibrationType;
  bool validated = IsValidated, useRizIvoz = UseRizIvozNodeIds;
  if (version > 1005) {
    const int32_t t = r.ReadInt32();
    if (t != ctDivergenceTimes && t != ctSampleTimes)
      throw EKestError("Application Error: invalid calibrations type");
    type = static_cast<TCalibrationType>(t);
    validated = r.ReadBool();
    useRizIvoz = r.ReadBool();
  }
  // Bounds the count before the loop: 100 records of version 1006 need at least 6900 bytes.
  r.CheckCount(count, MinRecordBytes(version), "calibrations");
  TCalibrationArray read;
  for (int32_t i = 0; i < count; ++i) {
    auto c = std::make_unique<TCalibrationTime>(false);
    c->ReadFromSession(version, r);
    read.push_back(std::move(c));
  }
  // Members change from here on, after the records have been read in full, so a damaged session
  // leaves the list as it was. The records are appended to those already present.
  CalibrationType = type;
  UseRizIvozNodeIds = useRizIvoz;
  for (auto& c : read) FItems.push_back(std::move(c));
  IsValidated = validated;
}

// ---- validation

const TTreeData& TCalibrations::FirstTree() const {
  // Validation works on the first tree of the list. Inside Validate this error ends up in the
  // message instead of reaching the caller.
  if (!FTreeList || FTreeList->Count() == 0)
    throw EKestError("There is no tree to validate the calibrations against");
  return (*FTreeList)[0];
}

// Names are in OTU order, so the position of a name is its tip index.
TStringList TCalibrations::TreeTaxaNames() const {
  TStringList names;
  if (FTreeList)
    for (int i = 0; i < FTreeList->GetNoOfOTUs(); ++i) names.Add(FTreeList->GetOTUName(i));
  return names;
}

namespace {

// The pointers do not own the records and keep nulls in their positions. The callers hold the
// copies in a local variable so that they outlive the check.
std::vector<TCalibrationTime*> Raw(const TCalibrationArray& records) {
  std::vector<TCalibrationTime*> out;
  for (const auto& r : records) out.push_back(r.get());
  return out;
}

}  // namespace

// The validator works on copies, so rejected records are found in the list by CalibrationId. The
// search stops at the first match, which requires ids to be unique within the list.
void TCalibrations::DisableInvalid(const std::vector<int32_t>& ids, std::string& msg) {
  msg += " The following divergence time constraints were disregarded because they are invalid:\r\n";
  for (int32_t id : ids)
    for (const auto& c : FItems)
      if (c->CalibrationId == id) {
        c->IsValid = c->IsSelected = false;
        msg += c->GetConstraintText() + "\r\n";
        break;
      }
  msg = Trim(msg);
}

// Runs after a failed check. The rejected records have to be disabled first, because the count of
// valid ones below decides between going on without them and giving up.
void TCalibrations::RejectTail(std::string& msg, bool outgroupStep) {
  DisableInvalid(FValidator->InvalidIds, msg);
  ValidationFlags |= FValidator->Results;
  if (CountValid() > 0) return;
  ValidationFlags.set(vrInvalidCalibration);
  msg += "\r\nAborting analysis because all constraints are invalid.";
  if (outgroupStep)
    msg += " See Calibration_File_Format.htm for a description of the calibration file format";
}

// A failure here is recorded in the flags but disables no record, unlike the steps that end in
// RejectTail.
bool TCalibrations::ValidateBasics(std::string& msg, const TStringList* names) {
  const TCalibrationArray copies = GetActiveCopies();
  FValidator->SetTreeDataAndNames(FirstTree(), Raw(copies), names);
  const bool ok = FValidator->CheckBasics(msg);
  if (!ok) ValidationFlags |= FValidator->Results;
  return ok;
}

// Common body of the two taxon checks, with the check passed as a member pointer. Active copies
// are made anew, so records disabled by an earlier step do not come up again.
bool TCalibrations::ValidateTaxa(std::string& msg, bool (TCalibrationsValidator::*check)(std::string&)) {
  const TCalibrationArray copies = GetActiveCopies();
  FValidator->SetTreeData(FirstTree(), Raw(copies));
  const bool ok = (FValidator.get()->*check)(msg);
  if (!ok) RejectTail(msg, false);
  return ok;
}

bool TCalibrations::ValidateCalibrationTimes(std::string& msg) {
  return ValidateTaxa(msg, &TCalibrationsValidator::CheckTaxaPairs);
}

bool TCalibrations::ValidateSampleTimes(std::string& msg) {
  return ValidateTaxa(msg, &TCalibrationsValidator::CheckSampleTimeTaxa);
}

bool TCalibrations::ValidateMinMaxTimes(std::string& msg) {
  const TTreeData& tree = FirstTree();
  const TCalibrationArray copies = GetActiveCopies();
  FValidator->SetTreeData(tree, Raw(copies));
  GetMinMaxTimesArrays(FValidator->MinTimes, FValidator->MaxTimes, tree.NoOfOTUs(), UseRizIvozNodeIds,
                       nullptr, true);
  const bool ok = FValidator->CheckMinMaxTimes(msg);
  if (!ok) ValidationFlags |= FValidator->Results;
  return ok;
}

bool TCalibrations::ValidateAllIngroupSampled(std::string& msg) {
  const TCalibrationArray copies = GetActiveCopies();
  const TStringList names = TreeTaxaNames();
  FValidator->SetTreeDataAndNames(FirstTree(), Raw(copies), &names);
  const bool ok = FValidator->CheckAllIngroupSampled(msg);
  if (!ok) {
    ValidationFlags.set(vrInvalidCalibration);
    msg += "\r\nSample times are required for all ingroup taxa. Please fix this to continue";
    ValidationFlags |= FValidator->Results;
  }
  return ok;
}

bool TCalibrations::ValidateOutgroup(std::string& msg, bool isSampleTimes, const TStringList* names) {
  return isSampleTimes ? ValidateOutgroupForSampleTimes(msg) : ValidateOutgroupForDivergenceTimes(msg, names);
}

bool TCalibrations::ValidateOutgroupForDivergenceTimes(std::string& msg, const TStringList* names) {
  const TTreeData& tree = FirstTree();
  const TCalibrationArray copies = GetActiveCopies();
  FValidator->SetTreeDataAndNames(tree, Raw(copies), names);
  GetMinMaxTimesArrays(FValidator->MinTimes, FValidator->MaxTimes, tree.NoOfOTUs(), UseRizIvozNodeIds,
                       nullptr, true);
  // Appended in the order of the copies and in the same numbering as the two arrays just filled,
  // so an entry can serve as an index into them.
  for (const auto& c : copies) FValidator->RecordNodes.push_back(ArrayIndex(*c, UseRizIvozNodeIds, true));
  const bool ok = FValidator->CheckOutgroupConstraints(msg);
  if (!ok) RejectTail(msg, true);
  return ok;
}

bool TCalibrations::ValidateOutgroupForSampleTimes(std::string& msg) {
  TArrayOfExt times;
  TCalibrationArray records;
  // Both results are indexed by tip, and records holds null where a tip has no sample time.
  GetSampleTimesAndCalibrations(times, records, TreeTaxaNames());
  FValidator->SetTreeData(FirstTree(), Raw(records));
  FValidator->MinTimes = times;
  const bool ok = FValidator->CheckSampleTimesNotInFuture(msg);
  if (!ok) RejectTail(msg, true);
  return ok;
}

// Steps go on after a failure, so msg gathers the findings of the whole run. False is also
// returned when invalid records were merely put aside, so callers that want to continue have to
// look at the flags and counts.
bool TCalibrations::Validate(std::string& msg, bool onlySelected, const TStringList* names) {
  msg.clear();
  bool result = true;
  try {
    const auto step = [&](int percent, const std::string& status,
                          const std::function<bool(std::string&)>& run) {
      DoProgress(percent, status);
      // A fresh text for each step keeps the messages of earlier steps out of the checks.
      std::string text;
      if (!run(text)) {
        msg += text + "\r\n";
        result = false;
      }
    };
    const bool sample = IsSampleTimes();
    step(15, "validating calibrations...", [&](std::string& t) { return ValidateBasics(t, names); });
    if (sample)
      step(30, "checking sample times...", [&](std::string& t) { return ValidateSampleTimes(t); });
    else
      step(30, "checking calibration times...", [&](std::string& t) { return ValidateCalibrationTimes(t); });
    if (sample)
      step(60, "checking sample times", [&](std::string& t) { return ValidateAllIngroupSampled(t); });
    else
      step(60, "checking min and max constraints", [&](std::string& t) { return ValidateMinMaxTimes(t); });
    step(80, "checking outgroup", [&](std::string& t) { return ValidateOutgroup(t, sample, names); });
    DoProgress(95, "checking sample times");
    // The same line can come from several steps and is shown once.
    msg = Trim(DistinctLines(Trim(msg)));
    if (result) {
      // DisableInvalid clears both flags, so the records it put aside count in CountInvalid but
      // not in CountInvalidSelected.
      const int n = onlySelected ? CountInvalidSelected() : CountInvalid();
      if (n > 0) {
        result = false;
        msg = Format("%s %d Invalid calibration(s) encountered.", msg, n);
      }
    }
    // Says that validation ran to its end, not that it passed. An exception in a step skips this
    // line and leaves the old value.
    IsValidated = true;
    DoProgress(0, "");
  } catch (const std::exception& e) {
    result = false;
    msg = Trim(msg + " Oh no! An error occurred when validating calibrations: " + e.what());
  }
  return result;
}

}  // namespace kest
