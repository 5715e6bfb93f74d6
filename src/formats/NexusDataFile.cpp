/*
 * Opens a NEXUS file and makes one of its character blocks the active sequence data. Control runs
 * from OpenNexusDataFile through ReadNexusFile to NexusToActiveData, which parses the file and
 * picks the block, and on to ActivateNexusData, which copies the rows and installs them. A failure
 * comes back as a message, with a line and column when the parser knows them, and ReadNexusFile is
 * the step that shows it.
 */
#include "formats/NexusDataFile.h"

#include <memory>
#include <utility>

#include "core/KestErrors.h"
#include "core/ReadErrors.h"
#include "core/RuntimeProgress.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "formats/DataActivation.h"
#include "formats/DataFileOpening.h"
#include "formats/NexusCharactersBlock.h"
#include "formats/NexusFile.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace {

// block belongs to file, so file must live until the rows are copied; at the end the new data
// takes it over. An exception before that point destroys the file together with this parameter.
void ActivateNexusData(std::unique_ptr<TNexusFile> file, TCharactersBlock& block, const TDataFileInfo& info,
                       TRuntimeProgress* progress) {
  if (progress) progress->UpdateRunStatusInfo("Status", "Setting up sequence information");
  if (block.FDataType != snNucleotide && block.FDataType != snProtein)
    throw EKestError("The NEXUS file holds neither nucleotide nor protein sequences.");
  if (block.SequenceCount() != block.Sequences.Count())
    throw EKestError("The NEXUS file's CHARACTERS block lists " + std::to_string(block.SequenceCount()) +
                     " taxa but " + std::to_string(block.Sequences.Count()) + " rows.");
  TSequenceSource source;
  source.DataFileName = info.GetFileName();
  source.RegisteredName = info.GetFileName();
  source.Title = "NEXUS file";
  source.DataType = block.FDataType;
  source.GapSym = block.FGapSymbol;
  source.MissingSym = block.FMissingSymbol;
  source.IdenticalSym = block.FIdenticalSymbol;
  source.AskCodingQuestion = true;
  const int32_t n = block.SequenceCount();
  source.Taxa.resize(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    TSequenceTaxon& t = source.Taxa[static_cast<std::size_t>(i)];
    t.Name = block.TaxonNames[i];
    t.Sequence = block.Sequences[i];
    // Identical symbols are resolved against the first row, which keeps its own text: under ACGT
    // the row ..A. becomes ACAT.
    if (i > 0) {
      const std::string& first = source.Taxa.front().Sequence;
      for (std::size_t k = 0; k < t.Sequence.size() && k < first.size(); ++k)
        if (t.Sequence[k] == source.IdenticalSym) t.Sequence[k] = first[k];
    }
  }
  source.NoOfSites = n > 0 ? static_cast<int32_t>(source.Taxa.front().Sequence.size()) : 0;
  TNewSequenceData data = BuildSequenceData(source, progress);
  data.Data->SetNexusFile(TNexusFileOwner(file.release(), &FreeNexusFile));
  ActivateNewSequenceData(std::move(data));
}

}  // namespace

bool OpenNexusDataFile(const std::string& fileName, bool showExplorer, const TDataFileInfoEvent& event) {
  std::unique_ptr<TDataFileInfo> info;
  try {
    info = GetDataFileInfo(fileName, true, event);
  } catch (const EAbort&) {
    // An abort gives false without a message; other exceptions pass on to the caller.
    return false;
  }
  return ReadNexusFile(*info, showExplorer);
}

bool ReadNexusFile(const TDataFileInfo& info, bool showExplorer) {
  auto progress = CreateReadingProgress(": Reading Input Nexus File", "Data file", info.GetFileName());
  int32_t line = -1;
  int32_t column = -1;
  std::string message;
  const bool ok = NexusToActiveData(info, line, column, showExplorer, progress.get(), message);
  progress->Hide();
  if (ok) return true;
  // line stays -1 when an exception or a missing block caused the failure, so the editor opens
  // only for a position that came from the parser.
  if (line > 0 && HasTextEditor()) OpenFileInEditor(info.GetFileName(), line, column);
  UI().ShowErrorMessage(message);
  return false;
}

bool NexusToActiveData(const TDataFileInfo& info, int32_t& line, int32_t& column, bool,
                       TRuntimeProgress* progress, std::string& message) {
  try {
    auto file = std::make_unique<TNexusFile>(false);
    file->SetFileName(info.GetFileName());
    if (!file->Parse()) {
      line = file->ErrorLine;
      column = file->ErrorColumn;
      message = file->ErrorText();
      return false;
    }
    // Several character blocks are accepted here, unlike in TNexusAlignmentConverter: the active
    // one is taken, or else the first.
    TCharactersBlock* block = file->ActiveCharactersBlock();
    if (!block && file->CharactersBlockCount() > 0) block = file->GetCharactersBlock(0);
    if (!block) {
      message = ReadErrorText(info.GetFileName(), 0, "No CHARACTERS block was found in the NEXUS file");
      return false;
    }
    ActivateNexusData(std::move(file), *block, info, progress);
    return true;
  } catch (const std::exception& e) {
    // Receives what Parse throws for a malformed block as well as the refusals of
    // ActivateNexusData; line and column keep the caller's values.
    message = std::string("Oh no! An error occurred while parsing the NEXUS file: ") +
              ReadErrorText(info.GetFileName(), 0, e.what());
    return false;
  }
}

}  // namespace kest
