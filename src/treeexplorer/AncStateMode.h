#pragma once
// How the explorer shows ancestral states at the nodes; one enum for the display and its caption.
namespace kest {

enum TAncStateMode { asmShowAll, asmMostProbable, asmHideAmbiguous, asmExtended, asmShowNone };

}  // namespace kest
