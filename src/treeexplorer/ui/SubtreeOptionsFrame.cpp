/*
 * Gives the formatting frames one common way to construct TCollapsibleFrame.
 */
#include "treeexplorer/ui/SubtreeOptionsFrame.h"

namespace kest {

TSubtreeOptionsFrame::TSubtreeOptionsFrame(QWidget* owner, const QString& title)
    : TCollapsibleFrame(owner, title, 20, false) {}

}  // namespace kest
