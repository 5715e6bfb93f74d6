/*
 * Writes sequence data to files on worker threads. The one-file thread lends the data set a
 * progress callback and hands the writer its options, lines and, for spreadsheet formats, a
 * workbook. The FASTA threads turn domain records or site ranges into lists of displayed sites and
 * run a one-file thread to its end for each list, so files are written one after another. One
 * options object passes into that inner thread and back again for the next file. A stop request is
 * looked at between files.
 */
#include "formats/SeqExportThreads.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "core/DateTime.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SafeText.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "data/D_InputSeqData.h"
#include "data/DomainInfo.h"

namespace kest {

namespace {

// Rounds to the nearest percent but gives at least 1: 1 of 3 becomes 33, and 0 of 3 becomes 1.
int PercentOf(double fraction) {
  return std::max(1, static_cast<int>(std::lround(fraction * 100.0)));
}

// The range test comes first, so an index outside the marks is refused before a mark is read. A
// null record matches a site whose mark is null. A site with a blank label counts only when
// unlabelled sites are in use.
bool NucleotideSiteChosen(const TAllSiteDomainMark& marks, int32_t site, const TDomainInfo* record) {
  return site >= 0 && site < marks.NoOfSites && marks.GetDomainMark(site) == record &&
         (marks.UseUnlabelledSites || marks.GetLabel(site) != ' ');
}

}  // namespace

std::vector<int32_t> DisplaySitesOfRecord(const TD_InputSeqData& data, const TDomainInfo* record) {
  std::vector<int32_t> sites;
  if (!data.DomainMarks) return sites;
  const TAllSiteDomainMark& marks = *data.DomainMarks;
  // A codon is taken when all three of its sites pass, so one that straddles a gene's edge goes
  // neither to the gene nor to the unassigned sites. The index stored is the codon's, since that
  // is the displayed site.
  if (data.IsCoding && data.IsNuc && data.IsTranslatedDisplay()) {
    for (int32_t c = 0; c < data.NoOfCodons(); ++c)
      if (NucleotideSiteChosen(marks, data.CodonSites1->GetValue(c), record) &&
          NucleotideSiteChosen(marks, data.CodonSites2->GetValue(c), record) &&
          NucleotideSiteChosen(marks, data.CodonSites3->GetValue(c), record))
        sites.push_back(c);
    return sites;
  }
  for (int32_t s = 0; s < data.NoOfSites; ++s)
    if (NucleotideSiteChosen(marks, s, record)) sites.push_back(s);
  return sites;
}

TExportSeqDataThread::TExportSeqDataThread(TD_InputSeqData* data, TStringList* lines, std::string fileName,
                                           std::unique_ptr<TSeqExportOptions> options)
    : FData(data), FLines(lines), FFileName(std::move(fileName)), FOptions(std::move(options)) {
  if (!FData || !FOptions) throw EKestError("Application error: nothing to export");
  if (FOptions->IsSpreadsheetFormat()) FWorkbook = std::make_unique<TExcelWrite>("Sequence Data");
  // Attributes the writer would compute lazily are computed here, before the worker reads the data.
  if (FData->IsPending(puSitePositionTypes)) FData->UpdateSitePositionTypes();
  // The callback holds this object's address, which is why the destructor takes it back from the
  // data set.
  FData->OnProgress = [this](int percent, const std::string& text) { return ReportProgress(percent, text); };
}

TExportSeqDataThread::~TExportSeqDataThread() {
  // The worker may still be calling back or using members declared here, so it has to end before
  // either goes away.
  WaitFor();
  FData->OnProgress = nullptr;
}

void TExportSeqDataThread::Execute() {
  if (FOptions) {
    FOptions->ShowPleaseWait = false;
    FResult = FData->WriteExportToFile(*FOptions, FFileName, FWorkbook.get(), FLines);
  }
}

bool TExportSeqDataThread::ReportProgress(int percent, const std::string& text) {
  FPercent = percent;
  FText = text;
  bool cancel = false;
  // The local is filled on the window thread and read here at once, so this relies on Synchronize
  // returning after the call has run.
  if (OnProgress) Synchronize([&] { cancel = OnProgress(FPercent); });
  // The progress window's Stop requests termination of the thread it was given.
  return cancel || Terminated();
}

TExportActiveDomainsToFastaThread::TExportActiveDomainsToFastaThread(TD_InputSeqData* data,
                                                                     std::filesystem::path folder)
    : FData(data), FFolder(std::move(folder)), FLines(std::make_unique<TStringList>()) {
  if (!FData) throw EKestError("Application error: nothing to export");
  FFastaOptions = MakeFastaOptions(*FData);
  if (FData->IsPending(puSitePositionTypes)) FData->UpdateSitePositionTypes();
}

TExportActiveDomainsToFastaThread::~TExportActiveDomainsToFastaThread() {
  WaitFor();
}

std::unique_ptr<TSeqExportOptions> TExportActiveDomainsToFastaThread::MakeFastaOptions(
    const TD_InputSeqData& data) {
  auto o = std::make_unique<TSeqExportOptions>();
  o->SetExportFormat(sefFasta);
  o->ShowPleaseWait = false;
  o->IsNucData = data.IsNuc && !data.IsTranslatedDisplay();
  o->SitesPerLine = 80;
  o->Interleaved = false;
  return o;
}

std::string TExportActiveDomainsToFastaThread::FileNameFor(const TDomainInfo& record) {
  std::string name = Trim(record.GeneName);
  if (name.empty()) name = Trim(record.Name);
  if (name.empty()) name = "nameless_domain";
  return name;
}

std::filesystem::path TExportActiveDomainsToFastaThread::PathFor(const std::string& name) {
  const std::string base = SanitizeFileName(name);
  std::string chosen = base;
  // n is the suffix for the next try: with "COI" taken, the second round tests "COI_2" and the
  // third "COI_3".
  for (int n = 2;; ++n) {
    // Compared without case, because "Abc.fas" and "abc.fas" can be one file. The list also covers
    // a name whose file did not get written.
    const bool taken = std::any_of(FUsedNames.begin(), FUsedNames.end(),
                                   [&](const std::string& u) { return SameText(u, chosen); });
    std::error_code ec;
    // With the error code, a failed look at the folder counts as a free name instead of throwing.
    if (!taken && !std::filesystem::exists(FFolder / (chosen + ".fas"), ec)) break;
    chosen = base + "_" + std::to_string(n);
  }
  FUsedNames.push_back(chosen);
  return FFolder / (chosen + ".fas");
}

void TExportActiveDomainsToFastaThread::AddLog(const std::string& text) {
  FLog.push_back(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()) + " " + text);
}

bool TExportActiveDomainsToFastaThread::DoProgress(const std::string& text) {
  if (OnProgress) {
    bool stop = false;
    Synchronize([&] { stop = OnProgress(text); });
    // Latched: a later event that returns false does not undo a stop.
    if (stop) FStopped = true;
  }
  return StopNow();
}

bool TExportActiveDomainsToFastaThread::ExportToFile(const std::filesystem::path& path,
                                                     std::vector<int32_t> sites) {
  AddLog(Format("Processing file - %s", path.string()));
  FLines->Clear();
  FFastaOptions->Sites = std::move(sites);
  bool ok = false;
  {
    // The inner thread is made and freed here, on the thread that waits for it; the window thread is
    // blocked in the start function meanwhile and serves only queued calls.
    TExportSeqDataThread writer(FData, FLines.get(), path.string(), std::move(FFastaOptions));
    writer.Start();
    writer.WaitFor();
    // Taken back before the failure test, so that the options outlive this writer whichever way
    // the file went.
    FFastaOptions = writer.DetachOptions();
    // A failure throws and ends the whole run in Execute, whereas a writer that ends with false
    // just leaves its file out of the list.
    if (!writer.Success()) throw EKestError(writer.GetMessagesText());
    ok = writer.Result();
  }
  if (ok) FFiles.push_back(path);
  return ok;
}

void TExportActiveDomainsToFastaThread::Execute() {
  try {
    DoExport();
  } catch (const std::exception& e) {
    RecordFailure(e);
  }
  // Files written before a failure still count, so a run that breaks at its third file reports
  // true and has a failure recorded as well.
  FResult = !FFiles.empty();
}

void TExportActiveDomainsToFastaThread::DoExport() {
  const int32_t count = FData->NoOfDomains();
  AddLog(Format("preparing to process %d domain infos", count));
  for (int32_t i = 0; i < count && !StopNow(); ++i) {
    const TDomainInfo* record = FData->AllDomainInfo->GetItem(i);
    if (!record) {
      AddLog(Format("skipping nil domain info %d", i + 1));
      continue;
    }
    if (!record->IsUsed) {
      AddLog(Format("skipping unused domain info %d %s %s", i + 1, record->GeneName, record->Name));
      continue;
    }
    const int percent = PercentOf(static_cast<double>(i + 1) / count);
    const std::string shown = record->GeneName.empty() ? record->Name : record->GeneName;
    if (DoProgress(Format("%d%% generating domain data %s", percent, shown))) break;
    std::vector<int32_t> sites = DisplaySitesOfRecord(*FData, record);
    if (!sites.empty()) ExportToFile(PathFor(FileNameFor(*record)), std::move(sites));
  }
  // A stop in the loop's progress call lands here too, so the unassigned sites are not written
  // after it.
  if (StopNow() || !FData->DomainMarks || !FData->DomainMarks->UnassignedSitesUsed) return;
  std::vector<int32_t> outside = DisplaySitesOfRecord(*FData, nullptr);
  if (!outside.empty()) ExportToFile(PathFor("independent"), std::move(outside));
}

TExportDataSeqmentsToFastaThread::TExportDataSeqmentsToFastaThread(TD_InputSeqData* data,
                                                                   std::filesystem::path folder,
                                                                   int32_t sitesPerSegment)
    : TExportActiveDomainsToFastaThread(data, std::move(folder)), FSegmentSize(sitesPerSegment) {
  if (FSegmentSize < 1) throw EKestError("The number of sites per segment must be at least 1");
}

// Sites are numbered from zero inside and from one in the names. With 100 sites and n = 30 the
// files are sites_1_to_30, sites_31_to_60, sites_61_to_90 and sites_91_to_100; segments is 4, and
// the percents shown are 1, 25, 50 and 75, since written counts the files already gone through.
void TExportDataSeqmentsToFastaThread::DoExport() {
  const int32_t n = FSegmentSize;
  const int32_t s = FData->NoOfSites;
  AddLog(Format("preparing to data into segments of %.0n sites", static_cast<double>(n)));
  const int32_t segments = s / n + 1;
  int32_t written = 0;
  int32_t first = 0;
  int32_t last = std::min(n - 1, s - 1);
  while (first < s && !StopNow()) {
    const std::string name = Format("sites_%d_to_%d", first + 1, last + 1);
    const int percent = PercentOf(static_cast<double>(written) / segments);
    if (DoProgress(Format("%d%% generating segment data %s", percent, name))) break;
    std::vector<int32_t> sites;
    for (int32_t site = first; site <= last; ++site) sites.push_back(site);
    ExportToFile(PathFor(name), std::move(sites));
    ++written;
    if (last + 1 >= s) break;
    first = std::min(first + n, s);
    last = std::min(first + n - 1, s - 1);
  }
}

namespace {

// True means that the export ran, not that it succeeded: a failure is shown to the user here, and
// a cancelled run ends without a message.
bool RunFastaExport(std::unique_ptr<TExportActiveDomainsToFastaThread> thread,
                    const TExportTextEvent& progress, std::vector<std::string>* log) {
  if (!thread) return false;
  thread->OnProgress = progress;
  thread->Start();
  thread->WaitFor();
  // Copied after the wait, when the worker no longer adds to it.
  if (log) *log = thread->Log();
  if (!thread->Success() && !thread->Cancelled()) UI().ShowErrorMessage(thread->GetMessagesText());
  return true;
}

}  // namespace

bool StartExportActiveDomainsToFasta(TD_InputSeqData* data, const std::filesystem::path& folder,
                                     const TExportTextEvent& progress, std::vector<std::string>* log) {
  if (!data || data->NoOfDomains() == 0) return false;
  return RunFastaExport(CreateKESTThread<TExportActiveDomainsToFastaThread>(data, folder), progress, log);
}

bool StartExportDataSegmentsToFasta(TD_InputSeqData* data, const std::filesystem::path& folder, int32_t n,
                                    const TExportTextEvent& progress, std::vector<std::string>* log) {
  if (!data || n < 1 || n >= data->NoOfSites) return false;
  return RunFastaExport(CreateKESTThread<TExportDataSeqmentsToFastaThread>(data, folder, n), progress, log);
}

}  // namespace kest
