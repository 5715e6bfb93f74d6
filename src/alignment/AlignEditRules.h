#pragma once
// The alignment editor's command rules: which commands are enabled and checked for the grid that commands
// act on, the DNA grid and the page shown. Kept apart from the window so that every rule is read off the
// grids' own queries.
#include <map>
#include <string>

namespace kest {

class TAlignGridCore;

struct TAlignEditView {
  const TAlignGridCore* Current = nullptr;
  const TAlignGridCore* Dna = nullptr;
  bool DnaPageCurrent = true;
  bool HandOffRunning = false;
  // The sequence in the current grid's current row carries an accession.
  bool CurrentRowHasAccession = false;
};

struct TCommandState {
  bool Enabled = false;
  bool Checked = false;
  // False for commands that have no check mark.
  bool Checkable = false;
  bool operator==(const TCommandState&) const = default;
};

// Names: the action or menu item names of the editor window.
using TCommandStates = std::map<std::string, TCommandState>;
TCommandStates AlignEditCommandStates(const TAlignEditView& view);

// The conserved-site level items, "at 50% Level" ... "at 100% Level", by level.
std::string ConservedLevelItemName(int level);

}  // namespace kest
