/*
 * Turns the editor kind a cell asks for into a Qt widget, loads that widget from the cell's
 * setting and passes edits back through the grid's hooks. After creation the widget's own type
 * tells which setting class is behind it, so a new kind needs a branch in createEditor, in
 * setEditorData and in the grid's Apply hook. Pick lists commit as soon as the user chooses, while
 * the other editors rely on the view's usual commit unless a hook asks for one.
 */
#include "analysis/ui/OptionGridDelegate.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>

#include "analysis/ui/OptionGridParts.h"
#include "core/ui/QtText.h"

namespace kest {

// The function hooks are called without a check, so the grid must fill in each of them; an empty
// std::function throws when called.
TOptionGridDelegate::TOptionGridDelegate(QObject* parent, THooks hooks)
    : QStyledItemDelegate(parent), FHooks(std::move(hooks)) {}

void TOptionGridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  FHooks.Paint(p, option, index);
}

QWidget* TOptionGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
  TAnalysisSetting* s = FHooks.Setting(index);
  // commitData and closeEditor are non-const signals, but createEditor is const, hence the cast
  // for the lambdas.
  auto* self = const_cast<TOptionGridDelegate*>(this);
  switch (FHooks.Editor(index)) {
    case gekInteger: {
      auto* e = new QSpinBox(parent);
      e->setObjectName(FHooks.IntegerName);
      return e;
    }
    case gekFloat: {
      auto* e = new QDoubleSpinBox(parent);
      e->setObjectName(FHooks.FloatName);
      return e;
    }
    case gekString: {
      auto* e = new QLineEdit(parent);
      e->setObjectName(FHooks.StringName);
      return e;
    }
    case gekFileName: {
      auto* e = new TFileNameEdit(parent, FHooks.FileName);
      // The lambda keeps the setting's pointer, so the setting must outlive the open editor.
      connect(e->Button, &QToolButton::clicked, this, [self, e, s] {
        if (self->FHooks.BrowseFile(*e, *s)) emit self->commitData(e);
      });
      return e;
    }
    case gekPickList: {
      auto* e = new QComboBox(parent);
      e->setObjectName(QStringLiteral("FPickListComboBx"));
      if (FHooks.ListTips) e->setToolTip(Q(s->FDescription));
      // activated fires for a user's choice, not for setCurrentIndex, so loading commits nothing.
      // The value is committed before the editor closes, while it can still be read.
      connect(e, &QComboBox::activated, this, [self, e] {
        emit self->commitData(e);
        emit self->closeEditor(e);
      });
      return e;
    }
    case gekMultiPickList: {
      auto* e = new QListWidget(parent);
      e->setObjectName(QStringLiteral("CheckListBox"));
      if (FHooks.ListTips) e->setToolTip(Q(s->FDescription));
      // The editor stays open after a tick so that several items can be changed in one go.
      connect(e, &QListWidget::itemChanged, this, [self, e] { emit self->commitData(e); });
      return e;
    }
    case gekNone:
      break;
  }
  return nullptr;
}

void TOptionGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const TAnalysisSetting* s = FHooks.Setting(index);
  if (!s) return;
  // Filling a check list raises itemChanged for each item. Unblocked, reloading an open editor
  // could commit the half-filled list over the setting that is still being read.
  const QSignalBlocker loading(editor);
  if (auto* e = qobject_cast<QSpinBox*>(editor)) {
    LoadSpinEditor(*e, *static_cast<const TIntegerAnalysisSetting*>(s));
  } else if (auto* e = qobject_cast<QDoubleSpinBox*>(editor)) {
    LoadSpinEditor(*e, *static_cast<const TFloatAnalysisSetting*>(s));
  } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
    e->setText(Q(s->GetRawValueString()));
  } else if (auto* e = dynamic_cast<TFileNameEdit*>(editor)) {
    // TFileNameEdit has no Q_OBJECT, so qobject_cast cannot recognise it and the branch uses
    // dynamic_cast.
    e->Edit->setText(FHooks.FileText(*s));
  } else if (auto* e = qobject_cast<QComboBox*>(editor)) {
    const auto* v = static_cast<const TPickListAnalysisSetting*>(s);
    e->clear();
    for (const std::string& item : v->GetItems()) e->addItem(Q(item));
    e->setCurrentIndex(v->FItemIndex);
  } else if (auto* e = qobject_cast<QListWidget*>(editor)) {
    const auto* v = static_cast<const TMultiPickListSetting*>(s);
    e->clear();
    const auto items = v->GetItems();
    for (size_t i = 0; i < items.size(); ++i) {
      auto* item = new QListWidgetItem(Q(items[i]), e);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(v->IsItemChecked(static_cast<int>(i)) ? Qt::Checked : Qt::Unchecked);
    }
  }
}

// The value goes straight into the setting and the item model is bypassed, so no dataChanged
// follows and the Apply hook has to see to the repaint.
void TOptionGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
  if (TAnalysisSetting* s = FHooks.Setting(index)) FHooks.Apply(editor, *s);
}

void TOptionGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const {
  // A check list reaches down past its cell to show its items: five rows of 18 pixels make it 94
  // high.
  if (auto* list = qobject_cast<QListWidget*>(editor))
    editor->setGeometry(option.rect.x(), option.rect.y(), option.rect.width(),
                        list->sizeHintForRow(0) * std::max(1, list->count()) + 4);
  else
    editor->setGeometry(option.rect);
}

}  // namespace kest
