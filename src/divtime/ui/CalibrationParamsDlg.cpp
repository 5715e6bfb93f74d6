/*
 * Lets the user edit one calibration as a density, a single time or a fixed rate, with a live
 * density preview. SetCalibration clones the caller's calibration, selects the page for its
 * category and fills the fields. Edits redraw the preview from the current page, while taxon and
 * constraint type changes go straight to the clone. OK checks the taxa and the page's numbers,
 * completes the clone, assigns it back to the caller's object and stores the field texts for the
 * next session. Cancel leaves the caller's object alone.
 */
#include "divtime/ui/CalibrationParamsDlg.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/HelpFiles.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/DlgToolbar.h"
#include "divtime/ui/charts/DensityChart.h"

namespace kest {

namespace {

constexpr const char* kSessionIni = "Private/Ini/KestSessionFile.ini";
// $3641C7 as the form keeps it ($BBGGRR).
const QColor kBoundsColour(0xC7, 0x41, 0x36);

QString Text(double v) {
  // Two decimals, or scientific notation when a non-zero value would read as 0.
  std::string s = Format("%.2f", v);
  // 0.004 would print as 0.00 and so becomes 4.000e-03, while 0.006 prints as 0.01. Zero itself
  // stays 0.00.
  if (v != 0 && std::fabs(v) < 0.005) s = Format("%.3e", v);
  return QString::fromStdString(Trim(s));
}

// On empty or unreadable text the result is false and value keeps what the caller put there, which
// callers use to supply a default of 0.
bool ReadNumber(const QLineEdit* edit, double& value) {
  Extended v = 0;
  const std::string text = Trim(edit->text().toStdString());
  if (text.empty() || !TryStrToFloat(text, v)) return false;
  value = v;
  return true;
}

}  // namespace

// ---- Plot ----

TDensityPlot::TDensityPlot(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DistributionChart"));
  setMinimumHeight(180);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FView = CreateDensityChartView(this);
  layout->addWidget(FView);
}

// The arguments are moved into the members first, so the chart call has to use the members: area
// and bars no longer hold the points by then.
void TDensityPlot::SetSeries(std::vector<TFloatPoint> area, bool stepped, std::vector<TFloatPoint> bars) {
  FArea = std::move(area);
  FStepped = stepped;
  FBars = std::move(bars);
  SetDensityChartSeries(FView, FArea, FStepped, FBars);
}

void TDensityPlot::Clear() {
  FArea.clear();
  FBars.clear();
  ClearDensityChart(FView);
}

// ---- Dialog ----

TCalibrationParamsDlg::TCalibrationParamsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TCalibrationParamsDlg"));
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Calibration Parameters"));
  BuildControls();
  // Comes after BuildControls because it needs the edits to exist and replaces their built-in
  // defaults with remembered texts.
  RestoreSettings();
  setMinimumWidth(540);
}

TCalibrationParamsDlg::~TCalibrationParamsDlg() = default;

// Builds the widgets, then sets default texts, then connects the signals. The object names matter
// beyond lookup: the settings keys are formed from them.
void TCalibrationParamsDlg::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  MrcaLabel = new QLabel(QStringLiteral("Target Node is MRCA of :"), this);
  MrcaLabel->setObjectName(QStringLiteral("MrcaLabel"));
  layout->addWidget(MrcaLabel);
  auto* taxa = new QFormLayout();
  TaxonAComboBox = new QComboBox(this);
  TaxonAComboBox->setObjectName(QStringLiteral("TaxonAComboBox"));
  TaxonBComboBox = new QComboBox(this);
  TaxonBComboBox->setObjectName(QStringLiteral("TaxonBComboBox"));
  taxa->addRow(QStringLiteral("Taxon A"), TaxonAComboBox);
  taxa->addRow(QStringLiteral("Taxon B"), TaxonBComboBox);
  layout->addLayout(taxa);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  auto edit = [this](const char* name, const char* hint = nullptr) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    if (hint) e->setToolTip(QString::fromLatin1(hint));
    return e;
  };
  // Makes the bold coloured label under a page's fields. It starts empty and receives its interval
  // text from UpdatePreview.
  auto constraints = [this](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kBoundsColour);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
  };
  // Creates a page, stores it through the reference in the matching member and returns its form
  // layout. Later code compares the current widget with these members to learn which kind of
  // calibration is being edited.
  auto page = [this](QWidget*& tab, const char* name, const char* caption) {
    tab = new QWidget(PageControl1);
    tab->setObjectName(QString::fromLatin1(name));
    PageControl1->addTab(tab, QString::fromLatin1(caption));
    return new QFormLayout(tab);
  };

  QFormLayout* f = page(UniformDistTab, "UniformDistTab", "Uniform");
  UniformDistLbl = new QLabel(QStringLiteral("Uniform Distribution"), UniformDistTab);
  UniformDistLbl->setObjectName(QStringLiteral("UniformDistLbl"));
  f->addRow(UniformDistLbl);
  f->addRow(QStringLiteral("Min Time"), UniformDistMinTimeEdit = edit("UniformDistMinTimeEdit"));
  f->addRow(QStringLiteral("Max Time"), UniformDistMaxTimeEdit = edit("UniformDistMaxTimeEdit"));
  f->addRow(UniformDistConstraintsLabel = constraints("UniformDistConstraintsLabel"));

  f = page(ExponentialDistTab, "ExponentialDistTab", "Exponential");
  f->addRow(QStringLiteral("Offset"), ExpDistTimeEdit = edit("ExpDistTimeEdit"));
  f->addRow(QStringLiteral("Lambda"), ExpDistRateEdit = edit("ExpDistRateEdit"));
  f->addRow(ExponentialDistConstraintsLabel = constraints("ExponentialDistConstraintsLabel"));

  f = page(NormalDistTab, "NormalDistTab", "Normal");
  f->addRow(QStringLiteral("Mean"), NormalDistMeanEdit = edit("NormalDistMeanEdit"));
  f->addRow(QStringLiteral("Std Deviation"), NormalDistStdDevEdit = edit("NormalDistStdDevEdit"));
  f->addRow(NormalDistConstraintsLabel = constraints("NormalDistConstraintsLabel"));

  f = page(LogNormalDistTab, "LogNormalDistTab", "Log-normal");
  f->addRow(QStringLiteral("Offset"),
            LogNormalOffsetSpinEdit = edit("LogNormalOffsetSpinEdit", "Offset (time)"));
  f->addRow(QStringLiteral("Mean"),
            LogNormalMeanSpinEdit = edit("LogNormalMeanSpinEdit", "(log-scaled) Mean"));
  f->addRow(QStringLiteral("Std Deviation"),
            LogNormalStdDevSpinEdit = edit("LogNormalStdDevSpinEdit", "(log-scaled) Standard Deviation"));
  f->addRow(LognormalDistConstraintsLabel = constraints("LognormalDistConstraintsLabel"));

  f = page(SingleTimeTab, "SingleTimeTab", "Single Time");
  auto* radios = new QHBoxLayout();
  MinTimeRadioBtn = new QRadioButton(QStringLiteral("Min Time"), SingleTimeTab);
  MinTimeRadioBtn->setObjectName(QStringLiteral("MinTimeRadioBtn"));
  MaxTimeRadioBtn = new QRadioButton(QStringLiteral("Max Time"), SingleTimeTab);
  MaxTimeRadioBtn->setObjectName(QStringLiteral("MaxTimeRadioBtn"));
  FixedTimeRadioBtn = new QRadioButton(QStringLiteral("Fixed Time"), SingleTimeTab);
  FixedTimeRadioBtn->setObjectName(QStringLiteral("FixedTimeRadioBtn"));
  for (QRadioButton* r : {MinTimeRadioBtn, MaxTimeRadioBtn, FixedTimeRadioBtn}) radios->addWidget(r);
  f->addRow(QStringLiteral("Constraint Type:"), radios);
  f->addRow(QStringLiteral("Constraint Value:"), SingleTimeEdit = edit("SingleTimeEdit"));
  SingleTimeLabel = new QLabel(SingleTimeTab);
  SingleTimeLabel->setObjectName(QStringLiteral("SingleTimeLabel"));
  f->addRow(SingleTimeLabel);

  f = page(RateTab, "RateTab", "Fixed Rate");
  f->addRow(QStringLiteral("Fixed Evolutionary Rate"), FixedRateEdit = edit("FixedRateEdit"));
  FixedRateLabel = new QLabel(
      QStringLiteral(
          "Note: this option will set a single fixed evolutionary rate (strict molecular clock) to be "
          "used throughout the tree and all other calibration constraints will be ignored."),
      RateTab);
  FixedRateLabel->setWordWrap(true);
  f->addRow(FixedRateLabel);
  // The fixed rate page stays hidden unless SetCalibration receives a calibration of that
  // category.
  PageControl1->setTabVisible(PageControl1->indexOf(RateTab), false);
  layout->addWidget(PageControl1);

  DistributionChart = new TDensityPlot(this);
  layout->addWidget(DistributionChart, 1);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  HelpAction = ToolBar1->addAction(QStringLiteral("Help"));
  HelpAction->setObjectName(QStringLiteral("HelpAction"));
  HelpAction->setShortcut(QKeySequence(Qt::Key_F1));
  SetDlgImageIndex(HelpAction, kDlgImageHelp);
  CancelAction = ToolBar1->addAction(QStringLiteral("Cancel"));
  CancelAction->setObjectName(QStringLiteral("CancelAction"));
  SetDlgImageIndex(CancelAction, kDlgImageCancel);
  OkAction = ToolBar1->addAction(QStringLiteral("OK"));
  OkAction->setObjectName(QStringLiteral("OkAction"));
  SetDlgImageIndex(OkAction, kDlgImageOk);
  auto* bar = new QHBoxLayout();
  bar->addStretch();
  bar->addWidget(ToolBar1);
  bar->addStretch();
  layout->addLayout(bar);

  // Set before the connections below, so these defaults do not trigger any handler. They remain
  // where neither the settings nor the calibration supplies a value.
  ExpDistTimeEdit->setText(QStringLiteral("1"));
  ExpDistRateEdit->setText(QStringLiteral("0.25"));
  NormalDistMeanEdit->setText(QStringLiteral("1"));
  NormalDistStdDevEdit->setText(QStringLiteral("0.25"));
  LogNormalOffsetSpinEdit->setText(QStringLiteral("0"));
  LogNormalMeanSpinEdit->setText(QStringLiteral("1"));
  LogNormalStdDevSpinEdit->setText(QStringLiteral("0.5"));
  UniformDistMinTimeEdit->setText(QStringLiteral("1"));
  UniformDistMaxTimeEdit->setText(QStringLiteral("1"));
  SingleTimeEdit->setText(QStringLiteral("1"));
  FixedRateEdit->setText(QStringLiteral("0.1"));

  connect(TaxonAComboBox, &QComboBox::currentIndexChanged, this, [this] { TaxonChanged(true); });
  connect(TaxonBComboBox, &QComboBox::currentIndexChanged, this, [this] { TaxonChanged(false); });
  for (QRadioButton* r : {MinTimeRadioBtn, MaxTimeRadioBtn, FixedTimeRadioBtn})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // A switch between radio buttons emits toggled twice, once for the button going off and once
      // for the one going on. Acting on the second alone avoids reading the group halfway through
      // the change.
      if (on) SingleTimeTypeChanged();
    });
  connect(SingleTimeEdit, &QLineEdit::textChanged, this, [this] {
    if (FWorkingCopy && FWorkingCopy->Category == ccMinMaxTime &&
        PageControl1->currentWidget() == SingleTimeTab)
      UI().ShowErrorMessage("not implemented");
  });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
    // Page changes made before the dialog is shown need no drawing, since showEvent draws the
    // preview itself.
    if (isVisible()) UpdatePreview();
  });
  connect(UniformDistMinTimeEdit, &QLineEdit::textChanged, this, [this] { UniformMinChanged(); });
  connect(UniformDistMaxTimeEdit, &QLineEdit::textChanged, this, [this] {
    // While UniformMinChanged copies the min into this field it does its own redraw afterwards, so
    // the one from here would be a duplicate.
    if (!FUpdating) UpdatePreview();
  });
  for (QLineEdit* e : {ExpDistTimeEdit, ExpDistRateEdit, NormalDistMeanEdit, NormalDistStdDevEdit,
                       LogNormalOffsetSpinEdit, LogNormalMeanSpinEdit, LogNormalStdDevSpinEdit})
    connect(e, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
  connect(OkAction, &QAction::triggered, this, [this] { OkBtnClick(); });
  connect(CancelAction, &QAction::triggered, this, [this] { reject(); });
  // An exception must not escape from a slot into Qt's event loop, so a failure to open the help
  // page ends in a message.
  connect(HelpAction, &QAction::triggered, this, [] {
    try {
      ShowHelpPageForContext(3093);
    } catch (const std::exception& e) {
      UI().ShowMessage(std::string("Application error: failed to initialize the help browser: ") + e.what());
    }
  });
}

void TCalibrationParamsDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ApplyDlgButtonPictures(ToolBar1);
  // Catches up with page changes that were ignored while the dialog was hidden.
  UpdatePreview();
}

// Maps a category to its page, caption and chart visibility. Two categories share the uniform
// page: ccUniformDist shows the chart, ccMinMaxTime has none and changes the caption. The three
// single-time categories share a page too and differ by radio button.
void TCalibrationParamsDlg::SetCategory(TCalibrationCategory category) {
  FCategory = category;
  QWidget* page = nullptr;
  bool chart = false;
  switch (category) {
    case ccNormalDist:
      page = NormalDistTab, chart = true;
      break;
    case ccExponentialDist:
      page = ExponentialDistTab, chart = true;
      break;
    case ccLogNormalDist:
      page = LogNormalDistTab, chart = true;
      break;
    case ccUniformDist:
      page = UniformDistTab, chart = true;
      UniformDistLbl->setText(QStringLiteral("Uniform Distribution"));
      break;
    case ccMinMaxTime:
      page = UniformDistTab;
      UniformDistLbl->setText(QStringLiteral("Min and Max Times"));
      break;
    case ccMinTime:
      page = SingleTimeTab;
      SingleTimeLabel->setText(QStringLiteral("Min Time"));
      break;
    case ccMaxTime:
      page = SingleTimeTab;
      SingleTimeLabel->setText(QStringLiteral("Max Time"));
      break;
    case ccFixedTime:
      page = SingleTimeTab;
      SingleTimeLabel->setText(QStringLiteral("Fixed Time"));
      break;
    case ccFixedRate:
      page = RateTab;
      break;
    default:
      // Thrown before any page is switched, so page is not null when the code below uses it.
      throw EKestError("invalid TCalibrationCategory");
  }
  PageControl1->setCurrentWidget(page);
  DistributionChart->setVisible(chart);
  // Checking a button runs SingleTimeTypeChanged through its toggled signal, which gives the
  // working copy this same category again.
  if (page == SingleTimeTab) {
    MinTimeRadioBtn->setChecked(category == ccMinTime);
    MaxTimeRadioBtn->setChecked(category == ccMaxTime);
    FixedTimeRadioBtn->setChecked(category == ccFixedTime);
  }
  // The page and the chart's visibility may both have changed, and with them the space the dialog
  // needs.
  adjustSize();
}

// Loads a calibration for editing. The dialog keeps a pointer to the caller's object for
// OkBtnClick to write to, so that object has to stay alive until the dialog is finished.
void TCalibrationParamsDlg::SetCalibration(TCalibrationTime& calibration, const TStringList& taxonNames) {
  FWorkingCopy = calibration.Clone();
  FCalibration = &calibration;
  // Clearing, filling and selecting in the boxes emit index changes. Without this flag
  // TaxonChanged would overwrite the clone's taxa with whatever item is current at that moment and
  // blank its names.
  FUpdating = true;
  for (QComboBox* box : {TaxonAComboBox, TaxonBComboBox}) {
    box->clear();
    for (int i = 0; i < taxonNames.Count(); ++i) box->addItem(QString::fromStdString(taxonNames[i]));
  }
  // A name absent from the list gives index -1, which leaves the box without a selection;
  // OkBtnClick then asks for a taxon.
  TaxonAComboBox->setCurrentIndex(TaxonAComboBox->findText(QString::fromStdString(FWorkingCopy->TaxonA)));
  TaxonBComboBox->setCurrentIndex(TaxonBComboBox->findText(QString::fromStdString(FWorkingCopy->TaxonB)));
  FUpdating = false;
  TCalibrationTime& c = *FWorkingCopy;
  if (c.Category == ccNone) throw EKestError("invalid calibration category");
  SetCategory(c.Category);
  switch (c.Category) {
    case ccMinTime:
      // A time of 0 or less is not shown, and the field keeps its default or remembered text.
      // OkBtnClick stores -1 for a bound that is not in use.
      if (c.GetMinTime() > 0) SingleTimeEdit->setText(Text(c.GetMinTime()));
      break;
    case ccMaxTime:
      if (c.GetMaxTime() > 0) SingleTimeEdit->setText(Text(c.GetMaxTime()));
      break;
    case ccFixedTime:
      if (c.GetMinTime() > 0) SingleTimeEdit->setText(Text(c.GetMinTime()));
      break;
    case ccMinMaxTime:
      // If the max still in the other field is lower than this min, UniformMinChanged raises it
      // for a moment. The next line then puts in the calibration's own max.
      UniformDistMinTimeEdit->setText(Text(c.GetMinTime()));
      UniformDistMaxTimeEdit->setText(Text(c.GetMaxTime()));
      break;
    case ccFixedRate:
      PageControl1->setTabVisible(PageControl1->indexOf(RateTab), true);
      break;
    default:
      // The remaining categories are the distributions, whose parameters live in the density
      // object. Without one the fields stay as they are.
      if (const TCalibrationDensity* d = c.GetDensity()) {
        switch (d->Kind) {
          case cdNormal:
            NormalDistMeanEdit->setText(Text(d->Mean));
            NormalDistStdDevEdit->setText(Text(d->StdDev));
            break;
          case cdLogNormal:
            LogNormalMeanSpinEdit->setText(Text(d->Mean));
            LogNormalStdDevSpinEdit->setText(Text(d->StdDev));
            LogNormalOffsetSpinEdit->setText(Text(d->Offset));
            break;
          case cdExponential:
            ExpDistRateEdit->setText(Text(d->Lambda));
            ExpDistTimeEdit->setText(Text(d->Offset));
            break;
          case cdUniform:
            UniformDistMinTimeEdit->setText(Text(d->UniformMin));
            UniformDistMaxTimeEdit->setText(Text(d->UniformMax));
            break;
          default:
            break;
        }
      }
  }
  // Needed even after the fields are filled, because setting a text equal to the present one emits
  // no change and so redraws nothing.
  UpdatePreview();
}

// Takes a new choice in either box into the working copy. It also puts the heading back to its
// normal wording and colour, which clears a red message left by OkBtnClick.
void TCalibrationParamsDlg::TaxonChanged(bool taxonA) {
  if (FUpdating) return;
  MrcaLabel->setText(QStringLiteral("Target node is MRCA of:"));
  MrcaLabel->setPalette(QPalette());
  if (!FWorkingCopy) return;
  const std::string name = (taxonA ? TaxonAComboBox : TaxonBComboBox)->currentText().toStdString();
  (taxonA ? FWorkingCopy->TaxonA : FWorkingCopy->TaxonB) = name;
  // The names are generated again from the new taxa.
  FWorkingCopy->SetCalibrationName("");
  // Names built from the former pair of taxa would otherwise stay attached to a different target
  // node.
  FWorkingCopy->SetNodeName("");
  FWorkingCopy->SetMrcaName("");
}

// Keeps the caption beside the field and the working copy's category in step with the checked
// button. The time itself is not read until OkBtnClick.
void TCalibrationParamsDlg::SingleTimeTypeChanged() {
  TCalibrationCategory c;
  if (FixedTimeRadioBtn->isChecked()) {
    SingleTimeLabel->setText(QStringLiteral("Fixed Time"));
    c = ccFixedTime;
  } else if (MinTimeRadioBtn->isChecked()) {
    SingleTimeLabel->setText(QStringLiteral("Min Time"));
    c = ccMinTime;
  } else if (MaxTimeRadioBtn->isChecked()) {
    SingleTimeLabel->setText(QStringLiteral("Max Time"));
    c = ccMaxTime;
  } else {
    throw EKestError("Application error: missing handler for radio button");
  }
  if (FWorkingCopy) FWorkingCopy->SetCategory(c);
}

// Keeps the range ordered while the min is typed by pulling the max up. With a max of 8, typing 12
// passes through 1, which changes nothing, and then 12, which makes the max 12. If either field is
// unreadable, neither is altered.
void TCalibrationParamsDlg::UniformMinChanged() {
  double lo = 0, hi = 0;
  if (ReadNumber(UniformDistMinTimeEdit, lo) && ReadNumber(UniformDistMaxTimeEdit, hi) && hi < lo) {
    // Stops the max field's handler from redrawing here, as the single redraw below covers both
    // fields.
    FUpdating = true;
    UniformDistMaxTimeEdit->setText(UniformDistMinTimeEdit->text());
    FUpdating = false;
  }
  UpdatePreview();
}

// Rebuilds the density from the current page, then derives the interval label, the curve and the
// marker bars from it. It runs on nearly each keystroke, so incomplete input has to pass without a
// message.
void TCalibrationParamsDlg::UpdatePreview() {
  FPreviewDensity.reset();
  // Emptied first, so that input which makes no density leaves a blank chart and not the curve of
  // the previous values.
  DistributionChart->Clear();
  QWidget* page = PageControl1->currentWidget();
  QLabel* label = nullptr;
  auto num = [](QLineEdit* e) {
    // Stays 0 when the text is not a number, so a cleared field is handed to the density as 0.
    double v = 0;
    ReadNumber(e, v);
    return v;
  };
  try {
    if (page == NormalDistTab) {
      FPreviewDensity = TCalibrationDensity::CreateNormal(num(NormalDistMeanEdit), num(NormalDistStdDevEdit));
      label = NormalDistConstraintsLabel;
    } else if (page == ExponentialDistTab) {
      FPreviewDensity = TCalibrationDensity::CreateExponential(num(ExpDistTimeEdit), num(ExpDistRateEdit));
      label = ExponentialDistConstraintsLabel;
    } else if (page == LogNormalDistTab) {
      FPreviewDensity = TCalibrationDensity::CreateLogNormal(
          num(LogNormalOffsetSpinEdit), num(LogNormalMeanSpinEdit), num(LogNormalStdDevSpinEdit));
      label = LognormalDistConstraintsLabel;
    } else if (page == UniformDistTab) {
      FPreviewDensity =
          TCalibrationDensity::CreateUniform(num(UniformDistMinTimeEdit), num(UniformDistMaxTimeEdit));
      label = UniformDistConstraintsLabel;
    }
  } catch (const std::exception&) {
    // Half-typed values draw nothing until they make a density.
    FPreviewDensity.reset();
  }
  // The page alone does not settle this, because the uniform page also serves ccMinMaxTime;
  // FCategory tells the two apart.
  DistributionChart->setVisible(page != SingleTimeTab && page != RateTab &&
                                !(page == UniformDistTab && FCategory == ccMinMaxTime));
  // The single time and fixed rate pages create no density and end here.
  if (!FPreviewDensity || !label) return;
  const TCalibrationDensity& d = *FPreviewDensity;
  // The doubled percent sign prints as one, giving text such as "95% CI: 1.20 - 3.45".
  label->setText(QString::fromStdString(Format("95%% CI: %.2f - %.2f", d.GetMinTime(), d.GetMaxTime())));
  std::vector<TFloatPoint> area;
  // A bell curve around a small mean reaches below zero, and negative times are left out of the
  // drawing. With mean 1 and deviation 1, the points left of 0 are dropped.
  const bool positiveOnly = d.Kind == cdNormal || d.Kind == cdLogNormal;
  try {
    for (const TFloatPoint& q : d.GetCurvePoints())
      if (!positiveOnly || q.X >= 0) area.push_back(q);
  } catch (const std::exception&) {
    // A failure partway would leave a truncated curve, so the points gathered so far are
    // discarded; the bars are still built.
    area.clear();
  }
  std::vector<TFloatPoint> bars;
  // Adds a vertical marker at an interval bound, or nothing when the bound is 0 or below. The
  // shift turns a time on the axis into a distance from the offset: with offset 2 and a bound at
  // 5, the bar stands at 5 with the density's height at 3.
  auto bar = [&](double at, double shift) {
    if (at > 0) bars.push_back({at, d.DensityAt(at - shift)});
  };
  // Normal and log-normal mark both bounds and exponential just the lower one. A uniform density
  // has no bars, and its area is drawn stepped instead.
  if (d.Kind == cdNormal) {
    bar(d.GetMinTime(), 0);
    bar(d.GetMaxTime(), 0);
  } else if (d.Kind == cdLogNormal) {
    bar(d.GetMinTime(), d.Offset);
    bar(d.GetMaxTime(), d.Offset);
  } else if (d.Kind == cdExponential) {
    bar(d.GetMinTime(), d.Offset);
  }
  DistributionChart->SetSeries(std::move(area), d.Kind == cdUniform, std::move(bars));
}

bool TCalibrationParamsDlg::CheckNumber(QLineEdit* edit, bool positive, const char* message, double& value) {
  if (ReadNumber(edit, value) && (!positive || value > 1e-6)) return true;
  UI().ShowMessage(message);
  edit->setFocus();
  edit->selectAll();
  return false;
}

// Each refused input returns with the dialog still open and the caller's calibration unchanged.
// The working copy can already carry the new category at that point, which does no lasting harm
// because the next attempt sets it again.
void TCalibrationParamsDlg::OkBtnClick() {
  if (!FWorkingCopy) return;
  QPalette red;
  red.setColor(QPalette::WindowText, Qt::red);
  // An index below 0 means that nothing is selected in that box.
  if (TaxonAComboBox->currentIndex() < 0 || TaxonBComboBox->currentIndex() < 0) {
    MrcaLabel->setText(QStringLiteral("Please specify 2 taxa whose MRCA is the target node:"));
    MrcaLabel->setPalette(red);
    return;
  }
  // One taxon alone defines no common ancestor node to calibrate.
  if (TaxonAComboBox->currentText() == TaxonBComboBox->currentText()) {
    MrcaLabel->setText(QStringLiteral("Taxon B cannot be the same as Taxon A"));
    MrcaLabel->setPalette(red);
    return;
  }
  // The open page decides the category, not the one the dialog started with, so the user can
  // change a normal calibration into an exponential one by switching tabs.
  QWidget* page = PageControl1->currentWidget();
  TCalibrationCategory category;
  if (page == UniformDistTab)
    category = ccUniformDist;
  else if (page == ExponentialDistTab)
    category = ccExponentialDist;
  else if (page == NormalDistTab)
    category = ccNormalDist;
  else if (page == LogNormalDistTab)
    category = ccLogNormalDist;
  else if (page == SingleTimeTab) {
    if (MinTimeRadioBtn->isChecked())
      category = ccMinTime;
    else if (MaxTimeRadioBtn->isChecked())
      category = ccMaxTime;
    else if (FixedTimeRadioBtn->isChecked())
      category = ccFixedTime;
    else
      throw EKestError("Application error: missing handler for radio button");
  } else {
    // The rate page is the one left after the tests above.
    category = ccFixedRate;
  }
  TCalibrationTime& c = *FWorkingCopy;
  // Set before the numbers are checked, so the branches below add their density or times to a copy
  // that already has its final category.
  c.SetCategory(category);
  FCategory = c.Category;
  // Scratch values for the branches: a and b take a branch's parameters in turn, and o takes the
  // offset where there is one.
  double a = 0, b = 0, o = 0;
  switch (category) {
    case ccNormalDist:
      if (!CheckNumber(NormalDistMeanEdit, false,
                       "Please provide a valid numeric value for the distribution mean", a))
        return;
      if (!CheckNumber(NormalDistStdDevEdit, true,
                       "Please provide a valid numeric value ( > 0) for the distribution standard deviation",
                       b))
        return;
      c.SetDensity(TCalibrationDensity::CreateNormal(a, b));
      break;
    case ccExponentialDist:
      if (!CheckNumber(ExpDistRateEdit, true,
                       "Please provide a valid numeric value ( > 0) for the rate parameter", a))
        return;
      if (!CheckNumber(ExpDistTimeEdit, true,
                       "Please provide a valid numeric value ( > 0) for the time parameter", o))
        return;
      // The rate was checked first and sits in a, but the offset is the first argument, so the
      // order here is the reverse of the checks.
      c.SetDensity(TCalibrationDensity::CreateExponential(o, a));
      break;
    case ccUniformDist:
      if (!CheckNumber(UniformDistMinTimeEdit, false,
                       "Please provide a valid numeric value for the distribution min time", a))
        return;
      if (!CheckNumber(UniformDistMaxTimeEdit, true,
                       "Please provide a valid numeric value ( > 0) for the distribution max time", b))
        return;
      // Equal bounds are accepted: 5 and 5 pass, 6 and 5 are refused with the max field selected.
      if (a > b) {
        UI().ShowMessage("The distribution min time cannot be greater than the distribution max time");
        UniformDistMaxTimeEdit->setFocus();
        UniformDistMaxTimeEdit->selectAll();
        return;
      }
      c.SetDensity(TCalibrationDensity::CreateUniform(a, b));
      break;
    case ccLogNormalDist:
      // A negative offset would be written out and refused when read back.
      if (!CheckNumber(LogNormalOffsetSpinEdit, false,
                       "Please provide a valid numeric value for the distribution offset(time)", o) ||
          (o < 0 &&
           (UI().ShowMessage("Please provide a valid numeric value for the distribution offset(time)"),
            LogNormalOffsetSpinEdit->setFocus(), LogNormalOffsetSpinEdit->selectAll(), true)))
        return;
      if (!CheckNumber(LogNormalMeanSpinEdit, false,
                       "Please provide a valid numeric value for the distribution mean", a))
        return;
      if (!CheckNumber(LogNormalStdDevSpinEdit, true,
                       "Please provide a valid numeric value ( > 0) for the distribution standard deviation",
                       b))
        return;
      c.SetDensity(TCalibrationDensity::CreateLogNormal(o, a, b));
      break;
    case ccMinTime:
      if (!CheckNumber(SingleTimeEdit, false, "Please provide a valid numeric value for the calibration time",
                       a))
        return;
      // A single time goes without a density, so one left from a distribution is replaced with
      // null before the bounds are set.
      c.SetDensity(nullptr);
      c.SetMinTime(a);
      // The bound that does not apply is -1, which fails the greater-than-zero tests used when a
      // calibration is loaded.
      c.SetMaxTime(-1);
      break;
    case ccMaxTime:
      if (!CheckNumber(SingleTimeEdit, false, "Please provide a valid numeric value for the calibration time",
                       a))
        return;
      c.SetDensity(nullptr);
      c.SetMinTime(-1);
      c.SetMaxTime(a);
      break;
    case ccFixedTime:
      if (!CheckNumber(SingleTimeEdit, false, "Please provide a valid numeric value for the calibration time",
                       a))
        return;
      c.SetDensity(nullptr);
      // A fixed time is an interval of zero width: entering 12 stores 12 as both bounds, and
      // SetCalibration reads it back from the min.
      c.SetMinTime(a);
      c.SetMaxTime(a);
      break;
    case ccFixedRate:
      if (!ReadNumber(FixedRateEdit, a) || a < -1e-12) {
        UI().ShowMessage("Fixed evolutionary rate must be greater than zero");
        return;
      }
      c.SetDensity(nullptr);
      // The rate has no field of its own here and is carried in the min time, so a reader must
      // look at the category before treating that number as a time.
      c.SetMinTime(a);
      break;
    default:
      throw EKestError("invalid calibration type");
  }
  // Taken from the boxes once more, so the copy holds what is on screen even if no change signal
  // came since loading.
  c.TaxonA = TaxonAComboBox->currentText().toStdString();
  c.TaxonB = TaxonBComboBox->currentText().toStdString();
  // The one place where the caller's object is modified, reached after all checks have passed.
  FCalibration->Assign(c);
  SaveSettings();
  accept();
}

// Fills the edits with the texts of the last accepted dialog. It runs in the constructor, so
// values that SetCalibration sets later take precedence. The working copy does not exist yet, and
// the redraws these changes cause work on the fields alone.
void TCalibrationParamsDlg::RestoreSettings() {
  QSettings ini(QString::fromStdString(GetPrivateFilePath(kSessionIni)), QSettings::IniFormat);
  ini.beginGroup(QStringLiteral("TCalibrationParamsDlg"));
  for (QLineEdit* e :
       {ExpDistRateEdit, ExpDistTimeEdit, FixedRateEdit, NormalDistMeanEdit, NormalDistStdDevEdit,
        SingleTimeEdit, UniformDistMaxTimeEdit, UniformDistMinTimeEdit}) {
    const QString v = ini.value(e->objectName() + QStringLiteral(".Value")).toString();
    // A missing key reads as an empty string, in which case the default from BuildControls stays.
    if (!v.isEmpty()) e->setText(v);
  }
}

// Stores the raw texts under keys such as "SingleTimeEdit.Value". Group, key form and field list
// have to match RestoreSettings, or a stored value is not found again. It is called on OK alone,
// so a cancelled dialog leaves the remembered texts as they were.
void TCalibrationParamsDlg::SaveSettings() {
  QSettings ini(QString::fromStdString(GetPrivateFilePath(kSessionIni)), QSettings::IniFormat);
  ini.beginGroup(QStringLiteral("TCalibrationParamsDlg"));
  for (QLineEdit* e : {ExpDistRateEdit, ExpDistTimeEdit, FixedRateEdit, NormalDistMeanEdit,
                       NormalDistStdDevEdit, SingleTimeEdit, UniformDistMaxTimeEdit, UniformDistMinTimeEdit})
    ini.setValue(e->objectName() + QStringLiteral(".Value"), e->text());
}

}  // namespace kest
