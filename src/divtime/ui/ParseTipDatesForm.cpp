/*
 * Lets the user say how dates are written inside taxon names, runs a finder over the labels with
 * those choices, and lists the date and height found for each taxon. Changes to the controls pass
 * through Guarded into UpdateTipDates, which copies the widget values into the finder, searches,
 * and has FillGrid redraw the table from Results and FMaxDecimalYear. The Updating flag is shared
 * by the handlers and the search so that one does not start inside the other. The finder and the
 * labels have to be set before the dialog is shown, because showing it runs the first search. Some
 * of the choices are kept in a session ini file between uses.
 */
#include "divtime/ui/ParseTipDatesForm.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/DlgToolbar.h"
#include "treeexplorer/CalibrationEditorRules.h"

namespace kest {

namespace {

constexpr const char* kSessionIni = "Private/Ini/KestSessionFile.ini";
constexpr const char* kSection = "TParseTipDatesForm";

}  // namespace

TParseTipDatesForm::TParseTipDatesForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TParseTipDatesForm"));
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Parse Tip Dates"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  auto* g1 = new QGroupBox(QStringLiteral("Dates are Formatted As"), this);
  g1->setObjectName(QStringLiteral("GroupBox1"));
  auto* f1 = new QFormLayout(g1);
  IsNumberBtn = new QRadioButton(QStringLiteral("Number"), g1);
  IsNumberBtn->setObjectName(QStringLiteral("IsNumberBtn"));
  IsNumberBtn->setChecked(true);
  DigitsEdit = new QSpinBox(g1);
  DigitsEdit->setObjectName(QStringLiteral("DigitsEdit"));
  DigitsEdit->setRange(2, 4);
  // With the range 2 to 4, a step of 2 makes the arrows jump straight between the two ends.
  DigitsEdit->setSingleStep(2);
  DigitsEdit->setValue(4);
  f1->addRow(IsNumberBtn);
  f1->addRow(QStringLiteral("Digits"), DigitsEdit);
  IsDateBtn = new QRadioButton(QStringLiteral("Calendar Date"), g1);
  IsDateBtn->setObjectName(QStringLiteral("IsDateBtn"));
  DateFormatEdit = new QLineEdit(QStringLiteral("yyyy-mm-dd"), g1);
  DateFormatEdit->setObjectName(QStringLiteral("DateFormatEdit"));
  DateFormatEdit->setToolTip(QStringLiteral("yyyy-mm-dd"));
  ApplyDateBtn = new QPushButton(QStringLiteral("Apply"), g1);
  ApplyDateBtn->setObjectName(QStringLiteral("ApplyDateBtn"));
  ApplyDateBtn->setEnabled(false);
  auto* dateRow = new QHBoxLayout();
  dateRow->addWidget(DateFormatEdit);
  dateRow->addWidget(ApplyDateBtn);
  f1->addRow(IsDateBtn);
  f1->addRow(dateRow);
  top->addWidget(g1);

  auto* g2 = new QGroupBox(QStringLiteral("Position in Taxa Names"), this);
  g2->setObjectName(QStringLiteral("GroupBox2"));
  auto* f2 = new QFormLayout(g2);
  PositionBtn = new QRadioButton(QStringLiteral("Locate Using Position"), g2);
  PositionBtn->setObjectName(QStringLiteral("PositionBtn"));
  PositionBtn->setChecked(true);
  PositionComboBox = new QComboBox(g2);
  PositionComboBox->setObjectName(QStringLiteral("PositionComboBox"));
  // The order of these entries matters: the index is handed to DatePositionFromIndex and is also
  // what the settings store, so inserting or moving an entry changes the meaning of both.
  PositionComboBox->addItems({"Beginning of Name", "End of Name", "First Number", "Second Number",
                              "Third Number", "Third Number From Last", "Second Number From Last",
                              "Last Number"});
  f2->addRow(PositionBtn);
  f2->addRow(QStringLiteral("Position"), PositionComboBox);
  DelimitedBtn = new QRadioButton(QStringLiteral("Locate Using Delimiter"), g2);
  DelimitedBtn->setObjectName(QStringLiteral("DelimitedBtn"));
  DelimiterEdit = new QLineEdit(g2);
  DelimiterEdit->setObjectName(QStringLiteral("DelimiterEdit"));
  ApplyDelimBtn = new QPushButton(QStringLiteral("Apply"), g2);
  ApplyDelimBtn->setObjectName(QStringLiteral("ApplyDelimBtn"));
  ApplyDelimBtn->setEnabled(false);
  auto* delimRow = new QHBoxLayout();
  delimRow->addWidget(DelimiterEdit);
  delimRow->addWidget(ApplyDelimBtn);
  f2->addRow(DelimitedBtn);
  f2->addRow(delimRow);
  top->addWidget(g2);
  layout->addLayout(top);

  TipDatesDrawGrid = new QTableWidget(0, 4, this);
  TipDatesDrawGrid->setObjectName(QStringLiteral("TipDatesDrawGrid"));
  TipDatesDrawGrid->setHorizontalHeaderLabels({"Taxon Label", "Sample Date", "Height", ""});
  TipDatesDrawGrid->verticalHeader()->hide();
  TipDatesDrawGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The unnamed fourth column takes up the spare width, so the three data columns stay as narrow
  // as their contents.
  TipDatesDrawGrid->horizontalHeader()->setStretchLastSection(true);
  QFont bold = TipDatesDrawGrid->horizontalHeader()->font();
  bold.setBold(true);
  TipDatesDrawGrid->horizontalHeader()->setFont(bold);
  layout->addWidget(TipDatesDrawGrid, 1);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  CancelAction = ToolBar1->addAction(QStringLiteral("Cancel"));
  CancelAction->setObjectName(QStringLiteral("CancelAction"));
  SetDlgImageIndex(CancelAction, kDlgImageCancel);
  SaveAction = ToolBar1->addAction(QStringLiteral("OK"));
  SaveAction->setObjectName(QStringLiteral("SaveAction"));
  SetDlgImageIndex(SaveAction, kDlgImageOk);
  auto* bar = new QHBoxLayout();
  bar->addStretch();
  bar->addWidget(ToolBar1);
  bar->addStretch();
  layout->addLayout(bar);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  layout->addWidget(StatusBar1);
  // Runs before the signals are connected, so loading the saved values into the widgets starts no
  // search.
  RestoreSettings();

  // Toggled also fires when the button goes off; that case is left to the calendar date handler
  // below.
  connect(IsNumberBtn, &QRadioButton::toggled, this, [this](bool on) {
    Guarded([&] {
      if (!on) return;
      UpdateTipDates();
      ApplyDateBtn->setEnabled(false);
    });
  });
  // Runs in both directions: switching on enables Apply if there is a format and searches at once,
  // while switching off only disables Apply.
  connect(IsDateBtn, &QRadioButton::toggled, this, [this] {
    Guarded([&] {
      ApplyDateButtonState();
      if (IsDateBtn->isChecked() && !Trim(DateFormatEdit->text().toStdString()).empty()) UpdateTipDates();
    });
  });
  connect(DigitsEdit, &QSpinBox::valueChanged, this, [this] {
    Guarded([&] {
      if (IsNumberBtn->isChecked()) UpdateTipDates();
    });
  });
  // Typing a format only updates the button. The search waits for Apply, since a half-typed format
  // would give meaningless results.
  const auto dateFormatChanged = [this] {
    Guarded([&] {
      if (IsDateBtn->isChecked()) ApplyDateButtonState();
    });
  };
  connect(DateFormatEdit, &QLineEdit::textChanged, this, dateFormatChanged);
  connect(DateFormatEdit, &QLineEdit::editingFinished, this, dateFormatChanged);
  connect(ApplyDateBtn, &QPushButton::clicked, this, [this] {
    Guarded([&] {
      std::string message;
      if (!IsDateBtn->isChecked()) return;
      if (!ValidateDateFormat(DateFormatEdit->text().toStdString(), message)) {
        UI().ShowMessage(message);
        return;
      }
      UpdateTipDates();
    });
  });
  for (QRadioButton* r : {PositionBtn, DelimitedBtn})
    connect(r, &QRadioButton::toggled, this, [this] {
      // The button state is refreshed first because the next test reads it: in delimiter mode an
      // enabled Apply means that there is a delimiter to search with.
      Guarded([&] {
        ApplyDelimButtonState();
        if (ApplyDelimBtn->isEnabled() || PositionBtn->isChecked()) UpdateTipDates();
      });
    });
  // The delimiter's Apply button follows its text even while a search runs.
  const auto delimiterChanged = [this] {
    // Guarded would skip this while Updating is set, so the flag is handled by hand. The former
    // value is put back rather than false, which keeps the guard of an outer handler or running
    // search in force.
    const bool was = Updating;
    Updating = true;
    if (DelimitedBtn->isChecked()) ApplyDelimButtonState();
    Updating = was;
  };
  connect(DelimiterEdit, &QLineEdit::textChanged, this, delimiterChanged);
  connect(DelimiterEdit, &QLineEdit::editingFinished, this, delimiterChanged);
  connect(ApplyDelimBtn, &QPushButton::clicked, this, [this] {
    Guarded([&] {
      if (DelimitedBtn->isChecked()) UpdateTipDates();
    });
  });
  connect(PositionComboBox, &QComboBox::currentIndexChanged, this, [this] {
    Guarded([&] {
      if (PositionBtn->isChecked()) UpdateTipDates();
    });
  });
  connect(SaveAction, &QAction::triggered, this, [this] { accept(); });
  connect(CancelAction, &QAction::triggered, this, [this] { reject(); });
}

TParseTipDatesForm::~TParseTipDatesForm() = default;

// Runs the body unless another handler or a search is already active, in which case the signal is
// dropped, not queued. The flag is cleared on an exception too; otherwise every later signal would
// be ignored.
template <class F>
void TParseTipDatesForm::Guarded(F body) {
  if (Updating) return;
  Updating = true;
  try {
    body();
  } catch (...) {
    Updating = false;
    throw;
  }
  Updating = false;
}

void TParseTipDatesForm::ApplyDateButtonState() {
  ApplyDateBtn->setEnabled(IsDateBtn->isChecked() && !DateFormatEdit->text().isEmpty());
}

void TParseTipDatesForm::ApplyDelimButtonState() {
  ApplyDelimBtn->setEnabled(DelimitedBtn->isChecked() && !DelimiterEdit->text().isEmpty());
}

// The form keeps the bare pointer and does not delete it, so the finder must outlive its use here.
// No search starts until UpdateTipDates is next called.
void TParseTipDatesForm::SetFinder(TTipDatesFinder* finder) {
  Finder = finder;
}

void TParseTipDatesForm::SetLabels(const TStringList* labels) {
  // Compares the pointers, not the contents: passing the same list again does nothing here, even
  // if its labels have changed.
  if (labels == Labels) return;
  Labels = labels;
  TipDatesDrawGrid->setRowCount(Labels ? Labels->Count() : 0);
  TipDatesDrawGrid->resizeColumnsToContents();
}

// Does nothing without a finder and labels, or when the chosen mode lacks its format or delimiter;
// the table and status text then keep the previous result. Otherwise all settings are sent to the
// finder before each search, so it never runs on a mix of old and new choices.
void TParseTipDatesForm::UpdateTipDates() {
  if (!Finder || !Labels) return;
  if (IsDateBtn->isChecked() && Trim(DateFormatEdit->text().toStdString()).empty()) return;
  if (DelimitedBtn->isChecked() && DelimiterEdit->text().isEmpty()) return;
  Finder->SetYearDigits(DigitsEdit->value());
  Finder->SetIsCalendarDate(IsDateBtn->isChecked());
  Finder->SetDateFormat(Trim(DateFormatEdit->text().toStdString()));
  Finder->SetUseDelimiter(DelimitedBtn->isChecked());
  Finder->SetDelimiter(DelimiterEdit->text().toStdString());
  Finder->SetDatePosition(DatePositionFromIndex(PositionComboBox->currentIndex()));
  Finder->SetSearchMode(kSettingsSearch);
  setEnabled(false);
  // The flag is already true when a guarded handler calls this and false when showEvent does, so
  // the old value is saved and restored.
  const bool wasUpdating = Updating;
  Updating = true;
  try {
    const bool all = Finder->FindTipDates(*Labels);
    Results = Finder->CopyTipDates();
    StatusBar1->showMessage(QString::fromStdString(
        all ? Format("Found %d tip dates", Finder->NumTipDatesFound())
            : Format("Failed to find all tip dates - %d dates out of %d labels were found",
                     Finder->NumTipDatesFound(), Labels->Count())));
    // The latest date found becomes the zero point for the heights. Labels without a date have a
    // null entry and are skipped; if none is found the value stays 0.
    FMaxDecimalYear = 0;
    for (const TTipDate* d : Results)
      if (d && d->DecimalYear() > FMaxDecimalYear) FMaxDecimalYear = d->DecimalYear();
  } catch (...) {
    // Input is enabled again and the table redrawn before the exception goes on, so a failed
    // search does not leave the dialog locked.
    Updating = wasUpdating;
    setEnabled(true);
    FillGrid();
    throw;
  }
  Updating = wasUpdating;
  setEnabled(true);
  FillGrid();
}

QString TParseTipDatesForm::StatusText() const {
  return StatusBar1->currentMessage();
}

void TParseTipDatesForm::FillGrid() {
  const int rows = Labels ? Labels->Count() : 0;
  TipDatesDrawGrid->setRowCount(rows);
  auto cell = [this](int r, int c, const std::string& text, bool right, bool red) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    item->setForeground(red ? Qt::red : Qt::black);
    // The table takes ownership of the item and deletes the one it replaces, so refilling does not
    // leak.
    TipDatesDrawGrid->setItem(r, c, item);
  };
  for (int r = 0; r < rows; ++r) {
    // Results can be shorter than the label list, for instance before a search has succeeded; such
    // rows count as not found and show a red question mark.
    const TTipDate* d = r < static_cast<int>(Results.size()) ? Results[static_cast<size_t>(r)] : nullptr;
    if (d) {
      cell(r, 0, d->Name, false, false);
      cell(r, 1, d->DateString() + "  ", true, false);
      // Height is the distance in years back from the latest date: with a maximum of 2020.5, a
      // sample at 2015.25 shows 5.2500 and the latest sample itself 0.0000.
      cell(r, 2, Format("%.4f  ", FMaxDecimalYear - d->DecimalYear()), true, false);
    } else {
      cell(r, 0, (*Labels)[r], false, false);
      cell(r, 1, "?  ", true, true);
      cell(r, 2, "?  ", true, true);
    }
  }
  TipDatesDrawGrid->resizeColumnsToContents();
}

// Searches each time the dialog is shown, so the table reflects the restored settings without any
// click.
void TParseTipDatesForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ApplyDlgButtonPictures(ToolBar1);
  UpdateTipDates();
}

// Both accept and reject end up here, so the settings and window size are saved on Cancel as well
// as on OK.
void TParseTipDatesForm::done(int result) {
  SaveSettings();
  QDialog::done(result);
}

// The radio buttons and the date format are not stored, so a new dialog starts with a number
// located by position. Without an ini entry the digits fall back to 4 and the position to the
// first entry.
void TParseTipDatesForm::RestoreSettings() {
  QSettings ini(QString::fromStdString(GetPrivateFilePath(kSessionIni)), QSettings::IniFormat);
  ini.beginGroup(QLatin1String(kSection));
  DelimiterEdit->setText(ini.value(QStringLiteral("DelimiterEdit.Text")).toString());
  DigitsEdit->setValue(ini.value(QStringLiteral("DigitsEdit.Value"), 4).toInt());
  PositionComboBox->setCurrentIndex(ini.value(QStringLiteral("PositionComboBox.ItemIndex"), 0).toInt());
  // Width and height are saved together, so finding one is enough; on first use the layout chooses
  // the size.
  if (ini.contains(QStringLiteral("Height")))
    resize(ini.value(QStringLiteral("Width")).toInt(), ini.value(QStringLiteral("Height")).toInt());
}

// Keys and group must match those read in RestoreSettings, or the values silently return to their
// defaults.
void TParseTipDatesForm::SaveSettings() {
  QSettings ini(QString::fromStdString(GetPrivateFilePath(kSessionIni)), QSettings::IniFormat);
  ini.beginGroup(QLatin1String(kSection));
  ini.setValue(QStringLiteral("DelimiterEdit.Text"), DelimiterEdit->text());
  ini.setValue(QStringLiteral("DigitsEdit.Value"), DigitsEdit->value());
  ini.setValue(QStringLiteral("PositionComboBox.ItemIndex"), PositionComboBox->currentIndex());
  ini.setValue(QStringLiteral("Height"), height());
  ini.setValue(QStringLiteral("Width"), width());
}

}  // namespace kest
