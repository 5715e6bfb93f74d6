/*
 * Draws the main window's pictures from source icons and keeps them as named lists. Build fills
 * the table through Add, which stores the icons with a kind for each and has Render draw them at
 * the list's size. Because the sources are kept, SetScaled can draw the toolbar lists again at
 * another size. List hands out a finished list by name, and ButtonIcon joins a normal and a
 * hovered picture into one icon.
 */
#include "app/MainFormImages.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "core/ui/DrawMenuItems.h"

namespace kest {

QPixmap HoverPicture(const QIcon& normal, QSize size) {
  QPixmap picture(size);
  // A new pixmap has undefined contents; clearing it keeps the corners outside the rounded band
  // see-through.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath band;
  band.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 6, 6);
  // The band is painted before the icon so that it lies behind it.
  painter.fillPath(band, TMenuRenderer::BackgroundColor(odSelected, false));
  normal.paint(&painter, QRect(QPoint(0, 0), size));
  // The painter must let go of the pixmap before it is returned.
  painter.end();
  return picture;
}

void TMainFormImages::Render(TEntry& entry, double scale) {
  // The scale applies only to a toolbar list with Scaled set; others stay at their own size. At
  // 1.25 a side of 24 becomes 30, and 18 becomes 22.5, rounded to 23.
  const double s = entry.Toolbar && entry.Scaled ? scale : 1.0;
  const QSize size(static_cast<int>(std::lround(entry.Size.width() * s)),
                   static_cast<int>(std::lround(entry.Size.height() * s)));
  QVector<QPixmap> pictures;
  for (std::size_t i = 0; i < entry.Sources.size(); ++i) {
    const QIcon& icon = entry.Sources[i];
    switch (entry.Kinds[i]) {
      case kHover:
        pictures << HoverPicture(icon, size);
        break;
      case kIdle:
        pictures << icon.pixmap(size, QIcon::Disabled);
        break;
      case kPlain:
        pictures << icon.pixmap(size);
        break;
    }
  }
  entry.List = TImageList(size, std::move(pictures));
}

void TMainFormImages::Add(const char* name, const std::vector<QIcon>& sources, std::vector<TKind> kinds,
                          int side, bool toolbar) {
  TEntry entry;
  entry.Sources = sources;
  entry.Kinds = std::move(kinds);
  // Gives each source a kind by repeating the last one, so {kHover} with five icons makes five
  // hovered pictures. No kinds at all means plain, and surplus kinds are cut off.
  entry.Kinds.resize(sources.size(), entry.Kinds.empty() ? kPlain : entry.Kinds.back());
  entry.Size = QSize(side, side);
  entry.Toolbar = toolbar;
  Render(entry, 1.0);
  FLists[QString::fromLatin1(name)] = std::move(entry);
}

void TMainFormImages::Build(const std::vector<QIcon>& top, const std::vector<QIcon>& bottom,
                            const std::vector<QIcon>& side, const QIcon& analyze, const QIcon& prototype) {
  // Everything is drawn afresh at scale 1, so an earlier scaling does not carry over.
  FLists.clear();
  Add("TopToolbarImages", top, {kPlain}, 32, true);
  Add("TopToolbarHoverImages", top, {kHover}, 32, true);
  Add("TopToolbarLarge", top, {kPlain}, 48, true);
  Add("TopToolbarHoverLarge", top, {kHover}, 48, true);
  Add("BottomToolbarDefaultImages", bottom, {kPlain}, 24, true);
  Add("BottomToolbarHoverImages", bottom, {kHover}, 24, true);
  Add("BottomToolbarLargeImages", bottom, {kPlain}, 36, true);
  Add("BottomToolbarLargeHoverImages", bottom, {kHover}, 36, true);
  std::vector<QIcon> shared;
  for (int i = 0; i < diDefaultIconCount; ++i) shared.push_back(ImageForm().DefaultIcon(i));
  Add("PinupImages", shared, {kPlain}, 18, true);
  Add("PinupImages2", shared, {kPlain}, 36, true);
  Add("PinupImagesHot", shared, {kHover}, 18, true);
  Add("TrayIconHot", shared, {kPlain}, 18, false);
  Add("TrayIconHot2", shared, {kPlain}, 36, false);
  std::vector<QIcon> sidePairs;
  std::vector<TKind> sideKinds;
  for (const QIcon& icon : side) {
    // Each icon takes two places, plain at 2i and hovered at 2i + 1, so icon 3 is found at 6 and
    // 7.
    sidePairs.insert(sidePairs.end(), {icon, icon});
    sideKinds.insert(sideKinds.end(), {kPlain, kHover});
  }
  Add("ThirdPartyIcons", sidePairs, sideKinds, 32, false);
  Add("ThirdPartyIcons2", sidePairs, sideKinds, 48, false);
  const std::vector<QIcon> modes = {analyze, analyze, analyze, prototype, prototype, prototype};
  // The order differs between the modes: analyze has idle, plain and hovered at 0, 1 and 2, while
  // prototype has idle, hovered and plain at 3, 4 and 5. Code that picks by index depends on this.
  const std::vector<TKind> modeKinds = {kIdle, kPlain, kHover, kIdle, kHover, kPlain};
  Add("RunModeImages", modes, modeKinds, 32, false);
  Add("RunModeImages2", modes, modeKinds, 48, false);
}

const TImageList& TMainFormImages::List(const QString& name) const {
  // An unknown name gets this shared empty list; being static, it outlives the call that returns a
  // reference to it.
  static const TImageList none;
  const auto it = FLists.find(name);
  return it == FLists.end() ? none : it->second.List;
}

bool TMainFormImages::IsScaled(const QString& name) const {
  const auto it = FLists.find(name);
  return it != FLists.end() && it->second.Scaled;
}

void TMainFormImages::SetScaled(bool flag, double scale) {
  for (auto& [name, entry] : FLists) {
    if (!entry.Toolbar) continue;
    entry.Scaled = flag;
    // Drawn from the source icons, not from the last pictures, so repeated scaling does not blur
    // them. With flag false the scale is ignored and the original size returns.
    Render(entry, scale);
  }
}

QStringList TMainFormImages::Names() const {
  QStringList names;
  for (const auto& [name, entry] : FLists) names << name;
  return names;
}

QIcon TMainFormImages::ButtonIcon(const TImageList& normal, const TImageList& hover, int index) {
  QIcon icon(normal.Image(index));
  // Qt shows the Active picture while the mouse is over a button, so no event handling is needed
  // for it.
  icon.addPixmap(hover.Image(index), QIcon::Active);
  return icon;
}

}  // namespace kest
