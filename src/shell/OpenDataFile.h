#pragma once
// The road from a file name to the active data. The readers install the opener; without one nothing can be
// opened and the caller is told so.
//
// An opener reads the whole file into objects of its own first. Only when the reading has succeeded does it
// close the previous active data (ActiveData().CloseActiveData(): the user has already agreed and answered
// the save question) and hand its objects and facts to the active data; a failed read leaves the previous
// data as they were.
#include <functional>
#include <string>

namespace kest {

// Kept with the data-file information for the caller; not called on the opening road.
using TDataFileInfoEvent = std::function<void()>;
using TDataFileOpener =
    std::function<bool(const std::string& fileName, bool showExplorer, const TDataFileInfoEvent& event)>;

// Installs the opener (an empty one removes it); returns the previous one.
TDataFileOpener SetDataFileOpener(TDataFileOpener opener);
bool HasDataFileOpener();

// True when the file became the active data. Raises "Opening data files is not available in this build: "
// and the name when no opener is installed.
bool DoOpenDataFile(const std::string& fileName, bool showExplorer, const TDataFileInfoEvent& event = {});

}  // namespace kest
