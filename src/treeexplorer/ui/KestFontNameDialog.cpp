/*
 * Lets the user pick a font family from a sorted list, by clicking or by typing the start of its
 * name, and previews it. List and search box drive each other, so FUpdating and signal blockers
 * keep a change in one from bouncing back through the other. The first activation of each showing
 * refills the list and selects the tree's current font. The caller reads the family and the two
 * overwrite choices through the getters; the dialog itself changes nothing in the tree.
 */
#include "treeexplorer/ui/KestFontNameDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/VersionInfo.h"
#include "core/ui/DlgToolbar.h"
#include "treedraw/TreeCustomControl.h"

namespace kest {

const char* const TKestFontNameDialog::kPreviewSample = "AaBbYyZz 0123456789";

namespace {
// Holds a flag true for the length of a scope, so early returns clear it as well. It ends at false
// and does not restore the former value, so two of these on the same flag must not nest.
struct TFlag {
  explicit TFlag(bool& f) : Flag(f) { Flag = true; }
  ~TFlag() { Flag = false; }
  bool& Flag;
};
}  // namespace

TKestFontNameDialog::TKestFontNameDialog(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("KestFontNameDialog"));
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Tree Explorer Font"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint);
  resize(331, 446);
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("Available Fonts"), this));
  SearchEdit = new QLineEdit(this);
  FontsListBox = new QListWidget(this);
  v->addWidget(SearchEdit);
  v->addWidget(FontsListBox, 1);
  v->addWidget(new QLabel(QStringLiteral("Preview"), this));
  PreviewPanel = new QLabel(QString::fromLatin1(kPreviewSample), this);
  PreviewPanel->setFixedHeight(50);
  PreviewPanel->setAlignment(Qt::AlignCenter);
  // Without this the label would not paint the white Window colour set below.
  PreviewPanel->setAutoFillBackground(true);
  QPalette pal = PreviewPanel->palette();
  pal.setColor(QPalette::Window, Qt::white);
  PreviewPanel->setPalette(pal);
  v->addWidget(PreviewPanel);
  OverwriteNodeFontsCheckbox = new QCheckBox(QStringLiteral("Overwrite Subtree-specific Fonts"), this);
  OverwriteNodeFontsCheckbox->setToolTip(
      QStringLiteral("Overwrite font names that have been changed for specific subtrees"));
  OverwriteGroupFontsCheckbox = new QCheckBox(QStringLiteral("Overwrite Group-specific Fonts"), this);
  OverwriteGroupFontsCheckbox->setToolTip(
      QStringLiteral("Overwrite font names that have been changed for groups in the tree"));
  v->addWidget(OverwriteNodeFontsCheckbox);
  v->addWidget(OverwriteGroupFontsCheckbox);
  auto* panel = new QWidget(this);
  ToolBar1 = new QToolBar(panel);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  AddCancelOkActions(ToolBar1, CancelAction, OkAction);
  for (QAction* a : ToolBar1->actions())
    if (QWidget* b = ToolBar1->widgetForAction(a)) b->setMinimumSize(90, 32);
  panel->setMinimumHeight(42);
  v->addWidget(panel);
  connect(OkAction, &QAction::triggered, this, &QDialog::accept);
  connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
  connect(FontsListBox, &QListWidget::itemSelectionChanged, this, [this] { FontsListBoxSelectionChange(); });
  connect(SearchEdit, &QLineEdit::textChanged, this, [this] { SearchEditChange(); });
  // The signals are already connected and no tree is set yet, so this fills the list without
  // selecting a tree font.
  InitializeDialog();
}

// Signals are not blocked here, so selecting the tree's font also updates the preview and the
// search text. The tree is only pointed to and must outlive its use here.
void TKestFontNameDialog::SetTreeBox(const TTreeCustomControl* treeBox) {
  FTreeBox = treeBox;
  SelectCurrentFont();
}

// A font that is not installed has no row, and the selection then stays as it is.
void TKestFontNameDialog::SelectCurrentFont() {
  if (!FTreeBox) return;
  const QList<QListWidgetItem*> found =
      FontsListBox->findItems(QString::fromStdString(FTreeBox->OTUFont.Name), Qt::MatchExactly);
  if (!found.isEmpty()) FontsListBox->setCurrentItem(found.front());
}

// Returns an empty string when no row is selected. The list is refilled on activation and not on
// hiding, so the choice can still be read after the dialog closes.
std::string TKestFontNameDialog::GetSelectedFontName() const {
  const QList<QListWidgetItem*> selected = FontsListBox->selectedItems();
  return selected.isEmpty() ? std::string() : selected.front()->text().toStdString();
}

bool TKestFontNameDialog::OverwriteGroupFonts() const {
  return OverwriteGroupFontsCheckbox->isChecked();
}

bool TKestFontNameDialog::OverwriteNodeFonts() const {
  return OverwriteNodeFontsCheckbox->isChecked();
}

void TKestFontNameDialog::Preview(const QString& family) {
  QFont f = PreviewPanel->font();
  f.setFamily(family);
  PreviewPanel->setFont(f);
  PreviewPanel->update();
}

void TKestFontNameDialog::InitializeDialog() {
  FUpdating = false;
  PreviewPanel->setText(QString::fromLatin1(kPreviewSample));
  QStringList families = QFontDatabase::families();
  std::sort(families.begin(), families.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  {
    // Clearing and filling would otherwise run the selection handler, which writes the family into
    // the search box.
    const QSignalBlocker block(FontsListBox);
    FontsListBox->clear();
    FontsListBox->addItems(families);
    SelectCurrentFont();
  }
  // The blocked handler did not update the preview, so it is done here.
  if (!FontsListBox->selectedItems().isEmpty()) Preview(FontsListBox->selectedItems().front()->text());
  PreviewPanel->update();
}

void TKestFontNameDialog::FontsListBoxSelectionChange() {
  // Set while SearchEditChange moves the row: going on would replace the user's half-typed text
  // with the full family name.
  if (FUpdating) return;
  TFlag flag(FUpdating);
  const QString name = QString::fromStdString(GetSelectedFontName());
  if (!name.isEmpty()) {
    Preview(name);
    const QSignalBlocker block(SearchEdit);
    SearchEdit->setText(name);
  }
  PreviewPanel->update();
}

// Selects the first family that starts with the text, ignoring case. With Arial, Arial Black and
// Courier New, "ar" gives Arial and "co" gives Courier New; "zz" matches nothing and leaves the
// selection alone. Empty text goes to the first row.
void TKestFontNameDialog::SearchEditChange() {
  TFlag flag(FUpdating);
  const QString text = SearchEdit->text();
  if (text.isEmpty()) {
    if (FontsListBox->count() > 0) FontsListBox->setCurrentRow(0);
    return;
  }
  for (int i = 0; i < FontsListBox->count(); ++i)
    if (FontsListBox->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
      FontsListBox->setCurrentRow(i);
      // Called directly because FUpdating stops the selection handler from doing it.
      Preview(FontsListBox->item(i)->text());
      break;
    }
}

bool TKestFontNameDialog::event(QEvent* event) {
  // Hiding ends the showing, so the next activation fills the list again.
  if (event->type() == QEvent::Hide) FFilled = false;
  if (event->type() == QEvent::WindowActivate && !FFilled) {
    FFilled = true;
    InitializeDialog();
    ApplyDlgButtonPictures(ToolBar1);
    // The pictures make the bar taller: its row grows with it, so the buttons are not cut at the bottom.
    ToolBar1->parentWidget()->setMinimumHeight(std::max(42, ToolBar1->sizeHint().height()));
    // Comes after the pictures, since they change the width being centred.
    CentreToolbar(ToolBar1);
  }
  return QDialog::event(event);
}

void TKestFontNameDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  CentreToolbar(ToolBar1);
}

}  // namespace kest
