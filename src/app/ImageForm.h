#pragma once
// The one set of image lists every window takes its toolbar, menu, action and button pictures from.
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVector>
#include <QWidget>

#include "core/ui/DlgToolbar.h"
#include "core/ui/DrawingStylesQt.h"
#include "core/ui/SharedIcons.h"

class QAbstractButton;
class QToolBar;

namespace kest {

// Pictures of one size, addressed by index.
class TImageList {
 public:
  TImageList() = default;
  TImageList(QSize size, QVector<QPixmap> images) : FSize(size), FImages(std::move(images)) {}
  QSize Size() const { return FSize; }
  int Count() const { return FImages.size(); }
  QPixmap Image(int index) const { return index >= 0 && index < FImages.size() ? FImages[index] : QPixmap(); }

 private:
  QSize FSize;
  QVector<QPixmap> FImages;
};

// The pictures of DefaultIcons, by index (the actions' "imageIndex" property).
enum TDefaultIcon {
  diOpen,
  diSave,
  diClose,
  diExit,
  diHelp,
  diAbout,
  diAlign,
  diData,
  diModels,
  diDistance,
  diDiversity,
  diPhylogeny,
  diUserTree,
  diAncestors,
  diSelection,
  diRates,
  diClocks,
  diDiagnose,
  diPreferences,
  diExamples,
  diCitation,
  diBug,
  diUpdates,
  diLinks,
  diToolbar,
  diPrototype,
  diAnalyze,
  diExplore,
  diDefaultIconCount
};

// A scale counts as below 1.25 only when smaller by more than 1e-12, and as above only when larger by more.
bool ScaleBelow125(double scale);
bool ScaleAbove125(double scale);

// Holds lists only; it is never shown.
class TImageForm : public QObject {
  Q_OBJECT
 public:
  explicit TImageForm(QObject* parent = nullptr);
  // The pixels per inch the pictures are drawn for.
  double PixelsPerInch() const;

  TImageList DisabledIconsLarge, DlgButtons, DlgButtons2, DlgButtonsHover, DlgButtonsHover2, Buttons_90x30,
      Buttons_90x30_hover, Buttons_180x60_hover, Buttons_180x60, HelpIconsSmall, HelpIconsLarge, Logo_160,
      Logo_80, SmallArrowIcons2, DefaultIcons, ImagesSmall, ImagesLarge, OrigDisabledIcons, DisabledIcons128,
      DisabledIcons, DisabledIcons36, SmallArrowIcons;

  // The main window's large-icon choice, which toolbars follow.
  bool UseLargeIconSize = false;

  // Every toolbar, menu and action of the form takes the shared pictures (the windows named in the list
  // of exceptions keep their own).
  void ApplyImagesToForm(QWidget* form) const;
  void ApplyImagesToToolbar(QToolBar* toolbar) const;
  int ScaleToForm(int value) const;
  void ApplyScaledItemSize(QAbstractButton* button) const;
  // An icon of DefaultIcons with its disabled picture.
  QIcon DefaultIcon(int index) const;

  const TImageList& GetDlgButtons(double scale) const;
  const TImageList& GetDlgButtons() const { return GetDlgButtons(ScreenScaleFactor()); }
  const TImageList& GetDlgButtonsHover(double scale) const;
  const TImageList& GetDlgButtonsHover() const { return GetDlgButtonsHover(ScreenScaleFactor()); }
  const TImageList& GetButtons(double scale) const;
  const TImageList& GetButtons() const { return GetButtons(ScreenScaleFactor()); }
  const TImageList& GetButtonsHover(double scale) const;
  const TImageList& GetButtonsHover() const { return GetButtonsHover(ScreenScaleFactor()); }
  const TImageList& GetLogoImages(double scale) const;
  const TImageList& GetLogoImages() const { return GetLogoImages(ScreenScaleFactor()); }
  const TImageList& GetHelpIcons(double scale) const;
  const TImageList& GetHelpIcons() const { return GetHelpIcons(ScreenScaleFactor()); }
  // Uses the image form's own pixels-per-inch ratio.
  const TImageList& GetSmallArrowIcons(double formScale) const;
  const TImageList& GetSmallArrowIcons() const;
};

// The shared image lists, made on first use (owned by the application object); every window may ask.
TImageForm& ImageForm();
// Makes DefaultIcons the pictures that the lower windows' actions take by their index.
void InstallSharedIcons();
// The dialog-button pictures, normal and hovered, for the screen's scale (the small dialogs' source).
TDlgButtonPictures DlgButtonPicturesOfScreen();

}  // namespace kest
