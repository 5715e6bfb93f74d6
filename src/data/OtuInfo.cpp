/*
 * Keeps the taxa of a data set in display order and lets callers select, regroup, sort, save and
 * reload them. The collection owns its records, and a record's Data pointer leads either to a
 * buffer the record holds or to memory borrowed from elsewhere. Similarity and distance orders
 * take two steps: fill the sort keys, then sort by them. An Id stays with its taxon through
 * reordering, and distance rows are indexed by it, so Ids and list positions must not be mixed up.
 * Regrouping overwrites the current groups, so the initial ones are saved first.
 */
#include "data/OtuInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "core/BinaryStream.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/LongintList.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "core/TextRoutines.h"
#include "data/D_InputSeqData.h"
#include "data/TipDatesFinder.h"
#include "data/VS_DistDataExplorer.h"
#include "data/VS_SeqDataExplorer.h"

namespace kest {

const char* const OtuGroupAttributeCaptions[10] = {"Group", "Species", "Population", "Continent", "Country",
                                                   "City",  "Year",    "Month",      "Day",       "Time"};

namespace {

// The taxon the similarity and distance orders measure from: the first shown one (its key 0), else the
// first of all.
TOtuInfo* SortReference(const std::vector<std::unique_ptr<TOtuInfo>>& list) {
  for (const auto& o : list)
    if (o && !o->IsHidden) {
      o->SortKey = 0;
      return o.get();
    }
  // The list must not be empty here, which both callers ensure by returning early below two taxa.
  // The first slot may still be null, so they test the result.
  return list.front().get();
}

TAllOtuInfo* gActiveDistTaxa = nullptr;
constexpr const char* kNoGeographicalInfo = "NO_GEOGRAPHICAL_INFO";

}  // namespace

// A comma inside an item is stored as the unit separator, which no taxon name holds: files written
// before, with no comma in any item, read as they did.
std::string JoinSessionList(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    // The items "A,B" and "C" become A, the unit separator, B, a comma and C, so the only commas
    // left are those between items.
    for (char c : items[i]) out += c == ',' ? kSessionListComma : c;
  }
  return out;
}

std::vector<std::string> SplitSessionList(const std::string& text) {
  // Starting with one item makes an empty text give one empty item rather than none, and a
  // trailing comma give an empty last item.
  std::vector<std::string> items(1);
  for (char c : text) {
    if (c == ',')
      items.emplace_back();
    else
      items.back() += c == kSessionListComma ? ',' : c;
  }
  return items;
}

// The metadata getters dereference GeoInfo without a test, so it has to exist from construction
// on.
TOtuInfo::TOtuInfo() : GeoInfo(std::make_unique<TGeographicalInfo>()) {}

void TOtuInfo::Assign(const TOtuInfo& source) {
  Id = source.Id;
  Name = source.Name;
  Title = source.Title;
  InitialGroup = source.InitialGroup;
  IsUsed = source.IsUsed;
  IsHidden = source.IsHidden;
  Data = source.Data;
  TranslatedData = source.TranslatedData;
  IsOutgroup = source.IsOutgroup;
  // The sampling details are copied into this record's own object, while the data pointers above
  // are copied bare: the source's buffers must outlive their use here.
  GeoInfo->Assign(*source.GeoInfo);
}

void TOtuInfo::SetGpName(const std::string& name) {
  // Checked before the store, so a refused name leaves the old group in place. The species and
  // population setters work the same way.
  CheckMetadataValue("group name", name);
  GeoInfo->Group = name;
}

void TOtuInfo::SetSpecies(const std::string& name) {
  CheckMetadataValue("species name", name);
  GeoInfo->Species = name;
}

void TOtuInfo::SetPopulation(const std::string& name) {
  CheckMetadataValue("population name", name);
  GeoInfo->Population = name;
}

void TOtuInfo::SetTipDate(const TTipDate& tipDate) {
  // The comparison is exact, case included, unlike FindByName.
  if (tipDate.Name != Name)
    throw EKestError(Format("The tip date for taxon \"%s\" was given for taxon \"%s\"", Name, tipDate.Name));
  GeoInfo->Year = static_cast<int16_t>(tipDate.Year);
  GeoInfo->Month = static_cast<uint8_t>(MonthFromNumber(tipDate.Month));
  GeoInfo->Day = static_cast<uint8_t>(tipDate.Day);
}

void TOtuInfo::SetGroupFromAttribute(int32_t code) {
  const TGeographicalInfo& g = *GeoInfo;
  std::string group;
  switch (code) {
    case gaGroup:
      // Taken from the saved group, because GeoInfo->Group may already hold the result of an
      // earlier regrouping.
      group = InitialGroup;
      break;
    case gaSpecies:
      group = g.Species;
      break;
    case gaPopulation:
      group = g.Population;
      break;
    case gaContinent:
      group = g.Continent;
      break;
    case gaCountry:
      group = g.Country;
      break;
    case gaCity:
      group = g.City;
      break;
    case gaYear:
      group = std::to_string(g.Year);
      break;
    case gaMonth:
      group = MonthName(g.Month);
      break;
    case gaDay:
      group = std::to_string(g.Day);
      break;
    case gaTime:
      group = SamplingTimeText(g.SamplingTime);
      break;
    default:
      // An unknown code leaves the group as it was.
      return;
  }
  GeoInfo->Group = group;
}

void TOtuInfo::SetSequenceData(const std::string& characters) {
  // The earlier buffer is freed here, so pointers to it, including those handed on by Assign, are
  // no longer valid.
  FSequence = std::make_unique<char[]>(characters.size() + 1);
  std::memcpy(FSequence.get(), characters.data(), characters.size());
  FSequence[characters.size()] = '\0';
  Data = FSequence.get();
}

void TOtuInfo::SetDistanceRow(std::vector<double> row) {
  // Only one of the two row stores is in use at a time: a row of its own gives up this record's
  // share of the square, and the other overload empties the vector.
  FDistanceSquare.reset();
  FDistances = std::move(row);
  Data = FDistances.data();
}

void TOtuInfo::SetDistanceRow(std::shared_ptr<double[]> square, std::size_t first) {
  FDistances = {};
  FDistanceSquare = std::move(square);
  // first counts doubles, not rows: in a 5 by 5 square stored row by row, row 2 begins at 10.
  Data = FDistanceSquare.get() + first;
}

void TOtuInfo::AllocTranslatedData(std::size_t count) {
  FTranslated = std::make_unique<char[]>(count);  // value-initialised: zero-filled
  TranslatedData = FTranslated.get();
}

void TOtuInfo::ReleaseTranslatedData() {
  FTranslated.reset();
  // Cleared even when the buffer was borrowed, in which case its owner still has to free it.
  TranslatedData = nullptr;
}

void TAllOtuInfo::SetNoOfOtus(int32_t n) {
  if (!OtuList.empty()) RaiseErrorMessage(kHelpContextNoPage, "Memory error in TAllOtuInfo.SetNoOfOtus");
  // The new slots are null until SetInfo fills them, which is why the loops over the list test
  // each one.
  OtuList.resize(static_cast<std::size_t>(std::max(n, 0)));
  NoOfOtus = n;
}

TOtuInfo* TAllOtuInfo::GetInfo(int32_t index) const {
  if (index < 0 || index >= Count()) throw EKestError("Out of Bounds.");
  // An index within the list can still give null, when its slot has not been filled.
  return OtuList[static_cast<std::size_t>(index)].get();
}

void TAllOtuInfo::SetInfo(int32_t index, std::unique_ptr<TOtuInfo> info) {
  if (index < 0 || index >= Count()) throw EKestError("Out of Bounds.");
  OtuList[static_cast<std::size_t>(index)] = std::move(info);
}

void TAllOtuInfo::Move(int32_t from, int32_t to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count()) throw EKestError("Out of Bounds.");
  auto item = std::move(OtuList[static_cast<std::size_t>(from)]);
  OtuList.erase(OtuList.begin() + from);
  // to is the final position, counted after the removal: moving 0 to 2 in A B C D leaves B C D,
  // then gives B C A D.
  OtuList.insert(OtuList.begin() + to, std::move(item));
}

int32_t TAllOtuInfo::NoOfSelOtus() const {
  int32_t n = 0;
  for (const auto& o : OtuList)
    if (o && o->IsUsed) ++n;
  return n;
}

int32_t TAllOtuInfo::NoOfSelOutgroupOtus() const {
  int32_t n = 0;
  for (const auto& o : OtuList)
    if (o && o->IsUsed && o->IsOutgroup) ++n;
  return n;
}

int32_t TAllOtuInfo::NoOfSelGroups() const {
  std::set<std::string> names;
  // Groups of blanks only are left out and case is ignored, so "Fish" and "FISH" count once. The
  // name is stored untrimmed, so blanks around it do make a different group.
  for (const auto& o : OtuList)
    if (o && o->IsUsed && !Trim(o->GetGpName()).empty()) names.insert(UpperCase(o->GetGpName()));
  return static_cast<int32_t>(names.size());
}

bool TAllOtuInfo::HasGroupNames() const {
  return std::any_of(OtuList.begin(), OtuList.end(),
                     [](const auto& o) { return o && !o->GetGpName().empty(); });
}

bool TAllOtuInfo::HasOutgroup() const {
  return std::any_of(OtuList.begin(), OtuList.end(), [](const auto& o) { return o && o->IsOutgroup; });
}

bool TAllOtuInfo::HasUsedOutgroup() const {
  return NoOfSelOutgroupOtus() > 0;
}

bool TAllOtuInfo::AllHaveCompleteDates() const {
  // Unused taxa must have dates too. Null slots are passed over, so an empty list gives true.
  return std::all_of(OtuList.begin(), OtuList.end(),
                     [](const auto& o) { return !o || o->HasCompleteDate(); });
}

int32_t TAllOtuInfo::IndexOfId(int32_t id) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (OtuList[static_cast<std::size_t>(i)] && OtuList[static_cast<std::size_t>(i)]->Id == id) return i;
  return -1;
}

TOtuInfo* TAllOtuInfo::FindByName(const std::string& name) const {
  for (const auto& o : OtuList)
    if (o && SameText(o->Name, name)) return o.get();
  return nullptr;
}

std::string TAllOtuInfo::FirstNonEmptyName() const {
  for (const auto& o : OtuList)
    if (o && !o->Name.empty()) return o->Name;
  return {};
}

TAvailableAttributes TAllOtuInfo::FindAvailableAttributes() const {
  TAvailableAttributes a;
  for (const auto& o : OtuList) {
    if (!o) continue;
    const TGeographicalInfo& g = *o->GeoInfo;
    a.Group = a.Group || !g.Group.empty();
    a.Species = a.Species || !g.Species.empty();
    a.Population = a.Population || !g.Population.empty();
    a.Continent = a.Continent || !g.Continent.empty();
    a.Country = a.Country || !g.Country.empty();
    a.City = a.City || !g.City.empty();
    a.CompleteDate = a.CompleteDate || g.HasCompleteDate();
    // A month or day of 0 means not given, while a year counts from 0 up, so a negative one is the
    // missing value.
    a.Month = a.Month || g.Month != 0;
    a.Day = a.Day || g.Day != 0;
    a.Year = a.Year || g.Year >= 0;
    // Flags only ever turn from false to true, so once all ten are set the remaining taxa cannot
    // change the result.
    if (a.Group && a.Species && a.Population && a.Continent && a.Country && a.City && a.CompleteDate &&
        a.Month && a.Day && a.Year)
      break;
  }
  return a;
}

void TAllOtuInfo::GetSelOtus(std::vector<TOtuInfo*>& target, bool onlyGrouped) const {
  target.clear();
  // Hidden taxa are included as long as they are used. The pointers stay owned by the list and
  // must not outlive its records.
  for (const auto& o : OtuList)
    if (o && o->IsUsed && (!onlyGrouped || !o->GetGpName().empty())) target.push_back(o.get());
}

int32_t TAllOtuInfo::FillDisplayList(TLongintList* list) const {
  if (!list) return 0;
  list->Clear();
  for (int32_t i = 0; i < Count(); ++i) {
    const TOtuInfo* o = OtuList[static_cast<std::size_t>(i)].get();
    // The list receives positions, not Ids, so it has to be filled again after a sort or a Move.
    if (o && o->IsUsed && !o->IsHidden) list->Add(i);
  }
  return list->Count();
}

void TAllOtuInfo::HideUnusedTaxa() {
  for (auto& o : OtuList)
    if (o) o->IsHidden = !o->IsUsed;
}

void TAllOtuInfo::ShowAllTaxa() {
  for (auto& o : OtuList)
    if (o) o->IsHidden = false;
}

void TAllOtuInfo::SaveInitialGroups() {
  if (OtuList.empty()) return;
  for (auto& o : OtuList)
    if (o) o->InitialGroup = o->GetGpName();
  InitialGroupsSaved = true;
}

void TAllOtuInfo::SetGroupsFromAttribute(int32_t code) {
  // Saved once, before the first overwrite. Saving again after regrouping by species would record
  // the species as the initial groups, and gaGroup could no longer bring back the real ones.
  if (!InitialGroupsSaved) SaveInitialGroups();
  for (auto& o : OtuList)
    if (o) o->SetGroupFromAttribute(code);
}

void TAllOtuInfo::SetTipDates(const std::vector<const TTipDate*>& tipDates) {
  if (NoOfOtus <= 0) return;
  // The count is checked before any taxon is touched. A name mismatch is found only in the loop,
  // when the taxa before it already have their new dates.
  if (static_cast<int64_t>(tipDates.size()) != NoOfOtus)
    throw EKestError(
        Format("expected %d tip dates but got %d", NoOfOtus, static_cast<int64_t>(tipDates.size())));
  for (int32_t i = 0; i < NoOfOtus && i < Count(); ++i)
    if (tipDates[static_cast<std::size_t>(i)] && OtuList[static_cast<std::size_t>(i)])
      OtuList[static_cast<std::size_t>(i)]->SetTipDate(*tipDates[static_cast<std::size_t>(i)]);
}

template <class Less>
void TAllOtuInfo::SortWith(Less less) {
  std::stable_sort(OtuList.begin(), OtuList.end(), [&](const auto& a, const auto& b) {
    // Null slots go behind all taxa, and two of them compare as equal, as the sort's strict
    // ordering requires. Being stable, the sort leaves ties in their previous order.
    if (!a || !b) return a != nullptr && b == nullptr;
    return less(*a, *b);
  });
}

void TAllOtuInfo::SortById() {
  SortWith([](const TOtuInfo& a, const TOtuInfo& b) { return a.Id < b.Id; });
}

void TAllOtuInfo::SortByNameAsc() {
  SortWith([](const TOtuInfo& a, const TOtuInfo& b) { return CompareText(a.Name, b.Name) < 0; });
}

void TAllOtuInfo::SortByNameDesc() {
  SortWith([](const TOtuInfo& a, const TOtuInfo& b) { return CompareText(a.Name, b.Name) > 0; });
}

void TAllOtuInfo::SortByGroupAsc() {
  SortWith([](const TOtuInfo& a, const TOtuInfo& b) {
    const bool ga = !a.GetGpName().empty(), gb = !b.GetGpName().empty();
    // Taxa with a group come before those without; within a group, and among the ungrouped, names
    // decide.
    if (ga != gb) return ga;
    if (ga) {
      const int c = CompareText(a.GetGpName(), b.GetGpName());
      if (c != 0) return c < 0;
    }
    return CompareText(a.Name, b.Name) < 0;
  });
}

void TAllOtuInfo::SortByGroupDesc() {
  SortWith([](const TOtuInfo& a, const TOtuInfo& b) {
    const bool ga = !a.GetGpName().empty(), gb = !b.GetGpName().empty();
    // Ungrouped taxa come first here. Names are not compared, so taxa of one group keep the order
    // they had.
    if (ga != gb) return !ga;
    return ga && CompareText(a.GetGpName(), b.GetGpName()) > 0;
  });
}

void TAllOtuInfo::SortBySortKey() {
  SortWith([](const TOtuInfo& a, const TOtuInfo& b) {
    // Keys closer than 1e-12 count as ties and go by name, so rounding in computed distances does
    // not decide the order.
    if (std::fabs(a.SortKey - b.SortKey) > 1e-12) return a.SortKey < b.SortKey;
    return CompareText(a.Name, b.Name) < 0;
  });
}

void TAllOtuInfo::SortByTaxaOrder() {
  const TLongintList* order = nullptr;
  if (const auto* seq = VS_SeqDataExplorer())
    order = &seq->TaxaGpsDlgOrder;
  else if (const auto* dist = VS_DistDataExplorer())
    order = &dist->TaxaGpsDlgOrder;
  const auto position = [order](const TOtuInfo& o) {
    // The list is looked up by Id and gives the place: values 2, 0, 1 put Id 1 first, then Id 2,
    // then Id 0. An Id outside the list stands for itself.
    if (order && o.Id >= 0 && o.Id < order->Count()) return order->GetValue(o.Id);
    return o.Id;
  };
  SortWith([&](const TOtuInfo& a, const TOtuInfo& b) { return position(a) < position(b); });
}

void TAllOtuInfo::SetSimilaritySortKeys() {
  if (Count() < 2) return;
  const TD_InputSeqData* data = D_InputSeqData();
  if (!data) return;
  TOtuInfo* reference = SortReference(OtuList);
  if (!reference) return;
  const auto* vs = VS_SeqDataExplorer();
  const bool translated = vs && vs->IsTranslated;
  const auto chars = [translated](const TOtuInfo& o) -> const char* {
    // The reference and the other taxa must be read in the same form, or residues would be
    // compared with untranslated characters.
    return translated ? o.TranslatedData : o.Sequence();
  };
  const char* ref = chars(*reference);
  if (!ref) return;
  for (auto& o : OtuList) {
    if (!o || o.get() == reference) continue;
    const char* s = chars(*o);
    if (!s) continue;
    int32_t diffs = 0;
    // The key counts differing sites: ACGT against ACCA gives 2, so the most similar taxa sort
    // first. Both buffers must hold at least NoOfSites characters.
    for (int32_t site = 0; site < data->NoOfSites; ++site)
      if (s[site] != ref[site]) ++diffs;
    o->SortKey = diffs;
  }
}

void TAllOtuInfo::SetDistanceSortKeys() {
  if (Count() < 2) return;
  TOtuInfo* reference = SortReference(OtuList);
  // The reference's Id is the column read from every other row, so a reference without an Id
  // cannot be used.
  if (!reference || reference->Id < 0) return;
  for (auto& o : OtuList)
    if (o && o.get() != reference && o->Distances()) o->SortKey = o->Distances()[reference->Id];
}

void TAllOtuInfo::WriteSessionRecord(TBinaryWriter& out) const {
  std::vector<std::string> names, groups, species, populations, metadata;
  for (const auto& o : OtuList) {
    // Raised while the lists are still being gathered, before anything is written, so a null slot
    // leaves no partial record.
    if (!o) throw EKestError("Application Error: a taxon record is missing");
    names.push_back(o->Name);
    groups.push_back(o->GetGpName());
    species.push_back(o->GetSpecies());
    populations.push_back(o->GetPopulation());
    const std::string suffix = o->GeoInfo->ToCommandString();
    // The marker tells the reader to skip parsing for this taxon, while its item still holds the
    // taxon's place in the list.
    metadata.push_back(Trim(suffix).empty() ? kNoGeographicalInfo : suffix);
  }
  out.WriteString(JoinSessionList(names));
  out.WriteString(JoinSessionList(groups));
  out.WriteString(JoinSessionList(species));
  out.WriteString(JoinSessionList(populations));
  out.WriteString(JoinSessionList(metadata));
  const auto n = static_cast<int32_t>(OtuList.size());
  for (const auto& o : OtuList) out.WriteInt32(o->Id);
  for (const auto& o : OtuList) out.WriteByte(o->IsUsed ? 1 : 0);
  // Rows follow display order but columns follow Ids, so the Ids written above are needed to make
  // sense of them. A taxon without distances writes zeros, which keeps the block at n * n values:
  // 9 for 3 taxa.
  for (const auto& o : OtuList)
    for (int32_t j = 0; j < n; ++j) out.WriteDouble(o->Distances() ? o->Distances()[j] : 0.0);
}

void TAllOtuInfo::ReadSessionRecord(TBinaryReader& in, int32_t version) {
  const std::vector<std::string> names = SplitSessionList(in.ReadString());
  const auto n = static_cast<int32_t>(names.size());
  const std::vector<std::string> groups = SplitSessionList(in.ReadString());
  std::vector<std::string> species, populations, metadata;
  // Older records lack these texts, and reading them anyway would take the bytes that follow for
  // strings.
  if (version >= 1001) {
    species = SplitSessionList(in.ReadString());
    populations = SplitSessionList(in.ReadString());
  }
  if (version >= 1012) metadata = SplitSessionList(in.ReadString());
  // Commas are not escaped in the texts: a name or group holding one splits the lists unevenly.
  if (static_cast<int32_t>(groups.size()) != n)
    throw EKestError(Format("Damaged session data: %d taxon names but %d group names", n,
                            static_cast<int64_t>(groups.size())));
  in.CheckCount(n, 4 + 1, "number of taxa");
  // The product is formed in 64 bits: 50,000 taxa give 2,500,000,000 distances, which an int32_t
  // cannot hold.
  in.CheckCount(static_cast<int64_t>(n) * n, 8, "number of distances");

  // Taxa are built apart from OtuList, so a read that fails halfway leaves the collection as it
  // was.
  std::vector<std::unique_ptr<TOtuInfo>> taxa;
  taxa.reserve(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    auto o = std::make_unique<TOtuInfo>();
    const auto k = static_cast<std::size_t>(i);
    o->Name = names[k];
    o->GeoInfo->Group = groups[k];
    if (version >= 1001) {
      if (k < species.size()) o->GeoInfo->Species = species[k];
      if (k < populations.size()) o->GeoInfo->Population = populations[k];
    }
    if (version >= 1012 && k < metadata.size() && metadata[k] != kNoGeographicalInfo)
      o->GeoInfo->ParseFromCommand(metadata[k]);
    taxa.push_back(std::move(o));
  }
  for (auto& o : taxa) o->Id = in.ReadInt32();
  for (auto& o : taxa) o->IsUsed = in.ReadByte() == 1;
  for (auto& o : taxa) {
    std::vector<double> row(static_cast<std::size_t>(n));
    for (auto& d : row) d = in.ReadDouble();
    o->SetDistanceRow(std::move(row));
  }
  // Sets NoOfOtus and reports a list that already has taxa; the empty slots it makes are replaced
  // by the next line.
  SetNoOfOtus(n);
  OtuList = std::move(taxa);
}

TAllOtuInfo* CurrentAllOtuInfo() {
  // Sequence data take precedence, and their pointer is returned even when null, without turning
  // to the distance taxa.
  if (TD_InputSeqData* data = D_InputSeqData()) return data->OtuInfos.get();
  return gActiveDistTaxa;
}

void SetActiveDistDataOtuInfo(TAllOtuInfo* taxa) {
  // Only the address is kept, so null has to be passed before the registered taxa are destroyed.
  gActiveDistTaxa = taxa;
}

int32_t CountGroups(const std::vector<TOtuInfo*>& taxa) {
  std::set<std::string> names;
  for (const TOtuInfo* o : taxa)
    if (o && !o->GetGpName().empty()) names.insert(UpperCase(o->GetGpName()));
  return static_cast<int32_t>(names.size());
}

void AssignGroupIndices(const std::vector<TOtuInfo*>& taxa, std::vector<int32_t>& indices) {
  indices.assign(taxa.size(), -1);
  int32_t next = 0;
  for (std::size_t i = 0; i < taxa.size(); ++i) {
    if (!taxa[i] || taxa[i]->GetGpName().empty()) break;
    if (indices[i] != -1) continue;
    indices[i] = next;
    // Later members take the number at once, so Fish, Bird, FISH gives 0, 1, 0.
    for (std::size_t j = i + 1; j < taxa.size(); ++j)
      if (taxa[j] && indices[j] == -1 && SameText(taxa[j]->GetGpName(), taxa[i]->GetGpName()))
        indices[j] = next;
    ++next;
  }
}

int CompareOtuByDate(const TOtuInfo* a, const TOtuInfo* b) {
  // Fields are compared from year to day, so a date with month 0 comes before the dated months of
  // its year. Neither pointer may be null.
  if (a->GetYear() != b->GetYear()) return a->GetYear() < b->GetYear() ? -1 : 1;
  if (a->GetMonth() != b->GetMonth()) return a->GetMonth() < b->GetMonth() ? -1 : 1;
  if (a->GetDay() != b->GetDay()) return a->GetDay() < b->GetDay() ? -1 : 1;
  return CompareText(a->Name, b->Name);
}

}  // namespace kest
