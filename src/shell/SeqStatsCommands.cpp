/*
 * Keeps the one command set in a function-local static, so it is constructed on first use, even by
 * a registration during static initialization.
 */
#include "shell/SeqStatsCommands.h"

#include <utility>

namespace kest {

namespace {
TSeqStatsCommands& Installed() {
  static TSeqStatsCommands commands;
  return commands;
}
}  // namespace

TSeqStatsCommands RegisterSeqStatsCommands(TSeqStatsCommands commands) {
  return std::exchange(Installed(), std::move(commands));
}

const TSeqStatsCommands& SeqStatsCommands() {
  return Installed();
}

}  // namespace kest
