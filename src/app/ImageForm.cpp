/*
 * Renders the shared pictures once into lists of fixed sizes and hands them out by index or by
 * screen scale. ImageForm makes the single TImageForm on first use, and its constructor fills the
 * lists. The Get methods then choose between a plain and a double-size list, while DefaultIcon
 * joins several lists into one QIcon. ApplyImagesToForm walks a window and gives its actions the
 * picture named by their imageIndex property.
 */
#include "app/ImageForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QToolBar>
#include <cmath>

#include "core/ProgramResources.h"
#include "core/ui/SharedIcons.h"

namespace kest {

namespace {

// Absorbs the rounding of a scale that was computed by division, so a value within this distance
// of 1.25 is neither below nor above it.
constexpr double kScaleTolerance = 1e-12;
constexpr int kDesignPixelsPerInch = 96;

// The order is that of TDefaultIcon, whose values index this array: diSave is 1 and finds
// icon_save. A new icon needs the same place in both, and a missing name would leave a null
// pointer at the end.
const char* const kDefaultIconNames[diDefaultIconCount] = {
    "icon_open",      "icon_save",      "icon_close",    "icon_exit",        "icon_help",
    "icon_about",     "icon_align",     "icon_data",     "icon_models",      "icon_distance",
    "icon_diversity", "icon_phylogeny", "icon_usertree", "icon_ancestors",   "icon_selection",
    "icon_rates",     "icon_clocks",    "icon_diagnose", "icon_preferences", "icon_examples",
    "icon_citation",  "icon_bug",       "icon_updates",  "icon_links",       "icon_toolbar",
    "icon_prototype", "icon_analyze",   "icon_explore"};

// Greys a picture and halves its opacity. Grey is squeezed into 128 to 255, so black becomes 128,
// white stays 255, and an alpha of 255 becomes 127. The conversion to ARGB32 comes first because
// the loop reads the scan lines as QRgb.
QPixmap Disabled(const QPixmap& source) {
  QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int grey = qGray(line[x]);
      const int light = 128 + grey / 2;
      line[x] = qRgba(light, light, light, qAlpha(line[x]) / 2);
    }
  }
  return QPixmap::fromImage(image);
}

TImageList MakeList(const QStringList& names, QSize size, bool disabled = false) {
  QVector<QPixmap> images;
  for (const QString& name : names) {
    const QPixmap p = RenderResourceImage(name, size);
    images << (disabled ? Disabled(p) : p);
  }
  return TImageList(size, images);
}

QStringList DefaultIconNames() {
  QStringList names;
  for (const char* n : kDefaultIconNames) names << QString::fromLatin1(n);
  return names;
}

// Windows and toolbars are matched by object name, so renaming one ends its exception.
bool KeepsOwnImages(const QWidget* form, const QToolBar* toolbar) {
  const QString formClass = form->objectName();
  const QString name = toolbar->objectName();
  if (formClass == QLatin1String("TAnalysisPrefDlg")) return true;
  if (name == QLatin1String("TrayToolbar2") || name == QLatin1String("PinupsToolbar")) return true;
  if (formClass == QLatin1String("TTreeInputForm") && name == QLatin1String("ToolBar1")) return true;
  if (formClass == QLatin1String("TSpeciesMapDlg") && name == QLatin1String("ToolBar2")) return true;
  return false;
}

void ApplyActionImage(const TImageForm& images, QAction* action) {
  // An analysis command keeps its own picture over the shared one of its group.
  if (action->property("commandPicture").toBool()) return;
  bool ok = false;
  // Without the ok flag an action that lacks the property would read as index 0 and take the first
  // picture.
  const int index = action->property("imageIndex").toInt(&ok);
  if (ok && index >= 0 && index < images.DefaultIcons.Count()) action->setIcon(images.DefaultIcon(index));
}

}  // namespace

bool ScaleBelow125(double scale) {
  return scale < 1.25 - kScaleTolerance;
}

bool ScaleAbove125(double scale) {
  return scale > 1.25 + kScaleTolerance;
}

TImageForm::TImageForm(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("TImageForm"));
  const QStringList icons = DefaultIconNames();
  const QStringList buttons = {"button_ok", "button_cancel", "button_help", "button_close", "button_export"};
  const QStringList hover = {"button_ok_hover", "button_cancel_hover", "button_help_hover",
                             "button_close_hover", "button_export_hover"};
  const QStringList arrows = {"arrow_left", "arrow_right", "arrow_up", "arrow_down"};
  DisabledIconsLarge = MakeList(icons, QSize(32, 32), true);
  DlgButtons = MakeList(buttons, QSize(90, 30));
  DlgButtons2 = MakeList(buttons, QSize(180, 60));
  DlgButtonsHover = MakeList(hover, QSize(90, 30));
  DlgButtonsHover2 = MakeList(hover, QSize(180, 60));
  // The Buttons lists are copies of the dialog lists, so those have to be made first. The same
  // holds below for ImagesSmall and DisabledIcons.
  Buttons_90x30 = DlgButtons;
  Buttons_90x30_hover = DlgButtonsHover;
  Buttons_180x60_hover = DlgButtonsHover2;
  Buttons_180x60 = DlgButtons2;
  HelpIconsSmall = MakeList({"icon_help"}, QSize(24, 24));
  HelpIconsLarge = MakeList({"icon_help"}, QSize(48, 48));
  Logo_160 = MakeList({"logo"}, QSize(160, 160));
  Logo_80 = MakeList({"logo"}, QSize(80, 80));
  SmallArrowIcons2 = MakeList(arrows, QSize(24, 24));
  DefaultIcons = MakeList(icons, QSize(18, 18));
  ImagesSmall = DefaultIcons;
  ImagesLarge = MakeList(icons, QSize(32, 32));
  OrigDisabledIcons = MakeList(icons, QSize(18, 18), true);
  DisabledIcons128 = MakeList(icons, QSize(128, 128), true);
  DisabledIcons = OrigDisabledIcons;
  DisabledIcons36 = MakeList(icons, QSize(36, 36), true);
  SmallArrowIcons = MakeList(arrows, QSize(12, 12));
}

QIcon TImageForm::DefaultIcon(int index) const {
  QIcon icon;
  icon.addPixmap(DefaultIcons.Image(index), QIcon::Normal);
  icon.addPixmap(ImagesLarge.Image(index), QIcon::Normal);
  // The choice is made when the icon is built. Icons handed out earlier keep the disabled picture
  // of the size that was set then.
  const TImageList& disabled = UseLargeIconSize ? DisabledIconsLarge : DisabledIcons;
  icon.addPixmap(disabled.Image(index), QIcon::Disabled);
  return icon;
}

void TImageForm::ApplyImagesToToolbar(QToolBar* toolbar) const {
  if (!toolbar || toolbar->actions().isEmpty()) return;
  for (QAction* a : toolbar->actions()) ApplyActionImage(*this, a);
  const int width = UseLargeIconSize ? 32 : 18;
  toolbar->setIconSize(QSize(width, width));
}

void TImageForm::ApplyImagesToForm(QWidget* form) const {
  if (!form) return;
  for (QToolBar* toolbar : form->findChildren<QToolBar*>())
    if (!KeepsOwnImages(form, toolbar)) ApplyImagesToToolbar(toolbar);
  for (QMenu* menu : form->findChildren<QMenu*>())
    for (QAction* a : menu->actions()) ApplyActionImage(*this, a);
  for (QAction* a : form->findChildren<QAction*>()) ApplyActionImage(*this, a);
}

double TImageForm::PixelsPerInch() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInch() : kDesignPixelsPerInch;
}

int TImageForm::ScaleToForm(int value) const {
  // Rounds to the nearest pixel: 18 at 144 pixels per inch is 18 * 144 / 96 = 27.
  return static_cast<int>(std::lround(value * PixelsPerInch() / kDesignPixelsPerInch));
}

void TImageForm::ApplyScaledItemSize(QAbstractButton* button) const {
  const int side = ScaleToForm(18);
  button->setIconSize(QSize(side, side));
}

const TImageList& TImageForm::GetDlgButtons(double scale) const {
  return ScaleBelow125(scale) ? DlgButtons : DlgButtons2;
}
const TImageList& TImageForm::GetDlgButtonsHover(double scale) const {
  return ScaleBelow125(scale) ? DlgButtonsHover : DlgButtonsHover2;
}
const TImageList& TImageForm::GetButtons(double scale) const {
  return ScaleBelow125(scale) ? Buttons_90x30 : Buttons_180x60;
}
const TImageList& TImageForm::GetButtonsHover(double scale) const {
  return ScaleBelow125(scale) ? Buttons_90x30_hover : Buttons_180x60_hover;
}
const TImageList& TImageForm::GetLogoImages(double scale) const {
  return ScaleBelow125(scale) ? Logo_80 : Logo_160;
}
const TImageList& TImageForm::GetHelpIcons(double scale) const {
  return ScaleBelow125(scale) ? HelpIconsSmall : HelpIconsLarge;
}
// The test differs from the lists above: at exactly 1.25 those already give the double size, while
// the arrows stay small.
const TImageList& TImageForm::GetSmallArrowIcons(double formScale) const {
  return ScaleAbove125(formScale) ? SmallArrowIcons2 : SmallArrowIcons;
}
const TImageList& TImageForm::GetSmallArrowIcons() const {
  return GetSmallArrowIcons(PixelsPerInch() / kDesignPixelsPerInch);
}

TDlgButtonPictures DlgButtonPicturesOfScreen() {
  TDlgButtonPictures pictures;
  const TImageList& normal = ImageForm().GetDlgButtons();
  const TImageList& hover = ImageForm().GetDlgButtonsHover();
  for (int i = 0; i < normal.Count(); ++i) pictures.Normal << normal.Image(i);
  for (int i = 0; i < hover.Count(); ++i) pictures.Hover << hover.Image(i);
  return pictures;
}

TImageForm& ImageForm() {
  // The application object owns the form. The QPointer turns null when the form is deleted with
  // it, so a later call makes a new form instead of returning a dangling reference.
  static QPointer<TImageForm> form;
  if (!form) form = new TImageForm(QCoreApplication::instance());
  return *form;
}

void InstallSharedIcons() {
  SetSharedIconSource([](int index) {
    // A negative index passes this test but still ends as an empty icon, since TImageList::Image
    // checks both bounds.
    return index < ImageForm().DefaultIcons.Count() ? ImageForm().DefaultIcon(index) : QIcon();
  });
}

}  // namespace kest
