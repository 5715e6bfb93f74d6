#pragma once
// A finished IQ-TREE run as the main window keeps it: its results menu opens the run's files by caption.
#include <string>

namespace kest {

class TIQTreeLink {
 public:
  virtual ~TIQTreeLink() = default;
  // False when the caption is not one of the run's results.
  virtual bool ProcessResultsMenuClick(const std::string& caption) = 0;
};

}  // namespace kest
