/*
 * Shows analysis options as a table of four columns: name, check mark or arrow, value and a thin
 * closing column. FModel holds the settings, FRows presents them to the view, and a delegate built
 * here paints cells, makes editors and writes edits through hooks that refer back to the frame.
 * Edits change the settings directly and need just a repaint. Check clicks and chosen files may
 * alter more than one cell, so they go through Refresh, which is queued until the running event
 * has finished.
 */
#include "analysis/ui/OptionsGridFrame.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "analysis/ui/OptionGridDelegate.h"
#include "analysis/ui/OptionGridParts.h"
#include "analysis/ui/OptionsGridRows.h"
#include "core/PascalRtl.h"
#include "core/ui/QtText.h"

namespace kest {

namespace {

constexpr int kCheckSize = 14;

void DrawCheck(QPainter& p, const QRect& cell, bool checked) {
  const QRect box(cell.center().x() - kCheckSize / 2, cell.center().y() - kCheckSize / 2, kCheckSize,
                  kCheckSize);
  p.save();
  p.setPen(QColor(0x55, 0x55, 0x55));
  p.setBrush(Qt::white);
  // A one-pixel pen draws past the right and bottom of the rectangle, so it is shrunk by one to
  // keep the outline inside the box.
  p.drawRect(box.adjusted(0, 0, -1, -1));
  if (checked) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ToQColor(0x9C9D1F), 2));
    p.drawPolyline(
        QPolygonF({QPointF(box.left() + 3, box.center().y()), QPointF(box.left() + 6, box.bottom() - 3),
                   QPointF(box.right() - 2, box.top() + 3)}));
  }
  p.restore();
}

}  // namespace

namespace {

void PaintOptionCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index,
                     TOptionsGridFrame& frame) {
  TOptionsGridModel& model = frame.Model();
  if (!frame.isVisible()) return;
  // View rows count from 0 and the option model's from 1, so the top row of the view is model row
  // 1. The hooks below shift in the same way.
  const int row = index.row() + 1;
  const QRect r = option.rect;
  p->save();
  QFont font = option.font;
  p->setPen(ToQColor(0xC5C5C5));
  // The row that switches advanced options on and off is painted before a setting is looked up;
  // its mark shows ShowAdvanced. This branch returns early and so restores the painter itself.
  if (model.IsSwitchRow(row)) {
    p->fillRect(r, ToQColor(0xF7F8F8));
    if (index.column() == 0) {
      // The value is in blue-green-red order, so this is blue, not red.
      p->setPen(ToQColor(0xFF0000));
      p->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, index.data().toString());
    } else if (index.column() == 1) {
      DrawCheck(*p, r, model.ShowAdvanced());
    }
    p->setPen(ToQColor(0xC5C5C5));
    p->drawLine(r.bottomLeft(), r.bottomRight());
    if (index.column() != 2) p->drawLine(r.topRight(), r.bottomRight());
    p->restore();
    return;
  }
  const TAnalysisSetting* s = model.SettingAt(row);
  if (!s) {
    p->restore();
    return;
  }
  const bool header = TOptionsGridModel::IsHeaderValue(*s);
  // Being a header wins over being read-only: a read-only header gets the darker grey, other
  // read-only rows the light one and editable rows white.
  const QColor background = header           ? ToQColor(0xE7E7E7)
                            : s->FIsReadOnly ? ToQColor(0xF7F8F8)
                                             : QColor(Qt::white);
  if (index.column() == 0) {
    // Only sections carry their row's background into the name column; other names stay light grey
    // even when the value cell is white.
    p->fillRect(r, TOptionsGridRows::IsSection(*s) ? background : ToQColor(0xF7F8F8));
    QColor text = Qt::black;
    if (TOptionsGridRows::IsSection(*s)) {
      font.setBold(true);
      text = ToQColor(0x9C9D1F);
    }
    if (s->FIsAdvancedSetting || s->FIndentLevel == 2) font.setItalic(true);
    p->setFont(font);
    p->setPen(text);
    p->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, index.data().toString());
  } else if (index.column() == 1) {
    p->fillRect(r, background);
    // Top-level rows have no mark. Indented ones show a check mark box if the user may turn them
    // off, otherwise an arrow.
    if (s->FIndentLevel > 0) {
      if (s->FIsOptional)
        DrawCheck(*p, r, s->FIsChecked);
      else
        DrawIndentArrow(*p, r, 14);
    }
  } else if (index.column() == 2) {
    p->fillRect(r, background);
    if (!header) {
      font.setItalic(true);
      p->setFont(font);
      // A setting that does not apply still shows its value, but greyed.
      p->setPen(s->IsApplicable() ? QColor(Qt::black) : ToQColor(0xC0C0C0));
      p->drawText(r.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    }
  } else {
    p->fillRect(r, background);
  }
  p->setPen(ToQColor(0xC5C5C5));
  if (index.column() == 0) p->drawLine(r.topLeft(), r.bottomLeft());
  p->drawLine(r.bottomLeft(), r.bottomRight());
  // Headers get no inner vertical lines, so the row reads as one band.
  if (index.column() <= 1 && !header) p->drawLine(r.topRight(), r.bottomRight());
  p->restore();
}

// The editor's type decides the cast, just as when the delegate loads it, so the two chains must
// agree on which setting class belongs to which widget.
void ApplyOptionEdit(TOptionsGridFrame& frame, QWidget* editor, TAnalysisSetting& setting) {
  TAnalysisSetting* s = &setting;
  if (auto* e = qobject_cast<QSpinBox*>(editor)) {
    static_cast<TIntegerAnalysisSetting*>(s)->FValue = e->value();
  } else if (auto* e = qobject_cast<QDoubleSpinBox*>(editor)) {
    static_cast<TFloatAnalysisSetting*>(s)->FValue = e->value();
  } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
    static_cast<TStringAnalysisSetting*>(s)->SetValue(e->text().toStdString());
  } else if (auto* e = dynamic_cast<TFileNameEdit*>(editor)) {
    std::error_code ec;
    const std::string file = e->Edit->text().toStdString();
    // A typed path is taken only if it names an existing regular file; otherwise the setting keeps
    // its old value. The error_code overload reports a failed lookup as false instead of throwing.
    if (std::filesystem::is_regular_file(file, ec)) frame.Model().AcceptFileName(*s, file);
  } else if (auto* e = qobject_cast<QComboBox*>(editor)) {
    // An index of -1 means nothing is selected, and the setting is left alone.
    if (e->currentIndex() >= 0) static_cast<TPickListAnalysisSetting*>(s)->SetItemIndex(e->currentIndex());
  } else if (auto* e = qobject_cast<QListWidget*>(editor)) {
    auto* multi = static_cast<TMultiPickListSetting*>(s);
    // The whole list is written on each tick, relying on list rows having the same order as the
    // setting's items.
    for (int i = 0; i < e->count(); ++i) multi->SetItemChecked(i, e->item(i)->checkState() == Qt::Checked);
  }
  // The view is not told of a change made directly in a setting, so the repaint is requested here.
  // It covers the whole viewport because other rows may depend on this value.
  frame.Grid()->viewport()->update();
}

// The hooks hold the frame by reference; the delegate is its child and is destroyed with it.
TOptionGridDelegate* NewOptionsGridDelegate(TOptionsGridFrame& frame) {
  TOptionGridDelegate::THooks hooks;
  hooks.Setting = [&frame](const QModelIndex& index) { return frame.Model().SettingAt(index.row() + 1); };
  hooks.Editor = [&frame](const QModelIndex& index) {
    return frame.Model().EditorFor(index.row() + 1, index.column());
  };
  hooks.Paint = [&frame](QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) {
    PaintOptionCell(p, option, index, frame);
  };
  hooks.BrowseFile = [&frame](TFileNameEdit& e, TAnalysisSetting& s) {
    const QString file = QFileDialog::getOpenFileName(&e, QStringLiteral("Select file"), e.Edit->text());
    if (file.isEmpty()) return false;
    if (frame.Model().AcceptFileName(s, file.toStdString())) e.Edit->setText(file);
    // Refresh resets the rows, which closes open editors, including the one whose button click is
    // still being handled, so it waits for the event loop.
    QTimer::singleShot(0, &frame, &TOptionsGridFrame::Refresh);
    // AcceptFileName has already dealt with the setting, so the delegate is told not to commit the
    // text a second time.
    return false;
  };
  hooks.FileText = [](const TAnalysisSetting& s) {
    const std::string value = s.GetRawValueString();
    std::error_code ec;
    // A stored name that is no longer an existing file opens as an empty editor.
    return std::filesystem::is_regular_file(value, ec) ? Q(value) : QString();
  };
  hooks.Apply = [&frame](QWidget* editor, TAnalysisSetting& s) { ApplyOptionEdit(frame, editor, s); };
  hooks.IntegerName = QStringLiteral("IntegerSpinEdit");
  hooks.FloatName = QStringLiteral("FloatSpinEdit");
  hooks.StringName = QStringLiteral("StringEdit");
  hooks.FileName = QStringLiteral("FileNameEdit");
  hooks.ListTips = true;
  return new TOptionGridDelegate(&frame, std::move(hooks));
}

}  // namespace

TOptionsGridFrame::TOptionsGridFrame(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("OptionsGridFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FGrid = new QTableView(this);
  FGrid->setObjectName(QStringLiteral("OptionsGrid"));
  FRows = new TOptionsGridRows(FModel, this);
  FGrid->setModel(FRows);
  FGrid->setItemDelegate(NewOptionsGridDelegate(*this));
  FGrid->verticalHeader()->hide();
  FGrid->setShowGrid(false);
  // CurrentChanged opens an editor as soon as the user moves to a cell that has one, without a
  // double click.
  FGrid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
  FGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
  FGrid->horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: #AAAAAA; color: black; border: 0px; }"));
  layout->addWidget(FGrid);
  connect(FGrid, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (index.column() != 1) return;
    // The check column is narrower than twice a check mark: a click anywhere in it is near enough.
    FModel.CheckColumnClicked(index.row() + 1);
    // Queued so that the rows are not reset while the view is still delivering this click.
    QTimer::singleShot(0, this, &TOptionsGridFrame::Refresh);
  });
}

TOptionsGridFrame::~TOptionsGridFrame() = default;

bool TOptionsGridFrame::LoadSettingsFromJsonFile(const std::string& fileName, TSnTokenCode dataType) {
  const bool loaded = FModel.LoadSettingsFromJsonFile(fileName, dataType);
  // Refresh must come first: its FitColumns would overwrite the value width that AutoSizeColumns
  // sets. Both run even if loading failed, so the grid matches whatever the model then holds.
  Refresh();
  AutoSizeColumns();
  return loaded;
}

void TOptionsGridFrame::Refresh() {
  FRows->Reset();
  FitColumns();
  FGrid->viewport()->update();
}

// Names are measured in bold capitals, the widest way they can appear, so section titles fit too.
// A widest name of 180 pixels gives a column of 190, and one of 60 gives the minimum of 100.
void TOptionsGridFrame::AutoSizeColumns() {
  QFont bold = font();
  bold.setBold(true);
  const QFontMetrics boldMetrics(bold), plain(font());
  int names = boldMetrics.horizontalAdvance(QStringLiteral("Option"));
  int values = plain.horizontalAdvance(QStringLiteral("Setting"));
  for (const TAnalysisSetting* s : FModel.Rows) {
    names = std::max(names, boldMetrics.horizontalAdvance(Q(UpperCase(s->GetIndentedDisplayName()) + " ")));
    values = std::max(values, plain.horizontalAdvance(Q(FModel.DisplayValue(*s))));
  }
  FGrid->setColumnWidth(0, std::max(100, names + 10));
  FGrid->setColumnWidth(1, 16);
  FGrid->setColumnWidth(2, std::max(200, values + 10));
  FGrid->setColumnWidth(3, 2);
}

// The value column takes what the other three leave: a viewport of 600 with columns of 190, 16 and
// 2 gives it 392. Below 50 it stops shrinking and the table becomes wider than the viewport.
void TOptionsGridFrame::FitColumns() {
  const int width =
      FGrid->viewport()->width() - FGrid->columnWidth(0) - FGrid->columnWidth(1) - FGrid->columnWidth(3);
  FGrid->setColumnWidth(2, std::max(50, width));
}

int TOptionsGridFrame::TotalColumnWidth() const {
  int total = 0;
  for (int c = 0; c < 4; ++c) total += FGrid->columnWidth(c);
  return total;
}

int TOptionsGridFrame::RowHeight() const {
  return FGrid->verticalHeader()->defaultSectionSize();
}

void TOptionsGridFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitColumns();
}

}  // namespace kest
