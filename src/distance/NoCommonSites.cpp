/*
 * Builds the text of an error about sequence pairs without common sites by putting one fixed
 * paragraph of advice after the caller's head; nothing is inserted between them, so head must end
 * with its own blank or line break.
 */
#include "distance/NoCommonSites.h"

namespace kest {

std::string NoCommonSitesMessage(const std::string& head) {
  return head +
         "If you selected the complete deletion option then you might achieve better results using the "
         "pairwise deletion option, as complete deletion removes all sites containing a gap in any part of "
         "the alignment. If you selected the pairwise deletion option then Kest was unable to calculate the "
         "distance between one and several of the sequence pairs in the alignment. To identify such pairs "
         "compute a pairwise distance matrix using the p-distance method and look for the word \"n/c\" in "
         "place of the pairwise distance value.";
}

}  // namespace kest
