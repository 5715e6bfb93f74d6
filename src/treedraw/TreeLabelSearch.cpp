#include "treedraw/TreeLabelSearch.h"

#include "core/PascalRtl.h"
#include "core/UIServices.h"

namespace kest {

int TTreeLabelSearch::Find(const std::vector<std::string>& labels, const std::string& query, bool contains,
                           int& focused, bool newQuery, const std::string& kind) {
  if (query.empty()) {
    Clear();
    return -1;
  }
  const char dq = '"';
  if (newQuery || FMatches.empty()) {
    Clear();
    const std::string q = UpperCase(query);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const std::size_t at = UpperCase(labels[i]).find(q);
      if (contains ? at != std::string::npos : at == 0) FMatches.push_back(static_cast<int>(i));
    }
    if (FMatches.empty()) {
      UI().ShowMessage("Search query " + std::string(1, dq) + query + dq + " not found among " + kind);
      return -1;
    }
    FFocused = 1;
  } else if (FFocused >= static_cast<int>(FMatches.size())) {
    UI().ShowMessage("No more matches found for " + std::string(1, dq) + query + dq + " among " + kind);
    FFocused = 0;
    return -1;
  } else {
    ++FFocused;
  }
  focused = FFocused;
  return static_cast<int>(FMatches.size());
}

void TTreeLabelSearch::Clear() {
  FMatches.clear();
  FFocused = 0;
}

int TTreeLabelSearch::FocusedLabel() const {
  return FFocused > 0 ? FMatches[FFocused - 1] : -1;
}

}  // namespace kest
