/*
 * Stores read counts, copy numbers, cell fractions and clone frequencies, and converts them to SNV
 * strings, tab-separated text or allele-frequency records. The Assign methods of the lists rebuild
 * their contents from new copies, so source and target share no items. Read-count and profile
 * access raises on a bad index, while the copy-number and clone-frequency lookups return null, an
 * empty string or -1.
 */
#include "tumour/data/TumourData.h"

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "data/OtuInfo.h"

namespace kest {

// The records are appended after those already present. The stride counts int32_t elements from
// one row's pair to the next: with 6 numbers per row, row 2 reads elements 12 and 13.
void TTumorSampleProfile::AddCountPairs(const int32_t* refAlt, size_t count, size_t stride) {
  const size_t first = FReadCounts.size();
  FReadCounts.resize(first + count);
  for (size_t r = 0; r < count; ++r) {
    TReadCount& rc = FReadCounts[first + r];
    rc.SnvId = "-1";
    rc.RefCount = refAlt[r * stride];
    rc.AltCount = refAlt[r * stride + 1];
  }
}

double TReadCount::Vaf() const {
  const int32_t coverage = Coverage();
  // The cast comes before the division, which would otherwise be an integer one: 3 mutant and 9
  // reference reads give 0.25, not 0.
  return coverage > 0 ? static_cast<double>(AltCount) / coverage : 0.0;
}

void TReadCount::Assign(const TReadCount& source) {
  AltCount = source.AltCount;
  RefCount = source.RefCount;
  SnvId = source.SnvId;
}

TReadCount& TTumorSampleProfile::GetReadCount(int32_t index) const {
  if (index < 0 || index >= Count()) throw EKestError("Invalid index for read count access");
  // The const_cast lets callers edit a record through a const profile. The reference is good only
  // until the next Add or Reserve, which may move the records.
  return const_cast<TReadCount&>(FReadCounts[index]);
}

std::string TTumorSampleProfile::SnvString() const {
  std::string s(FReadCounts.size(), 'A');
  for (size_t i = 0; i < FReadCounts.size(); ++i)
    if (FReadCounts[i].AltCount > 0) s[i] = 'T';
  return s;
}

void TTumorSampleProfile::Assign(const TTumorSampleProfile& source) {
  // Without this test, assigning a profile to itself would clear the source before it was copied.
  if (&source == this) return;
  Clear();
  FReadCounts.reserve(source.FReadCounts.size());
  for (const TReadCount& rc : source.FReadCounts) {
    TReadCount copy;
    // Goes through TReadCount::Assign, so chromosome, bases and position aren't carried over; the
    // copy's position is -1.
    copy.Assign(rc);
    Add(std::move(copy));
  }
  Name = source.Name;
}

TTumorSampleProfile& TTumorSampleProfileList::GetProfile(int32_t index) const {
  if (index < 0 || index >= Count()) throw EKestError("Invalid tumor sample profile access");
  // Profiles are held by pointer, so this reference stays valid while others are added, until the
  // profile itself is removed.
  return *FProfiles[index];
}

int32_t TTumorSampleProfileList::NumSnvs() const {
  return GetProfile(0).Count();
}

void TTumorSampleProfileList::Assign(const TTumorSampleProfileList& source) {
  if (&source == this) return;
  Clear();
  for (const auto& p : source.FProfiles) {
    auto copy = std::make_unique<TTumorSampleProfile>();
    copy->Assign(*p);
    Add(std::move(copy));
  }
  Text = source.Text;
}

void TTumorCloneFrequencies::SetNumClones(int32_t count) {
  // Existing items are discarded, and a negative count gives none. A count of 2 leaves clones "0"
  // and "1", both at frequency -1.
  FItems.assign(std::max<int32_t>(count, 0), TCloneFrequency{});
  for (int32_t k = 0; k < NumClones(); ++k) FItems[k].Name = IntToStr(k);
}

void TTumorCloneFrequencies::Assign(const TTumorCloneFrequencies& source) {
  if (&source == this) return;
  SetNumClones(source.NumClones());
  FItems = source.FItems;
  Name = source.Name;
}

TTumorCloneFrequenciesList::TTumorCloneFrequenciesList() = default;
TTumorCloneFrequenciesList::~TTumorCloneFrequenciesList() = default;

void TTumorCloneFrequenciesList::Assign(const TTumorCloneFrequenciesList& source) {
  if (&source == this) return;
  Clear();
  for (const auto& item : source.FItems) {
    auto copy = std::make_unique<TTumorCloneFrequencies>();
    copy->Assign(*item);
    Add(std::move(copy));
  }
}

int32_t TTumorCloneFrequenciesList::NumClones() const {
  return FItems.empty() ? 0 : FItems.front()->NumClones();
}

std::string TTumorCloneFrequenciesList::GetCloneName(int32_t index) const {
  if (FItems.empty() || index < 0 || index >= FItems.front()->NumClones()) return "";
  return FItems.front()->GetItem(index).Name;
}

std::string TTumorCloneFrequenciesList::GetTumorName(int32_t index) const {
  return index >= 0 && index < Count() ? FItems[index]->Name : "";
}

double TTumorCloneFrequenciesList::GetFrequency(int32_t tumor, int32_t clone) const {
  // The clone index is checked against this tumour's own count. A frequency never set is also -1,
  // so the result doesn't tell it from a bad index.
  if (tumor < 0 || tumor >= Count() || clone < 0 || clone >= FItems[tumor]->NumClones()) return -1.0;
  return FItems[tumor]->GetItem(clone).Frequency;
}

std::string TTumorCloneFrequenciesList::HeaderLine() const {
  std::string line = "TumorName";
  // The clone names come from the first tumour, while ToStringList writes each row from its own
  // tumour, so the columns match only when the tumours list the same clones in the same order.
  for (int32_t j = 0; j < NumClones(); ++j) line += "\t" + GetCloneName(j);
  return Trim(line);
}

std::unique_ptr<TStringList> TTumorCloneFrequenciesList::ToStringList() const {
  auto lines = std::make_unique<TStringList>();
  lines->Add(HeaderLine());
  for (const auto& item : FItems) {
    std::string line = item->Name;
    for (int32_t j = 0; j < item->NumClones(); ++j) line += "\t" + Format("%.5f", item->GetItem(j).Frequency);
    lines->Add(Trim(line));
  }
  return lines;
}

// Replaces the contents of out but appends to populations. Three tumours with 2 clones each give 3
// taxa, one locus with 2 alleles, and one new list of 3 entries holding 2 frequencies each.
void TTumorCloneFrequenciesList::ToAlleleFrequencies(TAlleleFrequencyData& out,
                                                     TPopulationFrequencies& populations) const {
  out.Taxa.clear();
  out.Locus = std::make_unique<TLocusInfo>();
  TLocusPopFreqList list;
  for (int32_t i = 0; i < Count(); ++i) {
    const TTumorCloneFrequencies& tumour = *FItems[i];
    auto taxon = std::make_unique<TOtuInfo>();
    taxon->Name = tumour.Name;
    taxon->IsUsed = true;
    taxon->Id = 0;
    out.Taxa.push_back(std::move(taxon));
    auto freqs = std::make_unique<TLocusPopFreqInfo>();
    freqs->NoOfAlleles = tumour.NumClones();
    freqs->NChr = 1.0;
    freqs->IsMissing = false;
    freqs->Freqs.assign(tumour.NumClones(), 0.0);
    freqs->AlleleNames.assign(tumour.NumClones(), "");
    for (int32_t j = 0; j < tumour.NumClones(); ++j) {
      const TCloneFrequency clone = tumour.GetItem(j);
      // The tumours share one locus, so only the first adds alleles; adding them for each tumour
      // would repeat the clones.
      if (i == 0) out.Locus->AddAllele(clone.Name);
      freqs->Freqs[j] = clone.Frequency;
      // The per-tumour allele name carries the clone's Info text; the clone's name goes to the
      // locus.
      freqs->AlleleNames[j] = clone.Info;
    }
    list.push_back(std::move(freqs));
  }
  populations.push_back(std::move(list));
}

TCnvData* TCnvProfile::GetData(int32_t index) const {
  return index >= 0 && index < Count() ? FData[index].get() : nullptr;
}

void TCnvProfile::Assign(const TCnvProfile& source) {
  if (&source == this) return;
  Clear();
  // Each item is copied into a new object, since the list is the sole owner of what it holds.
  for (const auto& d : source.FData) Add(std::make_unique<TCnvData>(*d));
  Name = source.Name;
}

TCnvProfile* TCnvProfileList::GetProfile(int32_t index) const {
  return index >= 0 && index < Count() ? FProfiles[index].get() : nullptr;
}

void TCnvProfileList::Assign(const TCnvProfileList& source) {
  if (&source == this) return;
  Clear();
  for (const auto& p : source.FProfiles) {
    auto copy = std::make_unique<TCnvProfile>();
    copy->Assign(*p);
    Add(std::move(copy));
  }
}

void TCancerCellFractionList::Assign(const TCancerCellFractionList& source) {
  if (&source == this) return;
  Clear();
  for (const auto& item : source.FItems) Add(std::make_unique<TCancerCellFraction>(*item));
}

std::unique_ptr<TStringList> TCancerCellFractionList::ToStringList() const {
  auto lines = std::make_unique<TStringList>();
  lines->Add("ECM1\tECM2\tECPT");
  // An empty list still gives the heading line.
  for (const auto& item : FItems)
    lines->Add(Format("%.4f", item->ECM1) + "\t" + Format("%.4f", item->ECM2) + "\t" +
               Format("%.4f", item->ECpt));
  return lines;
}

}  // namespace kest
