#pragma once
// The alignments of a folder, joined by the concatenation worker, as active data: one domain per source
// file, and the information that the joining starts from.
#include <memory>
#include <string>

#include "formats/DataFileInfo.h"

namespace kest {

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

}  // namespace kest
