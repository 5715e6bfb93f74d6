#pragma once
// The alignments of a folder, joined by the concatenation worker, as active data: one domain per source
// file, and the information that the joining starts from.
#include <functional>
#include <memory>
#include <string>

#include "formats/DataFileInfo.h"

namespace kest {

class TAlignConcatThread;
class TAllDomainInfo;
class TRuntimeProgress;
class TSequenceList;

// The information of the folder's first native or FASTA file, found through the one extension table.
// Raises EKestError when there is none, EAbort "user cancelled operation" when the data-type question is
// cancelled, and EKestError for data that are neither nucleotide nor protein sequences.
std::unique_ptr<TDataFileInfo> GetFolderDataFileInfo(const std::string& folder);

// Makes the joined sequences the active data; false when that failed (the failure has been shown and the
// previous data stay).
bool ActivateConcatenatedAlignment(TSequenceList& sequences, std::unique_ptr<TAllDomainInfo> domains,
                                   const TDataFileInfo& info, TRuntimeProgress* progress, bool showExplorer);

// Starts joining the folder's alignments on a worker behind the progress window (may be null). When the
// worker has ended, OnDone runs on the window thread with it (ConcatenationDone when none is given). The
// folder's information raises as GetFolderDataFileInfo does; a failure to start the worker is shown and
// gives false.
bool LaunchAlignmentConcatenation(const std::string& folder, TRuntimeProgress* progress,
                                  std::function<void(TAlignConcatThread&, const TDataFileInfo&)> OnDone = {});

// The end of a concatenation: the joined alignment becomes the active data, a failure is shown, a stop
// leaves everything as it was.
void ConcatenationDone(TAlignConcatThread& thread, const TDataFileInfo& info, TRuntimeProgress* progress);

}  // namespace kest
