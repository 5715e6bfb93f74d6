/*
 * Shows the analysis options as an editable grid and runs as a modal dialog for a core object that
 * holds the settings and decides what each button does. Edits go from the grid's delegate or from
 * a row's own controls into the core's layout model; RefreshRows then rebuilds the visible rows
 * from that model. Changes that can replace rows are put off with a zero timer, so that no control
 * is destroyed inside its own signal. Prototyper mode, read again at each showing, changes the OK
 * button and adds a data page. A tool's own options frame can take the place of the grid's tab.
 */
#include "analysis/ui/AnalysisPrefDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "analysis/OptionCaptions.h"
#include "analysis/TreePack.h"
#include "analysis/ui/OptionGridDelegate.h"
#include "analysis/ui/OptionGridParts.h"
#include "analysis/ui/OptionsGridFrame.h"
#include "analysis/ui/PrefGridModel.h"
#include "core/AnalysisCodes.h"
#include "core/AppFlags.h"
#include "core/DataFileFormats.h"
#include "core/HelpFiles.h"
#include "core/PascalRtl.h"
#include "core/ProgramPaths.h"
#include "core/StringUtils.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/QtText.h"
#include "shell/MultithreadedCalc.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace {

// Draws one cell by column: 0 is the right-aligned name, 1 the value, anything else a plain strip.
// The save and restore pair keeps the pen and font of one cell from leaking into the next.
void PaintPrefCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index,
                   TAnalysisPrefDlg& dlg, const TPrefGridModel& rows) {
  const TAnalysisSetting* s = rows.SettingAt(index.row());
  if (!s || dlg.Core().Layout().IsUpdating()) return;
  const QRect r = option.rect;
  const bool section = TPrefGridModel::IsSectionRow(*s);
  const std::string value = s->GetStringValue();
  p->save();
  QFont font = option.font;
  QColor text = ToQColor(0x333333);
  if (index.column() == 0) {
    p->fillRect(r, section ? ToQColor(0xE7E7E7) : ToQColor(0xF7F8F8));
    if (section) {
      font.setBold(true);
      // A font sized in pixels reports a point size of -1; it is left as it is, since a size must
      // stay above zero.
      if (font.pointSize() > 1) font.setPointSize(font.pointSize() - 1);
      text = ToQColor(0x9C9D1F);
    } else if (value == NotApplicableStr) {
      text = ToQColor(0xC0C0C0);
    }
    p->setFont(font);
    p->setPen(text);
    // An indented name ends 28 pixels before the cell's right edge, which leaves room for the
    // arrow; others end 4 pixels before it.
    const int arrow = s->FIndentLevel > 0 ? 24 : 0;
    p->drawText(r.adjusted(2, 0, -arrow - 4, 0), Qt::AlignRight | Qt::AlignVCenter,
                index.data().toString() + QStringLiteral("  "));
    if (s->FIndentLevel > 0) DrawIndentArrow(*p, r, 16);
  } else if (index.column() == 1) {
    const bool editable = !s->FIsReadOnly && !section;
    p->fillRect(r, section ? ToQColor(0xE7E7E7) : editable ? QColor(Qt::white) : ToQColor(0xF7F8F8));
    if (!section) {
      // The two placeholder texts are greyed in upright type, so that italics mark a real value.
      if (value == NotApplicableStr || value == MultithreadRestrictedStr)
        text = ToQColor(0xC0C0C0);
      else
        font.setItalic(true);
      p->setFont(font);
      p->setPen(text);
      p->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                  QStringLiteral("  ") + index.data().toString());
    }
    if (editable && s->IsApplicable()) {
      p->setPen(ToQColor(0xC5C5C5));
      p->drawLine(r.topLeft(), r.bottomLeft());
      p->drawLine(r.topRight(), r.bottomRight());
      p->drawLine(r.bottomLeft(), r.bottomRight());
      // Each editable row draws its left, right and bottom lines. The top line is added only when
      // the row above has drawn no bottom line there, so a block of editable rows shares single
      // lines. Row 0 looks up row -1 and counts as having nothing above.
      const TAnalysisSetting* above = rows.SettingAt(index.row() - 1);
      if (!above || above->FIsReadOnly || !above->IsApplicable() || TPrefGridModel::IsSectionRow(*above))
        p->drawLine(r.topLeft(), r.topRight());
    }
  } else {
    p->fillRect(r, ToQColor(0xFCFAF9));
  }
  p->restore();
}

// Chooses the editor from the setting's type; a missing or read-only setting and the types not
// listed get none, which leaves the cell uneditable.
TGridEditorKind PrefEditorKind(const TAnalysisSetting* s) {
  if (!s || s->FIsReadOnly) return gekNone;
  switch (s->SettingType()) {
    case stInteger:
      return gekInteger;
    case stFloat:
      return gekFloat;
    case stPicklist:
      return gekPickList;
    // The one text row is the user tree's file.
    case stString:
      return gekFileName;
    default:
      return gekNone;
  }
}

// Writes a closing editor's value into the model, telling the kind of value by the editor's class.
// The refresh is queued, because rebuilding the rows here would pull the editor away while the
// delegate still uses it.
void ApplyPrefEdit(TAnalysisPrefDlg& dlg, QWidget* editor, TAnalysisSetting& setting) {
  TAnalysisSetting* s = &setting;
  TAnalysisPrefModel& model = dlg.Core().Layout();
  // The queued work carries this copy of the name and not the setting's pointer, which a rebuild
  // of the rows may leave dangling.
  const std::string name = s->Name();
  if (auto* e = qobject_cast<QSpinBox*>(editor)) {
    model.OnIntegerEdited(name, e->value());
  } else if (auto* e = qobject_cast<QDoubleSpinBox*>(editor)) {
    model.OnFloatEdited(name, e->value());
  } else if (auto* e = qobject_cast<QComboBox*>(editor)) {
    // An index of -1 means that nothing is selected, so the setting stays as it was.
    if (e->currentIndex() < 0) return;
    // The layout may rebuild its rows: let the editor go first.
    const int chosen = e->currentIndex();
    // With the dialog as the timer's context, the call is dropped if the dialog is destroyed
    // first.
    QTimer::singleShot(0, &dlg, [dlg = &dlg, name, chosen] {
      dlg->Core().Layout().OnPickListChosen(name, chosen);
      dlg->RefreshRows();
    });
    // The queued call refreshes the rows itself, after the choice is applied; the refresh at the
    // end would come too early.
    return;
  } else if (auto* e = dynamic_cast<TFileNameEdit*>(editor)) {
    const std::string file = e->Edit->text().toStdString();
    // A path to a file that does not exist is dropped and the row keeps its former value.
    if (!FileExists(file)) return;
    if (auto* text = dynamic_cast<TStringAnalysisSetting*>(s)) text->SetValue(file);
    // The file is kept in several places: the row's value, the remembered value that belongs to
    // its name, and the tree pack and edit text of the model. They have to change together.
    if (!s->FIsReadOnly) model.SetRememberedValue(name, file);
    model.TreePack.TreeFile = file;
    model.TreeFileEditText = file;
  }
  QTimer::singleShot(0, &dlg, [dlg = &dlg] { dlg->RefreshRows(); });
}

// Connects the shared grid delegate to this dialog through callbacks. They hold dlg and rows by
// reference, so both must live as long as the delegate can be called.
TOptionGridDelegate* NewPrefGridDelegate(TAnalysisPrefDlg& dlg, TPrefGridModel& rows) {
  TOptionGridDelegate::THooks hooks;
  hooks.Setting = [&rows](const QModelIndex& index) { return rows.SettingAt(index.row()); };
  hooks.Editor = [&rows](const QModelIndex& index) { return PrefEditorKind(rows.SettingAt(index.row())); };
  hooks.Paint = [&dlg, &rows](QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) {
    PaintPrefCell(p, option, index, dlg, rows);
  };
  // Returns true only when the edit has received a new, existing file; a cancelled or failed
  // choice leaves its text alone.
  hooks.BrowseFile = [](TFileNameEdit& e, TAnalysisSetting&) {
    const QString file = QFileDialog::getOpenFileName(&e, QStringLiteral("Open tree file"), e.Edit->text(),
                                                      QString::fromStdString(NewickFileFilter()));
    if (file.isEmpty()) return false;
    if (!FileExists(file.toStdString())) {
      UI().ShowMessage("The specified tree file was not found");
      return false;
    }
    e.Edit->setText(file);
    return true;
  };
  hooks.FileText = [](const TAnalysisSetting& s) {
    const std::string value = s.GetStringValue();
    // A value that names no existing file, such as a placeholder text, opens as an empty editor
    // and not as a path to correct.
    return FileExists(value) ? Q(value) : QString();
  };
  hooks.Apply = [&dlg](QWidget* editor, TAnalysisSetting& s) { ApplyPrefEdit(dlg, editor, s); };
  hooks.IntegerName = QStringLiteral("seIntegerSpinEdit");
  hooks.FloatName = QStringLiteral("seFloatSpinEdit");
  hooks.FileName = QStringLiteral("TreeFileNameEdit");
  return new TOptionGridDelegate(&dlg, std::move(hooks));
}

}  // namespace

namespace {

void LabelOkButtonForMode(QPushButton* button) {
  const bool saving = IsPrototyperMode();
  button->setText(saving ? QStringLiteral("&Save Settings") : QStringLiteral("&Ok"));
  button->setToolTip(saving ? QStringLiteral("Save the current settings to a .kao control file")
                            : QStringLiteral("Save the current settings and continue"));
}

}  // namespace

// ---- the dialog

class TAnalysisPrefDlg::TWindowCore : public TAnalysisPrefDlgCore {
 public:
  explicit TWindowCore(TAnalysisPrefDlg& dlg) : FDlg(dlg) {}
  // Runs the dialog and translates Qt's result into the core's own. Retry and ignore have result
  // codes of their own; every other code, Rejected included, counts as cancel.
  TPrefModalResult ShowModalOptions() override {
    // Has to come before exec, so that the window is labelled, filled and sized for the current
    // mode when it appears.
    FDlg.Activate();
    switch (FDlg.exec()) {
      case QDialog::Accepted:
        return pmrOk;
      case ResultRetry:
        return pmrRetry;
      case ResultIgnore:
        return pmrIgnore;
      default:
        return pmrCancel;
    }
  }

 private:
  TAnalysisPrefDlg& FDlg;
};

// The core receives a reference to a dialog that is still being built; its constructor only stores
// it. The grid model and the symbol edits below read the core, so it must exist before them.
TAnalysisPrefDlg::TAnalysisPrefDlg(QWidget* parent)
    : QDialog(parent), FCore(std::make_unique<TWindowCore>(*this)) {
  setObjectName(QStringLiteral("TAnalysisPrefDlg"));
  setWindowTitle(Q(VersionCaptionPrefix() + ": Analysis Preferences"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  FPages = new QTabWidget(this);
  FPages->setObjectName(QStringLiteral("OptionsPageControl"));
  layout->addWidget(FPages, 1);

  FSummaryTab = new QWidget(FPages);
  FSummaryTab->setObjectName(QStringLiteral("OptionsSummaryTab"));
  auto* summaryLayout = new QVBoxLayout(FSummaryTab);
  summaryLayout->setContentsMargins(0, 0, 0, 0);
  FGrid = new QTableView(FSummaryTab);
  FGrid->setObjectName(QStringLiteral("OptionsChosenGrid"));
  FGridModel = new TPrefGridModel(FCore->Layout(), this);
  FGrid->setModel(FGridModel);
  FGrid->setItemDelegate(NewPrefGridDelegate(*this, *FGridModel));
  FGrid->verticalHeader()->hide();
  FGrid->setShowGrid(false);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  // Moving to a cell already opens its editor, so the user can go through the options without
  // double-clicking.
  FGrid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
  FGrid->horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: #AAAAAA; color: black; border: 0px; }"));
  FGrid->setStyleSheet(QStringLiteral("QTableView { background-color: #F7F8F8; }"));
  FGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
  summaryLayout->addWidget(FGrid);
  FPages->addTab(FSummaryTab, QStringLiteral("Options Summary"));

  // Built without a tab: the sheet stays empty until ShowAppOptions puts a frame in it and swaps
  // it in.
  FAppOptionsSheet = new QWidget(FPages);
  FAppOptionsSheet->setObjectName(QStringLiteral("AppOptionsSheet"));
  new QVBoxLayout(FAppOptionsSheet);
  FAppOptionsSheet->layout()->setContentsMargins(0, 0, 0, 0);
  BuildDataSettingsPage();
  FPages->addTab(FDataSettingsPage, QStringLiteral("Gaps/Identical/Missing Data Treatment"));
  // Must follow addTab, because visibility is set through the page's tab index.
  ShowDataSettingsPageForMode();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  FHelpButton = new QPushButton(QStringLiteral("&Help"), this);
  FHelpButton->setToolTip(QStringLiteral("Open the help manual"));
  FCancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
  FCancelButton->setToolTip(QStringLiteral("Abort the current action"));
  FOkButton = new QPushButton(this);
  // The one dialog outlives switches between the modes: the button takes the mode of each showing.
  LabelOkButtonForMode(FOkButton);
  // The mode is asked at the click, so the connection made here stays right when the mode changes
  // between showings.
  connect(FOkButton, &QPushButton::clicked, this, [this] {
    if (IsPrototyperMode())
      SaveSettingsBtnClick();
    else
      OkBtnClick();
  });
  FOkButton->setDefault(true);
  connect(FCancelButton, &QPushButton::clicked, this, &TAnalysisPrefDlg::reject);
  connect(FHelpButton, &QPushButton::clicked, this, &TAnalysisPrefDlg::HelpBtnClick);
  auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(helpKey, &QShortcut::activated, this, &TAnalysisPrefDlg::HelpBtnClick);
  buttons->addWidget(FHelpButton);
  buttons->addWidget(FCancelButton);
  buttons->addWidget(FOkButton);
  layout->addLayout(buttons);

  // Gives the core a file dialog without making it depend on widgets. False means that the user
  // cancelled, and chosen is then empty.
  FCore->ChooseKaoFileName = [this](const std::string& proposed, std::string& chosen) {
    const QString file =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save analysis options"), Q(proposed),
                                     QStringLiteral("Kest Analysis Options (.kao) (*.kao)"));
    chosen = file.toStdString();
    return !file.isEmpty();
  };
  FCore->ShowDataSettingsPage = [this] {
    if (FPages->indexOf(FDataSettingsPage) >= 0) FPages->setCurrentWidget(FDataSettingsPage);
  };
  // Stands last, when the controls exist and both callbacks are set, so the core finds them ready.
  FCore->FormCreate();
}

TAnalysisPrefDlg::~TAnalysisPrefDlg() = default;

IAnalysisOptionsSource& TAnalysisPrefDlg::Source() {
  return *FCore;
}

TAnalysisPrefDlgCore& TAnalysisPrefDlg::Core() {
  return *FCore;
}

// Builds the page whose controls write straight into the core's public fields as the user types.
// There is no separate step that collects the values on OK.
void TAnalysisPrefDlg::BuildDataSettingsPage() {
  FDataSettingsPage = new QWidget(this);
  FDataSettingsPage->setObjectName(QStringLiteral("DataSettingsPage"));
  auto* form = new QFormLayout(FDataSettingsPage);
  FDataTypeLabel = new QLabel(QStringLiteral("Nucleotide (non-coding)"), FDataSettingsPage);
  FDataTypeLabel->setObjectName(QStringLiteral("DataTypeLabel"));
  form->addRow(QStringLiteral("Data Type:"), FDataTypeLabel);
  // The caller passes a field of the core, not a local, so the slot may keep the reference after
  // this method ends. The initial text is set before connecting and so does not write back.
  auto edit = [&](const char* name, const char* caption, std::string& target) {
    auto* e = new QLineEdit(Q(target), FDataSettingsPage);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(1);
    connect(e, &QLineEdit::textChanged, this, [&target](const QString& t) { target = t.toStdString(); });
    form->addRow(QString::fromLatin1(caption), e);
    return e;
  };
  FMissingEdit = edit("MissingSymbolEdit", "Missing Base", FCore->MissingSymbol);
  FIdenticalEdit = edit("IdenticalSymbolEdit", "Identical Base", FCore->IdenticalSymbol);
  FGapEdit = edit("GapSymbolEdit", "Gap Symbol", FCore->GapSymbol);
  auto* defaults = new QPushButton(QStringLiteral("Restore Defaults"), FDataSettingsPage);
  defaults->setObjectName(QStringLiteral("DataSettingsDefaultsBtn"));
  // Setting the texts emits textChanged, so the core's three symbols follow through the same slots
  // as typing.
  connect(defaults, &QPushButton::clicked, this, [this] {
    FGapEdit->setText(QStringLiteral("-"));
    FIdenticalEdit->setText(QStringLiteral("."));
    FMissingEdit->setText(QStringLiteral("?"));
  });
  form->addRow(QString(), defaults);
  auto* note = new QLabel(
      QStringLiteral(
          "Please note that if missing, identical, or gap symbol options are specified in the 'Format' "
          "command of a .kst file, those options will override the options specified here, which are "
          "saved in the Kest Analysis Options (.kao) file."),
      FDataSettingsPage);
  note->setWordWrap(true);
  form->addRow(note);
  FSitesCombo = new QComboBox(FDataSettingsPage);
  FSitesCombo->setObjectName(QStringLiteral("ProtoLabelledSitesCombo"));
  FSitesCombo->addItems(
      {QStringLiteral("All Sites"), QStringLiteral("Labelled Sites"), QStringLiteral("Unlabelled Sites")});
  form->addRow(QStringLiteral("Sites to Include"), FSitesCombo);
  FLabelsEdit = new QLineEdit(FDataSettingsPage);
  FLabelsEdit->setObjectName(QStringLiteral("ProtoLabelsToUseEdit"));
  FLabelsEdit->setEnabled(false);
  form->addRow(QStringLiteral("Labels to Include"), FLabelsEdit);
  // Connected after the items are added, so the automatic selection of the first one does not
  // overwrite the core's choice. The caption is stored and not the index; only index 1, the
  // labelled sites, uses the label list.
  connect(FSitesCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
    FCore->LabelledSitesChoice = FSitesCombo->itemText(i).toStdString();
    FLabelsEdit->setEnabled(i == 1);
  });
  connect(FLabelsEdit, &QLineEdit::textChanged, this,
          [this](const QString& t) { FCore->LabelsToUse = t.toStdString(); });
}

// Later tests override the noncoding default: nucleotide data becomes coding only when
// ContainsCodingNuc is also set. Distance data has no sequence symbols, so the three symbol edits
// are switched off for it.
void TAnalysisPrefDlg::ShowDataTypeSettings() {
  int code = kDataTypeNoncoding;
  if (FCore->DataKind == snProtein) code = kDataTypeAmino;
  if (FCore->DataKind == snDistance) code = kDataTypeDistance;
  if (FCore->DataKind == snNucleotide && FCore->ContainsCodingNuc) code = kDataTypeCoding;
  FDataTypeLabel->setText(Q(DataTypeToDisplayString(code)));
  const bool enabled = FCore->DataKind != snDistance;
  for (QWidget* w : {static_cast<QWidget*>(FMissingEdit), static_cast<QWidget*>(FIdenticalEdit),
                     static_cast<QWidget*>(FGapEdit)})
    w->setEnabled(enabled);
}

// Like the OK button, the page follows the mode of each showing.
void TAnalysisPrefDlg::ShowDataSettingsPageForMode() {
  // Hiding keeps the page in the tab widget, so it can be shown again without being inserted. Its
  // index is looked up each time because other tabs are swapped in and out.
  FPages->setTabVisible(FPages->indexOf(FDataSettingsPage), IsPrototyperMode());
}

// Prepares one showing in a fixed order: FormActivate brings the core up to date, the rows are
// rebuilt from it, and FitDialog measures the result last.
void TAnalysisPrefDlg::Activate() {
  LabelOkButtonForMode(FOkButton);
  ShowDataSettingsPageForMode();
  FCore->FormActivate();
  if (IsPrototyperMode()) ShowDataTypeSettings();
  RefreshRows();
  FitDialog();
}

// Rebuilds the grid from the model. The shown rows must be settled before the panels get their row
// numbers, and the grid must be reset before the panels are made, because a model reset makes the
// view discard its index widgets.
void TAnalysisPrefDlg::RefreshRows() {
  FCore->Layout().RefreshShownRows();
  FCore->Layout().PlaceEditorPanels();
  FGridModel->Reset();
  PlaceRowPanels();
  FGrid->viewport()->update();
}

// Null when the row was hidden at the last refresh. The widget is replaced by the next refresh, so
// callers should not keep it.
QWidget* TAnalysisPrefDlg::RowPanel(TRowPanelKind kind) const {
  return FPanels[kind];
}

// Creates the controls for one row, filled from the model, with slots that write back to it.
// Values are set before the signals are connected, so building a panel changes nothing in the
// model. The result has no parent; the grid takes ownership in PlaceRowPanels.
QWidget* TAnalysisPrefDlg::MakeRowPanel(TRowPanelKind kind) {
  TAnalysisPrefModel& model = FCore->Layout();
  auto* panel = new QWidget;
  // An index widget lies over the painted cell, whose text would otherwise show through.
  panel->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(4, 0, 4, 0);
  switch (kind) {
    case rpCodonPositions: {
      panel->setObjectName(QStringLiteral("SelectCodonPosPanel"));
      const char* captions[4] = {"1st", "2nd", "3rd", "Noncoding Sites"};
      const char* names[4] = {"Pos1ChkBx", "Pos2ChkBx", "Pos3ChkBx", "NoncodingChkBx"};
      for (int i = 0; i < 4; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(captions[i]), panel);
        box->setObjectName(QString::fromLatin1(names[i]));
        box->setChecked(model.CodonPositions[i]);
        // The clicked signal comes only from the user, so putting the check back with setChecked
        // does not call this slot again.
        connect(box, &QCheckBox::clicked, this, [this, box, i](bool checked) {
          // Without coding data any combination is stored as it is. With coding data the model
          // decides, and when it refuses, the box is checked again.
          if (!FCore->Layout().IsCodingData) {
            FCore->Layout().CodonPositions[i] = checked;
            return;
          }
          if (!FCore->Layout().OnCodonPositionClicked(i, checked)) box->setChecked(true);
        });
        row->addWidget(box);
      }
      break;
    }
    case rpLabels: {
      panel->setObjectName(QStringLiteral("SelectLabelsPanel"));
      for (size_t i = 0; i < model.LabelChecks.size(); ++i) {
        auto* box = new QCheckBox(QString(QChar(model.LabelChecks[i].Label)), panel);
        box->setChecked(model.LabelChecks[i].Checked);
        box->setEnabled(model.Panels[rpLabels].Enabled);
        // The slot knows its label by position, so the panel has to be rebuilt whenever
        // LabelChecks changes its order or size.
        connect(box, &QCheckBox::clicked, this, [this, box, i](bool checked) {
          if (!FCore->Layout().OnLabelCheckClicked(static_cast<int>(i), checked)) box->setChecked(true);
        });
        row->addWidget(box);
      }
      break;
    }
    case rpMaxExecutionTime: {
      panel->setObjectName(QStringLiteral("MaxExecutionTimePanel"));
      auto* box = new QCheckBox(QStringLiteral("Give up after"), panel);
      box->setObjectName(QStringLiteral("MaxRuntimeCheckbox"));
      box->setChecked(model.GiveUpAfter);
      auto* hours = new QDoubleSpinBox(panel);
      hours->setObjectName(QStringLiteral("MaxExecutionTimeEdit"));
      hours->setToolTip(QStringLiteral("Stop execution after this many hours"));
      hours->setRange(0, 1e6);
      hours->setValue(model.MaxExecutionHours);
      hours->setEnabled(model.GiveUpAfter);
      // The hours are editable only while the limit is on; switching it off keeps the number for
      // later.
      connect(box, &QCheckBox::toggled, this, [this, hours](bool on) {
        FCore->Layout().OnMaxRuntimeChecked(on);
        hours->setEnabled(on);
      });
      connect(hours, &QDoubleSpinBox::valueChanged, this,
              [this](double v) { FCore->Layout().MaxExecutionHours = v; });
      // A narrow column squeezes the hours field, not the check box's caption.
      box->setMinimumWidth(box->sizeHint().width());
      row->addWidget(box);
      row->addWidget(hours);
      row->addWidget(new QLabel(QStringLiteral("hours"), panel));
      break;
    }
    case rpTransposeData: {
      panel->setObjectName(QStringLiteral("TransposeDataPanel"));
      auto* box = new QCheckBox(QStringLiteral("Transpose Data"), panel);
      box->setObjectName(QStringLiteral("TransposeDataCheckbx"));
      box->setChecked(model.TransposeData);
      connect(box, &QCheckBox::toggled, this, [this](bool on) { FCore->Layout().TransposeData = on; });
      row->addWidget(box);
      break;
    }
    case rpNumSamples:
    case rpNumReplicates:
    case rpPercentSites: {
      const char* names[3][3] = {{"NumSamplesPanel", "NumSamplesCBox", "NumSamplesSE"},
                                 {"NumReplicatesPanel", "NumReplicatesCBox", "NumReplicatesSE"},
                                 {"PercentSitesPanel", "PercentSitesCBox", "PercentSitesSE"}};
      // Relies on the three kinds being consecutive and in the order of the table: for
      // rpPercentSites k is 2, which selects the PercentSites names.
      const int k = kind - rpNumSamples;
      // Refers to a member of the model, so the value slot below can go on using it after this
      // method returns.
      TSubsampleChoice& choice = kind == rpNumSamples      ? model.NumSamples
                                 : kind == rpNumReplicates ? model.NumReplicates
                                                           : model.PercentSites;
      panel->setObjectName(QString::fromLatin1(names[k][0]));
      auto* combo = new QComboBox(panel);
      combo->setObjectName(QString::fromLatin1(names[k][1]));
      combo->addItems({QStringLiteral("Adaptive"), QStringLiteral("User-defined")});
      combo->setCurrentIndex(choice.ChoiceIndex);
      auto* spin = new QDoubleSpinBox(panel);
      spin->setObjectName(QString::fromLatin1(names[k][2]));
      // Counts are whole numbers from 1 to 1e9, percentages run from 0.1 to 100 with two decimals.
      // The decimals come first because the spin box rounds its range and value to them.
      spin->setDecimals(kind == rpPercentSites ? 2 : 0);
      spin->setRange(kind == rpPercentSites ? 0.1 : 1, kind == rpPercentSites ? 100 : 1e9);
      spin->setValue(choice.Value);
      spin->setEnabled(choice.ChoiceIndex == 1);
      // Index 1 is the user-defined choice, the only one that opens the number field.
      connect(combo, &QComboBox::activated, this, [this, kind, spin](int index) {
        spin->setEnabled(index == 1);
        FCore->Layout().OnSubsampleChoiceChanged(kind, index);
        // The refresh replaces the panel that holds this combo box, so it waits until the combo's
        // signal has returned.
        QTimer::singleShot(0, this, &TAnalysisPrefDlg::RefreshRows);
      });
      connect(spin, &QDoubleSpinBox::valueChanged, this, [&choice](double v) { choice.Value = v; });
      row->addWidget(combo);
      row->addWidget(spin, 1);
      break;
    }
  }
  row->addStretch(1);
  return panel;
}

// Makes new panels for the visible rows. The old pointers are only cleared and not deleted, since
// the view owns the widgets it was given.
void TAnalysisPrefDlg::PlaceRowPanels() {
  const TAnalysisPrefModel& model = FCore->Layout();
  for (int k = 0; k < RowPanelCount; ++k) {
    FPanels[k] = nullptr;
    const TRowPanel& panel = model.Panels[k];
    if (!panel.Visible || panel.ShownRow < 0) continue;
    FPanels[k] = MakeRowPanel(static_cast<TRowPanelKind>(k));
    FGrid->setIndexWidget(FGridModel->index(panel.ShownRow, 1), FPanels[k]);
  }
}

// Sets the widths that fit the texts. It walks all settings and not just the shown ones, so the
// columns need not change when an option makes further rows appear.
void TAnalysisPrefDlg::AutoSizeColumns() {
  // A stretched section ignores setColumnWidth, so the value column is released here; FitColumns
  // stretches it again.
  FGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
  QFont bold = font();
  bold.setBold(true);
  const QFontMetrics boldMetrics(bold), plain(font());
  int names = boldMetrics.horizontalAdvance(QStringLiteral("Option"));
  int values = plain.horizontalAdvance(QStringLiteral("Setting"));
  for (const auto& s : FCore->Layout().FAllSettings) {
    names = std::max(names, boldMetrics.horizontalAdvance(Q(s->GetIndentedDisplayName() + "    ")));
    // The two tree rows are not measured, so a long file path cannot widen the dialog.
    if (s->Name() != UserTreeFileCaption && s->Name() != TreeToUseCaption)
      values = std::max(values, plain.horizontalAdvance(Q("  " + s->GetStringValue())));
  }
  // The rows drawn by controls of their own (codon positions, the run-time limit) keep them whole.
  for (QWidget* panel : FPanels)
    if (panel) values = std::max(values, panel->sizeHint().width() + 10);
  // The margin leaves room for padding and the indent arrow: a widest name of 120 pixels gives
  // 170, while one of 40 gives 90 and is raised to 100.
  FGrid->setColumnWidth(0, std::max(100, names + 16 + 24 + 10));
  FGrid->setColumnWidth(1, std::max(200, values + 10));
  FGrid->setColumnWidth(2, 4);
}

void TAnalysisPrefDlg::FitColumns() {
  // The value column takes what the grid has left, at least 50 pixels; the header keeps it so on resizes.
  FGrid->horizontalHeader()->setMinimumSectionSize(4);
  FGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  FGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
  // With a name column of 170 pixels and the strip of 4, the grid cannot become narrower than 224.
  FGrid->setMinimumWidth(FGrid->columnWidth(0) + 50 + FGrid->columnWidth(2));
}

// Sizes the window to show every row plus the header, and keeps it on the screen. With 20 shown
// settings and rows of 26 pixels the grid part is 21 * 26 = 546; tabs, button and 40 pixels of
// margin are added.
void TAnalysisPrefDlg::FitDialog() {
  AutoSizeColumns();
  const int rowHeight = FGrid->verticalHeader()->defaultSectionSize();
  const int rows = static_cast<int>(FCore->Layout().FShownSettings.size()) + 1;
  int height = rowHeight * rows + FPages->tabBar()->sizeHint().height() + FOkButton->sizeHint().height() + 40;
  int width = FGrid->columnWidth(0) + FGrid->columnWidth(1) + FGrid->columnWidth(2) + 30;
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    // Leaves 60 pixels for the window frame: on an available height of 768 the dialog gets at most
    // 708, and the grid scrolls.
    if (height > area.height() - 60) height = area.height() - 60;
    width = std::min(width, area.width());
  }
  resize(width, height);
  // Called directly, since resizing to the present size sends no resize event and the value column
  // would stay unstretched.
  FitColumns();
}

void TAnalysisPrefDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitColumns();
}

void TAnalysisPrefDlg::OkBtnClick() {
  // An open editor writes its value first.
  FGrid->setFocus();
  // When the core refuses, the dialog stays open with its values.
  if (FCore->OkBtnClick()) accept();
}

void TAnalysisPrefDlg::SaveSettingsBtnClick() {
  // Taking the focus closes an open editor, so its value is in the model before the core saves.
  FGrid->setFocus();
  // Translates the core's answer into a way of closing; ResultRetry and ResultIgnore come back
  // from exec in ShowModalOptions.
  switch (FCore->SaveSettingsBtnClick()) {
    case ssaRetry:
      done(ResultRetry);
      break;
    case ssaCancel:
      reject();
      break;
    case ssaIgnore:
      done(ResultIgnore);
      break;
    case ssaOk:
      accept();
      break;
    case ssaQueueSave:
      // The save starts after the click has been handled. Success closes with Rejected, so the
      // caller sees a cancel and starts nothing, but CancelBtnClick is not run because reject() is
      // bypassed. A failed save leaves the dialog open.
      QTimer::singleShot(0, this, [this] {
        if (FCore->SaveAnalysisOptionsFile()) done(QDialog::Rejected);
      });
      break;
    case ssaFailed:
      break;
  }
}

// Also reached by the Escape key and the window's close button. QDialog::reject goes on to done(),
// so the core hears of the cancel first and of the closing second.
void TAnalysisPrefDlg::reject() {
  FCore->CancelBtnClick();
  QDialog::reject();
}

// Accept, reject and the special results all end here, which makes it the one place for FormClose.
// By then the dialog is hidden and its result is set.
void TAnalysisPrefDlg::done(int result) {
  QDialog::done(result);
  FCore->FormClose();
}

void TAnalysisPrefDlg::HelpBtnClick() {
  if (FAppFrame && FPages->currentWidget() == FAppOptionsSheet && !FAppFrame->Model().HelpAddress.empty()) {
    // The tool's documentation lives on the web; the program's browser window takes it once there is one.
    QDesktopServices::openUrl(QUrl(Q(FAppFrame->Model().HelpAddress)));
    return;
  }
  // A context without a topic yields blank text, and then no page is opened.
  const std::string topic = HelpTopicForContext(FCore->Layout().HelpContext());
  if (!Trim(topic).empty()) ShowHelpPage(topic);
}

// Replaces the summary tab with a tool's options frame and takes ownership of the frame. Pass a
// new frame each time: HideAppOptions deletes the one shown before.
void TAnalysisPrefDlg::ShowAppOptions(TOptionsGridFrame* frame, const QString& caption) {
  HideAppOptions();
  FAppFrame = frame;
  frame->setParent(FAppOptionsSheet);
  FAppOptionsSheet->layout()->addWidget(frame);
  // Removing a tab does not delete its page, so FSummaryTab can be inserted again later.
  FPages->removeTab(FPages->indexOf(FSummaryTab));
  FPages->insertTab(0, FAppOptionsSheet, caption);
  FPages->setCurrentWidget(FAppOptionsSheet);
  FCore->AppOptionsShowing = true;
  // Holds the bare frame pointer, so it must be cleared before the frame is deleted.
  FCore->AppOptionsValidator = [frame](std::string& message) {
    return frame->Model().ValidateSettings(message);
  };
  frame->AutoSizeColumns();
  const int rows = frame->Model().RowCount() + 2;
  // The window may grow in width but does not shrink; the height follows the frame's row count
  // plus two.
  resize(
      std::max(width(), frame->TotalColumnWidth() + 30),
      frame->RowHeight() * rows + FPages->tabBar()->sizeHint().height() + FOkButton->sizeHint().height() + 8);
  frame->show();
}

// Brings the summary tab back and does nothing when no frame is shown, so it can be called at any
// time. The core's flag and validator are reset before the frame they depend on is deleted.
void TAnalysisPrefDlg::HideAppOptions() {
  if (!FAppFrame) return;
  FPages->removeTab(FPages->indexOf(FAppOptionsSheet));
  FPages->insertTab(0, FSummaryTab, QStringLiteral("Options Summary"));
  FPages->setCurrentWidget(FSummaryTab);
  FCore->AppOptionsShowing = false;
  FCore->AppOptionsValidator = nullptr;
  delete FAppFrame;
  FAppFrame = nullptr;
}

// Registers a factory, so the dialog is built only when the shared window is asked for.
void RegisterAnalysisPrefDlg(QWidget* mainForm) {
  RegisterSharedWindowFactory("TAnalysisPrefDlg", [mainForm] {
    auto* dlg = new TAnalysisPrefDlg(mainForm);
    dlg->Core().Layout().SetRunningAnalyses(&ProgramRunningAnalyses());
    SetSharedAnalysisOptions(&dlg->Source());
    // The shared options point into this dialog's core, so they are cleared when the dialog goes
    // away.
    QObject::connect(dlg, &QObject::destroyed, [] { SetSharedAnalysisOptions(nullptr); });
  });
}

}  // namespace kest
