#pragma once
// The side-panel frames of the tree explorer: a header strip with an arrow and a title that collapses the
// frame to itself, a body with the controls, and the one utility per window that sets frames up, toggles
// them for their headers and builds toolbar rows (action buttons followed by a clickable label).
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QVector>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "treeexplorer/SideFrameRules.h"

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QSpinBox;
class QBoxLayout;
class QLabel;
class QToolBar;
class QVBoxLayout;

namespace kest {

enum TFrameAlign { alTop, alClient };

class ICollapsibleFrame {
 public:
  virtual ~ICollapsibleFrame() = default;
  virtual QFrame* GetHeaderPanel() = 0;
  virtual QFrame* GetBodyPanel() = 0;
  virtual QLabel* GetHeaderImage() = 0;
  virtual void ToggleCollapsed() = 0;
  virtual void SetFrameParent(QWidget* parent) = 0;
  virtual void SetFrameAlign(TFrameAlign align) = 0;
};

// The pictures of the frames' arrows: 0 expanded, 1 collapsed. The program installs its image lists; until
// then simple drawn arrows serve. Returns the previous source.
using TArrowPicturesSource = std::function<QVector<QPixmap>()>;
TArrowPicturesSource SetSideFrameArrowSource(TArrowPicturesSource source);
QPixmap SideFrameArrow(int index);

// The common frame: Panel1 (header), Image1 (arrow), the title, Panel2 (body). Subclasses put their controls
// into the body's layout and call FitHeight once built.
class TCollapsibleFrame : public QFrame, public ICollapsibleFrame {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 250;
  // collapseOnDisable: disabling collapses the frame and enabling reopens it when disabling closed it.
  TCollapsibleFrame(QWidget* owner, const QString& title, int headerHeight = 20,
                    bool collapseOnDisable = true);

  QFrame* GetHeaderPanel() override { return Panel1; }
  QFrame* GetBodyPanel() override { return Panel2; }
  QLabel* GetHeaderImage() override { return Image1; }
  void ToggleCollapsed() override;
  void SetFrameParent(QWidget* parent) override;
  void SetFrameAlign(TFrameAlign align) override;

  bool IsExpanded() const;
  bool CollapsedByDisable() const { return FCollapsedByDisable; }
  int ExpandedHeight() const { return FExpandedHeight; }
  QVBoxLayout* BodyLayout() const { return FBodyLayout; }
  // The frame's height follows the body's content (expanded) or is remembered for the next expansion.
  void FitHeight();
  void BodyGrew(int pixels);

  QFrame* Panel1;
  QLabel* Image1;
  QLabel* TitleLabel;
  QFrame* Panel2;

 protected:
  void changeEvent(QEvent* event) override;
  // The height of the whole frame; a collapsed frame's height is its header's.
  void SetFrameHeight(int h);
  int FExpandedHeight = 0;
  bool FCollapsedByDisable = false;
  bool FCollapseOnDisable;

 private:
  QVBoxLayout* FBodyLayout;
};

struct TActionLabelPair {
  TActionLabelPair(QAction* action, QLabel* label) : Action(action), LabelControl(label) {}
  void UpdateEnabled();
  QAction* Action;
  QLabel* LabelControl;
};

class TFrameUtils : public QObject {
  Q_OBJECT
 public:
  TFrameUtils(int toolbarHeight, int margin, int rowSpacing, QObject* parent = nullptr);
  ~TFrameUtils() override;

  int ToolbarHeight, Margin, RowSpacing;
  // Called with the frame before a collapsed frame expands.
  std::function<void(QWidget* frame)> OnFrameExpanding;

  void InitFrame(ICollapsibleFrame* frame, QWidget* parent, bool expanded);
  void ToggleFrame(ICollapsibleFrame* frame);
  QToolBar* AddToolbarRow(ICollapsibleFrame* frame, QToolBar* toolbar, TToolbarPlacement placement,
                          QLabel* label, const QList<QAction*>& actions);
  QToolBar* AddCaptionedToolbarRow(ICollapsibleFrame* frame, const QList<QAction*>& actions,
                                   const QString& caption, TToolbarPlacement placement);
  QToolBar* AddLabelledToolbarRow(ICollapsibleFrame* frame, const QList<QAction*>& actions, QLabel* label,
                                  TToolbarPlacement placement);
  int AddSpacerRow(ICollapsibleFrame* frame);
  int AddPanelRow(ICollapsibleFrame* frame, QFrame* panel);
  void UpdateActionLabels();
  int PairCount() const { return static_cast<int>(FPairs.size()); }

  // The handlers InitFrame and AddToolbarRow install; each raises for a sender of the wrong class.
  void HeaderMouseEnter(QObject* sender);
  void HeaderMouseLeave(QObject* sender);
  void HeaderClick(QObject* sender);
  void ImageMouseEnter(QObject* sender);
  void ImageMouseLeave(QObject* sender);
  void ImageClick(QObject* sender);
  void LabelMouseEnter(QObject* sender);
  void LabelMouseLeave(QObject* sender);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddRow(ICollapsibleFrame* frame, QFrame* row);
  std::vector<std::unique_ptr<TActionLabelPair>> FPairs;
};

// Builders of the frames' forms: a section of label and control rows at the top of the body, and controls
// with the ranges of their forms.
QGridLayout* AddFormSection(TCollapsibleFrame* frame);
// The control in column 1 beside a label in column 0, or across both columns without a label.
void AddFormRow(QGridLayout* grid, const QString& label, QWidget* control);
// Controls side by side in a row of their own, without margins, to sit in one form cell; the stretched one
// takes the spare width.
QWidget* NewControlRow(QWidget* parent, std::initializer_list<QWidget*> controls,
                       QWidget* stretched = nullptr);
QSpinBox* NewSpinEdit(QWidget* parent, int minimum, int maximum, int value, int step = 1);
QDoubleSpinBox* NewFloatSpinEdit(QWidget* parent, double minimum, double maximum, double value, int decimals,
                                 double step);
QComboBox* NewDropDownList(QWidget* parent, const QStringList& items, int selected = 0);
// The line widths "1 pt" to "5 pt" and the branch-information positions of the frames' lists.
QStringList LinePointItems();
QStringList PlacementItems();

// The statistic-kind lists of the node and bootstrap frames; none of them raises the list's change signal.
void AddKindItem(QComboBox* list, const QString& name);
void RemoveKindItem(QComboBox* list, const QString& name);
// Selects the name when listed and not selected yet.
void SelectKindItem(QComboBox* list, const QString& name);
QString SelectedKind(const QComboBox* list);

// A body panel that stays below the rows the frame utilities add.
void MarkBottomAligned(QWidget* panel);
// A panel without border or bevel, as the frames' rows use.
QFrame* NewPanel(QWidget* parent);
// The collapsed-or-expanded arrow index the image shows (the "arrowIndex" property).
int ArrowIndexOf(const QLabel* image);

}  // namespace kest
