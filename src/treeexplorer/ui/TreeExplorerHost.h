#pragma once
// What the explorer's side panel, its ancestral-state commands, its caption properties and the calibration
// editor ask of the window that holds them. The window implements these; the parts include this header
// and not the window's, so the window depends on its parts and never the other way.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ml/tree/AncStateRec.h"
#include "treeexplorer/AncStateMode.h"

class QAction;
class QDockWidget;
class QMainWindow;
class QObject;
class QTabBar;
class QWidget;

namespace kest {

class TComputeParsimInfo;
class TCustomVaduzazeBox;
class TFindDlg;
class TTreeBox;
class TTreeViewFormSideToolbar;
struct TTreeFont;
enum class TBoxChange;
struct TTreeSessionContent;

// What the side panel and the caption read of the ancestral-state commands.
class IAncestralStatesView {
 public:
  virtual bool AncStatesAvailable() const = 0;
  // Node 1-based, site 0-based, most probable first; false without likelihood states.
  virtual bool NodeStateProbs(int32_t node, int32_t site, TAncStateRecArray& states) = 0;
  // The panel's frames were built, or brought up to date with the current box.
  virtual void WireFrames() = 0;
  virtual void SyncAncestorsFrame() = 0;
  virtual TAncStateMode AncStateMode() const = 0;
  // The states of a node (1-based) at a site as the display mode draws them; left as they are when the
  // mode draws none.
  virtual void NodeStatesAt(TTreeBox& box, TAncStateMode mode, int32_t node, int32_t site,
                            std::string& states) = 0;

 protected:
  ~IAncestralStatesView() = default;
};

// A panel that follows the window's tree boxes.
class ITreeBoxObserver {
 public:
  // Another box is shown (null when none is).
  virtual void CurrentBoxChanged(TTreeBox* box) = 0;
  // What one of the window's boxes tells of itself.
  virtual void BoxChanged(TTreeBox& box, TBoxChange what) = 0;

 protected:
  ~ITreeBoxObserver() = default;
};

class ITreeExplorerHost {
 public:
  // Observers are told in the order they subscribed; one that goes unsubscribes first.
  virtual void SubscribeBoxes(ITreeBoxObserver& observer) = 0;
  virtual void UnsubscribeBoxes(ITreeBoxObserver& observer) = 0;

  // The window itself, as the parent of the parts' widgets and the owner of the menus.
  virtual QMainWindow& Window() = 0;
  // The window's action of this name; a name it lacks stops the program. FindAction gives null for it.
  virtual QAction* Action(const char* name) const = 0;
  virtual QAction* FindAction(const char* name) const = 0;
  virtual QAction* MakeAction(const char* name, const char* caption, std::function<void()> run,
                              bool checkable = false,
                              const char* errorPrefix = "Oh no! An error occurred ") = 0;

  // The boxes and what they show.
  virtual TTreeBox* CurrentTreeBox() const = 0;
  virtual TTreeBox& OriTreeBox() const = 0;
  virtual TTreeBox& BootTreeBox() const = 0;
  virtual TTreeBox* RizIvozTreeBox() const = 0;
  virtual TCustomVaduzazeBox* CustomVaduzazeBox() const = 0;
  virtual QWidget* CurrentTreeView() const = 0;
  virtual QTabBar* TreeTabControl() const = 0;
  virtual const TTreeSessionContent& Session() const = 0;
  virtual TComputeParsimInfo* ParsimInfo() const = 0;
  virtual int32_t VaduzazeFlags() const = 0;
  virtual bool WizardMode() const = 0;
  virtual bool CalibrationsExist() const = 0;
  virtual TFindDlg* FindDlg() const = 0;
  virtual void RepaintCurrentBox() = 0;
  virtual void RefreshCurrentBox() = 0;
  virtual void AutoSizeTree(bool rebuild) = 0;
  virtual void ShowTreeNumber(int32_t index) = 0;

  // The panel's and the ancestral states' share of the window.
  virtual TTreeViewFormSideToolbar& SideToolbar() const = 0;
  virtual bool HasSideToolbar() const = 0;
  virtual IAncestralStatesView& AncestralStates() const = 0;

  // Fonts the window keeps for the trees it loads.
  virtual void SetOtuFontSize(int size) = 0;
  virtual const TTreeFont& CharStateFont() const = 0;
  virtual void SetCharStateFont(const TTreeFont& font) = 0;
  virtual void ChangeWindowFonts(const std::function<void(TTreeFont&)>& change) = 0;

  // Commands of the window the parts run.
  virtual void UpdateCaption() = 0;
  virtual QDockWidget* CaptionDock() const = 0;
  virtual void CaptionHideActionExecute() = 0;
  virtual void CaptionDockInTEActionExecute() = 0;
  virtual void FormatLabelsItemClick() = 0;
  virtual void ApplyConsensusCondense(int32_t consensus, int32_t condense) = 0;
  virtual void ActionSubtreeOptionExecute() = 0;
  virtual void ActionAddCalibrationExecute(QObject* sender = nullptr) = 0;

 protected:
  ~ITreeExplorerHost() = default;
};

}  // namespace kest
