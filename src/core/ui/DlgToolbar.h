#pragma once
// The toolbars of the small dialogs: their buttons take the shared dialog-button pictures (normal and
// hovered) when the dialog is activated, and the toolbar sits centred in its panel. The program's image
// lists install the pictures; until then, and in tests without them, the buttons show their captions.
#include <QPixmap>
#include <QVector>
#include <functional>

class QAction;
class QBoxLayout;
class QToolBar;
class QWidget;

namespace kest {

struct TDlgButtonPictures {
  QVector<QPixmap> Normal;
  QVector<QPixmap> Hover;
};
using TDlgButtonPicturesSource = std::function<TDlgButtonPictures()>;
// Installs the source (an empty one removes it); returns the previous one.
TDlgButtonPicturesSource SetDlgButtonPicturesSource(TDlgButtonPicturesSource source);

// The picture of an action in the dialog-button pictures.
void SetDlgImageIndex(QAction* action, int index);
int DlgImageIndex(const QAction* action);
constexpr int kDlgImageOk = 0;
constexpr int kDlgImageCancel = 1;
constexpr int kDlgImageHelp = 2;
constexpr int kDlgImageClose = 3;
constexpr int kDlgImageExport = 4;

// The buttons of the toolbar take the pictures of their actions' indices, and their size.
void ApplyDlgButtonPictures(QToolBar* toolbar);
// The same with pictures of the dialog's own (an index outside the lists leaves the caption).
void ApplyButtonPictures(QToolBar* toolbar, const QVector<QPixmap>& normal, const QVector<QPixmap>& hover);
// Left edge := rounded half of the free width, when the toolbar's parent is wider than the toolbar.
void CentreToolbar(QToolBar* toolbar);
// The toolbar's parent (a panel without a layout) keeps it centred whenever it is shown or resized, and is
// the toolbar's height plus the margin high.
void KeepToolbarCentred(QToolBar* toolbar, int margin);

// The Help, Cancel and OK actions of a dialog's bar ("HelpAction" F1, "CancelAction" Esc, "OkAction"
// Ctrl+S) on a centred toolbar in its own panel at the foot of the layout, taking the dialog-button
// pictures whenever the dialog is shown; the dialog connects them.
struct TDlgActions {
  QToolBar* ToolBar;
  QAction* Help;
  QAction* Cancel;
  QAction* Ok;
};
TDlgActions AddHelpCancelOkToolbar(QWidget* dialog, QBoxLayout* into);

// The Cancel (Esc) and accepting (Ctrl+S unless okShortcut is false) actions a dialog's own bar starts
// with, taking the dialog-button pictures.
void AddCancelOkActions(QToolBar* toolbar, QAction*& cancel, QAction*& ok, const char* okCaption = "&Ok",
                        bool okShortcut = true);

}  // namespace kest
