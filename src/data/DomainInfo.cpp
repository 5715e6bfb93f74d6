/*
 * Keeps genes and domains as site ranges, records for each site which range and label it has, and
 * from this answers whether the site counts as used. TAllDomainInfo owns the records, while Marks,
 * Children and ParentGene only point to them, so a record must outlive the marks that refer to it.
 * SetNoOfSites sizes the per-site arrays and has to come before marking or labelling, since
 * ValidSite checks against that count. Use is decided in layers: the record's IsUsed or
 * UnassignedSitesUsed, then the label, then the used flag of the label's symbol. Site numbers are
 * 0-based inside and 1-based in texts.
 */
#include "data/DomainInfo.h"

#include <algorithm>
#include <climits>

#include "core/BinaryStream.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SequenceCharCodes.h"
#include "core/StringUtils.h"

namespace kest {

namespace {
// The flag is held in the pointer value itself, 1 or null, so a symbol entry's object refers to no
// memory and must not be dereferenced or freed; IsLabelSymbolUsed just tests it for null.
void* UsedFlag(bool used) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(used ? 1 : 0));
}
}  // namespace

void TDomainInfo::Assign(const TDomainInfo& source) {
  Name = source.Name;
  GeneName = source.GeneName;
  IsGene = source.IsGene;
  IsCoding = source.IsCoding;
  CodonStart = source.CodonStart;
  FromSite = source.FromSite;
  ToSite = source.ToSite;
  IsUsed = source.IsUsed;
}

int32_t TDomainInfo::NoOfSites() const {
  if (FromSite == -1 || ToSite == -1) return -1;
  return ToSite - FromSite + 1;
}

TSiteAttrMask TDomainInfo::GetCodonPositionAttr(int32_t site) const {
  if (!IsCoding) return SiteAttrBit(saNonCoding);
  // CodonStart is the offset of the first full codon. With FromSite 10 and CodonStart 1, site 10
  // gives 0 - 1 = -1, which becomes 2 and is a third position, while site 11 gives 0, a first
  // position.
  int32_t p = ((site - FromSite) % 3) - CodonStart;  // % keeps the sign of its left operand
  if (p < 0) p += 3;
  switch (p) {
    case 0:
      return SiteAttrBit(saFirstPos);
    case 1:
      return SiteAttrBit(saSecondPos);
    case 2:
      return SiteAttrBit(saThirdPos);
    default:
      return SiteAttrBit(saNonCoding);
  }
}

std::string TDomainInfo::StatusText() const {
  std::string s = IsUsed ? "active " : "inactive ";
  if (IsCoding) s += "Coding; CodonStart = " + std::to_string(CodonStart + 1) + ";";
  return s;
}

std::string TDomainInfo::RangeText() const {
  if (FromSite < 0) return "(Undefined)";
  return "(" + std::to_string(FromSite + 1) + " - " + std::to_string(ToSite + 1) + ")";
}

std::string TDomainInfo::SummaryLine() const {
  return Format("%s %-20s %20s %s", IsGene ? "Gene:   " : "Domain: ", IsGene ? GeneName : Name, RangeText(),
                StatusText());
}

void TDomainInfo::ExtendToChildren() {
  if (!IsGene || Children.empty()) return;
  for (const TDomainInfo* c : Children) {
    if (!c) continue;
    // A gene with no start yet takes the child's start whatever it is; the end needs no such test
    // because the undefined value -1 is below any real end.
    if (c->FromSite < FromSite || FromSite < 0) FromSite = c->FromSite;
    if (c->ToSite > ToSite) ToSite = c->ToSite;
  }
}

int32_t TDomainInfo::ChildrenUsedState() const {
  if (!IsUsed) return 1;
  if (Children.empty()) return 0;
  // A null child is not counted as used but does count in the size, so a list holding one can give
  // 1 or 2 but not 0.
  const auto used =
      std::count_if(Children.begin(), Children.end(), [](const auto* c) { return c && c->IsUsed; });
  if (used == 0) return 1;
  if (used == static_cast<std::ptrdiff_t>(Children.size())) return 0;
  return 2;
}

bool TDomainInfo::HasChild(const TDomainInfo* record) const {
  return std::find(Children.begin(), Children.end(), record) != Children.end();
}

bool TDomainInfo::ParentHasChild(const TDomainInfo* record) const {
  return ParentGene != nullptr && ParentGene->HasChild(record);
}

void TDomainInfo::WriteSessionRecord(TBinaryWriter& out) const {
  out.WriteString(Name);
  out.WriteString(GeneName);
  out.WriteBool(IsGene);
  out.WriteBool(IsCoding);
  out.WriteInt32(CodonStart);
  out.WriteInt32(FromSite);
  out.WriteInt32(ToSite);
  out.WriteBool(IsUsed);
}

int32_t TAllDomainInfo::Add(std::unique_ptr<TDomainInfo> record) {
  Items.push_back(std::move(record));
  return NoOfDomains() - 1;
}

TDomainInfo* TAllDomainInfo::GetItem(int32_t index) const {
  if (index < 0 || index >= NoOfDomains()) throw EKestError("Out of Bounds.");
  return Items[static_cast<std::size_t>(index)].get();
}

int32_t TAllDomainInfo::IndexOf(const TDomainInfo* record) const {
  for (int32_t i = 0; i < NoOfDomains(); ++i)
    if (Items[static_cast<std::size_t>(i)].get() == record) return i;
  return -1;
}

bool TAllDomainInfo::HasDomainNamed(const std::string& name) const {
  return std::any_of(Items.begin(), Items.end(),
                     [&](const auto& d) { return d && d->IsDomain() && SameText(d->Name, name); });
}

std::string TAllDomainInfo::NextDefaultDomainName() const {
  std::string name = "Domain-1";
  // The 64-bit counter can pass the bound INT32_MAX without overflow. Names are compared ignoring
  // case, so an existing "domain-1" leads to "Domain-2".
  for (int64_t i = 2; HasDomainNamed(name) && i <= INT32_MAX; ++i) name = "Domain-" + std::to_string(i);
  return name;
}

void TAllDomainInfo::MarkAllUnused() {
  for (auto& d : Items)
    if (d) d->IsUsed = false;
}

TStringList TAllDomainInfo::SummaryLines() const {
  TStringList lines;
  for (int32_t i = 0; i < NoOfDomains(); ++i) {
    const TDomainInfo* d = Items[static_cast<std::size_t>(i)].get();
    lines.Add(d ? d->SummaryLine() : Format("domain info #%d is nil", i + 1));
  }
  return lines;
}

void TAllSiteDomainMark::SetNoOfSites(int32_t n) {
  if (NoOfSites > 0 || !Marks.empty()) RaiseErrorMessage(-1, "TAllSiteDomainMark");
  const auto count = static_cast<std::size_t>(std::max(n, 0));
  Marks.assign(count, nullptr);
  Labels.assign(count, ' ');
  SiteLabelObjects.clear();
  SiteLabelObjects.resize(count);
  LabelSymbols = std::make_unique<TStringList>();
  NoOfSites = n;
}

TDomainInfo* TAllSiteDomainMark::GetDomainMark(int32_t site) const {
  return ValidSite(site) ? Marks[static_cast<std::size_t>(site)] : nullptr;
}

void TAllSiteDomainMark::SetDomainMark(int32_t site, TDomainInfo* record) {
  if (!ValidSite(site)) throw EKestError(Format("Tried to set DomainInfo for site: %d", site));
  Marks[static_cast<std::size_t>(site)] = record;
  IsDirty = true;
  // The cached count of unassigned sites no longer holds after a change, so it goes back to -1,
  // its value for not counted.
  UnassignedCount = -1;
}

void TAllSiteDomainMark::ClearDomainMarks() {
  std::fill(Marks.begin(), Marks.end(), nullptr);
  IsDirty = true;
  UnassignedCount = -1;
}

bool TAllSiteDomainMark::HasCodingSites() const {
  return std::any_of(Marks.begin(), Marks.end(), [](const TDomainInfo* d) { return d && d->IsCoding; });
}

int32_t TAllSiteDomainMark::NoOfSitesWithoutDomain() {
  // The cached count serves only while IsDirty is off; with it on, the marks are counted again at
  // each call.
  if (UnassignedCount >= 0 && !IsDirty) return UnassignedCount;
  UnassignedCount = static_cast<int32_t>(std::count(Marks.begin(), Marks.end(), nullptr));
  return UnassignedCount;
}

int32_t TAllSiteDomainMark::NoOfDomainRuns() const {
  int32_t runs = 0;
  const TDomainInfo* previous = nullptr;
  for (const TDomainInfo* d : Marks) {
    // An unassigned site resets previous to null, so the same record before and after a gap counts
    // as two runs: A A - A gives 2, and A A B gives 2 as well.
    if (d && d != previous) ++runs;
    previous = d;
  }
  return runs;
}

bool TAllSiteDomainMark::IsSiteUsed(int32_t site) const {
  if (!ValidSite(site)) return false;
  const TDomainInfo* d = Marks[static_cast<std::size_t>(site)];
  // A site without a record follows UnassignedSitesUsed. The label matters only when unlabelled
  // sites are excluded, and label objects are not consulted.
  const bool used = d ? d->IsUsed : UnassignedSitesUsed;
  return used && (UseUnlabelledSites || Labels[static_cast<std::size_t>(site)] != ' ');
}

bool TAllSiteDomainMark::IsSiteUsedWithSymbol(int32_t site, bool checkSymbol) const {
  if (!IsSiteUsed(site)) return false;
  if (!checkSymbol) return true;
  const char label = Labels[static_cast<std::size_t>(site)];
  // Asking for the symbol check also rules out unlabelled sites, even when UseUnlabelledSites is
  // on.
  return label != ' ' && IsLabelSymbolUsed(label);
}

bool TAllSiteDomainMark::IsSiteUsedAndUnlabelled(int32_t site) const {
  return IsSiteUsed(site) && Labels[static_cast<std::size_t>(site)] == ' ';
}

void TAllSiteDomainMark::SetSiteLabel(int32_t site, char label) {
  if (!ValidSite(site)) throw EKestError(Format("Tried to label site: %d", site));
  char& current = Labels[static_cast<std::size_t>(site)];
  // An unchanged label leaves early, so the count below moves only on a real change; past this
  // point a blank label means that a site loses the character it had.
  if (current == label) return;
  if (label == ' ') {
    --LabelledCount;
  } else {
    if (!LabelSymbols) LabelSymbols = std::make_unique<TStringList>();
    // Symbols are told apart by letter case.
    if (std::none_of(LabelSymbols->begin(), LabelSymbols->end(),
                     [label](const std::string& s) { return s == std::string(1, label); }))
      LabelSymbols->AddObject(std::string(1, label), UsedFlag(true));
    if (current == ' ') ++LabelledCount;
  }
  current = label;
}

char TAllSiteDomainMark::GetSiteLabelChar(int32_t site) const {
  if (!ValidSite(site)) return '_';
  if (const auto& o = SiteLabelObjects[static_cast<std::size_t>(site)]) return o->Label;
  const char c = Labels[static_cast<std::size_t>(site)];
  return c == ' ' ? '_' : c;
}

char TAllSiteDomainMark::GetLabel(int32_t site) const {
  return ValidSite(site) ? Labels[static_cast<std::size_t>(site)] : ' ';
}

bool TAllSiteDomainMark::HasSiteLabelObject(int32_t site) const {
  return ValidSite(site) && SiteLabelObjects[static_cast<std::size_t>(site)] != nullptr;
}

void TAllSiteDomainMark::ClearSiteLabels() {
  std::fill(Labels.begin(), Labels.end(), ' ');
  for (auto& o : SiteLabelObjects) o.reset();
  LabelledCount = 0;
}

bool TAllSiteDomainMark::ForEachListedSite(char label, const std::string& siteList, const char* lineBreak,
                                           bool rangeFails, std::string& errors,
                                           const std::function<void(int32_t)>& take) const {
  // Checked before anything is parsed, so a bad label changes no site even if the list is valid.
  if (!IsValidSiteLabelChar(label)) throw EKestError("site label must be one of A-z a-z 0-9 * + - _");
  std::string text = Trim(siteList);
  while (!text.empty() && text.back() == ',') text.pop_back();
  while (!text.empty() && text.front() == ',') text.erase(0, 1);
  TStringList pieces;
  if (!SplitOnDelimiter(text, ',', pieces, true)) throw EKestError("failed to parse site list");
  bool result = true;
  for (int i = 0; i < pieces.Count(); ++i) {
    const std::string piece = Trim(pieces[i]);
    if (piece.empty()) continue;
    int32_t n = 0;
    if (!TryStrToInt(piece, n)) {
      errors += lineBreak + piece + " is not a valid integer";
      result = false;
    } else if (n < 1 || n > NoOfSites) {
      errors += lineBreak + piece + " is not a valid site number";
      // An out-of-range number is reported in both cases, but only rangeFails turns the result to
      // false. With 100 sites and the entries 5 and 400, site 5 is labelled either way;
      // ParseSiteLabels returns true and AddLabelsFromList false.
      result = result && !rangeFails;
    } else {
      take(n - 1);
    }
  }
  return result;
}

bool TAllSiteDomainMark::ParseSiteLabels(char label, const std::string& siteList, std::string& errorText) {
  return ForEachListedSite(label, siteList, "\n", false, errorText, [&](int32_t site) {
    auto& slot = SiteLabelObjects[static_cast<std::size_t>(site)];
    // Counted only if the site had neither an object nor a character, since replacing an object
    // must not count the site again. Labels and LabelSymbols are not touched, so IsSiteUsed does
    // not see these labels.
    if (!slot && Labels[static_cast<std::size_t>(site)] == ' ') ++LabelledCount;
    slot = std::make_unique<TSiteLabel>(label, site);
  });
}

bool TAllSiteDomainMark::AddLabelsFromList(char label, const std::string& siteList, std::string& errors) {
  return ForEachListedSite(label, siteList, "\r\n", true, errors,
                           [&](int32_t site) { SetSiteLabel(site, label); });
}

char TAllSiteDomainMark::GetLabelSymbol(int32_t index) const {
  if (!LabelSymbols || index < 0 || index >= LabelSymbols->Count()) throw EKestError("Out of Bounds.");
  const std::string& s = (*LabelSymbols)[index];
  return s.empty() ? ' ' : s[0];
}

bool TAllSiteDomainMark::IsLabelSymbolUsed(char symbol) const {
  if (!LabelSymbols) return false;
  for (int i = 0; i < LabelSymbols->Count(); ++i)
    if ((*LabelSymbols)[i] == std::string(1, symbol)) return LabelSymbols->Objects(i) != nullptr;
  return false;
}

void TAllSiteDomainMark::SetLabelSymbolUsed(char symbol, bool used) {
  if (!LabelSymbols) return;
  for (int i = 0; i < LabelSymbols->Count(); ++i)
    if ((*LabelSymbols)[i] == std::string(1, symbol)) LabelSymbols->SetObjects(i, UsedFlag(used));
}

void TAllSiteDomainMark::SetUsedLabelSymbols(const TStringList* symbols) {
  if (!LabelSymbols) return;
  // All flags are cleared first so that the list names the complete used set: null or empty leaves
  // no symbol used, and a symbol without an entry is ignored.
  for (int i = 0; i < LabelSymbols->Count(); ++i) LabelSymbols->SetObjects(i, UsedFlag(false));
  if (!symbols) return;
  for (const std::string& s : *symbols)
    if (!s.empty()) SetLabelSymbolUsed(s[0], true);
}

void TAllSiteDomainMark::WriteSessionRecord(TBinaryWriter& out) const {
  // The count has to follow the same rule as the loop below, because it announces how many records
  // come next; a record covering two runs is written twice.
  out.WriteInt32(NoOfDomainRuns());
  const TDomainInfo* previous = nullptr;
  for (const TDomainInfo* d : Marks) {
    if (d && d != previous) d->WriteSessionRecord(out);
    previous = d;
  }
  out.WriteInt32(NoOfSites);
  // The labels go out as bare bytes without a length of their own; NoOfSites, written just before,
  // gives it.
  if (!Labels.empty()) out.WriteBytes(Labels.data(), Labels.size());
  out.WriteBool(IsDirty);
  out.WriteBool(UnassignedSitesUsed);
  out.WriteInt32(LabelledCount);
  out.WriteString(LabelSymbols ? LabelSymbols->Text() : std::string());
}

}  // namespace kest
