#pragma once
// The program's image lists sit above every window folder, so the program installs them here and the lower
// windows' actions take the shared pictures by index (their "imageIndex" property).
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <functional>

class QWidget;

namespace kest {

using TSharedIconSource = std::function<QIcon(int imageIndex)>;

// Gives the source it replaces (none at first).
TSharedIconSource SetSharedIconSource(TSharedIconSource source);
// A null icon when nothing is installed or the index has no picture.
QIcon SharedIcon(int imageIndex);
// Each action of the form that carries an "imageIndex" with a picture takes it.
void ApplySharedIcons(QWidget* form);
// A picture of the resources (an SVG named without its extension) drawn at the size; transparent when absent.
QPixmap RenderResourceImage(const QString& name, QSize size);

}  // namespace kest
