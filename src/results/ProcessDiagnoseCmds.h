#pragma once
// Launchers that fit no tree family: ZEZI imputation of single-cell profiles, the site coverage of a user
// tree and the placement of a target sequence on a tree of references (PhyloQ).
#include <functional>
#include <string>

#include "core/DistTreeDlgOption.h"
#include "core/KESTThread.h"
#include "results/ProcessTreeCmds.h"

namespace kest {

class TProcessPack;
class TStringList;

// The request's file with the target sequence of a placement.
inline constexpr const char* kRequestTargetFile = "Target File";

void LaunchZeziAnalysis(TDistTreeDlgOption operation, TProcessPack& request);
void LaunchSiteCoverageAnalysis(TDistTreeDlgOption operation, TProcessPack& request);
void LaunchPhyloQAnalysis(TDistTreeDlgOption operation, TProcessPack& request);

// False with the message for the first character other than "A", "T" or "?" of a non-empty profile.
bool ValidateZeziSequences(const TStringList& seqs, std::string& msg);

// The ZEZI thread lives with the tumour modules, which install its starter (the counted, checked run);
// without one the launcher stops after its checks.
using TZeziThreadStarter = std::function<bool(TTreeRun run)>;
TZeziThreadStarter SetZeziThreadStarter(TZeziThreadStarter starter);

// The main window's handler of finished site-coverage runs; without one the tree opens in the explorer.
void SetSiteCoverageDoneHandler(TKESTThread::TNotifyEvent done);
// A finished coverage run's tree and analysis in a tree explorer showing the coverage; false when the
// thread holds neither.
bool ShowSiteCoverageResult(TKESTThread& thread);

// The target joins the user tree at its root and the names last: "(" + tree up to ";" + "," + target
// + ");". Raises the semicolon warning's text for a tree without ";".
std::string AddTargetToUserTree(const std::string& newick, const std::string& target, TStringList& names);

// lkZezi, lkSiteCoverage and lkPhyloQ.
void RegisterDiagnoseLaunchers();

}  // namespace kest
