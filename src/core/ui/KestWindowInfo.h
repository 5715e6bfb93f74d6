#pragma once
// Open-window notices and the main window's tray of open windows, as windows outside the shell reach them.
// The main window installs the notice hook and the tray at start-up; until then, and after it removed
// them, notices are dropped and tray calls do nothing. The residue colours live in core/ResidueColors.h.
#include <functional>
#include <string>

#include "core/ResidueColors.h"

class QWidget;

namespace kest {

// The notice of one window opening or closing.
struct TKestTrayItem {
  bool Opened = false;
  QWidget* Window = nullptr;  // not owned
};

// The receiver sets handled when it took the notice.
using TWindowNoticeHook = std::function<void(TKestTrayItem& item, bool& handled)>;
// Installs the hook (an empty one removes it); returns the previous one.
TWindowNoticeHook SetWindowNoticeHook(TWindowNoticeHook hook);

void NotifyWindowOpened(QWidget* form);
void NotifyWindowClosed(QWidget* form);

// A window that asks its save question after its close event (a dialog inside the event would run a nested
// loop in the middle of closing) marks the question pending until it is answered, so that whoever closed it,
// the main window quitting, can wait for the answer before it goes on.
void SetCloseQuestionPending(QWidget* window, bool pending);
bool CloseQuestionPending(const QWidget* window);

// A window whose close may ask to save work. Quitting asks every such window before it closes any, so that
// a Cancel at any question keeps every window; the main window finds it by a cast of the top-level window.
class ICloseQuestion {
 public:
  virtual ~ICloseQuestion() = default;
  // True when a close now would ask.
  virtual bool WouldAskBeforeClosing() const = 0;
  // Asks now, outside any close event. True lets the window go: its next close asks nothing. False (Cancel,
  // or a save that was not made) keeps it as it was.
  virtual bool AskBeforeClosing() = 0;
  // Another window was kept after this one had been let go: the next close asks again.
  virtual void KeepAfterAll() = 0;
};

// A window marked so asks every ICloseQuestion window before it closes: a window owned by it leaves the
// question to it rather than asking on its owner's close.
void SetAsksWindowsBeforeClosing(QWidget* window, bool asks);
bool AsksWindowsBeforeClosing(const QWidget* window);

// The tray of open windows of the main window. A window may offer its own button caption by implementing
// ITrayCaption; the tray uses the window title otherwise.
class IKestWindowTray {
 public:
  virtual ~IKestWindowTray() = default;
  // Adds a button for the window, or refreshes its caption when it has one.
  virtual void AddWindowToTray(QWidget* window, bool activate) = 0;
  // Removes the window's button; a window without one, or null, leaves the tray unchanged.
  virtual void RemoveWindowFromTray(QWidget* window) = 0;
};

class ITrayCaption {
 public:
  virtual ~ITrayCaption() = default;
  virtual std::string GetTrayCaption() const = 0;
};

// The installed tray; never null (a tray that does nothing until the main window installs its own).
IKestWindowTray& WindowTray();
// Installs a tray (not owned; nullptr restores the one that does nothing); returns the previous one.
IKestWindowTray* SetWindowTray(IKestWindowTray* tray);

}  // namespace kest
