#pragma once
// Aligns sequences without the alignment editor: a file loaded for a request that says "align" with the
// in-process ClustalW or with MUSCLE, the native-format file of the result, and a usage record of each run.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/DateTime.h"
#include "core/DistTreeDlgOption.h"
#include "core/SnTokenCode.h"

namespace kest {

class TAnalysisInfo;
class TClustalW;
class TClustalWThread;
class TMuscleLink;
class TMuscleLinkThread;
class TProcessPack;
class TRuntimeProgress;
class TSequenceList;
class TStringList;
class TWorkflowElement;
class TD_Align;

// What the aligner reaches of the workflow element that owns a request.
class IAlignmentElement {
 public:
  virtual ~IAlignmentElement() = default;
  // The element keeps the aligner and frees it (FreeAligner) when it goes.
  virtual void KeepAligner(TD_Align& aligner) = 0;
  // Clears the element's succeeded flag and keeps the message.
  virtual void SetFailed(const std::string& message) = 0;
  // The completion notification, with the aligner as sender.
  virtual void AlignmentDone(TD_Align& sender) = 0;
};
// The workflow installs how a request's owner is reached; without one no request counts as a workflow's.
using TAlignmentElementResolver = std::function<IAlignmentElement*(TWorkflowElement* owner)>;
TAlignmentElementResolver SetAlignmentElementResolver(TAlignmentElementResolver resolver);

class TD_Align {
 public:
  TD_Align();
  ~TD_Align();
  TD_Align(const TD_Align&) = delete;
  TD_Align& operator=(const TD_Align&) = delete;

  // The dispatcher's entry for a request whose first code is ppAlign.
  void AlignExecute(TProcessPack& pack);
  // Starts MUSCLE on Sequences in its worker; phyloQInfo is needed only for placement requests.
  void MuscleAlignExecute(TProcessPack& pack, bool alignCodons, TAnalysisInfo* phyloQInfo);
  void ClustalWAlignExecute(TProcessPack& pack);
  // Writes the last run's rows in the native format; false when nothing was written (a failed or stopped
  // run writes nothing).
  bool WriteAlignmentFile(const std::string& fileName, bool isCoding);
  void LoadNativeFile(const std::string& fileName);
  bool LoadForeignFile(const std::string& fileName, TSnTokenCode dataKind);
  // The usage record of the run that just ended, then hands it to the usage reporter.
  void FinishRun(const nlohmann::ordered_json& settings);
  nlohmann::ordered_json BuildRunSummary(const nlohmann::ordered_json& settings) const;
  // True while a run has not reached its completion handler.
  bool Running() const { return FRunning.load(); }
  // Runs one alignment of Sequences to its end on the calling worker (placement runs); raises its failure.
  void AlignHere(TProcessPack& pack, bool alignCodons, bool clustal);
  // The outcome of the last run: true only when it ended with rows.
  bool Succeeded() const { return FSucceeded; }
  const std::string& LastError() const { return FLastError; }
  // The warnings MUSCLE's result gave (rows it dropped).
  const std::vector<std::string>& Warnings() const { return FWarnings; }

  bool AlignCodons = false;
  TDateTime StartTime = 0;
  TDateTime EndTime = 0;
  double PeakMemoryMB = 0;
  TProcessPack* Pack = nullptr;  // not owned
  std::unique_ptr<TClustalW> ClustalW;
  std::unique_ptr<TSequenceList> Sequences;

 private:
  std::unique_ptr<TMuscleLink> MakeMuscleLink(TProcessPack& pack);
  void ApplyClustalWSettings(TProcessPack& pack);
  void ClustalWDone(TClustalWThread& thread);
  void ReadMuscleResults(TMuscleLink& link);
  void MuscleThreadDone(TMuscleLinkThread& thread);
  void RunEnded(bool succeeded, const std::string& message, bool quiet);
  IAlignmentElement* Element() const;

  std::unique_ptr<TRuntimeProgress> FProgress;
  std::vector<std::string> FWarnings;
  std::string FLastError;
  bool FSucceeded = false;
  std::atomic<bool> FRunning{false};
  std::mutex FWaitLock;
  std::condition_variable FWaitDone;
  bool FUsedClustalW = false;
  bool FCoding = false;
};

// The current aligner, or null.
TD_Align* D_Align();
// Creates the aligner and loads the file into it; does nothing when an aligner exists.
void LoadAlignerInput(const std::string& fileName, TSnTokenCode dataKind);
// Frees the current aligner (its owner, the workflow element, calls it when it goes).
void FreeAligner();
void SetAlignerCodeTable(const std::string& codeTableName);

// Placement alignments, run on a worker that waits for each run: for MUSCLE the target is the last row. The
// profile gives target and reference i for every reference; the pairwise ones align the target with each
// reference. ClustalW takes the analysis's target sequence and name, every row being a reference; an
// analysis without a target sequence leaves the last row the target.
std::unique_ptr<TSequenceList> ProfileAlignWithMuscle(TProcessPack& pack, bool alignCodons,
                                                      bool isNucleotide);
std::unique_ptr<TSequenceList> PairwiseAlignWithMuscle(TProcessPack& pack, bool alignCodons);
std::unique_ptr<TSequenceList> PairwiseAlignWithClustalW(TProcessPack& pack, const TAnalysisInfo& info);

// The data kind of converted rows: nucleotide when 9 times the amino-acid letters (E F I L N P Q beside the
// shared ones) are fewer than the nucleotide letters.
bool RowsLookNucleotide(const std::vector<std::string>& rows);
// The MUSCLE flags of the request's settings in the table's order, each value checked against the option
// file of the data kind; raises EKestError naming the setting of a value out of type or range.
std::vector<std::string> MuscleOptionFlags(const TStringList& settings, TSnTokenCode dataKind);
// The run settings of a MUSCLE run: every argument but "-log", names without the leading "-".
nlohmann::ordered_json MuscleArgsToJson(const std::vector<std::string>& args);
// The native-format text of the list; coding nucleotide lists name the code table and their coding domain.
std::string NativeFileText(const TSequenceList& list, bool isCoding, const std::string& codeTable);
bool WriteNativeFile(const TSequenceList& list, const std::string& fileName, bool isCoding,
                     const std::string& codeTable);

// The default and saved option files of an aligner for a data kind (private-folder relative names).
std::string MuscleDefaultsName(TSnTokenCode kind);
std::string ClustalDefaultsName(TSnTokenCode kind);
std::string SavedTwinName(const std::string& defaultsName);
// The IQ-TREE option file for a data type ("DNA", "AA", "CODON") and analysis; "" for another type.
std::string IQTreeDefaultsName(const std::string& dataType, bool modelSelection);

// The launcher of align requests; registered under lkBatchAlignment.
void RunBatchAlignment(TDistTreeDlgOption operation, TProcessPack& pack);
void RegisterBatchAlignmentLauncher();

}  // namespace kest
