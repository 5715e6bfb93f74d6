/*
 * Chooses a picture for each toolbar button by the words in its name and caption, and draws it
 * from SVG data. A name is split into lower-case words, the rule table turns the words into a
 * glyph, and the glyph names a "btn_" resource that becomes an icon with its own engine. Actions
 * whose caption names a "cmd_" resource are handled first, and the button pass then fills only the
 * buttons that still have no icon. An event filter repeats this when the window is shown or a new
 * button appears, so applying the pictures must stay harmless when repeated.
 */
#include "core/ui/ButtonPictures.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QToolBar>
#include <QToolButton>

#include "core/ProgramResources.h"

namespace kest {

namespace {

// Keeps the SVG bytes instead of a finished pixmap, so every request is rendered anew at the size
// asked for and stays sharp.
class TSvgIconEngine : public QIconEngine {
 public:
  explicit TSvgIconEngine(QByteArray svg) : FSvg(std::move(svg)) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QSvgRenderer renderer(FSvg);
    if (mode == QIcon::Disabled) painter->setOpacity(0.4);
    renderer.render(painter, rect);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap p(size);
    // A new QPixmap has undefined contents; without this fill, leftover pixels would show around
    // the shape.
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return p;
  }
  // QIcon calls this when a shared icon is detached; the caller owns the new engine.
  QIconEngine* clone() const override { return new TSvgIconEngine(FSvg); }
  QString key() const override { return QStringLiteral("kest-svg"); }

 private:
  QByteArray FSvg;
};

// First match wins, so the narrower words come first ("zoomout" before "zoom", "expand" before "tree").
struct TGlyphRule {
  const char* Words;  // a regular expression over the lower-case name and caption
  const char* Glyph;
};
const TGlyphRule kRules[] = {
    {"zoom ?out|shrink|smaller|decrease", "zoomout"},
    {"zoom|enlarge|larger|increase|magnif", "zoomin"},
    {"print", "print"},
    {"save", "save"},
    {"export|send to|to excel|to csv", "export"},
    {"copy|clipboard|duplicate", "copy"},
    {"open|load|import|retrieve|browse", "open"},
    {"quit|exit|close|cancel", "close"},
    {"help|manual|tutorial|hint", "help"},
    {"font", "font"},
    {"colou?r|fill|paint|shade|highlight", "colour"},
    {"caption|legend|text|label|note|title", "caption"},
    {"undo|revert|restore", "undo"},
    {"redo|repeat", "redo"},
    {"cut", "cut"},
    {"paste", "paste"},
    {"delete|remove|clear|erase|discard", "delete"},
    {"add|insert|new|append|create", "add"},
    {"next|forward|right", "next"},
    {"prev|back|left", "previous"},
    {"first|start|home|begin", "first"},
    {"last|end", "last"},
    {"refresh|reload|update|redraw|recompute|reset", "refresh"},
    {"up|raise|above|top", "up"},
    {"down|lower|below|bottom", "down"},
    {"find|search|query|blast|locate|filter", "find"},
    {"root", "root"},
    {"flip|swap|rotate|mirror|reverse", "flip"},
    {"compress|collapse|condense|expand|uncollapse", "compress"},
    {"select|mark|check|pick|choose", "select"},
    {"point|arrow|cursor", "pointer"},
    {"hand|drag|move|pan|scroll", "hand"},
    {"bootstrap|support|confidence|frequenc", "support"},
    {"branch|length|topology|edge", "branch"},
    {"scale|ruler|distance|measure", "scale"},
    {"radial|unrooted|star", "radial"},
    {"circle|circular|round", "circle"},
    {"info|about|detail|statistic|summary|status|propert", "info"},
    {"option|setting|preference|config|format|style|layout|display|view|show", "options"},
    {"run|compute|calculate|analy|estimate|infer|launch|go|ok|apply|done|play|start", "run"},
    {"stop|abort|halt|pause", "stop"},
    {"edit|draw|pencil|rename|modify|change", "edit"},
    {"align|muscle|clustal|sequence|trace|residue", "rows"},
    {"translat|codon|amino|protein", "translate"},
    {"image|picture|figure|photo|png|svg|pdf|emf", "image"},
    {"marker|symbol|star|bookmark|tag", "marker"},
    {"name|taxa|taxon|species|gene|sample|clone", "names"},
    {"web|url|link|internet|site|online", "web"},
    {"grid|table|matrix|column|row|cell", "grid"},
    {"window|panel|tab|pane|frame", "window"},
    {"tree|phylo|clade|node|subtree|ancest", "branch"},
    {"clock|time|date|age", "scale"},
};

QString SplitWords(const QString& name) {
  // "ZoomOutAction" -> "zoom out action", "SaveAs_Btn" -> "save as btn".
  QString s = name;
  // The mark goes first so that it can't break a word: "E&xit" must become "exit" for the rules to
  // match it.
  s.remove(QLatin1Char('&'));
  // Splits only where a capital follows a small letter or a digit, so a run of capitals stays
  // whole: "SaveAsPDF" gives "save as pdf", but "PDFExport" gives "pdfexport".
  s.replace(QRegularExpression(QStringLiteral("([a-z0-9])([A-Z])")), QStringLiteral("\\1 \\2"));
  s.replace(QRegularExpression(QStringLiteral("[_./]")), QStringLiteral(" "));
  return s.toLower();
}

QString WordsOf(const QString& actionName, const QString& caption) {
  QString name = actionName;
  // Drops one kind-of-control suffix with its number, so "SaveBtn2" leaves "Save". The match is
  // case-sensitive and only at the end of the name.
  name.remove(QRegularExpression(QStringLiteral("(Action|Btn|Button|Item|Menu)\\d*$")));
  return SplitWords(name) + QLatin1Char(' ') + SplitWords(caption);
}

// Watches the whole application, because buttons that don't exist yet can't be given a filter of
// their own. As a child of the window it is destroyed with it, which also removes the filter and
// keeps FWindow valid for as long as it is used.
class TButtonPictureWatch : public QObject {
 public:
  explicit TButtonPictureWatch(QWidget* window) : QObject(window), FWindow(window) {
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == FWindow) {
      ApplyButtonPictures(FWindow);
    } else if (event->type() == QEvent::Polish) {
      // A widget gets Polish once before it first appears, which catches buttons added to a
      // visible window. Only the button's parent is searched, not the whole window.
      auto* button = qobject_cast<QToolButton*>(watched);
      if (button && button->window() == FWindow) ApplyButtonPictures(button->parentWidget());
    }
    // False lets the event go on to its receiver; this filter sees the events of the whole
    // program.
    return false;
  }

 private:
  QWidget* FWindow;
};

}  // namespace

QIcon ResourcePicture(const QString& svgName) {
  const TProgramResource* r = FindProgramResource(svgName.toStdString(), "SVG");
  if (!r) return QIcon();
  // The QIcon takes ownership of the engine, and the QByteArray holds its own copy of the
  // resource's bytes.
  return QIcon(new TSvgIconEngine(QByteArray(r->Bytes.data(), static_cast<int>(r->Bytes.size()))));
}

QString ButtonPictureFor(const QString& actionName, const QString& caption) {
  // The expressions are compiled once, on the first call. The "\b" ties a match to the start of a
  // word but not to its end, so "export" also matches "exporting" but "cut" doesn't match "uncut".
  static const auto rules = [] {
    std::vector<std::pair<QRegularExpression, QString>> out;
    for (const TGlyphRule& r : kRules)
      out.emplace_back(QRegularExpression(QStringLiteral("\\b(%1)").arg(QLatin1String(r.Words))),
                       QLatin1String(r.Glyph));
    return out;
  }();
  const QString words = WordsOf(actionName, caption);
  // The order of the table decides, not the order of the words: "Save Tree" gives "btn_save"
  // because the save rule stands above the tree rule. Empty names match nothing and fall through
  // to "btn_dot".
  for (const auto& [pattern, glyph] : rules)
    if (pattern.match(words).hasMatch()) return QStringLiteral("btn_") + glyph;
  return QStringLiteral("btn_dot");
}

QString CommandPictureName(const QString& caption) {
  QString s = caption.toLower();
  s.remove(QLatin1Char('&'));
  s.remove(QLatin1Char('\''));
  s = s.trimmed();
  while (s.endsWith(QLatin1Char('.'))) s.chop(1);
  // Trimmed again because a blank may stand before the dots: "Tree ..." is "tree " once they are
  // chopped, and would otherwise end in "_".
  s = s.trimmed();
  s.replace(QLatin1Char(' '), QLatin1Char('_'));
  s.replace(QLatin1Char('/'), QLatin1Char('-'));
  return s;
}

bool IsToolbarButton(const QToolButton* button) {
  if (!button || !qobject_cast<const QToolBar*>(button->parentWidget())) return false;
  return button->objectName() != QLatin1String("qt_toolbar_ext_button") && button->arrowType() == Qt::NoArrow;
}

void ApplyButtonPictures(QWidget* window) {
  if (!window) return;
  for (QAction* action : window->findChildren<QAction*>()) {
    // The property marks an action that already has its command picture, so later passes skip the
    // lookup.
    if (action->property("commandPicture").toBool() || action->text().isEmpty()) continue;
    const QIcon icon = ResourcePicture(QStringLiteral("cmd_") + CommandPictureName(action->text()));
    // With no such resource the action keeps whatever icon it had. When there is one, it replaces
    // an icon the window gave.
    if (icon.isNull()) continue;
    action->setIcon(icon);
    action->setProperty("commandPicture", true);
  }
  for (QToolButton* button : window->findChildren<QToolButton*>()) {
    // Runs after the action pass, since a command picture set there already shows on the action's
    // button.
    if (!IsToolbarButton(button) || !button->icon().isNull()) continue;
    QAction* action = button->defaultAction();
    const QString name = action ? action->objectName() : button->objectName();
    const QString caption = action ? action->text() : button->text();
    const QIcon icon = ResourcePicture(ButtonPictureFor(name, caption));
    if (action && action->icon().isNull())
      action->setIcon(icon);
    else
      button->setIcon(icon);
  }
}

void WatchButtonPictures(QWidget* window) {
  if (!window) return;
  // Not a leak: the window owns the watch. The call after it covers the buttons that exist now,
  // without waiting for an event.
  new TButtonPictureWatch(window);
  ApplyButtonPictures(window);
}

}  // namespace kest
