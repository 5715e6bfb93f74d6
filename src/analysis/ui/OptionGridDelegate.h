#pragma once
// The cell delegate of both option grids: it makes the editor a cell asks for, loads it from the setting,
// lays it over the cell and commits a choice from a list at once. Painting, the file button and what an
// edit changes belong to the grid, which hands them over as hooks.
#include <QString>
#include <QStyledItemDelegate>
#include <functional>

#include "analysis/OptionsGridModel.h"

namespace kest {

class TFileNameEdit;

class TOptionGridDelegate : public QStyledItemDelegate {
 public:
  struct THooks {
    std::function<TAnalysisSetting*(const QModelIndex&)> Setting;
    std::function<TGridEditorKind(const QModelIndex&)> Editor;
    std::function<void(QPainter*, const QStyleOptionViewItem&, const QModelIndex&)> Paint;
    // The file editor's button was pressed; true when the editor's text is to be committed.
    std::function<bool(TFileNameEdit&, TAnalysisSetting&)> BrowseFile;
    // The file name the file editor opens with.
    std::function<QString(const TAnalysisSetting&)> FileText;
    // The editor's value into its setting.
    std::function<void(QWidget*, TAnalysisSetting&)> Apply;
    // Object names of the editors.
    QString IntegerName, FloatName, StringName, FileName;
    // Lists to pick from show the setting's description as their tip.
    bool ListTips = false;
  };

  TOptionGridDelegate(QObject* parent, THooks hooks);

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

 private:
  THooks FHooks;
};

}  // namespace kest
