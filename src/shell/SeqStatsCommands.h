#pragma once
// The main window's statistics commands as the sequence data explorer starts them (installed by the main
// window): composition and codon usage with the explorer's choices, and the pair-frequency computation.
#include <functional>
#include <string>

#include "core/ExportType.h"

namespace kest {

enum TSeqStatsKind { sskNucleotideComposition, sskAminoAcidComposition, sskCodonUsage };

struct TSeqStatsCommands {
  std::function<void(TSeqStatsKind kind)> Composition;
  std::function<void(const std::string& fileName, TExportType kind, bool directional)> PairFrequencies;
};

// Installs the commands; returns the ones they replace.
TSeqStatsCommands RegisterSeqStatsCommands(TSeqStatsCommands commands);
const TSeqStatsCommands& SeqStatsCommands();

}  // namespace kest
