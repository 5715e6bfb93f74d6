/*
 * Holds the active sequence alignment and derives from it what the explorer shows: codons,
 * translated rows, per-site attributes with their counts, and name searches. Work is lazy:
 * Initialize raises pending flags, and Translate and RefreshSiteAttributes later do the flagged
 * steps and clear them. Raw site classes land in the SiteAttrs bit masks; a recount then copies
 * those of used sites to the highlight bits that are counted. SiteAttrs and NoOfSites serve both
 * views, so in the translated display index k means codon k. Long loops report through
 * CheckCancel, which leaves by an EAbort exception.
 */
#include "data/D_InputSeqData.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <chrono>

#include "core/ActiveDataType.h"
#include "core/AppFlags.h"
#include "core/GeneticCodeTables.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/SequenceCharCodes.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "data/D_Sequences.h"
#include "data/VS_SeqDataExplorer.h"
#include "shell/ActiveDataShell.h"

namespace kest {

namespace {

TD_InputSeqData* gActiveSeqData = nullptr;

constexpr int64_t kCompositionStatsCellLimit = 2000000000;

// toupper is undefined for negative values, which a plain char can hold, hence the cast to
// unsigned char first.
char Up(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

TSiteAttrMask Mask(std::initializer_list<int32_t> attrs) {
  TSiteAttrMask m = 0;
  for (int32_t a : attrs) m |= SiteAttrBit(a);
  return m;
}

// Hides the data set's please-wait window however the operation ends.
class THideAtEnd {
 public:
  explicit THideAtEnd(TD_InputSeqData& data) : FData(data) {}
  ~THideAtEnd() { FData.HidePleaseWait(); }
  THideAtEnd(const THideAtEnd&) = delete;
  THideAtEnd& operator=(const THideAtEnd&) = delete;

 private:
  TD_InputSeqData& FData;
};

std::string GroupKey(const std::string& name) {
  return name.substr(0, 255);
}

// Group names that differ only in letter case are one group (as in the group averages), kept under the
// first spelling met.
std::string GroupKey(const std::string& name, std::unordered_map<std::string, std::string>& firstSpelling) {
  // emplace leaves an existing entry alone and returns it, so "Apes" followed by "APES" yields
  // "Apes" both times. The map has to live through the whole pass over the taxa for that.
  const std::string key = GroupKey(name);
  return firstSpelling.emplace(UpperCase(key), key).first->second;
}

// The attributes a site's letters give it: constant, gap, missing, variable, informative, singleton.
using TSiteClassAttrs = std::array<int32_t, 6>;

// Sites are classed a block at a time while every row streams across the block: reading one site down all
// rows touches a new cache line per row. letterBit gives a letter's bit (0 for no letter); a character that
// is no letter is a gap when it is the gap symbol. Only the class attributes of each site's set change.
void ClassSites(const std::vector<const char*>& rows, int32_t sites,
                const std::array<uint32_t, 256>& letterBit, char gap, const TSiteClassAttrs& classes,
                const std::function<void(int64_t cells)>& progress, std::vector<TSiteAttrMask>& attrs) {
  constexpr int32_t kBlock = 4096;
  constexpr uint8_t kGap = 1;
  constexpr uint8_t kOther = 2;
  std::array<uint8_t, 256> mark{};
  for (int c = 0; c < 256; ++c)
    if (letterBit[static_cast<std::size_t>(c)] == 0)
      mark[static_cast<std::size_t>(c)] = c == static_cast<unsigned char>(gap) ? kGap : kOther;
  TSiteAttrMask mine = 0;
  for (int32_t a : classes) mine |= SiteAttrBit(a);
  // Per site of the block: the letters met, those met twice or more, the rows holding a letter, the marks.
  std::vector<uint32_t> seen(kBlock), twice(kBlock);
  std::vector<int32_t> total(kBlock);
  std::vector<uint8_t> marks(kBlock);
  for (int32_t from = 0; from < sites; from += kBlock) {
    const int32_t n = std::min(kBlock, sites - from);
    std::fill_n(seen.begin(), n, 0u);
    std::fill_n(twice.begin(), n, 0u);
    std::fill_n(total.begin(), n, 0);
    std::fill_n(marks.begin(), n, uint8_t{0});
    for (const char* row : rows) {
      const auto* p = reinterpret_cast<const unsigned char*>(row + from);
      for (int32_t k = 0; k < n; ++k) {
        const uint32_t bit = letterBit[p[k]];
        // Must come before seen is updated: a letter counts as met twice only if an earlier row
        // had it. In the other order a single letter would count twice.
        twice[k] |= seen[k] & bit;
        seen[k] |= bit;
        total[k] += bit != 0;
        marks[k] |= mark[p[k]];
      }
      progress(n);
    }
    for (int32_t k = 0; k < n; ++k) {
      TSiteAttrMask got = 0;
      if (marks[k] & kGap) got |= SiteAttrBit(classes[1]);
      if (marks[k] & kOther) got |= SiteAttrBit(classes[2]);
      // With fewer than two letters a site is neither constant nor variable, though it keeps its
      // gap and missing marks. Letters A, A give constant; A, A, C, C variable and informative; A,
      // A, C variable and singleton; A, C just variable, as a singleton needs three letters.
      if (total[k] >= 2) {
        if (std::popcount(seen[k]) < 2)
          got |= SiteAttrBit(classes[0]);
        else if (std::popcount(twice[k]) >= 2)
          got |= SiteAttrBit(classes[3]) | SiteAttrBit(classes[4]);
        else
          got |= SiteAttrBit(classes[3]) | (total[k] >= 3 ? SiteAttrBit(classes[5]) : 0);
      }
      // Clears the six class bits before setting the new ones, so a repeated run leaves no stale
      // class and other attributes stay.
      TSiteAttrMask& site = attrs[static_cast<std::size_t>(from + k)];
      site = (site & ~mine) | got;
    }
  }
}

// Calls check(percent) once every step cells counted; no calls without a step.
std::function<void(int64_t)> CellProgress(int64_t step, std::function<void(int)> check) {
  // A step of 0 stands for too few cells to report and would also divide by zero below.
  if (step <= 0) return [](int64_t) {};
  return [step, check = std::move(check), counter = int64_t{0}, next = step](int64_t cells) mutable {
    counter += cells;
    if (counter < next) return;
    // One call may cross several steps yet causes one check: with step 100 and a counter of 250 it
    // reports 2 and waits for 300.
    check(static_cast<int>(counter / step));
    next = (counter / step + 1) * step;
  };
}

}  // namespace

// Sorts larger counts first. On equal counts the names are compared the other way round, so Birds
// comes before Apes.
int CompareGroupCounts(const TGroupCount& a, const TGroupCount& b) {
  if (a.Count != b.Count) return a.Count > b.Count ? -1 : 1;
  return CompareText(b.GroupName, a.GroupName);
}

TD_InputSeqData::TD_InputSeqData() {
  Construct();
}

// The flag has to be set before Construct, which reads it to choose the kind of please-wait
// object.
TD_InputSeqData::TD_InputSeqData(TNoWindow) {
  NoPleaseWaitWindow = true;
  Construct();
}

std::unique_ptr<TD_InputSeqData> TD_InputSeqData::CreateWithoutWindow() {
  return std::unique_ptr<TD_InputSeqData>(new TD_InputSeqData(TNoWindow{}));
}

void TD_InputSeqData::Construct() {
  StopCodonSites = std::make_unique<TLongintList>();
  TextBuilder = std::make_unique<TKestStringBuilder>();
  PleaseWait = NoPleaseWaitWindow ? TPleaseWait::CreateWithoutWindow() : std::make_unique<TPleaseWait>();
}

// Unregisters first, so that the active pointer does not name a set already half released. An
// exception leaving a destructor would end the program, so failures in Release become a warning,
// and a failure of the warning itself is swallowed.
TD_InputSeqData::~TD_InputSeqData() {
  if (gActiveSeqData == this) SetD_InputSeqData(nullptr);
  try {
    Release();
  } catch (const std::exception& e) {
    try {
      UI().MessageDlg(
          "Warning",
          std::string("Kest Encountered an error while closing the file.  Please submit a bug report "
                      "with details about how this happened, the data file, and this information: ") +
              "\n" + e.what(),
          mtWarning, {mbOK}, mbOK);
    } catch (...) {
    }
  }
  IncludedSites.clear();
}

void TD_InputSeqData::Release() {
  ActiveDataShell().SetCompositionStatsRunning(false);
  StopCodonSites.reset();
  TaxaGapCounts.clear();
  TextBuilder.reset();
  AlleleFreqs.clear();
  SiteEntropies.reset();
  SiteAttrs.clear();
  NexusFile.reset();
  CodonInfo.reset();
  CodonSites1.reset();
  CodonSites2.reset();
  CodonSites3.reset();
  DispTaxaList.reset();
  FirstDispSeq = nullptr;
  if (OtuInfos)
    for (auto& o : OtuInfos->OtuList)
      if (o) o->ReleaseTranslatedData();
  OtuInfos.reset();
  DomainMarks.reset();
  AllDomainInfo.reset();
  SearchResults.clear();
  PleaseWait.reset();
}

// Expects the sizes, the taxa and the data kind flags to be set. Computes the display list and the
// site positions at once and leaves the other steps as pending flags for the first use that needs
// them.
void TD_InputSeqData::Initialize() {
  const int64_t cells = static_cast<int64_t>(std::max(NoOfSites, 0)) * std::max(NoOfTaxa, 0);
  ActiveDataShell().SetCompositionStatsRunning(cells > kCompositionStatsCellLimit && !IsDeveloper());
  RefreshAll = false;
  // Sized before UpdateSitePositionTypes runs, which writes to it by index.
  SiteAttrs.assign(static_cast<std::size_t>(std::max(NoOfSites, 0)), 0);
  if (IsNuc) {
    // Keeps the nucleotide length, because Translate later sets NoOfSites to the codon count.
    NoOfNucSites = NoOfSites;
    IsAmino = false;
  }
  DispTaxaList = std::make_unique<TLongintList>();
  // GetSequence(0) on the next line looks its taxon up in this list, so the list comes first.
  UpdateDispTaxaList();
  FirstDispSeq = DispTaxaList->Count() > 0 ? GetSequence(0) : nullptr;
  PendingUpdates.reset();
  SetPending(puSitePositionTypes);
  UpdateSitePositionTypes();
  SetPending(puRecount);
  if (IsNuc) {
    SetPending(puNucSiteAttrs);
    SetPending(puCoverageAttrs);
  } else {
    SetPending(puAminoSiteAttrs);
  }
  // Coding data need codons, a translation and degeneracy as well. Amino acid attributes are
  // pending here too, for the translated display.
  if (IsNuc && IsCoding) {
    if (!CodonInfo) CodonInfo = std::make_unique<TCodonInfo>();
    if (CodeTable.empty()) SetCodeTable(StandardCodeTable());
    CodonInfo->SetCodeTable(CodeTable);
    CodonSites1 = std::make_unique<TLongintList>();
    CodonSites2 = std::make_unique<TLongintList>();
    CodonSites3 = std::make_unique<TLongintList>();
    SetPending(puAminoSiteAttrs);
    SetPending(puCodonDegeneracy);
    SetPending(puIdentifyCodons);
    SetPending(puTranslate);
  }
}

// The explorer's flag wins while there is an explorer; the own flag answers without one.
// SetTranslatedDisplay writes both so that the two agree.
bool TD_InputSeqData::IsTranslatedDisplay() const {
  const TVS_SeqDataExplorer* vs = VS_SeqDataExplorer();
  return vs ? vs->IsTranslated : FDispTranslated;
}

void TD_InputSeqData::SetTranslatedDisplay(bool on) {
  FDispTranslated = on;
  if (TVS_SeqDataExplorer* vs = VS_SeqDataExplorer()) vs->IsTranslated = on;
}

void TD_InputSeqData::UpdateDispTaxaList() {
  if (!DispTaxaList) DispTaxaList = std::make_unique<TLongintList>();
  TVS_SeqDataExplorer* vs = VS_SeqDataExplorer();
  if (vs && (vs->ShowOnlySelected || vs->RestrictToUsedTaxa) && OtuInfos) {
    vs->DispTaxaCount = OtuInfos->FillDisplayList(DispTaxaList.get());
    return;
  }
  DispTaxaList->Clear();
  for (int32_t i = 0; i < NoOfTaxa; ++i) DispTaxaList->Add(i);
}

// Null means a row without a taxon, which the name and flag getters turn into an empty text or
// false. A missing display list raises instead.
TOtuInfo* TD_InputSeqData::TaxonOfRow(int32_t row) const {
  if (!DispTaxaList) throw EKestError("Out of Bounds.");
  const int32_t index = DispTaxaList->GetValue(row);
  if (index < 0 || !OtuInfos) return nullptr;
  return OtuInfos->GetInfo(index);
}

char* TD_InputSeqData::GetSequence(int32_t row) {
  try {
    TOtuInfo* o = TaxonOfRow(row);
    if (!o) return nullptr;
    return (IsNuc && IsTranslatedDisplay()) ? o->TranslatedData : o->Sequence();
  } catch (const std::exception& e) {
    throw EKestError(std::string("Error in GetSequence: ") + e.what());
  }
}

std::string TD_InputSeqData::GetTaxonName(int32_t row) const {
  const TOtuInfo* o = TaxonOfRow(row);
  return o ? o->Name : std::string();
}

std::string TD_InputSeqData::GetGroupName(int32_t row) const {
  const TOtuInfo* o = TaxonOfRow(row);
  return o ? o->GetGpName() : std::string();
}

bool TD_InputSeqData::IsTaxonUsed(int32_t row) const {
  const TOtuInfo* o = TaxonOfRow(row);
  return o != nullptr && o->IsUsed;
}

TGeographicalInfo* TD_InputSeqData::GetGeographicalInfo(int32_t row) const {
  const TOtuInfo* o = TaxonOfRow(row);
  return o ? o->GeoInfo.get() : nullptr;
}

std::unique_ptr<TStringList> TD_InputSeqData::GetTaxaNames() const {
  auto names = std::make_unique<TStringList>();
  if (OtuInfos)
    for (const auto& o : OtuInfos->OtuList)
      if (o) names->Add(o->Name);
  return names;
}

bool TD_InputSeqData::HasGroupNames() const {
  return OtuInfos && OtuInfos->HasGroupNames();
}

bool TD_InputSeqData::AnyTaxonHasCompleteDate() const {
  if (!OtuInfos) return false;
  return std::any_of(OtuInfos->OtuList.begin(), OtuInfos->OtuList.end(),
                     [](const auto& o) { return o && o->HasCompleteDate(); });
}

// Copies the original sequences, also while the translation is displayed. A taxon without a
// sequence contributes an empty one, so it keeps its place in the list.
std::unique_ptr<TSequenceList> TD_InputSeqData::GetSequenceList() const {
  auto list = std::make_unique<TSequenceList>();
  list->Title = ActiveDataShell().GetActiveDataTitle();
  list->IsDNA = IsNuc;
  list->IsProteinCoding = IsCoding;
  if (OtuInfos)
    for (const auto& o : OtuInfos->OtuList) {
      if (!o) continue;
      auto s = std::make_unique<TSequence>();
      s->SeqName = o->Name;
      s->GroupName = o->GetGpName();
      s->SetSeqData(o->Sequence() ? std::string(o->Sequence()) : std::string());
      list->Add(std::move(s));
    }
  return list;
}

// Keeps at most 64 letters, one per codon. It raises no pending flags: a table change on loaded
// data goes through ChangeCodeTable, which also marks the results that depend on it.
void TD_InputSeqData::SetCodeTable(const std::string& table) {
  CodeTable = table.substr(0, 64);
  if (!CodonInfo) CodonInfo = std::make_unique<TCodonInfo>();
  CodonInfo->SetCodeTable(table);
}

// Translation, amino acid classes and degeneracy depend on the table and are marked for renewal.
// The codon positions do not, so they are kept.
void TD_InputSeqData::ChangeCodeTable(const std::string& name, const std::string& table) {
  CodeTableName = name;
  SetCodeTable(table);
  ClearCountedAttrs();
  SetPending(puCodonDegeneracy);
  SetPending(puTranslate);
  SetPending(puAminoSiteAttrs);
}

// In the translated display a site is a codon, and the domain of its first position answers for
// it.
TDomainInfo* TD_InputSeqData::GetDomainMark(int32_t site) const {
  if (!DomainMarks) return nullptr;
  if (site >= 0 && IsNuc && IsTranslatedDisplay()) {
    if (site >= NoOfCodons()) return nullptr;
    return DomainMarks->GetDomainMark(CodonSites1->GetValue(site));
  }
  return DomainMarks->GetDomainMark(site);
}

// An underscore means no label. In the translated display the three positions have to agree:
// labels A, A, A give A, while A, A, B give an underscore.
char TD_InputSeqData::GetSiteLabel(int32_t site) const {
  if (!DomainMarks) return '_';
  if (!(IsNuc && IsTranslatedDisplay())) return DomainMarks->GetSiteLabelChar(site);
  if (site < 0 || site >= NoOfCodons()) return '_';
  const char a = DomainMarks->GetSiteLabelChar(CodonSites1->GetValue(site));
  const char b = DomainMarks->GetSiteLabelChar(CodonSites2->GetValue(site));
  const char c = DomainMarks->GetSiteLabelChar(CodonSites3->GetValue(site));
  return (a == b && b == c) ? a : '_';
}

char TD_InputSeqData::GetSiteLabelSymbol(int32_t index) const {
  if (!DomainMarks) throw EKestError("Out of Bounds.");
  return DomainMarks->GetLabelSymbol(index);
}

int32_t TD_InputSeqData::NoOfSiteLabelSymbols() const {
  return DomainMarks ? DomainMarks->NoOfLabelSymbols() : 0;
}

bool TD_InputSeqData::HasSiteLabels() const {
  return DomainMarks && DomainMarks->HasSiteLabels();
}

// Out-of-range sites simply lack the attribute, so callers may pass a site without testing it
// first.
bool TD_InputSeqData::SiteHasAttr(int32_t site, int32_t attr) const {
  if (site < 0 || site >= static_cast<int32_t>(SiteAttrs.size())) return false;
  return HasSiteAttr(SiteAttrs[static_cast<std::size_t>(site)], attr);
}

// Looks at the first NoOfSites entries only. With 300 nucleotide sites and 100 codons the
// translated display counts entries 0 to 99, where the codon results are stored.
int32_t TD_InputSeqData::CountSitesWithAttr(int32_t attr) const {
  const TSiteAttrMask bit = SiteAttrBit(attr);
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(NoOfSites, 0)), SiteAttrs.size());
  return static_cast<int32_t>(std::count_if(SiteAttrs.begin(),
                                            SiteAttrs.begin() + static_cast<std::ptrdiff_t>(n),
                                            [bit](TSiteAttrMask m) { return (m & bit) != 0; }));
}

// Undoes what Translate did to the display. The flag changes before GetSequence, which picks the
// row by it, and a recount is due because both views share the highlight bits.
void TD_InputSeqData::ShowNucleotides() {
  NoOfSites = NoOfNucSites;
  SetTranslatedDisplay(false);
  FirstDispSeq = (DispTaxaList && DispTaxaList->Count() > 0) ? GetSequence(0) : nullptr;
  SetPending(puRecount);
}

void TD_InputSeqData::GetStopCodonSites(std::vector<int32_t>& sites) const {
  sites.clear();
  if (StopCodonSites)
    for (int32_t i = 0; i < StopCodonSites->Count(); ++i) sites.push_back(StopCodonSites->GetValue(i));
}

// Tries three receivers in turn: the callback, the runtime progress window, the please-wait
// window. True asks the caller to cancel; the please-wait window cannot do so and gives false.
bool TD_InputSeqData::UpdateProgress(int percent, const std::string& text) {
  if (OnProgress) return OnProgress(percent, text);
  if (RuntimeProgress) return RuntimeProgress->ProgressAndStatusCheckCancel(percent, "Status", text);
  if (PleaseWait) {
    PleaseWait->SetAction(text);
    PleaseWait->SetPercentDone(percent);
    if (!PleaseWait->Visible()) PleaseWait->Show();
  }
  return false;
}

void TD_InputSeqData::HidePleaseWait() {
  auto hide = [this] {
    if (PleaseWait && !ProgressFromThread && PleaseWait->Visible()) PleaseWait->Hide();
  };
  // A report computed in a worker thread ends here too; the window is the GUI thread's.
  if (UI().IsGuiThread())
    hide();
  else
    UI().RunOnGuiThread(hide, true);
}

void TD_InputSeqData::SetNexusFile(TNexusFileOwner file) {
  NexusFile = std::move(file);
}

// EAbort unwinds the whole calculation, and the THideAtEnd guards on the way hide the window.
void TD_InputSeqData::CheckCancel(int percent, const std::string& text) {
  if (UpdateProgress(percent, text)) throw EAbort();
}

// Codons and translation.

void TD_InputSeqData::UpdateSitePositionTypes() {
  if (!IsPending(puSitePositionTypes)) return;
  THideAtEnd hide(*this);
  const int64_t step = std::max(NoOfSites, 0) / 100;
  const char* text = "Site/codon position types";
  if (step > 0 && !RuntimeProgress) CheckCancel(0, text);
  // The old position is removed before the new one is set, so a rerun with changed domains does
  // not leave two on a site.
  const TSiteAttrMask positions = Mask({saNonCoding, saFirstPos, saSecondPos, saThirdPos});
  if (IsNuc) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (int32_t s = 0; s < NoOfNucSites; ++s) {
      RemoveAttrs(s, positions);
      const TDomainInfo* d = DomainMarks ? DomainMarks->GetDomainMark(s) : nullptr;
      SiteAttrs[static_cast<std::size_t>(s)] |= d ? d->GetCodonPositionAttr(s) : SiteAttrBit(saNonCoding);
      // The clock is read once per 4096 sites, at 0, 4096, 8192 and so on, and a report follows
      // when two seconds have passed since the last one. This keeps the reporting cost low in a
      // cheap loop.
      if (step > 0 && (s & 0xFFF) == 0 && Clock::now() - last >= std::chrono::seconds(2)) {
        last = Clock::now();
        CheckCancel(static_cast<int>(s / step), text);
      }
    }
  } else {
    for (int32_t s = 0; s < NoOfSites; ++s) {
      AddAttr(s, saNonCoding);
      if (step > 0 && s % step == 0) CheckCancel(static_cast<int>(s / step), text);
    }
  }
  // Cleared last, so a cancelled pass stays pending and starts over.
  ClearPending(puSitePositionTypes);
}

// Finds the second or third position of a codon that may be split by non-coding sites. The first
// coding site after the given one has to carry the wanted position, otherwise the codon is
// incomplete and the answer is -1. With the first position at 9, sites 10 to 19 non-coding and the
// second position at 20, it returns 20 if the gene matches.
int32_t TD_InputSeqData::NextCodonPosition(int32_t after, int32_t wantedAttr, int64_t step) {
  for (int32_t i = after + 1; i < NoOfNucSites; ++i) {
    if (SiteHasAttr(i, saNonCoding)) {
      if (step > 0 && i % step == 0) CheckCancel(static_cast<int>(i / step), "Updating codon starts");
      continue;
    }
    if (!SiteHasAttr(i, wantedAttr)) return -1;
    const TDomainInfo* dp = DomainMarks ? DomainMarks->GetDomainMark(after) : nullptr;
    const TDomainInfo* di = DomainMarks ? DomainMarks->GetDomainMark(i) : nullptr;
    // Two domains with the same gene name count as one gene, so a codon can run from one into the
    // next.
    if (dp == di || (dp && di && dp->GeneName == di->GeneName)) return i;
    return -1;
  }
  return -1;
}

// Collects the complete codons as three parallel lists: entry k of each gives the sites of codon
// k. An incomplete codon adds nothing to them.
void TD_InputSeqData::IdentifyCodons() {
  if (!IsPending(puIdentifyCodons)) return;
  THideAtEnd hide(*this);
  for (auto* list : {&CodonSites1, &CodonSites2, &CodonSites3}) {
    if (!*list) *list = std::make_unique<TLongintList>();
    (*list)->Clear();
  }
  const int64_t step = std::max(NoOfNucSites, 0) / 100;
  if (step > 0) CheckCancel(0, "Identifying codons");
  int32_t start = 0;
  while (true) {
    int32_t f = -1;
    for (int32_t i = start; i < NoOfNucSites; ++i) {
      if (SiteHasAttr(i, saFirstPos)) {
        f = i;
        break;
      }
      if (step > 0 && i % step == 0) CheckCancel(static_cast<int>(i / step), "Updating codon starts");
    }
    if (f < 0) break;
    // Continues right after this first position, not after the third, so an incomplete codon does
    // not hide one that begins soon after it.
    start = f + 1;
    const int32_t s = NextCodonPosition(f, saSecondPos, step);
    if (s < 0) continue;
    const int32_t t = NextCodonPosition(s, saThirdPos, step);
    if (t < 0) continue;
    CodonSites1->Add(f);
    CodonSites2->Add(s);
    CodonSites3->Add(t);
  }
  // The translated rows are allocated here because their length, the codon count plus one, is
  // known only now. Translate fills them.
  if (OtuInfos)
    for (auto& o : OtuInfos->OtuList)
      if (o) o->AllocTranslatedData(static_cast<std::size_t>(NoOfCodons()) + 1);
  ClearPending(puIdentifyCodons);
}

// Fills the translated rows if that is pending, then switches the display to them. A second call
// after ShowNucleotides just switches. It returns true or leaves by an exception, for instance
// when there is no complete codon or the user cancels.
bool TD_InputSeqData::Translate() {
  THideAtEnd hide(*this);
  if (IsPending(puTranslate)) {
    if (IsPending(puIdentifyCodons)) IdentifyCodons();
    if (NoOfCodons() == 0)
      throw EKestError("There are 0 full codons in the data, so no translation is possible.");
    const char* text = "Translating...";
    CheckCancel(0, text);
    const int32_t codons = NoOfCodons();
    const int64_t step = static_cast<int64_t>(codons) * std::max(NoOfTaxa, 0) / 100;
    int64_t counter = 0;
    for (int32_t i = 0; i < NoOfTaxa; ++i) {
      TOtuInfo* o = OtuInfos->GetInfo(i);
      const char* seq = o ? o->Sequence() : nullptr;
      for (int32_t k = 0; k < codons; ++k) {
        ++counter;
        if (step > 0 && counter % step == 0) CheckCancel(static_cast<int>(counter / step), text);
        if (!seq || !o->TranslatedData) continue;
        o->TranslatedData[k] =
            CodonToAminoAcid(Up(seq[CodonSites1->GetValue(k)]), Up(seq[CodonSites2->GetValue(k)]),
                             Up(seq[CodonSites3->GetValue(k)]));
      }
    }
    ClearPending(puTranslate);
  }
  // Repeated for calls that skip the block above, so that the display does not switch to zero
  // sites.
  if (NoOfCodons() == 0) throw EKestError("There are 0 full codons in the data, so no translation possible.");
  // From here on sites are codons; NoOfNucSites still holds the nucleotide length that
  // ShowNucleotides restores.
  NoOfSites = NoOfCodons();
  SetTranslatedDisplay(true);
  FirstDispSeq = (DispTaxaList && DispTaxaList->Count() > 0) ? GetSequence(0) : nullptr;
  SetPending(puRecount);
  return true;
}

// Three base indexes from 0 to 3 make a place in the table: 2, 0 and 3 give 16 * 2 + 4 * 0 + 3 =
// 35. If a base has no index, a gap among the three gives a dash and anything else a question
// mark. A table too short for the place also gives a question mark.
char TD_InputSeqData::CodonToAminoAcid(char b1, char b2, char b3) const {
  const int a = TcagIndex(b1), b = TcagIndex(b2), c = TcagIndex(b3);
  if (a >= 0 && b >= 0 && c >= 0) {
    const auto code = static_cast<std::size_t>(16 * a + 4 * b + c);
    return code < CodeTable.size() ? CodeTable[code] : '?';
  }
  if (b1 == GapSym || b2 == GapSym || b3 == GapSym) return '-';
  return '?';
}

std::string TD_InputSeqData::GetCodonText(int32_t row, int32_t site) {
  int32_t first = -1;
  if (SiteHasAttr(site, saFirstPos) && site + 2 < NoOfSites)
    first = site;
  else if (SiteHasAttr(site, saSecondPos) && site + 1 < NoOfSites && site >= 1)
    first = site - 1;
  else if (SiteHasAttr(site, saThirdPos) && site < NoOfSites && site >= 2)
    first = site - 2;
  char codon[3] = {0, 0, 0};
  if (first >= 0) {
    const char* seq = GetSequence(row);
    if (seq)
      for (int i = 0; i < 3; ++i) codon[i] = seq[first + i];
  }
  const char a = Up(CodonToAminoAcid(codon[0], codon[1], codon[2]));
  return Format("%s (%s)", std::string(1, a), UpperCase(AminoAcidThreeLetterCode(a)));
}

// Site attributes and their counts.

int32_t TD_InputSeqData::CurrentHighlight() const {
  const TVS_SeqDataExplorer* vs = VS_SeqDataExplorer();
  return vs ? vs->CurAttrIndex : 0;
}

// True in a full refresh, otherwise just for the highlighted attribute while it has no count yet.
// This spares counts the explorer does not show.
bool TD_InputSeqData::NeedsAttrCount(int32_t attr) const {
  return RefreshAll || (attr == CurrentHighlight() && !CountedAttrs.test(static_cast<std::size_t>(attr)));
}

// Without domain marks every site is used. A codon is used when its three positions are.
bool TD_InputSeqData::IsDisplaySiteUsed(int32_t site) const {
  if (!DomainMarks) return true;
  if (!(IsCoding && IsNuc && IsTranslatedDisplay())) return DomainMarks->IsSiteUsed(site);
  if (site < 0 || site >= NoOfCodons()) return false;
  return DomainMarks->IsSiteUsed(CodonSites1->GetValue(site)) &&
         DomainMarks->IsSiteUsed(CodonSites2->GetValue(site)) &&
         DomainMarks->IsSiteUsed(CodonSites3->GetValue(site));
}

void TD_InputSeqData::UpdateSiteAttributes() {
  if (!IsPending(puNucSiteAttrs)) return;
  ClearPending(puNucSiteAttrs);
  THideAtEnd hide(*this);
  const char* text = "Updating site attributes";
  const int64_t step = static_cast<int64_t>(std::max(NoOfSites, 0)) * std::max(NoOfTaxa, 0) / 100;
  const bool report = step > 400;
  if (report) CheckCancel(0, text);
  std::vector<const char*> used;
  for (const auto& o : OtuInfos->OtuList)
    if (o && o->IsUsed && o->Sequence()) used.push_back(o->Sequence());
  // T and U share a bit, so DNA and RNA rows agree on a site. Setting 0x20 gives the lower-case
  // ASCII letter, which gets the same bit.
  std::array<uint32_t, 256> bases{};
  const std::pair<char, uint32_t> bits[] = {{'A', 1}, {'C', 2}, {'G', 4}, {'T', 8}, {'U', 8}};
  for (const auto& [c, bit] : bits) {
    bases[static_cast<unsigned char>(c)] = bit;
    bases[static_cast<unsigned char>(c | 0x20)] = bit;
  }
  // The attribute list follows the order of TSiteClassAttrs, which ClassSites reads by position.
  ClassSites(used, NoOfSites, bases, GapSym,
             {saNucConstant, saNucGap, saNucMissing, saNucVariable, saNucParsimInfo, saNucSingleton},
             CellProgress(report ? step : 0, [&](int percent) { CheckCancel(percent, text); }), SiteAttrs);
}

void TD_InputSeqData::UpdateAminoAcidVariability() {
  if (!IsPending(puAminoSiteAttrs)) return;
  ClearPending(puAminoSiteAttrs);
  THideAtEnd hide(*this);
  const char* text = "Amino acid variability";
  // For nucleotide data the classes of codon k are stored in entry k of SiteAttrs, next to the
  // nucleotide attributes of site k, under attributes of their own. The letters come from
  // TranslatedData, so the translation has to be there already.
  const int32_t n = IsNuc ? NoOfCodons() : NoOfSites;
  const int64_t step = static_cast<int64_t>(std::max(n, 0)) * std::max(NoOfTaxa, 0) / 100;
  if (step > 0) CheckCancel(0, text);
  std::vector<const char*> used;
  for (const auto& o : OtuInfos->OtuList) {
    if (!o || !o->IsUsed) continue;
    const char* chars = IsNuc ? o->TranslatedData : o->Sequence();
    if (chars) used.push_back(chars);
  }
  std::array<uint32_t, 256> letters{};
  for (const char* c = kAminoOrder; *c; ++c) {
    // The letter's place in kAminoOrder is its bit, so the third letter gets 1 << 2 = 4.
    const auto bit = uint32_t{1} << (c - kAminoOrder);
    letters[static_cast<unsigned char>(*c)] = bit;
    letters[static_cast<unsigned char>(*c | 0x20)] = bit;
  }
  ClassSites(
      used, std::max(n, 0), letters, GapSym,
      {saAminoConstant, saAminoGap, saAminoMissing, saAminoVariable, saAminoParsimInfo, saAminoSingleton},
      CellProgress(step, [&](int percent) { CheckCancel(percent, text); }), SiteAttrs);
}

// Gives a codon position a fold class when the used taxa agree on it. Their codons add their
// classes one by one; once two classes meet at a site they are removed and the site stays without
// one. The recount flag raised here carries the result to the highlight bits.
void TD_InputSeqData::UpdateCodonDegeneracy() {
  if (!IsPending(puCodonDegeneracy)) return;
  THideAtEnd hide(*this);
  if (IsPending(puIdentifyCodons)) IdentifyCodons();
  ClearPending(puCodonDegeneracy);
  SetPending(puRecount);
  const TSiteAttrMask classes = Mask({saZeroFoldPos, saTwoFoldPos, saFourFoldPos});
  const TSiteAttrMask mine = classes | Mask({saZeroFold, saTwoFold, saFourFold});
  for (int32_t s = 0; s < NoOfNucSites; ++s) RemoveAttrs(s, mine);
  if (!CodonInfo) {
    CodonInfo = std::make_unique<TCodonInfo>();
    CodonInfo->SetCodeTable(CodeTable.empty() ? StandardCodeTable() : CodeTable);
  }
  const char* text = "Codon position degeneracy";
  const int32_t codons = NoOfCodons();
  const int64_t step = static_cast<int64_t>(codons) * std::max(NoOfTaxa, 0) / 100;
  const bool report = step > 133;
  if (report) CheckCancel(0, text);
  int64_t counter = 0;
  for (int32_t k = 0; k < codons; ++k) {
    const std::array<int32_t, 3> pos = {CodonSites1->GetValue(k), CodonSites2->GetValue(k),
                                        CodonSites3->GetValue(k)};
    std::array<bool, 3> decided = {false, false, false};
    for (const auto& o : OtuInfos->OtuList) {
      if (report && ++counter % step == 0) CheckCancel(static_cast<int>(counter / step), text);
      if (!o || !o->IsUsed || !o->Sequence()) continue;
      const char* seq = o->Sequence();
      const int32_t code = TCodons::EncodeCodon(Up(seq[pos[0]]), Up(seq[pos[1]]), Up(seq[pos[2]]));
      // The 64 codons have codes 0 to 63; this taxon's codon is outside them and has no say.
      if (code > 63) continue;
      for (int j = 0; j < 3; ++j) {
        if (decided[static_cast<std::size_t>(j)]) continue;
        const int32_t site = pos[static_cast<std::size_t>(j)];
        switch (CodonInfo->GetRedundancy(code, j)) {
          case 0:
            AddAttr(site, saZeroFoldPos);
            break;
          case 2:
            AddAttr(site, saTwoFoldPos);
            break;
          case 4:
            AddAttr(site, saFourFoldPos);
            break;
          default:
            break;
        }
        // held & (held - 1) drops the lowest set bit, so something remains only with two or more
        // classes: binary 011 & 010 leaves 010.
        const TSiteAttrMask held = SiteAttrs[static_cast<std::size_t>(site)] & classes;
        if ((held & (held - 1)) != 0) {  // two or more classes
          RemoveAttrs(site, classes);
          decided[static_cast<std::size_t>(j)] = true;
        }
      }
      if (decided[0] && decided[1] && decided[2]) break;
    }
  }
}

void TD_InputSeqData::UpdateSiteLabelAttrs() {
  THideAtEnd hide(*this);
  const bool translated = IsNuc && IsTranslatedDisplay();
  // The general label bit and the one of the current view change together; the other view's bit is
  // left as it was.
  const TSiteAttrMask pair = Mask({saLabelled, (IsAmino || translated) ? saAminoLabelled : saNucLabelled});
  const int64_t step = std::max(NoOfSites, 0) / 100;
  const bool report = step > 400;
  if (report) CheckCancel(0, "Updating site labels");
  for (int32_t s = 0; s < NoOfSites; ++s) {
    bool labelled = false;
    if (DomainMarks) {
      // In the translated display a site is a codon: labelled when its three positions share a label.
      if (translated)
        labelled = GetSiteLabel(s) != '_';
      else
        labelled = DomainMarks->HasSiteLabelObject(s) || DomainMarks->GetLabel(s) != ' ';
    }
    if (labelled)
      SiteAttrs[static_cast<std::size_t>(s)] |= pair;
    else
      RemoveAttrs(s, pair);
    if (report && s % step == 0) CheckCancel(static_cast<int>(s / step), "Updating site labels");
  }
}

// Works for the highlighted attribute alone: with coverage or CpG highlighted it counts and marks,
// with another highlight it just clears both bits.
void TD_InputSeqData::UpdateCoverageAttrs() {
  if (!IsPending(puCoverageAttrs)) return;
  ClearPending(puCoverageAttrs);
  THideAtEnd hide(*this);
  const char* text = "Partial deletion";
  const int64_t step = static_cast<int64_t>(std::max(NoOfSites, 0)) * std::max(NoOfTaxa, 0) / 100;
  if (step > 0) CheckCancel(0, text);
  TVS_SeqDataExplorer* vs = VS_SeqDataExplorer();
  if (vs && vs->CoveragePercent == 0) vs->CoveragePercent = 100;
  const int32_t coverage = vs ? vs->CoveragePercent : 100;
  const int32_t highlight = CurrentHighlight();
  const bool translated = IsNuc && IsTranslatedDisplay();
  const bool nucleotides = IsNuc && !translated;
  std::vector<const char*> used;
  for (const auto& o : OtuInfos->OtuList) {
    if (!o || !o->IsUsed) continue;
    const char* chars = translated ? o->TranslatedData : o->Sequence();
    if (chars) used.push_back(chars);
  }
  const TSiteAttrMask mine = Mask({saSiteCoverage, saCpG});
  const bool counting = highlight == saSiteCoverage || highlight == saCpG;
  // Per byte: whether it lacks data (coverage), or which base it is (CpG: 1 C, 2 T or U, 3 G, 4 A).
  std::array<uint8_t, 256> kind{};
  for (int c = 1; c < 256; ++c) {
    const char u = Up(static_cast<char>(c));
    if (highlight == saSiteCoverage)
      kind[static_cast<std::size_t>(c)] = nucleotides ? !IsNucleotideChar(u) : !IsAminoAcidChar(u);
    else
      kind[static_cast<std::size_t>(c)] = u == 'C'                 ? 1
                                          : (u == 'T' || u == 'U') ? 2
                                          : u == 'G'               ? 3
                                          : u == 'A'               ? 4
                                                                   : 0;
  }
  if (highlight == saSiteCoverage) kind[0] = 1;
  // Counted a block of sites at a time while the rows stream across it (see ClassSites), then decided
  // site by site: a pair's second base is marked with its first and is no first base itself.
  constexpr int32_t kBlock = 4096;
  std::vector<int32_t> lacking(kBlock), cg(kBlock), tg(kBlock), ca(kBlock);
  const auto progress = CellProgress(step, [&](int percent) { CheckCancel(percent, text); });
  // Lives outside the block loop, so a pair that straddles two blocks still marks its second base.
  bool pending = false;
  for (int32_t from = 0; from < NoOfSites; from += kBlock) {
    const int32_t n = std::min(kBlock, NoOfSites - from);
    if (counting) {
      for (auto* v : {&lacking, &cg, &tg, &ca}) std::fill_n(v->begin(), n, 0);
      for (const char* seq : used) {
        const auto* p = reinterpret_cast<const unsigned char*>(seq + from);
        if (highlight == saSiteCoverage) {
          for (int32_t k = 0; k < n; ++k) lacking[k] += kind[p[k]];
        } else {
          // The last site has no next base.
          const int32_t pairs = from + n < NoOfSites ? n : n - 1;
          for (int32_t k = 0; k < pairs; ++k) {
            const uint8_t c = kind[p[k]];
            // p[k + 1] may belong to the next block; reading it here lets pairs across the block
            // edge count.
            const uint8_t d = kind[p[k + 1]];
            cg[k] += c == 1 && d == 3;
            tg[k] += c == 2 && d == 3;
            ca[k] += c == 1 && d == 4;
          }
        }
        progress(n);
      }
    }
    for (int32_t k = 0; k < n; ++k) {
      const int32_t s = from + k;
      RemoveAttrs(s, mine);
      if (pending) AddAttr(s, saCpG);
      pending = false;
      if (highlight == saCpG && SiteHasAttr(s, saCpG)) continue;
      if (!counting) continue;
      if (highlight == saSiteCoverage) {
        // The number that may lack data: with coverage 90 and 20 taxa, up to (100 - 90) * 20 / 100
        // = 2.
        if (lacking[k] <= (100.0 - coverage) * NoOfTaxa / 100.0) AddAttr(s, saSiteCoverage);
      } else {
        // CG, TG and CA are not added up; one of them alone has to reach the threshold, 18 for 20
        // taxa at coverage 90.
        const double t = static_cast<double>(NoOfTaxa) * coverage / 100.0;
        if (cg[k] >= t || tg[k] >= t || ca[k] >= t) {
          AddAttr(s, saCpG);
          pending = true;
        }
      }
    }
  }
}

// Brings attributes and counts up to date in a fixed order: labels, raw classes, coverage,
// degeneracy, recount, and at last the highlight counts. Steps whose flag is not pending are
// skipped, and class flags that do not concern the current view stay raised for later. With all
// set, counts are made for the other highlights too, not just the current one.
void TD_InputSeqData::RefreshSiteAttributes(bool all) {
  struct TEnd {
    TD_InputSeqData& D;
    // Runs on cancel as well, so a full refresh cut short does not leave RefreshAll set.
    ~TEnd() {
      D.RefreshAll = false;
      D.HidePleaseWait();
    }
  } end{*this};
  RefreshAll = all;
  const int32_t highlight = CurrentHighlight();
  const bool translated = IsNuc && IsTranslatedDisplay();
  const bool aminoView = IsAmino || (IsCoding && translated);
  const auto count = [this](int32_t entry, int32_t attr) {
    if (entry < 0 || entry >= static_cast<int32_t>(NoOfSitesOfAttr.size())) return;
    NoOfSitesOfAttr[static_cast<std::size_t>(entry)] = CountSitesWithAttr(attr);
  };
  if (highlight == saLabelled) UpdateSiteLabelAttrs();
  if (NeedsAttrCount(saLabelled)) count(saLabelled, aminoView ? saAminoLabelled : saNucLabelled);
  if (highlight == saLabelled) {
    // The status line shows the labelled count over the used sites, which the passes below count otherwise.
    NoOfUsedSites = 0;
    for (int32_t s = 0; s < NoOfSites; ++s)
      if (IsDisplaySiteUsed(s)) ++NoOfUsedSites;
    // Returns before the passes below, whose pending flags therefore stay raised.
    return;
  }

  if (IsPending(puNucSiteAttrs) && IsNuc && !translated) {
    if (CountedAttrs.none()) UpdateSiteAttributes();
    const int32_t raw[4] = {saNucConstant, saNucVariable, saNucParsimInfo, saNucSingleton};
    // Relies on the four highlight values being consecutive and in the order of raw.
    for (int32_t h = saConserved; h <= saSingleton; ++h)
      if (NeedsAttrCount(h)) count(raw[h - saConserved], raw[h - saConserved]);
    ClearPending(puNucSiteAttrs);
  }
  if (IsPending(puCoverageAttrs)) {
    UpdateCoverageAttrs();
    count(highlight, highlight);
    count(saCpG, saCpG);
  }
  if (IsPending(puAminoSiteAttrs) && aminoView) {
    if (CountedAttrs.none()) UpdateAminoAcidVariability();
    const int32_t raw[4] = {saAminoConstant, saAminoVariable, saAminoParsimInfo, saAminoSingleton};
    for (int32_t h = saConserved; h <= saSingleton; ++h)
      if (NeedsAttrCount(h)) count(raw[h - saConserved], raw[h - saConserved]);
    ClearPending(puAminoSiteAttrs);
  }
  // Has to precede the recount, because UpdateCodonDegeneracy raises that flag itself. Without a
  // need for a fold count the flag stays for a later refresh.
  if (IsPending(puCodonDegeneracy) && IsCoding && IsNuc && !translated &&
      (NeedsAttrCount(saZeroFold) || NeedsAttrCount(saTwoFold) || NeedsAttrCount(saFourFold))) {
    UpdateCodonDegeneracy();
    ClearPending(puCodonDegeneracy);
  }
  if (IsPending(puRecount)) {
    // For each pair, a site that has the first attribute also gets the second: with {25, 8} a site
    // holding 25 gains 8.
    const auto map = [this](int32_t s, std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
      for (const auto& [from, to] : pairs)
        if (SiteHasAttr(s, from)) AddAttr(s, to);
    };
    if (IsNuc && !translated) {
      NoOfUsedSites = 0;
      // Highlight bits are cleared even on unused sites and set again on used ones, so the
      // highlight counts after this block cover used sites alone.
      const TSiteAttrMask clear = Mask({6, 7, 8, 9, 10, 11});
      for (int32_t s = 0; s < NoOfSites; ++s) {
        RemoveAttrs(s, clear);
        if (!IsDisplaySiteUsed(s)) continue;
        ++NoOfUsedSites;
        map(s, {{25, 8}, {28, 9}, {29, 10}, {30, 11}, {26, 6}, {27, 7}});
      }
    }
    // Degeneracy and gap marks live on nucleotide sites, which the translated display does not show.
    if (IsCoding && IsNuc && !translated) {
      NoOfUsedCodingSites = 0;
      const TSiteAttrMask clear = Mask({13, 14, 15});
      for (int32_t s = 0; s < NoOfSites; ++s) {
        RemoveAttrs(s, clear);
        if (SiteHasAttr(s, saNonCoding) || !IsDisplaySiteUsed(s)) continue;
        ++NoOfUsedCodingSites;
        map(s, {{32, 13}, {33, 14}, {34, 15}, {26, 6}, {27, 7}});
      }
    }
    if (aminoView) {
      // For nucleotide data entry s is a codon here, matching where UpdateAminoAcidVariability
      // stored its classes.
      const int32_t n = IsNuc ? NoOfCodons() : NoOfSites;
      NoOfUsedSites = 0;
      const TSiteAttrMask clear = Mask({6, 7, 8, 9, 10, 11});
      for (int32_t s = 0; s < n; ++s) {
        RemoveAttrs(s, clear);
        if (!IsDisplaySiteUsed(s)) continue;
        ++NoOfUsedSites;
        map(s, {{18, 8}, {19, 9}, {20, 10}, {21, 11}, {23, 6}, {24, 7}});
      }
    }
    ClearPending(puRecount);
  }
  // The counts asked for now, from the highlight attributes as they stand.
  for (int32_t h : {saGap, saMissing, saConserved, saVariable, saParsimInfo, saSingleton, saZeroFold,
                    saTwoFold, saFourFold})
    if (NeedsAttrCount(h)) count(h, h);
  // Marks what now has a count, so NeedsAttrCount skips it next time. A full refresh marks the
  // listed attributes, a normal one the current highlight.
  if (RefreshAll) {
    for (int32_t h : {8, 9, 10, 11, 13, 14, 15}) CountedAttrs.set(static_cast<std::size_t>(h));
  } else if (highlight >= 0 && highlight < 256) {
    CountedAttrs.set(static_cast<std::size_t>(highlight));
  }
}

// Groups and name searches.

std::unique_ptr<TGroupCountMap> TD_InputSeqData::CountGroups() const {
  auto map = std::make_unique<TGroupCountMap>();
  if (!OtuInfos) return map;
  std::unordered_map<std::string, std::string> spelling;
  for (const auto& o : OtuInfos->OtuList) {
    // Taxa without a group are left out; unused taxa are counted like used ones.
    if (!o || o->GetGpName().empty()) continue;
    const std::string key = GroupKey(o->GetGpName(), spelling);
    auto& slot = (*map)[key];
    if (!slot) slot = std::make_unique<TGroupCount>(key);
    slot->Increment();
  }
  return map;
}

std::unique_ptr<TGroupCountMap> TD_InputSeqData::GetLargestGroups(int32_t n) const {
  auto all = CountGroups();
  std::vector<std::unique_ptr<TGroupCount>> list;
  for (auto& [name, c] : *all) list.push_back(std::move(c));
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return CompareGroupCounts(*a, *b) < 0; });
  auto result = std::make_unique<TGroupCountMap>();
  for (std::size_t i = 0; i < list.size() && static_cast<int64_t>(i) < n; ++i) {
    // Copied before the move, since the right side of an assignment is evaluated first and would
    // empty list[i].
    const std::string key = list[i]->GroupName;
    (*result)[key] = std::move(list[i]);
  }
  return result;
}

std::unique_ptr<TGroupMembersMap> TD_InputSeqData::GetGroupMembers() const {
  auto map = std::make_unique<TGroupMembersMap>();
  if (!OtuInfos) return map;
  std::unordered_map<std::string, std::string> spelling;
  for (const auto& o : OtuInfos->OtuList)
    if (o && !o->GetGpName().empty()) (*map)[GroupKey(o->GetGpName(), spelling)].push_back(o.get());
  // A stable sort leaves members with equal dates in collection order. The pointers are borrowed
  // from OtuInfos and end with it.
  for (auto& [name, members] : *map)
    std::stable_sort(members.begin(), members.end(),
                     [](const TOtuInfo* a, const TOtuInfo* b) { return CompareOtuByDate(a, b) < 0; });
  return map;
}

// Tries an exact match over the whole range before a match at the start, and that before a match
// anywhere. With row 1 Homo sapiens and row 2 Homo, the query homo searched forward from row 1
// gives row 2. Rows count from 1, -1 means not found, and the search does not wrap around.
int32_t TD_InputSeqData::SearchRows(const std::string& query, int32_t startRow, TRuntimeProgress* progress,
                                    bool forward, bool groupNames) {
  const int32_t rows = DispTaxaList ? DispTaxaList->Count() : 0;
  if (rows == 0) return -1;
  const std::string upperQuery = UpperCase(query);
  const std::string lowerQuery = LowerCase(query);
  const auto textOf = [&](int32_t r) { return groupNames ? GetGroupName(r - 1) : GetTaxonName(r - 1); };
  const auto status = [&](const std::string& text) {
    if (!progress) return;
    progress->SetPercentDone(0);
    progress->UpdateRunStatusInfo("Searching", text);
  };
  using TMatch = std::function<bool(const std::string&)>;
  const TMatch exact = [&](const std::string& t) { return AnsiCompareText(t, query) == 0; };
  const TMatch beginsWith = [&](const std::string& t) { return UpperCase(t).rfind(upperQuery, 0) == 0; };
  const TMatch contains = [&](const std::string& t) {
    return LowerCase(t).find(lowerQuery) != std::string::npos;
  };
  const std::pair<std::string, TMatch> passes[3] = {
      {"For an exact match ...", exact},
      {"For \"begins with\" ...", beginsWith},
      {groupNames ? "For query anywhere in Group" : "For query anywhere in Taxa", contains}};
  for (const auto& [caption, matches] : passes) {
    status(caption);
    if (forward) {
      // A start below 1 is raised to the first row; one past the last row finds nothing.
      for (int32_t r = std::max(startRow, 1); r <= rows; ++r) {
        if (matches(textOf(r))) return r;
        if (progress) progress->SetPercentDone((r + 1) * 100 / rows);
      }
    } else {
      for (int32_t r = std::min(startRow, rows); r >= 1; --r) {
        if (matches(textOf(r))) return r;
        if (progress) progress->SetPercentDone((r + 1) * 100 / rows);
      }
    }
  }
  return -1;
}

// startRow itself is searched, so finding the next match means passing the row after the last hit.
int32_t TD_InputSeqData::FindTaxonName(const std::string& query, int32_t startRow,
                                       TRuntimeProgress* progress) {
  return SearchRows(query, startRow, progress, true, false);
}

int32_t TD_InputSeqData::FindTaxonNameBackward(const std::string& query, int32_t startRow,
                                               TRuntimeProgress* progress) {
  return SearchRows(query, startRow, progress, false, false);
}

int32_t TD_InputSeqData::FindGroupName(const std::string& query, int32_t startRow,
                                       TRuntimeProgress* progress) {
  return SearchRows(query, startRow, progress, true, true);
}

int32_t TD_InputSeqData::FindGroupNameBackward(const std::string& query, int32_t startRow,
                                               TRuntimeProgress* progress) {
  return SearchRows(query, startRow, progress, false, true);
}

TD_InputSeqData* D_InputSeqData() {
  return gActiveSeqData;
}

TD_InputSeqData* SetD_InputSeqData(TD_InputSeqData* data) {
  TD_InputSeqData* previous = gActiveSeqData;
  gActiveSeqData = data;
  // The query reads the flags when it is called, so later changes of kind are seen. It holds a
  // plain pointer, which is why the destructor has to unregister the set before its members go.
  if (data)
    SetActiveSeqDataKindQuery([data]() {
      TActiveSeqDataKind kind;
      kind.HasSeqData = true;
      kind.IsAmino = data->IsAmino;
      kind.IsCoding = data->IsNuc && data->IsCoding;
      return kind;
    });
  else
    SetActiveSeqDataKindQuery({});
  return previous;
}

}  // namespace kest
