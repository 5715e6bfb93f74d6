#pragma once
// The external aligner as the alignment editor sees it. The editor writes the input records and merges the
// result back into its grid; running the aligner belongs to the external-program layer, which installs
// itself here when the program starts (this folder sits below it).
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/SnTokenCode.h"

namespace kest {

// The data-type code of an external alignment: snCodingDna, snNucleotide or snProtein.
using TMuscleDataType = TSnTokenCode;

struct TMuscleAlignRequest {
  bool IsDNA = true;
  bool Translated = false;  // codons aligned as their translation
  std::vector<std::string> Options;
  std::string InputFasta;  // ">TX0", ">TX1" ... records, each sequence on one line
  // Called on the worker as the run goes: its description rows, its status rows and its percent.
  std::function<void(const std::vector<std::string>& lines)> OnAnalysisInfo;
  std::function<void(const std::string& name, const std::string& value)> OnStatus;
  std::function<void(int percent)> OnPercent;
};

// Exit statuses as the link reports them.
enum TMuscleExitStatus {
  msOk = 0,
  msNoOutput = 1,
  msLogUnfinished = 3,
  msOutOfMemory = 4,
  msOutOfMemoryLog = 5,
  msNoLog = 6,
  msFatal = 8,
};

struct TMuscleAlignResult {
  bool Succeeded = false;  // the run itself went through (its exit status says how the aligner ended)
  bool Cancelled = false;
  int32_t ExitStatus = msOk;
  std::string Message;      // why the run did not go through
  std::string ResultFasta;  // the aligner's output file as text
};

// Runs on a worker thread; cancel is set when the user stops the run.
using TMuscleAligner =
    std::function<TMuscleAlignResult(const TMuscleAlignRequest& request, const std::atomic<bool>& cancel)>;
// The options of a run by data type (the options dialog); false when the user gave none. geneticCode is the
// grid's code name, offered for codon runs.
using TMuscleOptionsAsker = std::function<bool(TMuscleDataType type, const std::string& geneticCode,
                                               std::vector<std::string>& options)>;

// Both return what they replace; an empty aligner means no aligner is installed.
TMuscleAligner SetMuscleAligner(TMuscleAligner aligner);
TMuscleOptionsAsker SetMuscleOptionsAsker(TMuscleOptionsAsker asker);
const TMuscleAligner& MuscleAligner();
// The installed asker, or the default options of the type: for codon runs one option
// "Genetic Code Table=<code>".
bool AskMuscleOptions(TMuscleDataType type, const std::string& geneticCode,
                      std::vector<std::string>& options);

// The editor's side of a run, kept apart from the window so that it can be checked on its own.
struct TMuscleInput {
  std::string Fasta;
  std::string ReplacedChars;
};
// Characters the aligner does not take become "N" (DNA) or "X" (protein), each recorded in order.
TMuscleInput MakeMuscleInput(const std::vector<std::string>& rows, bool isDNA);

struct TMuscleMerge {
  std::vector<std::string> Names;     // the input names, then the headers of records beyond them
  std::vector<std::string> Rows;      // in the same order
  std::vector<std::string> Messages;  // one a warning: the count that differs, then each dropped record
  std::string Warning;                // the messages joined; empty when every record came back
};
// Records back by their ">TX<i>" numbers, missing ones as gaps of their input length, replaced characters
// restored. extraRecords are expected beyond the names (a profile's target) and keep their headers. Without
// them, raises EKestError for a header whose number is not a whole number.
TMuscleMerge MergeMuscleResult(const std::string& resultText, const std::vector<std::string>& names,
                               const std::vector<std::string>& inputRows, const std::string& replacedChars,
                               bool isDNA, std::size_t extraRecords = 0);

// The message of an exit status other than 0; empty for none.
std::string MuscleExitStatusMessage(int32_t status);

}  // namespace kest
