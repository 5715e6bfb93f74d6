/*
 * Joins the alignments of a folder on a worker thread and makes the result the active data.
 * LaunchAlignmentConcatenation takes data type and symbols from one file of the folder, starts the
 * worker and keeps that information alive until the worker ends. Unless the caller gave its own
 * handler, ConcatenationDone then tells stop, failure and success apart and passes the joined
 * sequences and domains on. ActivateConcatenatedAlignment turns them into a TSequenceSource for
 * BuildSequenceData and ActivateNewSequenceData.
 */
#include "formats/ConcatenatedAlignment.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/DataFileFormats.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "data/D_Sequences.h"
#include "data/DomainInfo.h"
#include "formats/AlignConcatThread.h"
#include "formats/DataActivation.h"
#include "formats/DataFileOpening.h"

namespace kest {

std::unique_ptr<TDataFileInfo> GetFolderDataFileInfo(const std::string& folder) {
  namespace fs = std::filesystem;
  // With an error code, a folder that cannot be opened yields an empty iteration, so it ends in
  // the "no files found" error below and not in a filesystem exception.
  std::error_code ec;
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const TDataFileFormat kind = DataFileFormatOfFile(e.path().filename().string());
    if (e.is_regular_file(ec) && HasDataFileFormatFlag(kind, fkConcatenated))
      files.push_back(e.path().string());
  }
  if (files.empty()) {
    std::vector<std::string> valid;
    for (const TDataFileFormat format : DataFileFormats())
      if (HasDataFileFormatFlag(format, fkConcatenated))
        for (const std::string& ext : DataFileFormatExtensions(format)) valid.push_back(ext);
    // Three extensions a, b, c give "a, b, or c"; two give "a, or b".
    std::string list;
    for (std::size_t i = 0; i < valid.size(); ++i)
      list += (i == 0 ? "" : i + 1 == valid.size() ? ", or " : ", ") + valid[i];
    throw EKestError("no sequence alignment files found. Valid file extensions are " + list);
  }
  // Directory order is unspecified, and the first file alone decides the data type and symbols
  // used for the joined data. Sorting by file name makes that choice repeatable.
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return CompareText(ExtractFileName(a), ExtractFileName(b)) < 0;
  });
  std::unique_ptr<TDataFileInfo> info;
  // A cancelled question gets one fixed text here; other exceptions pass through unchanged.
  try {
    info = GetDataFileInfo(files.front(), true);
  } catch (const EAbort&) {
    throw EAbort("user cancelled operation");
  }
  if (info->GetDataType() != snNucleotide && info->GetDataType() != snProtein)
    throw EKestError("alignment concatenation utility is only available for sequence alignment data");
  return info;
}

bool ActivateConcatenatedAlignment(TSequenceList& sequences, std::unique_ptr<TAllDomainInfo> domains,
                                   const TDataFileInfo& info, TRuntimeProgress* progress, bool) {
  try {
    TSequenceSource source;
    source.DataFileName = "Concatenated Sequences";
    source.RegisteredName = "Concatenated alignments";
    source.Title = "Concatenated alignments";
    const bool nucleotide = info.GetDataType() == snNucleotide;
    source.DataType = nucleotide ? snNucleotide : snProtein;
    source.Description = nucleotide ? "Concatenated DNA alignments" : "Concatenated protein alignments";
    source.GapSym = info.GetGapSym();
    source.MissingSym = info.GetMissingSym();
    source.IdenticalSym = info.GetIdenticalSym();
    // The joined data may have one domain per source file, and BuildSequenceData skips the coding
    // question from two domains on unless CodingAnswerForAllDomains is set too.
    source.AskCodingQuestion = true;
    source.CodingAnswerForAllDomains = true;
    if (progress) progress->UpdateRunStatusInfo("Status", "Setting up Sequence names");
    source.Taxa.resize(static_cast<std::size_t>(sequences.Count()));
    for (int32_t i = 0; i < sequences.Count(); ++i) {
      const TSequence* s = sequences.GetItems(i);
      source.Taxa[static_cast<std::size_t>(i)].Name = s->SeqName;
      source.Taxa[static_cast<std::size_t>(i)].Group = s->GroupName;
      source.Taxa[static_cast<std::size_t>(i)].Sequence = s->GetSeqData();
    }
    // The first sequence sets the site count, and BuildSequenceData rejects the data if another
    // one differs. An empty list gives 0 and is rejected there for having no taxa.
    source.NoOfSites = sequences.Count() > 0 ? sequences.GetItems(0)->GetSeqLength() : 0;
    // Without domains both pointers stay null, and BuildSequenceData makes one domain over all
    // sites.
    if (domains && domains->NoOfDomains() > 0) {
      source.SiteMarks = std::make_unique<TAllSiteDomainMark>();
      source.SiteMarks->SetNoOfSites(source.NoOfSites);
      for (const auto& d : domains->Items) {
        // Checked before marking, so SetDomainMark gets sites inside the table only. With 300
        // sites, a domain 200 to 299 fits and 200 to 300 raises.
        if (!d || d->FromSite < 0 || d->ToSite >= source.NoOfSites || d->FromSite > d->ToSite)
          throw EKestError("Application Error: a source file's domain does not fit the joined alignment");
        for (int32_t s = d->FromSite; s <= d->ToSite; ++s) source.SiteMarks->SetDomainMark(s, d.get());
      }
      // The marks point at the domain records. Moving the list's owner does not move the records,
      // so the marks stay valid.
      source.Domains = std::move(domains);
    }
    // The new data set is complete before the activation closes the previous one, so an exception
    // while building leaves the previous data in place.
    ActivateNewSequenceData(BuildSequenceData(source, progress));
    return true;
  } catch (const std::exception& e) {
    if (!IsQuietStop(e)) UI().ShowErrorMessage(e.what());
    return false;
  }
}

bool LaunchAlignmentConcatenation(const std::string& folder, TRuntimeProgress* progress,
                                  std::function<void(TAlignConcatThread&, const TDataFileInfo&)> OnDone) {
  // Outside the try, so its exceptions reach the caller. It is shared because the termination
  // handler needs it after this function has returned.
  std::shared_ptr<TDataFileInfo> info = GetFolderDataFileInfo(folder);
  try {
    auto thread = std::make_unique<TAlignConcatThread>(folder, *info);
    if (progress) {
      thread->OnProgress = [progress](int percent, const std::string& status) {
        return progress->StatusCheckCancel(percent, status);
      };
      thread->OnStatus = [progress](const std::string& key, const std::string& value) {
        progress->SetRunStatus(key, value);
      };
    }
    // The handler holds its own reference to info, but progress is a plain pointer: the window
    // must outlive the worker.
    thread->OnTerminate = [info, progress, OnDone](TKESTThread& t) {
      auto& c = static_cast<TAlignConcatThread&>(t);
      if (OnDone)
        OnDone(c, *info);
      else
        ConcatenationDone(c, *info, progress);
    };
    if (progress) progress->Show();
    return TKESTThread::StartFreeOnTerminate(std::move(thread));
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
    return false;
  }
}

void ConcatenationDone(TAlignConcatThread& thread, const TDataFileInfo& info, TRuntimeProgress* progress) {
  // Hidden first, so that the progress window is gone before a message or question appears.
  if (progress) progress->Hide();
  if (thread.IsCancelled()) return;
  if (!thread.IsSuccess()) {
    const std::string log = thread.GetLogText();
    UI().ShowErrorMessage(log.empty() ? thread.GetMessagesText() : log);
    return;
  }
  std::unique_ptr<TFastSequenceList> alignment = thread.TakeAlignment();
  if (!alignment) return;
  if (const std::string warnings = thread.GetWarningsText(); !warnings.empty()) UI().ShowWarning(warnings);
  ActivateConcatenatedAlignment(*alignment, thread.TakeDomains(), info, progress, true);
}

}  // namespace kest
