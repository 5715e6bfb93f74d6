// The window audit: the main window, its menus and every window or dialog that one of its menu items
// opens, at a 1280 x 800 and a 1920 x 1080 screen (the two screens of the test's offscreen display). A
// window fails where a control lies outside its window or over another visible control, where a text is
// wider than its room, where a "&" is drawn, or where a button has neither a picture nor a text. A picture
// of each window and menu goes to the gallery folder, for looking at them by eye.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <functional>
#include <map>
#include <set>
#include <variant>

#include "analysis/CommandWindows.h"
#include "app/KestMainForm.h"
#include "app/ProgramMain.h"
#include "core/AppFlags.h"
#include "core/HelpBrowser.h"
#include "core/HelpFiles.h"
#include "core/PrivateFolder.h"
#include "core/ZipArchive.h"
#include "core/ui/DrawMenuItems.h"
#include "shell/ActiveData.h"
#include "shell/OpenDataFile.h"
#include "shell/WindowFactories.h"
#include "support/TestSupport.h"
#include "treedraw/TreeBox.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
namespace {

// Menu items that are not opened: what they open is outside the program or ends it.
const std::map<QString, const char*> kNotOpened = {
    {"DataExitAction", "quits the program"},
    {"DataPrinterSetupAction", "the platform's printer dialog"},
    {"OnlineManualAction", "the system's web browser"},
    {"KestCCOnlineManualAction", "the system's web browser"},
    {"KESTWebsiteAction", "the system's web browser"},
    {"QuarvestWebsiteAction", "the system's web browser"},
    {"AskKestAssistantAction", "the system's web browser"},
};

// Findings that are allowed, each with its reason: "window|control|check" (a control by its path).
const std::map<QString, const char*> kAllowed = {
    {"MainWindow_prototype|MainPanel|overlap", "the prototyper notice floats over the window's corner"},
    {"MainWindow_analyze|MainPanel|overlap", "the prototyper notice floats over the window's corner"},
};

// Found by the walk of the windows the main window's commands open and not mended yet: each is printed as
// an expected failure ("window|control|check", the window by its name in the walk).
const std::set<QString> kFoundNotYetMended = {
    "AlignmentEditor_MenuBar_Edit|ActionDataType|mnemonic",
};

// Buttons still waiting for their pictures: they fail the picture check until they are drawn, and are
// reported as expected failures meanwhile.
const std::set<QString> kExpectedFailuresUntilPicturesDrawn = {};

QString Path(const QWidget* w, const QWidget* top) {
  QStringList parts;
  for (const QWidget* p = w; p && p != top; p = p->parentWidget()) {
    QString name = p->objectName();
    if (name.isEmpty()) name = QString::fromLatin1(p->metaObject()->className());
    parts.prepend(name);
  }
  return parts.join('/');
}

QString WindowName(const QWidget* w) {
  QString name = w->objectName();
  if (name.isEmpty()) name = QString::fromLatin1(w->metaObject()->className());
  return name;
}

// Text as a label or button shows it: mnemonics taken out where they are processed.
QString Shown(QString text, bool mnemonic) {
  if (!mnemonic) return text;
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

int TextWidth(const QFontMetrics& fm, const QString& text) {
  int width = 0;
  for (const QString& line : text.split('\n')) width = std::max(width, fm.horizontalAdvance(line));
  return width;
}

// A "&" that stays in the text as drawn beyond the one each doubled "&" of the source stands for.
bool HasLiteralAmpersand(const QString& drawn, const QString& source) {
  return drawn.count('&') > source.count(QLatin1String("&&"));
}

bool InsideViewport(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (p->objectName() == QLatin1String("qt_scrollarea_viewport")) return true;
    if (p->isWindow()) break;
  }
  return false;
}

// Qt's own parts of a control: named "qt_...", the parts of a tab bar, a corner's size grip, a table's
// corner button. They lie where Qt puts them.
bool IsQtPart(const QWidget* w) {
  if (w->objectName().startsWith(QLatin1String("qt_"))) return true;
  if (const QWidget* p = w->parentWidget(); p && p->objectName() == QLatin1String("qt_tabwidget_tabbar"))
    return true;
  const QString cls = QString::fromLatin1(w->metaObject()->className());
  return cls == QLatin1String("QSizeGrip") || cls == QLatin1String("QTableCornerButton");
}

// The topic of the last help page asked for while the audit runs (the help window itself is not opened).
std::string& LastHelpTopic() {
  static std::string topic;
  return topic;
}

void CaptureHelpPages() {
  SetHelpBrowserOpener([](const std::string& path) {
    const std::size_t at = path.find("#t=");
    LastHelpTopic() = at == std::string::npos ? std::string("(no topic)") : path.substr(at + 3);
  });
}

bool IsHelpCaption(const QString& text) {
  const QString shown = Shown(text, true).trimmed();
  return shown == QLatin1String("Help") || shown == QLatin1String("Help Contents");
}

QString ActionName(const QAction* a);

// The page F1 opens on each window the audit reaches, by the window's class: the help context its window
// gives it, or the page it names. A window whose context has no page of its own opens the default page.
const std::map<QString, std::variant<int, const char*>> kWindowHelp = {
    {"kest::TKestForm", 3000},
    {"kest::TAlignEditMainForm", 2000},
    {"kest::TClustalSetupDlg", 2025},
    {"kest::TAppOptions", 2028},
    {"kest::TEditorForm", 5000},
    {"kest::TFormatConvertOptDlg", 5023},
    {"kest::TTaxaGpsDlg", 3012},
    {"kest::TGeneDomainDlg", 3055},
    {"kest::TSelectGeneticCodeDlg", 3056},
    {"kest::TVaduzazeWizardForm", 3093},
    {"kest::TGDWizardForm", 3094},
    {"kest::TSeqDataExportOptionsDlg", 3501},
    {"kest::TOutputMatrixDlg", 3537},
    {"kest::TV_DistDataExplorer", 3538},
    {"kest::TDisplayMatrixDlg", 3542},
    {"kest::TTreeViewForm", 5500},
    {"kest::TTreeCutoffForm", 5507},
    {"kest::TTreeInfoForm", 5512},
    {"kest::TV_SeqDataExplorer", "Sequence_Data_Explorer.htm"},
    {"kest::TWriteOutputDlg", "Display_Results_in_XL_CSV_Text.htm"},
};

// The analysis options dialog's page follows the command that opened it.
const std::map<QString, int> kOptionsHelp = {
    {"PairwiseDistanceAction", 2502}, {"OverallMeanDistanceAction", 2502},
    {"MCLBiasAction", 2502},          {"MeanDiversityWithinAction", 2502},
    {"ConstructNJTreeAction", 2503},  {"ConstructUPGMATreeAction", 2503},
    {"ConstructMETreeAction", 2504},  {"ConstructMPTreeAction", 2501},
    {"AncestralSeqsMPAction", 2501},  {"CodonFisherTestAction", 2505},
    {"CodonZTestAction", 2506},       {"CompositionDistanceAction", 2507},
    {"DisparityIndexAction", 2507},   {"TajimaNeutralityTestAction", 3040},
    {"TajimaRateTestAction", 3038},   {"ConstructMLTreeAction", 2585},
    {"FindBestDNAAction", 2585},      {"MolecularClockTestAction", 2585},
    {"AncestralSeqsMLAction", 2585},
};

class TAuditor {
 public:
  explicit TAuditor(QString size) : FSize(std::move(size)) {
    // The gallery sits in the build folder, beside the folder of the test programs.
    FGallery = QDir(QCoreApplication::applicationDirPath() + "/../gallery").absoluteFilePath(FSize);
    QDir().mkpath(FGallery);
  }

  std::vector<std::string> Findings;
  std::vector<std::string> ExpectedFailures;
  std::set<QString> Audited;
  std::set<QString> Walked;
  // F1 and the Help buttons are pressed on each window when set; what opened, by the window's class.
  bool CheckHelp = false;
  std::map<QString, std::string> HelpOfWindow;
  std::map<QString, std::string> HelpOfLabel;

  void Find(const QString& window, const QString& control, const QString& check, const QString& detail) {
    const QString key = window + '|' + control + '|' + check;
    if (kAllowed.count(key)) return;
    const QString line = FSize + ' ' + key + ": " + detail;
    if ((check == QLatin1String("picture") &&
         kExpectedFailuresUntilPicturesDrawn.count(window + '|' + control)) ||
        kFoundNotYetMended.count(key))
      ExpectedFailures.push_back(line.toStdString());
    else
      Findings.push_back(line.toStdString());
  }

  void Save(QWidget* w, const QString& name) {
    QString file = name;
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    w->grab().save(QDir(FGallery).filePath(file + ".png"));
  }

  void AuditWindow(QWidget* top, const QString& label = {}) {
    const QString name = label.isEmpty() ? WindowName(top) : label;
    if (!Audited.insert(name).second) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    Save(top, name);
    if (QScreen* screen = top->screen()) {
      const QRect room = screen->availableGeometry();
      const QRect frame = top->frameGeometry();
      if (!room.contains(frame))
        Find(name, {}, "on screen",
             QStringLiteral("%1x%2 at (%3,%4) leaves the %5x%6 screen")
                 .arg(frame.width())
                 .arg(frame.height())
                 .arg(frame.x() - room.x())
                 .arg(frame.y() - room.y())
                 .arg(room.width())
                 .arg(room.height()));
    }
    if (HasLiteralAmpersand(top->windowTitle(), top->windowTitle()))
      Find(name, {}, "ampersand", "title \"" + top->windowTitle() + "\"");
    AuditChildren(top, top, name);
    if (CheckHelp) AuditHelp(top, name);
  }

  // F1 opens the window's topic, every Help button or command of the window opens that same topic, and the
  // topic is one the help holds.
  void AuditHelp(QWidget* top, const QString& name) {
    QPointer<QWidget> alive(top);
    const std::set<std::string>& topics = test::HelpArchiveTopics();
    const auto press = [&](const std::function<void()>& how) {
      LastHelpTopic().clear();
      how();
      for (int i = 0; i < 3 && LastHelpTopic().empty(); ++i) QTest::qWait(5);
      return LastHelpTopic();
    };
    top->activateWindow();
    // F1 is a shortcut of the active window, and on a busy machine the activation comes a moment later.
    (void)QTest::qWaitForWindowActive(top, 2000);
    QWidget* target = top->focusWidget() ? top->focusWidget() : top;
    const std::string f1 = press([&] { QTest::keyClick(target, Qt::Key_F1); });
    if (!alive) return;
    const QString cls = QString::fromLatin1(top->metaObject()->className());
    HelpOfWindow.emplace(cls, f1);
    HelpOfLabel.emplace(name, f1);
    if (!f1.empty() && !topics.count(f1))
      Find(name, {}, "help", "F1 opens " + QString::fromStdString(f1) + ", no page of the help");
    std::vector<std::pair<QString, std::function<void()>>> helps;
    // Buttons named so, or captioned "Help"; the wizards' hint pictures (LoadDataHelpBtn...) show a hint
    // and are left out, as are buttons that drop down a menu of help documents.
    for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
      if (b->window() == top && b->isVisible() && b->isEnabled() &&
          !(qobject_cast<QPushButton*>(b) && static_cast<QPushButton*>(b)->menu()) &&
          !(qobject_cast<QToolButton*>(b) &&
            (static_cast<QToolButton*>(b)->defaultAction() || static_cast<QToolButton*>(b)->menu())) &&
          (IsHelpCaption(b->text()) || b->objectName() == QLatin1String("HelpBtn") ||
           b->objectName() == QLatin1String("HelpButton")))
        helps.emplace_back(Path(b, top), [b] { b->click(); });
    for (QToolBar* bar : top->findChildren<QToolBar*>())
      if (bar->window() == top && bar->isVisible())
        for (QAction* a : bar->actions())
          if (a->isVisible() && a->isEnabled() && !a->menu() &&
              (IsHelpCaption(a->text()) || a->objectName() == QLatin1String("HelpAction")))
            helps.emplace_back(ActionName(a), [a] { a->trigger(); });
    for (const auto& [control, how] : helps) {
      if (!alive) return;
      const std::string opened = press(how);
      if (opened.empty())
        Find(name, control, "help", "the Help button opens nothing");
      else if (!topics.count(opened))
        Find(name, control, "help", "opens " + QString::fromStdString(opened) + ", no page of the help");
      else if (!f1.empty() && opened != f1)
        Find(name, control, "help",
             "opens " + QString::fromStdString(opened) + " where F1 opens " + QString::fromStdString(f1));
      else if (HelpOfWindow[cls].empty())
        HelpOfWindow[cls] = opened;
    }
  }

  // A tree explorer's picture: a new tree takes the width its window gives it, and no node time lies over
  // the calibration marker of another node.
  void AuditTreeDrawing(QWidget* top, const QString& name) {
    auto* form = qobject_cast<TTreeViewForm*>(top);
    if (!form || !form->CurrentTreeBox() || form->CurrentTreeBox()->NoOfOTUs() == 0) return;
    TTreeBox& b = *form->CurrentTreeBox();
    auto* view = qobject_cast<QAbstractScrollArea*>(form->CurrentTreeView());
    if (!view) return;
    view->viewport()->repaint();
    int right = 0;
    for (int i = 1; i <= b.NoOfOTUs(); ++i)
      right = std::max(right, b.Node(i)->x + b.LeftMargin + b.Node(i)->nameWidth);
    const int room = view->viewport()->width();
    if (right < room * 6 / 10)
      Find(name, "tree", "room",
           QStringLiteral("the tree and its names take %1 of the view's %2 pixels").arg(right).arg(room));
    for (const auto& [node, label] : b.DrawnTimeLabels())
      for (const auto& [marked, marker] : b.DrawnCalibrationMarkers())
        if (node != marked && label.Left < marker.Right && marker.Left < label.Right &&
            label.Top < marker.Bottom && marker.Top < label.Bottom)
          Find(name, "tree", "overlap",
               QStringLiteral("the time of node %1 lies over the calibration marker of node %2")
                   .arg(node)
                   .arg(marked));
  }

  void AuditMenu(QMenu* menu, const QString& name) {
    const QString key = "menu " + name;
    if (menu->actions().isEmpty() || !Audited.insert(key).second) return;
    menu->popup(QPoint(40, 40) + menu->parentWidget()->window()->geometry().topLeft());
    if (!QTest::qWaitForWindowExposed(menu)) {
      Find(name, {}, "menu", "did not open");
      return;
    }
    Save(menu, "menu_" + name);
    const auto* style = dynamic_cast<const TMenuRendererStyle*>(menu->style());
    std::map<QChar, QString> mnemonics;
    for (QAction* a : menu->actions()) {
      if (!a->isVisible() || a->isSeparator()) continue;
      const QString caption = a->text();
      const QKeySequence key = QKeySequence::mnemonic(caption);
      if (!key.isEmpty()) {
        const QChar letter = caption.at(caption.indexOf('&') + 1).toLower();
        auto [it, fresh] = mnemonics.emplace(letter, caption);
        if (!fresh)
          Find(name, a->objectName().isEmpty() ? caption : a->objectName(), "mnemonic",
               "\"" + caption + "\" and \"" + it->second + "\" share the letter " + letter);
      }
      if (!style) continue;
      const QRect rect = menu->actionGeometry(a);
      const TCaptionLayout layout = style->CaptionLayoutOf(menu, a, rect);
      if (HasLiteralAmpersand(layout.Pieces.join(QString()), caption))
        Find(name, caption, "ampersand", "drawn as \"" + layout.Pieces.join(QString()) + "\"");
      if (layout.Right() > layout.Room.right() + 1)
        Find(name, caption, "room",
             QStringLiteral("caption ends at %1, its room at %2")
                 .arg(layout.Right())
                 .arg(layout.Room.right() + 1));
    }
    for (QAction* a : menu->actions()) {
      if (QMenu* sub = a->menu(); sub && a->isVisible()) {
        AuditMenu(sub, name + "_" + Shown(a->text(), true).remove(' '));
      }
    }
    menu->hide();
    QCoreApplication::processEvents();
  }

 private:
  QString FSize;
  QString FGallery;

  void AuditChildren(QWidget* parent, QWidget* top, const QString& window) {
    std::vector<QWidget*> shown;
    for (QObject* o : parent->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (!w || w->isWindow() || !w->isVisible()) continue;
      shown.push_back(w);
    }
    for (QWidget* w : shown) {
      AuditControl(w, top, window);
      AuditChildren(w, top, window);
    }
    // Scrolled contents and Qt's own parts of a control lie where their owner puts them.
    if (parent->objectName() == QLatin1String("qt_scrollarea_viewport")) return;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (IsQtPart(shown[i])) continue;
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        if (IsQtPart(shown[j])) continue;
        const QRect both = shown[i]->geometry() & shown[j]->geometry();
        if (both.width() > 0 && both.height() > 0)
          Find(window, Path(shown[i], top), "overlap",
               "lies over " + Path(shown[j], top) +
                   QStringLiteral(" (%1x%2 pixels)").arg(both.width()).arg(both.height()));
      }
    }
  }

  void AuditControl(QWidget* w, QWidget* top, const QString& window) {
    const QString path = Path(w, top);
    QWidget* parent = w->parentWidget();
    // A control of no size shows nothing (a page not laid out yet).
    if (w->width() <= 0 || w->height() <= 0) return;
    if (!IsQtPart(w) && !InsideViewport(w) && !parent->rect().contains(w->geometry()))
      Find(window, path, "inside",
           QStringLiteral("at (%1,%2) %3x%4 outside its %5x%6 parent")
               .arg(w->x())
               .arg(w->y())
               .arg(w->width())
               .arg(w->height())
               .arg(parent->width())
               .arg(parent->height()));
    const QFontMetrics fm = w->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(w)) {
      const QString text = label->text();
      const bool rich = label->textFormat() == Qt::RichText ||
                        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
      if (text.isEmpty()) return;
      if (!rich && HasLiteralAmpersand(Shown(text, label->buddy() != nullptr), text))
        Find(window, path, "ampersand", "label \"" + text + "\"");
      const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                        -label->margin());
      if (label->wordWrap() || rich) {
        const int need = label->heightForWidth(label->width());
        if (need > label->height() + 1)
          Find(window, path, "room",
               QStringLiteral("\"%1\" needs %2 pixels of height, has %3")
                   .arg(text.left(40))
                   .arg(need)
                   .arg(label->height()));
      } else {
        const int need = TextWidth(fm, Shown(text, label->buddy() != nullptr)) + std::max(label->indent(), 0);
        if (need > room.width())
          Find(window, path, "room",
               QStringLiteral("\"%1\" needs %2 pixels, has %3").arg(text).arg(need).arg(room.width()));
      }
      return;
    }
    if (auto* box = qobject_cast<QGroupBox*>(w)) {
      const int need = fm.horizontalAdvance(Shown(box->title(), true)) + (box->isCheckable() ? 20 : 0) + 8;
      if (!box->title().isEmpty() && need > box->width())
        Find(window, path, "room",
             QStringLiteral("title \"%1\" needs %2 pixels, has %3")
                 .arg(box->title())
                 .arg(need)
                 .arg(box->width()));
      return;
    }
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button || IsQtPart(w)) return;
    const auto* tool = qobject_cast<QToolButton*>(w);
    const bool picture = !button->icon().isNull() || (tool && tool->arrowType() != Qt::NoArrow) ||
                         qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
    if (button->text().isEmpty() && !picture) {
      Find(window, path, "picture", "a button with neither a picture nor a text");
      return;
    }
    // A short text standing in for a toolbar button's missing picture (a button text that is not its
    // command's caption) passes the check above.
    if (tool && !picture && qobject_cast<QToolBar*>(w->parentWidget()) && tool->defaultAction()) {
      const QAction* action = tool->defaultAction();
      QString caption = Shown(action->text(), true);
      if (caption.endsWith(QLatin1String("..."))) caption.chop(3);
      if (action->iconText() != caption.trimmed())
        Find(window, path, "picture",
             QStringLiteral("a toolbar button \"%1\" without a picture").arg(button->text()));
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || tool) {
      // Their size hints are exactly what their indicator or picture and text need.
      const bool textShown =
          !tool || tool->toolButtonStyle() != Qt::ToolButtonIconOnly || button->icon().isNull();
      const QSize need = w->sizeHint();
      if (textShown && (need.width() > w->width() || need.height() > w->height()))
        Find(window, path, "room",
             QStringLiteral("\"%1\" needs %2x%3 pixels, has %4x%5")
                 .arg(button->text())
                 .arg(need.width())
                 .arg(need.height())
                 .arg(w->width())
                 .arg(w->height()));
      return;
    }
    if (!button->text().isEmpty()) {
      // A push button's size hint is what its picture and text need, or the style's least width of a
      // button with a text (80), which may be more than they need.
      const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
      int need = w->sizeHint().width();
      if (need <= 80) need = std::min(need, fm.horizontalAdvance(Shown(button->text(), true)) + icon + 8);
      if (need > w->width())
        Find(window, path, "room",
             QStringLiteral("\"%1\" needs %2 pixels, has %3").arg(button->text()).arg(need).arg(w->width()));
      const int high = std::max(fm.height(), button->icon().isNull() ? 0 : button->iconSize().height());
      if (high > w->height())
        Find(window, path, "room",
             QStringLiteral("\"%1\" needs %2 pixels of height, has %3")
                 .arg(button->text())
                 .arg(high)
                 .arg(w->height()));
    }
  }
};

// The menus of the main window: its menu bar's and every drop-down of its buttons, with their names.
std::vector<std::pair<QString, QMenu*>> MainWindowMenus(TKestForm& form) {
  std::vector<std::pair<QString, QMenu*>> menus;
  for (QAction* a : form.menuBar()->actions())
    if (a->menu()) menus.emplace_back("MenuBar_" + Shown(a->text(), true).trimmed(), a->menu());
  // Qt's own extension buttons repeat what does not fit; hidden buttons are left to their own tests.
  for (QToolButton* b : form.findChildren<QToolButton*>())
    if (b->menu() && !IsQtPart(b) && b->isVisible()) menus.emplace_back(b->objectName(), b->menu());
  for (const char* popup :
       {"DatamonkeyPopup", "QuarvestDBPopup", "PublicationsPopupMenu", "AlignProtoPopupMenu"})
    if (auto* m = form.findChild<QMenu*>(QString::fromLatin1(popup))) menus.emplace_back(popup, m);
  return menus;
}

// Menus rebuild some of their items (the windows menu, recent files): a gone item is passed over.
void CollectActions(QMenu* menu, std::vector<QPointer<QAction>>& actions, std::set<QAction*>& seen) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    if (a->menu()) {
      CollectActions(a->menu(), actions, seen);
      continue;
    }
    if (seen.insert(a).second) actions.push_back(a);
  }
}

QString ActionName(const QAction* a) {
  return a->objectName().isEmpty() ? Shown(a->text(), true) : a->objectName();
}

// Closes as Escape or the window's close box would; a window whose only way out is its own button (the
// consent question) is ended all the same.
void CloseWindow(QWidget* w, bool accept) {
  if (auto* d = qobject_cast<QDialog*>(w)) {
    accept ? d->accept() : d->reject();
    if (d->isVisible()) d->done(accept ? QDialog::Accepted : QDialog::Rejected);
  } else {
    w->close();
  }
}

// Audits every modal window once it is up, from inside its own event loop, and answers it: a rejection
// (as Escape gives), or acceptance while data are being opened. Open menus are closed.
class TModalWatcher {
 public:
  explicit TModalWatcher(TAuditor& auditor) : FAuditor(auditor) {
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
    FTimer.start(20);
  }
  QString Context = QStringLiteral("start");
  bool Accept = false;
  bool ClosePopups = true;
  int Opened = 0;

  void Audit(QWidget* w) {
    if (Opened == 20)
      FAuditor.Find(Context, WindowName(w), "opens again",
                    "a window that opens again each time it is closed");
    if (!qobject_cast<QFileDialog*>(w) && Opened < 20)
      FAuditor.AuditWindow(w, QStringLiteral("%1_%2_%3").arg(Context).arg(Opened + 1).arg(WindowName(w)));
    ++Opened;
  }

 private:
  TAuditor& FAuditor;
  QTimer FTimer;
  void Tick() {
    if (QWidget* popup = QApplication::activePopupWidget(); popup && ClosePopups) popup->close();
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    Audit(modal);
    CloseWindow(modal, Accept);
  }
};

// Items of the windows that the main window's commands open which are not opened: what they start runs
// long, reaches outside the program, or ends the window being walked. By name, or by the text shown.
const std::map<QString, const char*> kNotOpenedInWindows = {
    {"Exit", "closes the window being walked"},
    {"Close", "closes the window being walked"},
    {"Close Window", "closes the window being walked"},
    {"Print", "the platform's printer dialog"},
    {"Printer Setup", "the platform's printer dialog"},
    {"Printer Setup...", "the platform's printer dialog"},
    {"Print...", "the platform's printer dialog"},
    {"ActionPrint", "the platform's printer dialog"},
    {"ActionPrintSmall", "the platform's printer dialog"},
    {"CaptionPrintAction", "the platform's printer dialog"},
};

// Items whose text starts so, for the same reasons.
const std::map<QString, const char*> kNotOpenedInWindowsByStart = {
    {"Quit", "closes the window being walked"},
    {"Exit", "closes the window being walked"},
};

bool NotOpenedInWindow(const QAction* a) {
  if (kNotOpened.count(a->objectName()) || kNotOpenedInWindows.count(a->objectName())) return true;
  QString shown = Shown(a->text(), true).trimmed();
  for (const auto& [start, reason] : kNotOpenedInWindowsByStart)
    if (shown.startsWith(start)) return true;
  if (kNotOpenedInWindows.count(shown)) return true;
  shown.remove(QRegularExpression(QStringLiteral("\\.\\.\\.$")));
  return kNotOpenedInWindows.count(shown) > 0;
}

// The menus of a window: its menu bar's, its tool bars' drop-downs and those of its buttons.
std::vector<std::pair<QString, QMenu*>> WindowMenus(QWidget* window, const QString& prefix) {
  std::vector<std::pair<QString, QMenu*>> menus;
  std::set<QMenu*> seen;
  const auto add = [&](const QString& name, QMenu* m) {
    if (m && seen.insert(m).second) menus.emplace_back(prefix + name, m);
  };
  for (QMenuBar* bar : window->findChildren<QMenuBar*>())
    if (bar->window() == window)
      for (QAction* a : bar->actions())
        if (a->menu() && a->isVisible()) add("MenuBar_" + Shown(a->text(), true).trimmed(), a->menu());
  for (QToolButton* b : window->findChildren<QToolButton*>())
    if (b->menu() && !IsQtPart(b) && b->isVisible() && b->window() == window)
      add(b->objectName().isEmpty() ? Shown(b->text(), true).remove(' ') : b->objectName(), b->menu());
  return menus;
}

// The items of a window's menus and the commands of its tool bars.
std::vector<QPointer<QAction>> WindowActions(QWidget* window,
                                             const std::vector<std::pair<QString, QMenu*>>& menus) {
  std::vector<QPointer<QAction>> actions;
  std::set<QAction*> seen;
  for (const auto& [name, menu] : menus) CollectActions(menu, actions, seen);
  for (QToolBar* bar : window->findChildren<QToolBar*>()) {
    if (bar->window() != window || !bar->isVisible()) continue;
    for (QAction* a : bar->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      if (a->menu())
        CollectActions(a->menu(), actions, seen);
      else if (!qobject_cast<QWidgetAction*>(a) && seen.insert(a).second)
        actions.push_back(a);
    }
  }
  return actions;
}

void OpenAndAudit(QAction* action, TModalWatcher& watcher, const QString& prefix, TAuditor* walker = nullptr);

// Walks a window that a command of the main window opened: its menus, and what their items and its tool
// bars' commands open, one level down.
void WalkWindow(QWidget* window, TModalWatcher& watcher, TAuditor& auditor, const QString& name) {
  // A window that several commands show is walked once.
  if (!auditor.Walked.insert(QString::fromLatin1(window->metaObject()->className())).second) return;
  QPointer<QWidget> alive(window);
  window->raise();
  window->activateWindow();
  QCoreApplication::processEvents();
  const auto menus = WindowMenus(window, name + "_");
  const bool closing = watcher.ClosePopups;
  watcher.ClosePopups = false;
  for (const auto& [menuName, menu] : menus) auditor.AuditMenu(menu, menuName);
  watcher.ClosePopups = closing;
  const auto actions = WindowActions(window, menus);
  for (const QPointer<QAction>& a : actions) {
    if (!alive || !alive->isVisible()) break;
    if (a && a->isEnabled() && !NotOpenedInWindow(a)) OpenAndAudit(a, watcher, name + "_");
  }
}

// Runs the action and audits what it opens: modal windows through the watcher, any other new window
// after the action, which is walked when a walker is given, and then closed.
void OpenAndAudit(QAction* action, TModalWatcher& watcher, const QString& prefix, TAuditor* walker) {
  QSet<QWidget*> before;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) before.insert(w);
  watcher.Context = prefix + ActionName(action);
  watcher.Opened = 0;
  action->trigger();
  for (int i = 0; i < 3; ++i) QTest::qWait(10);
  const QString context = watcher.Context;
  // Closing one window may delete another.
  std::vector<QPointer<QWidget>> windows;
  for (QWidget* w : QApplication::topLevelWidgets()) windows.emplace_back(w);
  for (const QPointer<QWidget>& w : windows) {
    if (!w || !w->isVisible() || before.contains(w) || qobject_cast<QMenu*>(w.data())) continue;
    QPointer<QWidget> opened(w);
    const int number = watcher.Opened;
    watcher.Audit(w);
    if (walker && !qobject_cast<QDialog*>(w))
      WalkWindow(w, watcher, *walker,
                 QStringLiteral("%1_%2_%3").arg(context).arg(number + 1).arg(WindowName(w)));
    watcher.Context = context;
    if (opened) CloseWindow(opened, false);
    QCoreApplication::processEvents();
  }
}

// Opens a window with data by a call of its own, waits for it, audits and walks it, and closes it.
void OpenWalkAndClose(const QString& name, const std::function<void()>& open, TModalWatcher& watcher,
                      TAuditor& auditor) {
  QSet<QWidget*> before;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) before.insert(w);
  watcher.Context = name;
  watcher.Opened = 0;
  open();
  QWidget* opened = nullptr;
  for (int i = 0; i < 200 && !opened; ++i) {
    QTest::qWait(10);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && !before.contains(w) && !qobject_cast<QMenu*>(w) && !qobject_cast<QDialog*>(w))
        opened = w;
  }
  if (!opened) {
    auditor.Find(name, {}, "opens", "the window did not open");
    return;
  }
  QPointer<QWidget> alive(opened);
  auditor.AuditWindow(opened, name);
  auditor.AuditTreeDrawing(opened, name);
  WalkWindow(opened, watcher, auditor, name);
  if (alive) CloseWindow(alive, false);
  QCoreApplication::processEvents();
}

class WindowAudit : public ::testing::TestWithParam<int> {};

TEST_P(WindowAudit, EveryWindowAMenuReachesIsLaidOutWhole) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_GT(screens.size(), GetParam()) << "the test's display has two screens";
  QScreen* screen = screens.at(GetParam());
  const QString size =
      QStringLiteral("%1x%2").arg(screen->geometry().width()).arg(screen->geometry().height());
  TAuditor auditor(size);
  TModalWatcher watcher(auditor);
  InstallProgramServices();
  {
    TKestForm form(QStringList{"kest"});
    InstallMainWindowServices(form);
    auditor.CheckHelp = GetParam() == 0;
    if (auditor.CheckHelp) CaptureHelpPages();
    ApplyDefaultFonts();
    form.setScreen(screen);
    form.setGeometry(screen->availableGeometry());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The window with its frame fills the screen.
    const QMargins frame(form.geometry().left() - form.frameGeometry().left(),
                         form.geometry().top() - form.frameGeometry().top(),
                         form.frameGeometry().right() - form.geometry().right(),
                         form.frameGeometry().bottom() - form.geometry().bottom());
    form.setGeometry(screen->availableGeometry().marginsRemoved(frame));
    form.activateWindow();
    QTest::qWait(20);
    auditor.AuditWindow(&form, "MainWindow_prototype");

    const auto menus = MainWindowMenus(form);
    std::vector<QPointer<QAction>> actions;
    std::set<QAction*> seen;
    watcher.ClosePopups = false;
    for (const auto& [name, menu] : menus) {
      auditor.AuditMenu(menu, name);
      CollectActions(menu, actions, seen);
    }
    watcher.ClosePopups = true;
    // Prototyper mode first: the analysis commands open their option dialogs.
    for (const QPointer<QAction>& a : actions)
      if (a && a->isEnabled() && !kNotOpened.count(a->objectName()))
        OpenAndAudit(a, watcher, "prototype_", &auditor);

    // Then analysis mode with a sequence data set active.
    form.AnalyzeBtnClick();
    QTest::qWait(20);
    const std::string data = GetPrivateFile("Private/Examples/Drosophila_Adh.kst", true);
    // Opening the data shows their explorer, which is walked.
    bool opened = false;
    OpenWalkAndClose(
        "SequenceExplorer",
        [&] {
          watcher.Accept = true;
          opened = DoOpenDataFile(data, false);
          watcher.Accept = false;
        },
        watcher, auditor);
    ASSERT_TRUE(opened) << data;
    QTest::qWait(20);
    auditor.Audited.erase("MainWindow_prototype");
    auditor.AuditWindow(&form, "MainWindow_analyze");
    watcher.ClosePopups = false;
    for (const auto& [name, menu] : menus) auditor.AuditMenu(menu, "analyze_" + name);
    watcher.ClosePopups = true;
    for (const QPointer<QAction>& a : actions)
      if (a && a->isEnabled() && !kNotOpened.count(a->objectName()))
        OpenAndAudit(a, watcher, "analyze_", &auditor);
    // Windows that need data of their own: an alignment, a tree, the tumour module, distance data.
    const auto example = [](const char* file) {
      return GetPrivateFile(std::string("Private/Examples/") + file, true);
    };
    OpenWalkAndClose(
        "AlignmentEditor",
        [&] {
          // The file's questions (its data type) are answered, or the editor opens empty.
          watcher.Accept = true;
          OpenInFileWindow(fwAlignmentEditor, example("hsp20.fas"));
          // A FASTA file loads on a thread of its own: the pages show once its rows are in.
          QTest::qWaitFor([] {
            for (QWidget* w : QApplication::topLevelWidgets())
              if (w->inherits("kest::TAlignEditMainForm"))
                if (auto* pages = w->findChild<QTabWidget*>(); pages && pages->isVisible()) return true;
            return false;
          });
          watcher.Accept = false;
        },
        watcher, auditor);
    OpenWalkAndClose(
        "TreeExplorer", [&] { OpenInFileWindow(fwNewickTree, example("NewickTree.nwk")); }, watcher, auditor);
    OpenWalkAndClose(
        "TumourModule",
        [&] {
          // The module the analysis commands opened stays, hidden, once closed.
          for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("OstrivaneMainForm")) return w->show();
          TCommandWindowRequest request;
          OpenCommandWindow(cwOstrivane, request);
        },
        watcher, auditor);
    OpenWalkAndClose(
        "DistanceExplorer",
        [&] {
          watcher.Accept = true;
          opened = DoOpenDataFile(example("Distance_Data.kst"), false);
          watcher.Accept = false;
        },
        watcher, auditor);
    EXPECT_TRUE(opened);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &form && w->isVisible()) w->close();
    ActiveData().CloseActiveData();
    ReleaseMainWindowServices();
  }
  if (auditor.CheckHelp) {
    for (const auto& [cls, expected] : kWindowHelp) {
      const std::string topic = std::holds_alternative<int>(expected)
                                    ? HelpTopicForContext(std::get<int>(expected))
                                    : std::string(std::get<const char*>(expected));
      const auto it = auditor.HelpOfWindow.find(cls);
      if (it == auditor.HelpOfWindow.end())
        ADD_FAILURE() << qPrintable(cls) << " was not reached";
      else
        EXPECT_EQ(it->second, topic) << "F1 on " << qPrintable(cls);
    }
    for (const auto& [action, context] : kOptionsHelp) {
      auto it = auditor.HelpOfLabel.find("prototype_" + action + "_1_TAnalysisPrefDlg");
      if (it == auditor.HelpOfLabel.end())
        it = auditor.HelpOfLabel.find("analyze_" + action + "_1_TAnalysisPrefDlg");
      if (it == auditor.HelpOfLabel.end())
        ADD_FAILURE() << "the options of " << qPrintable(action) << " were not reached";
      else
        EXPECT_EQ(it->second, HelpTopicForContext(context)) << "F1 on the options of " << qPrintable(action);
    }
  }
  for (const auto& line : auditor.ExpectedFailures) std::printf("expected failure: %s\n", line.c_str());
  std::string all;
  for (const auto& line : auditor.Findings) all += line + "\n";
  EXPECT_TRUE(auditor.Findings.empty()) << auditor.Findings.size() << " findings:\n" << all;
}

// In the whole program every kind of window a command opens through the command-window registry has its
// window, and the sparse-learning command of the main window opens its options (once for the program).
TEST(CommandWindows, EveryCommandKindHasItsWindowInTheProgram) {
  // The first start's questions (usage data) are closed as they come.
  TAuditor auditor("commands");
  TModalWatcher watcher(auditor);
  InstallProgramServices();
  TKestForm form(QStringList{"kest"});
  InstallMainWindowServices(form);
  form.show();
  for (int k = 0; k < cwCommandWindowKindCount; ++k) {
    const auto kind = static_cast<TCommandWindowKind>(k);
    TCommandWindowFactory factory = RegisterCommandWindowFactory(kind, nullptr);
    EXPECT_TRUE(static_cast<bool>(factory)) << "no window for the " << CommandWindowName(kind);
    RegisterCommandWindowFactory(kind, std::move(factory));
  }
  QAction* tobrel = form.Action("TobrelAction");
  ASSERT_NE(tobrel, nullptr);
  tobrel->setEnabled(true);
  test::RecordingUI().Clear();
  for (int i = 0; i < 2; ++i) tobrel->trigger();
  QCoreApplication::processEvents();
  int shown = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("kest::TEslOptionsDlg") && w->isVisible()) ++shown;
  EXPECT_EQ(shown, 1);
  for (const auto& m : test::RecordingUI().Log())
    EXPECT_EQ(m.Text.find("is not available in this build"), std::string::npos) << m.Text;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != &form && w->isVisible()) w->close();
  ReleaseMainWindowServices();
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowAudit, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("At1280x800") : std::string("At1920x1080");
                         });

}  // namespace
}  // namespace kest
