#pragma once
// The launcher of Infer Clones: the dispatcher hands it parsimony requests that find clones. It asks the
// module options and the parsimony options, checks the samples' SNV alignment and starts the clone thread;
// the thread's end opens the samples' tree or reports the failure with the newest log lines.
#include <string>

#include "core/DistTreeDlgOption.h"
#include "core/StringList.h"

namespace kest {

class TKESTThread;
class TProcessPack;

// At most the last n lines, newest first, each followed by CR LF; empty for none.
std::string LastLogLines(const TStringList& lines, int n);
void NotImplementedBootstrap();
// Every error is shown; none escapes.
void ProcessOstrivaneCommand(TDistTreeDlgOption operation, TProcessPack& request);
// Registers the launcher with the dispatcher (the module's registration calls it).
void RegisterOstrivaneLauncher();

}  // namespace kest
