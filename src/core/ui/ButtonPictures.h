#pragma once
// Toolbar buttons that their window gave no picture take one of the program's button pictures, chosen by
// the words of their action's name or caption, drawn from its SVG at the display's scale.
#include <QIcon>
#include <QString>

class QToolButton;
class QWidget;

namespace kest {

// An icon drawn from the SVG resource of that name at whatever size and pixel ratio it is asked for; null
// when there is no such resource.
QIcon ResourcePicture(const QString& svgName);
// The button picture ("btn_" + glyph) for an action of that object name and caption; never empty.
QString ButtonPictureFor(const QString& actionName, const QString& caption);
// The picture name of an analysis command: its caption in lower case, "_" for each blank and "-" for each
// "/", without accelerator marks, apostrophes and a trailing ellipsis ("Construct/Test UPGMA Tree..." gives
// "construct-test_upgma_tree").
QString CommandPictureName(const QString& caption);
// The buttons that count: those a toolbar made for its actions (not its extension or scroll arrows).
bool IsToolbarButton(const QToolButton* button);
// Each action of the window whose caption names an analysis command picture takes that picture; then each
// toolbar button that still shows none takes its button picture (on its action, so that the action's menu
// items show it too).
void ApplyButtonPictures(QWidget* window);
// Keeps the window's toolbar buttons pictured: on every show, and for buttons added later as they appear.
void WatchButtonPictures(QWidget* window);

}  // namespace kest
