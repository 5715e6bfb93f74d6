#pragma once
// Stepping a tree's focus through its gene-duplication or speciation nodes, wrapping at either end.
#include "treedraw/TreeCustomControl.h"

namespace kest {

enum TTreeEventKind { tekGeneDup, tekSpeciation };

struct TFoundEvent {
  bool Found = false;
  int Ordinal = 0;  // of the node among its kind, counted from the first internal node
  int Index = 0;
};

// Nodes of the kind from the first internal node up to the focused one; 0 when a tip or nothing is focused.
int FocusedEventOrdinal(const TTreeCustomControl& tree, TTreeEventKind kind);
// Focuses the next (or previous) node of the kind after the focused one, starting over from the end once;
// the focus is cleared when none is found.
TFoundEvent FindEventNode(TTreeCustomControl& tree, TTreeEventKind kind, bool forward);

}  // namespace kest
