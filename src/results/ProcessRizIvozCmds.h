#pragma once
// The divergence-time launchers: RizIvoz by likelihood, least squares or given branch lengths, the rate
// correlation test, tip dating and calibrated dating; the outgroup rooting and identical-sequence question
// they share with the time-tree wizard; and the done handler of their threads.
#include <functional>
#include <memory>
#include <string>

#include "core/DistTreeDlgOption.h"
#include "core/KESTThread.h"
#include "results/ProcessTreeCmds.h"

namespace kest {

class TAnalysisInfo;
class TProcessPack;
class TTreeData;

// The input files a request names, kept in its settings by the wizard and by workflows.
inline constexpr const char* kRequestTreeFile = "Tree File";
inline constexpr const char* kRequestGroupsFile = "Groups File";
inline constexpr const char* kRequestCalibrationFile = "Calibration File";
// Whether the analysis the request goes to reads its file of that name (one of the three above); raises
// what the dispatch raises for a request the active data cannot serve.
bool RequestReadsFile(const TProcessPack& request, const char* name);

void LaunchRizIvozMLAnalysis(TDistTreeDlgOption operation, TProcessPack& request);
void LaunchRizIvozLSAnalysis(TDistTreeDlgOption operation, TProcessPack& request);
void LaunchRizIvozBLensAnalysis(TDistTreeDlgOption operation, TProcessPack& request);

// Thread starters, each with the prepared analysis; false when none started (the run is then freed).
bool StartRizIvozMLThread(TTreeRun run);
bool StartDeduRodaMLThread(TTreeRun run);
bool StartTipDatedRizIvozMLThread(TTreeRun run);
bool StartCalibratedRizIvozMLThread(TTreeRun run);
bool StartRizIvozBLenThread(TTreeRun run);
bool StartCalibratedRizIvozBLenThread(TTreeRun run);
bool StartDeduRodaBLenThread(TTreeRun run);
// Least squares on the prepared sequences and the user tree, with or without the analysis's calibrations.
bool StartRizIvozLSThread(TTreeRun run);

// The calibrations live as long as the analysis that reads them.
class TCalibrations;
TCalibrations& AdoptCalibrations(TAnalysisInfo& info, std::unique_ptr<TCalibrations> list);
// Loads the file into calibrations bound to the analysis, resolved on its trees; raises failure when the
// file cannot be read.
TCalibrations& LoadCalibrations(TAnalysisInfo& info, const std::string& file, const std::string& failure);

// Roots the first tree of the analysis (or the one tree) on its outgroup; nothing without one.
void RootTreeOnOutgroup(TAnalysisInfo& info);
void RerootOnOutgroup(TTreeData& tree);
// The identical-sequence question on the likelihood or distance data; true when the user chose to stop.
bool ConfirmIdenticalSequencesML(TAnalysisInfo& info);
bool ConfirmIdenticalSequencesLS(TAnalysisInfo& info);
// The maximum relative rate ratio, asked until it lies in [5, 100]; false on Cancel.
bool AskMaxRateRatio(double& ratio);

// Done handler of the dating threads: the time tree in the explorer, a failure's messages, nothing after a
// stop; the likelihood runs' count is undone whatever the end.
class TRizIvozTerminator {
 public:
  // Raises the developer error for an operation that is not a dating one.
  TRizIvozTerminator(TDistTreeDlgOption operation, TTreeRun run);
  void RizIvozMLDone(TKESTThread& thread);
  void RizIvozBLenDone(TKESTThread& thread);
  void RizIvozLSDone(TKESTThread& thread);
  void DeduRodaDone(TKESTThread& thread);
  TDistTreeDlgOption Operation() const { return FOperation; }

 private:
  TDistTreeDlgOption FOperation;
  TTreeRun FRun;
};

// Every dating thread passes here before it starts. With a recorder installed the thread is handed to it
// instead and never started (tests read what the launcher set up); the run is freed afterwards.
using TDatingThreadRecorder =
    std::function<void(const std::string& kind, TKESTThread& thread, TAnalysisInfo& info)>;
TDatingThreadRecorder SetDatingThreadRecorder(TDatingThreadRecorder recorder);

// The Clocks commands' road while the program has no time-tree wizard: the request goes to its launcher
// (the options dialog asks for the user tree, the data's groups give the outgroup; a tree with branch
// lengths is named in an input box).
struct TCommandWindowRequest;
void DispatchWithoutWizard(TCommandWindowRequest& request);

// lkRizIvozML, lkRizIvozLS and lkRizIvozBLens; DispatchWithoutWizard as the time-tree wizard unless one is
// registered.
void RegisterDatingLaunchers();

}  // namespace kest
