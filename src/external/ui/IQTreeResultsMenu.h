#pragma once
// The popup menu of one finished IQ-TREE run and what its items reach in the windows: the run's tree
// window, the text editor and a folder chooser.
#include <QMenu>
#include <functional>
#include <string>

class QWidget;

namespace kest {

class TIQTreeLink;

class TIQTreeResultsMenuBuilder {
 public:
  // The items of the link's existing files under a disabled header; each clickable item carries the tag
  // and calls click. Owned by owner.
  static QMenu* BuildMenu(TIQTreeLink& link, QWidget* owner, std::function<void(QAction* item)> click,
                          int tag);
};

// Keeps the tree window for the link's tree items; raises "Application Error: expected TTreeViewForm but got
// " with the class name for any other window. Closing the window clears the link's results.
void AttachTreeWindow(TIQTreeLink& link, QWidget* window);

// The folder chooser of the save command; tests replace it (an empty result cancels).
using TFolderChooser = std::function<std::string(const std::string& startFolder)>;
TFolderChooser SetIQTreeFolderChooser(TFolderChooser chooser);

// Installs the windows' side of the results menu for every link.
void InstallIQTreeResultsHost();

}  // namespace kest
