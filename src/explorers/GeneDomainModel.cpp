/*
 * Keeps the row list of a gene and domain editor in step with three other things: the records
 * owned by AllDomainInfo, the parent and child links between genes and domains, and the per-site
 * marks that say which record covers a site. Rows holds plain pointers, so a record must leave it
 * before it is freed. LoadGenesDomains builds the rows once. New records are prepared unowned,
 * then handed to AddDomainToGene or CommitNew, while ApplyEdit wraps changes to a record's range.
 * Independent sites are those with no mark, and their count is refreshed after marks change.
 */
#include "explorers/GeneDomainModel.h"

#include <algorithm>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SequenceCharCodes.h"
#include "data/D_InputSeqData.h"
#include "data/DomainInfo.h"

namespace kest {

TCheckState DomainUseState(const TDomainInfo& record) {
  // The cast relies on ChildrenUsedState returning the same numbers as the TCheckState values.
  return static_cast<TCheckState>(record.ChildrenUsedState());
}

// A gene's own flag decides first: when it is off the state is unchecked whatever the domains say.
// When it is on, one non-coding or null child is enough for partly checked.
TCheckState DomainCodingState(const TDomainInfo& record) {
  if (record.Children.empty()) return record.IsCoding ? csChecked : csUnchecked;
  if (!record.IsCoding) return csUnchecked;
  const bool all = std::all_of(record.Children.begin(), record.Children.end(),
                               [](const auto* c) { return c && c->IsCoding; });
  return all ? csChecked : csPartlyChecked;
}

std::string CodonStartText(const TDomainInfo& record) {
  if (record.IsGene || !record.IsCoding) return {};
  static const char* const texts[] = {"1st Site", "2nd Site", "3rd Site"};
  // CodonStart counts from 0, so 1 gives "2nd Site"; values outside 0 to 2 are drawn to the nearer
  // end.
  return texts[std::clamp(record.CodonStart, 0, 2)];
}

void TGeneDomainModel::SetChanged() {
  // The changed flag lives on the marks, so without them there is nowhere to record a change.
  if (Data->DomainMarks) Data->DomainMarks->IsDirty = true;
}

// Treats the stored records as domains and builds the gene records anew from their gene names. A
// gene takes its range, coding flag and codon start from the first domain that names it, and its
// row goes in just before that domain's. Later calls do nothing, since a second pass would turn
// the added genes into domains.
void TGeneDomainModel::LoadGenesDomains(const std::function<void()>& eachRecord) {
  if (Initialized) return;
  Initialized = true;
  Rows.clear();
  if (!Data->AllDomainInfo) Data->AllDomainInfo = std::make_unique<TAllDomainInfo>();
  std::vector<TDomainInfo*> records;
  for (const auto& d : Data->AllDomainInfo->Items)
    if (d) records.push_back(d.get());
  std::vector<std::unique_ptr<TDomainInfo>> genes;
  for (TDomainInfo* d : records) {
    // Old links are dropped before new ones are made, so children are not listed twice.
    d->IsGene = false;
    d->ParentGene = nullptr;
    d->Children.clear();
    SetChanged();
    if (!Trim(d->GeneName).empty()) {
      auto found = std::find_if(Rows.begin(), Rows.end(), [d](const TDomainInfo* r) {
        // The names are compared exactly here, while HasGeneNamed ignores case.
        return r->IsGene && r->GeneName == d->GeneName;
      });
      TDomainInfo* gene = found == Rows.end() ? nullptr : *found;
      if (!gene) {
        auto g = std::make_unique<TDomainInfo>();
        g->GeneName = d->GeneName;
        g->IsGene = true;
        g->FromSite = d->FromSite;
        g->ToSite = d->ToSite;
        g->IsCoding = d->IsCoding;
        g->CodonStart = d->CodonStart;
        gene = g.get();
        genes.push_back(std::move(g));
        Rows.push_back(gene);
      }
      d->ParentGene = gene;
      gene->Children.push_back(d);
    }
    Rows.push_back(d);
    if (eachRecord) eachRecord();
  }
  // Genes wait until the loop has found all their domains, because ExtendToChildren needs the
  // complete list. Moving the unique_ptr does not move the record, so the pointers already in Rows
  // stay valid.
  for (auto& g : genes) {
    g->ExtendToChildren();
    Data->AllDomainInfo->Add(std::move(g));
  }
  CountIndependentSites();
}

void TGeneDomainModel::CountIndependentSites() {
  // A null mark is a site that belongs to no gene or domain; without marks the count is 0.
  NoOfIndependentSites = Data->DomainMarks
                             ? static_cast<int32_t>(std::count(Data->DomainMarks->Marks.begin(),
                                                               Data->DomainMarks->Marks.end(), nullptr))
                             : 0;
}

int32_t TGeneDomainModel::IndexOf(const TDomainInfo* record) const {
  const auto it = std::find(Rows.begin(), Rows.end(), record);
  return it == Rows.end() ? -1 : static_cast<int32_t>(it - Rows.begin());
}

TDomainInfo* TGeneDomainModel::Row(int32_t index) const {
  return index >= 0 && index < Count() ? Rows[static_cast<std::size_t>(index)] : nullptr;
}

// A record under a gene must already be in the gene's Children, as CommitNew arranges, because the
// position is counted from their number. With the gene at row 2 and three children including the
// new one, the position is 5, after the two older domains in rows 3 and 4. A null or already
// listed record is ignored.
void TGeneDomainModel::AddDomainInfo(TDomainInfo* record) {
  if (!record || IndexOf(record) >= 0) return;
  if (TDomainInfo* gene = record->ParentGene) {
    const int32_t i = IndexOf(gene);
    if (i < 0) throw EKestError("gene domain dialog missing parent domain info");
    const auto pos = std::min<int64_t>(i + static_cast<int64_t>(gene->Children.size()), Count());
    if (i == Count() - 1)
      Rows.push_back(record);
    else
      Rows.insert(Rows.begin() + pos, record);
  } else {
    Rows.push_back(record);
  }
  CountIndependentSites();
}

void TGeneDomainModel::RemoveDomainInfo(TDomainInfo* record) {
  // Only the row goes; the record stays owned by AllDomainInfo and linked to its gene.
  Rows.erase(std::remove(Rows.begin(), Rows.end(), record), Rows.end());
  CountIndependentSites();
}

bool TGeneDomainModel::HasGeneNamed(const std::string& name) const {
  return std::any_of(Rows.begin(), Rows.end(),
                     [&](const TDomainInfo* r) { return r->IsGene && SameText(r->GeneName, name); });
}

bool TGeneDomainModel::HasDomainNamed(const std::string& name) const {
  return std::any_of(Rows.begin(), Rows.end(),
                     [&](const TDomainInfo* r) { return r->IsDomain() && SameText(r->Name, name); });
}

// Takes the lowest free number: with Gene-1 and Gene-3 present the result is Gene-2.
std::string TGeneDomainModel::NextGeneName() const {
  std::string name = "Gene-1";
  for (int64_t i = 2; HasGeneNamed(name); ++i) name = "Gene-" + std::to_string(i);
  return name;
}

std::string TGeneDomainModel::NextDomainName() const {
  std::string name = "Domain-1";
  for (int64_t i = 2; HasDomainNamed(name); ++i) name = "Domain-" + std::to_string(i);
  return name;
}

TDomainInfo* TGeneDomainModel::Own(std::unique_ptr<TDomainInfo> record) {
  if (!Data->AllDomainInfo) Data->AllDomainInfo = std::make_unique<TAllDomainInfo>();
  // The pointer is taken before the move, which empties record.
  TDomainInfo* p = record.get();
  Data->AllDomainInfo->Add(std::move(record));
  return p;
}

// Clears the pointers to the record from the current domain, its gene, its children and the rows
// before erasing it from Items. The erase frees the record, so it has to come last and record must
// not be used afterwards.
void TGeneDomainModel::Forget(TDomainInfo* record) {
  if (Data->CurDomain == record) Data->CurDomain = nullptr;
  if (TDomainInfo* gene = record->ParentGene)
    gene->Children.erase(std::remove(gene->Children.begin(), gene->Children.end(), record),
                         gene->Children.end());
  for (TDomainInfo* c : record->Children)
    if (c && c->ParentGene == record) c->ParentGene = nullptr;
  Rows.erase(std::remove(Rows.begin(), Rows.end(), record), Rows.end());
  if (Data->AllDomainInfo) {
    auto& items = Data->AllDomainInfo->Items;
    items.erase(
        std::remove_if(items.begin(), items.end(), [record](const auto& d) { return d.get() == record; }),
        items.end());
  }
}

int32_t TGeneDomainModel::InsertPosition(int32_t selected) const {
  if (selected < 0) selected = 0;
  // Past the rows (the Independents row) the new record is appended.
  if (selected >= Count()) return Count();
  // A position on a domain walks up to the first row without a parent gene, so that the new record
  // does not split a gene from its domains. With a gene at row 0 and its domains at rows 1 and 2,
  // selecting row 2 gives 0.
  int32_t pos = selected;
  while (pos > 0 && Rows[static_cast<std::size_t>(pos)]->ParentGene) --pos;
  return pos;
}

// Refuses with a message when no site is free. The record is owned and listed at once, but no site
// is marked here, so the independent count stays as it was.
TDomainInfo* TGeneDomainModel::AddNewRecord(bool gene, bool insert, int32_t selected, std::string& message) {
  if (NoOfIndependentSites == 0) {
    message = gene ? kNoSitesForGeneMessage : kNoSitesForDomainMessage;
    return nullptr;
  }
  auto r = std::make_unique<TDomainInfo>();
  r->IsGene = gene;
  (gene ? r->GeneName : r->Name) = gene ? NextGeneName() : NextDomainName();
  r->IsUsed = true;
  r->IsCoding = Data->IsNuc && Data->IsCoding;
  const int32_t pos = insert ? InsertPosition(selected) : Count();
  TDomainInfo* p = Own(std::move(r));
  Rows.insert(Rows.begin() + pos, p);
  SetChanged();
  return p;
}

// The returned domain is not yet owned, listed or among the gene's children; AddDomainToGene does
// all that, and dropping the pointer cancels the addition.
std::unique_ptr<TDomainInfo> TGeneDomainModel::NewDomainForGene(TDomainInfo* gene,
                                                                std::string& message) const {
  if (!gene || !gene->IsGene) {
    message = kSelectGeneFirstMessage;
    return nullptr;
  }
  auto d = std::make_unique<TDomainInfo>();
  d->Name = NextDomainName();
  d->GeneName = gene->GeneName;
  d->ParentGene = gene;
  d->IsCoding = gene->IsCoding;
  d->IsUsed = true;
  return d;
}

TDomainInfo* TGeneDomainModel::AddDomainToGene(std::unique_ptr<TDomainInfo> domain,
                                               const std::function<void(TDomainInfo*)>& write) {
  TDomainInfo* gene = domain->ParentGene;
  TDomainInfo* p = Own(std::move(domain));
  // The domain joins Children before ApplyEdit, so the refitted range and coding flag of the gene
  // take it into account. The domain must come with ParentGene set.
  gene->Children.push_back(p);
  ApplyEdit(p, write);
  const int32_t i = IndexOf(gene);
  const auto pos = std::min<int64_t>(i + static_cast<int64_t>(gene->Children.size()), Count());
  if (i < 0 || i == Count() - 1)
    Rows.push_back(p);
  else
    Rows.insert(Rows.begin() + pos, p);
  CountIndependentSites();
  return p;
}

// A null mark frees the range. A negative FromSite means the record has no sites, and the end is
// cut to the last site of the data.
void TGeneDomainModel::MarkRange(TDomainInfo* record, TDomainInfo* mark) {
  if (!Data->DomainMarks || record->FromSite < 0) return;
  const int32_t last = std::min(record->ToSite, Data->DomainMarks->NoOfSites - 1);
  for (int32_t s = record->FromSite; s <= last; ++s) Data->DomainMarks->SetDomainMark(s, mark);
}

void TGeneDomainModel::MarkWithChildren(TDomainInfo* record) {
  // The gene is marked first and its domains over it, so a site inside a domain carries the domain
  // and the rest carry the gene.
  MarkRange(record, record);
  for (TDomainInfo* c : record->Children)
    if (c) MarkRange(c, c);
}

bool TGeneDomainModel::FitGeneToDomains(TDomainInfo* gene, int32_t first, int32_t last) {
  // Starting again from the given range, rather than the gene's old one, lets the gene shrink as
  // well as grow.
  gene->FromSite = first;
  gene->ToSite = last;
  gene->ExtendToChildren();
  return last >= first;
}

void TGeneDomainModel::ApplyEdit(TDomainInfo* record, const std::function<void(TDomainInfo*)>& write) {
  // The old range must be freed before write changes it, since its ends are not kept elsewhere. A
  // domain without a gene edited from 10..20 to 12..18 thus leaves sites 10, 11, 19 and 20
  // independent.
  if (record->FromSite >= 0) MarkRange(record, nullptr);
  write(record);
  if (TDomainInfo* gene = record->ParentGene) {
    if (gene->FromSite >= 0) MarkRange(gene, nullptr);
    FitGeneToDomains(gene, record->FromSite, record->ToSite);
    MarkWithChildren(gene);
    // For nucleotide data a gene counts as coding as soon as one of its domains does.
    if (Data->IsNuc)
      gene->IsCoding = std::any_of(gene->Children.begin(), gene->Children.end(),
                                   [](const TDomainInfo* c) { return c && c->IsCoding; });
  }
  if (record->IsGene)
    MarkWithChildren(record);
  else
    MarkRange(record, record);
  CountIndependentSites();
  SetChanged();
}

// Switching a gene carries its new state to its domains, but switching a domain leaves the gene's
// own flag alone.
void TGeneDomainModel::ToggleUse(TDomainInfo* record) {
  record->IsUsed = !record->IsUsed;
  for (TDomainInfo* c : record->Children)
    if (c) c->IsUsed = record->IsUsed;
  SetChanged();
}

void TGeneDomainModel::ToggleIndependentsUsed() {
  if (!Data->DomainMarks) return;
  Data->DomainMarks->UnassignedSitesUsed = !Data->DomainMarks->UnassignedSitesUsed;
  SetChanged();
}

void TGeneDomainModel::ToggleIndependentCoding() {
  // This state is held in the model alone, so the data are not marked as changed.
  IndependentCodingState = IndependentCodingState == 0 ? 1 : 0;
}

void TGeneDomainModel::DeleteRecord(TDomainInfo* record) {
  if (!record) return;
  // The children are copied first because Forget removes entries from record->Children while the
  // loop runs. The record itself goes last, after its domains.
  std::vector<TDomainInfo*> doomed(record->Children.begin(), record->Children.end());
  doomed.push_back(record);
  for (TDomainInfo* d : doomed) {
    if (!d) continue;
    // The range is read from the record, so its sites are freed before the record is.
    MarkRange(d, nullptr);
    Forget(d);  // frees it
  }
  SetChanged();
  if (Data->DomainMarks) Data->DomainMarks->UnassignedCount = -1;
  CountIndependentSites();
}

// Something must remain in use, either the independent sites or at least one row.
bool TGeneDomainModel::CanClose() const {
  if (Data->DomainMarks && Data->DomainMarks->UnassignedSitesUsed) return true;
  return std::any_of(Rows.begin(), Rows.end(), [](const TDomainInfo* r) { return r->IsUsed; });
}

std::string TGeneDomainModel::CountText() const {
  return Count() == 1 ? "1 gene/domain" : Format("%d genes/domains", Count());
}

std::unique_ptr<TDomainInfo> TGeneDomainModel::NewGeneAt(int32_t site, std::string& message) const {
  const TDomainInfo* mark = Data->DomainMarks ? Data->DomainMarks->GetDomainMark(site) : nullptr;
  // A site of a domain that stands alone is accepted; one in a gene, or in a domain of a gene, is
  // refused.
  if (mark && (mark->IsGene || mark->ParentGene)) {
    message = kGeneInGeneMessage;
    return nullptr;
  }
  auto g = std::make_unique<TDomainInfo>();
  g->GeneName = NextGeneName();
  g->FromSite = g->ToSite = site;
  g->IsGene = true;
  g->IsUsed = true;
  return g;
}

// A site marked with a gene makes the new domain a child of that gene, while an unmarked site
// gives a domain on its own. The range starts as the one site, and the record stays unowned until
// CommitNew.
std::unique_ptr<TDomainInfo> TGeneDomainModel::NewDomainAt(int32_t site, std::string& message) const {
  TDomainInfo* mark = Data->DomainMarks ? Data->DomainMarks->GetDomainMark(site) : nullptr;
  if (mark && mark->IsDomain()) {
    message = kDomainInDomainMessage;
    return nullptr;
  }
  auto d = std::make_unique<TDomainInfo>();
  d->Name = NextDomainName();
  d->FromSite = d->ToSite = site;
  d->IsUsed = true;
  if (mark && mark->IsGene) {
    d->GeneName = mark->GeneName;
    d->ParentGene = mark;
  }
  return d;
}

// The order matters: write sets the final range before it is marked, the gene's Children must
// include the record before AddDomainInfo counts them, and the marks must be set before
// AddDomainInfo recounts the independent sites.
TDomainInfo* TGeneDomainModel::CommitNew(std::unique_ptr<TDomainInfo> record,
                                         const std::function<void(TDomainInfo*)>& write) {
  write(record.get());
  TDomainInfo* p = Own(std::move(record));
  if (p->ParentGene) p->ParentGene->Children.push_back(p);
  MarkRange(p, p);
  AddDomainInfo(p);
  SetChanged();
  return p;
}

// A domain in a gene reads like "Gene-1(Domain-2)", and an unmarked site gives an empty text.
std::string TGeneDomainModel::SiteGeneDomainText(int32_t site) const {
  const TDomainInfo* d = Data->DomainMarks ? Data->DomainMarks->GetDomainMark(site) : nullptr;
  if (!d) return {};
  if (d->IsGene) return d->GeneName;
  if (d->GeneName.empty()) return d->Name;
  return d->GeneName + "(" + d->Name + ")";
}

bool TGeneDomainModel::LabelForKey(char key, char& label) {
  // A blank is accepted besides the valid label characters, and an underscore is stored as a
  // blank. A refused key leaves label untouched.
  if (key != ' ' && !IsValidSiteLabelChar(key)) return false;
  label = key == '_' ? ' ' : key;
  return true;
}

bool TGeneDomainModel::TypeLabel(int32_t site, char key) {
  char label = ' ';
  if (!Data->DomainMarks || !LabelForKey(key, label)) return false;
  // The range test comes first so that GetLabel is reached only for an existing site. An unchanged
  // label returns false, so true means that something was altered.
  if (site < 0 || site >= Data->DomainMarks->NoOfSites || Data->DomainMarks->GetLabel(site) == label)
    return false;
  Data->DomainMarks->SetSiteLabel(site, label);
  // A blank removes the label, so the object kept for that site is released too.
  if (label == ' ') Data->DomainMarks->SiteLabelObjects[static_cast<std::size_t>(site)].reset();
  return true;
}

}  // namespace kest
