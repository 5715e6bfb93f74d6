#pragma once
// The main window's own picture lists, by the names its display settings switch between: each toolbar's
// pictures and hovered pictures at the default and the large size, the side buttons' and the run-mode
// buttons'. The lists are drawn from the buttons' own icons, so a button's picture and its list agree.
#include <QIcon>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "app/ImageForm.h"

namespace kest {

// The normal picture on the band colour of a hot menu item.
QPixmap HoverPicture(const QIcon& normal, QSize size);

// The pictures of the run-mode lists: the button of the mode in use shows its own, the other one its idle
// (greyed) picture, and either its hovered one under the mouse.
enum TRunModePicture {
  rmAnalyzeIdle,
  rmAnalyze,
  rmAnalyzeHover,
  rmPrototypeIdle,
  rmPrototypeHover,
  rmPrototype,
  rmRunModePictureCount
};

class TMainFormImages {
 public:
  // The pictures of the buttons in their order: the top toolbar's, the bottom toolbar's, the side buttons'
  // (each list holds a side button's picture and then its hovered one), the two run modes' (Analyze,
  // Prototype); the pin-up and tray lists follow the shared pictures' order.
  void Build(const std::vector<QIcon>& top, const std::vector<QIcon>& bottom, const std::vector<QIcon>& side,
             const QIcon& analyze, const QIcon& prototype);
  // An empty list for a name the window does not have.
  const TImageList& List(const QString& name) const;
  bool IsScaled(const QString& name) const;
  // The eleven toolbar lists are drawn again at the scale, or at their own size when the flag is off.
  void SetScaled(bool flag, double scale);
  QStringList Names() const;

  // The normal and the hovered picture of one button of a toolbar.
  static QIcon ButtonIcon(const TImageList& normal, const TImageList& hover, int index);

 private:
  enum TKind { kPlain, kHover, kIdle };
  struct TEntry {
    std::vector<QIcon> Sources;
    std::vector<TKind> Kinds;
    QSize Size;
    bool Toolbar = false;
    bool Scaled = false;
    TImageList List;
  };
  void Add(const char* name, const std::vector<QIcon>& sources, std::vector<TKind> kinds, int side,
           bool toolbar);
  static void Render(TEntry& entry, double scale);
  std::map<QString, TEntry> FLists;
};

}  // namespace kest
