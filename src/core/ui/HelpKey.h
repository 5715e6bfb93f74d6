#pragma once
// F1 on a window opens the help page of what the user points at: the highlighted item of an open menu of
// the window (its "helpContext" property), else that menu's or an enclosing menu's, else the window's own.
// A context without a page of its own gives the window's keyword page when it has one.
#include <string>
#include <utility>
#include <vector>

class QAction;
class QWidget;

namespace kest {

constexpr const char* kHelpContextPropertyName = "helpContext";

// Sets the window's context and keyword and binds F1 on the window and in its menus (those it holds now).
void InstallHelpKey(QWidget* window, int helpContext, const std::string& keyword = {});
// Gives the items and menus of the window's menus their contexts, found by the caption shown (without its
// "&" and a trailing "..."); a menu's caption names the menu itself.
void AssignHelpContextsByCaption(QWidget* window, const std::vector<std::pair<std::string, int>>& contexts);
// The page of the window, or of its open menu's highlighted item.
std::string HelpTopicOfWindow(const QWidget* window, const QAction* pointedAt = nullptr);
// Opens HelpTopicOfWindow; the window's Help buttons call this.
void ShowWindowHelp(const QWidget* window);

}  // namespace kest
