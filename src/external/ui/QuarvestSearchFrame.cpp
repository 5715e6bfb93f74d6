/*
 * Builds the panel that looks up a divergence time for one tree node and turns the answer into a
 * calibration, and the dialog that hosts it. Maps are kept in NodeMaps, indexed by node id, and
 * CurrentMap points at the one on show or is null. SetMap brings a map in, TimeSearchActionExecute
 * searches with it, and SearchDone stores the answer and refreshes the display.
 * ApplyCalibrationActionExecute then passes the map to OnUpdateMap, which the dialog forwards to
 * OnImport. Updating is true while code changes the radio buttons, so that their signals are not
 * taken for user clicks.
 */
#include "external/ui/QuarvestSearchFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/QtText.h"
#include "external/ui/QuarvestFlatButton.h"
#include "external/ui/QuarvestSearchDlg.h"
#include "results/ui/WriteOutputDlg.h"

namespace kest {

namespace {

// qcUniform and qcNone both end in the default, so the button has a caption even when no kind is
// chosen.
const char* CaptionOfKind(uint8_t kind) {
  switch (kind) {
    case qcMinTime:
      return "Calibrate Target Node (Min Time Only)";
    case qcMaxTime:
      return "Calibrate Target Node (Max Time Only)";
    case qcFixedTime:
      return "Calibrate Target Node (Fixed Time)";
    default:
      return "Calibrate Target Node (Uniform Distribution)";
  }
}

// The value is narrowed to float first, and then anything up to 1e-12 counts as zero. So -3, 0 and
// 1e-13 give true, and 0.1 gives false.
bool NotAboveZero(double v) {
  return static_cast<float>(v) <= 0.0f || std::fabs(static_cast<float>(v)) <= 1e-12;
}

QLabel* Bold(const char* text, QWidget* parent) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

}  // namespace

// Controls are created first and connected at the end. The widgets belong to the frame or to one
// of its panels, so Qt deletes them with it. ProgressBar and the three callbacks start empty and
// are filled in by the host, which is why their uses are guarded by a check.
TQuarvestSearchFrame::TQuarvestSearchFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("QuarvestSearchFrame"));
  TimeSearchAction = new QAction(QStringLiteral("&Time Search"), this);
  TimeSearchAction->setToolTip(QStringLiteral(
      "Search the Quarvest database for the estimated divergence time for the MRCA of the listed tip nodes"));
  ApplyCalibrationAction = new QAction(QStringLiteral("Calibrate Target Node (Uniform Distribution)"), this);
  ApplyCalibrationAction->setToolTip(
      QStringLiteral("Generate a calibration constraint for the selected node"));
  // CalibrateNodeBtn takes its first text from ApplyCaption, so this must come before the button
  // is built.
  ApplyCaption = ApplyCalibrationAction->text().toStdString();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Target node is MRCA of:"), this));
  MrcaSearchDrawGrid = new QTableWidget(0, 4, this);
  MrcaSearchDrawGrid->setObjectName(QStringLiteral("MrcaSearchDrawGrid"));
  MrcaSearchDrawGrid->setHorizontalHeaderLabels({QStringLiteral("Scientific Name"), QStringLiteral("Synonym"),
                                                 QStringLiteral("Taxonomic Rank"),
                                                 QStringLiteral("NCBI ID")});
  MrcaSearchDrawGrid->horizontalHeader()->setStretchLastSection(true);
  MrcaSearchDrawGrid->verticalHeader()->hide();
  MrcaSearchDrawGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MrcaSearchDrawGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  layout->addWidget(MrcaSearchDrawGrid, 1);

  auto* buttons = new QHBoxLayout();
  SearchButton = new TQuarvestFlatButton(QStringLiteral("Get Time Estimate"), this);
  SearchButton->setObjectName(QStringLiteral("SearchButton"));
  StudiesBtn = new TQuarvestFlatButton(QStringLiteral("no studies found"), this);
  StudiesBtn->setObjectName(QStringLiteral("StudiesBtn"));
  StudiesBtn->setEnabled(false);
  buttons->addWidget(SearchButton);
  buttons->addSpacing(10);
  buttons->addWidget(StudiesBtn);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  TimeSearchFeedbackLabel = new QLabel(this);
  TimeSearchFeedbackLabel->setObjectName(QStringLiteral("TimeSearchFeedbackLabel"));
  TimeSearchFeedbackLabel->setWordWrap(true);
  QPalette statusPal = TimeSearchFeedbackLabel->palette();
  statusPal.setColor(QPalette::WindowText, QuarvestStatusColor());
  TimeSearchFeedbackLabel->setPalette(statusPal);
  layout->addWidget(TimeSearchFeedbackLabel);

  auto* kinds = new QHBoxLayout();
  auto* panel3 = new QFrame(this);
  panel3->setFrameShape(QFrame::StyledPanel);
  auto* p3 = new QGridLayout(panel3);
  p3->addWidget(Bold("Calibrate Using CI Bounds", panel3), 0, 0, 1, 3);
  UniformDistRadioBtn = new QRadioButton(QStringLiteral("Uniform Distribution"), panel3);
  p3->addWidget(UniformDistRadioBtn, 1, 0, 1, 3);
  p3->addWidget(new QLabel(QStringLiteral("CI:"), panel3), 2, 0);
  ConfidenceIntervalEdit = new QLineEdit(panel3);
  ConfidenceIntervalEdit->setObjectName(QStringLiteral("ConfidenceIntervalEdit"));
  // The field only displays text. Applying uses the numbers held in CurrentMap, not what stands
  // here.
  ConfidenceIntervalEdit->setReadOnly(true);
  p3->addWidget(ConfidenceIntervalEdit, 2, 1);
  p3->addWidget(new QLabel(QStringLiteral("MYA"), panel3), 2, 2);
  kinds->addWidget(panel3, 1);
  kinds->addWidget(new QLabel(QStringLiteral("or"), this));
  auto* panel2 = new QFrame(this);
  panel2->setFrameShape(QFrame::StyledPanel);
  auto* p2 = new QGridLayout(panel2);
  p2->addWidget(Bold("Calibrate Using Median Time", panel2), 0, 0, 1, 3);
  MinTimeRadioBtn = new QRadioButton(QStringLiteral("Min Time"), panel2);
  MaxTimeRadioBtn = new QRadioButton(QStringLiteral("Max Time"), panel2);
  FixedTimeRadioBtn = new QRadioButton(QStringLiteral("Fixed Time"), panel2);
  auto* medianKinds = new QHBoxLayout();
  medianKinds->addWidget(MinTimeRadioBtn);
  medianKinds->addWidget(MaxTimeRadioBtn);
  medianKinds->addWidget(FixedTimeRadioBtn);
  p2->addLayout(medianKinds, 1, 0, 1, 3);
  p2->addWidget(new QLabel(QStringLiteral("Median Time:"), panel2), 2, 0);
  MedianTimeEdit = new QLineEdit(panel2);
  MedianTimeEdit->setObjectName(QStringLiteral("MedianTimeEdit"));
  MedianTimeEdit->setReadOnly(true);
  p2->addWidget(MedianTimeEdit, 2, 1);
  p2->addWidget(new QLabel(QStringLiteral("MYA"), panel2), 2, 2);
  kinds->addWidget(panel2, 1);
  layout->addLayout(kinds);

  auto* bottom = new QHBoxLayout();
  CloseBtn = new TQuarvestFlatButton(QStringLiteral("Close"), this);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  CloseBtn->Plain = true;
  CalibrateNodeBtn = new TQuarvestFlatButton(Q(ApplyCaption), this);
  CalibrateNodeBtn->setObjectName(QStringLiteral("CalibrateNodeBtn"));
  CalibrateNodeBtn->setToolTip(ApplyCalibrationAction->toolTip());
  bottom->addWidget(CloseBtn);
  bottom->addWidget(CalibrateNodeBtn, 1);
  layout->addLayout(bottom);
  StayOnTopCheckbox = new QCheckBox(QStringLiteral("Stay on top"), this);
  layout->addWidget(StayOnTopCheckbox);
  ProgressTimer = new QTimer(this);
  ProgressTimer->setInterval(100);

  // The four buttons sit in two panels, and Qt's own exclusivity works per parent, so it could not
  // keep one choice across both. It would also refuse to uncheck the last checked button, which
  // SetKind(qcNone) needs. CalibrationTypeRadioBtnChange keeps the choice single instead.
  for (QRadioButton* r : {UniformDistRadioBtn, MinTimeRadioBtn, MaxTimeRadioBtn, FixedTimeRadioBtn}) {
    r->setAutoExclusive(false);
    connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
      // A button going off is a side effect of another going on, so only the "on" signal is
      // handled.
      if (on) CalibrationTypeRadioBtnChange(r);
    });
  }
  connect(SearchButton, &QPushButton::clicked, this, [this] { TimeSearchActionExecute(); });
  connect(StudiesBtn, &QPushButton::clicked, this, [this] { StudiesBtnClick(); });
  // Exceptions must not travel out of a slot into Qt's event loop, so the errors thrown by the
  // apply step end here as a message. The button and the menu item share this handler.
  const auto apply = [this] {
    try {
      ApplyCalibrationActionExecute();
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(e.what());
    }
  };
  connect(CalibrateNodeBtn, &QPushButton::clicked, this, apply);
  // The grid's right-click applies the estimate as the button does, and only when the button could.
  PopupMenu1 = new QMenu(this);
  MenuItem1 = PopupMenu1->addAction(QStringLiteral("Apply Selected Name"));
  MenuItem1->setToolTip(QStringLiteral("Apply the Quarvest search results to the selected node"));
  connect(MenuItem1, &QAction::triggered, this, apply);
  MrcaSearchDrawGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(MrcaSearchDrawGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    MenuItem1->setEnabled(ApplyCalibrationAction->isEnabled());
    PopupMenu1->popup(MrcaSearchDrawGrid->viewport()->mapToGlobal(pos));
  });
  connect(CloseBtn, &QPushButton::clicked, this, [this] {
    if (OnClose) OnClose(*this);
  });
  connect(StayOnTopCheckbox, &QCheckBox::toggled, this, [this](bool on) {
    QWidget* form = window();
    // Changing a window flag hides the window in Qt. Its visibility is read beforehand, so that a
    // visible window comes back and a hidden one stays hidden.
    const bool shown = form->isVisible();
    form->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) form->show();
  });
  connect(ProgressTimer, &QTimer::timeout, this, [this] {
    // The bar shows activity, not real progress. With the dialog's maximum of 100 it runs 0, 10,
    // up to 90 and then back to 0, because (90 + 10) % 100 is 0. A host's bar needs a maximum
    // other than 0, as it is the divisor.
    if (ProgressBar) ProgressBar->setValue((ProgressBar->value() + 10) % ProgressBar->maximum());
  });
}

TQuarvestSearchFrame::~TQuarvestSearchFrame() = default;

void TQuarvestSearchFrame::SetStatus(const std::string& text) {
  TimeSearchFeedbackLabel->setText(Q(text));
}

// The caption lives in the string, the action and the button. Change it through here to keep the
// three equal.
void TQuarvestSearchFrame::SetApplyCaptionText(const std::string& caption) {
  ApplyCaption = caption;
  ApplyCalibrationAction->setText(Q(caption));
  CalibrateNodeBtn->setText(Q(caption));
  CalibrateNodeBtn->update();
}

void TQuarvestSearchFrame::StopProgress() {
  ProgressTimer->stop();
  if (ProgressBar) ProgressBar->setValue(0);
}

// Prepares the frame for a tree with the given number of nodes. It clears the display but does not
// touch CurrentMap, so a ShowNode, SetMap or ShowNoData call should follow to choose what is
// shown.
void TQuarvestSearchFrame::Reset(int nodeCount) {
  SetStatus("");
  MrcaSearchDrawGrid->setRowCount(0);
  // Only an empty store is sized, so maps already held survive another Reset. A negative count is
  // taken as 0, and SetMap and SearchDone enlarge the store when a higher id arrives.
  if (NodeMaps.empty()) NodeMaps.resize(static_cast<size_t>(std::max(0, nodeCount)));
  ApplyCaption = ApplyCalibrationAction->text().toStdString();
  if (ProgressBar) ProgressBar->setValue(0);
  Updating = false;
}

// Gives null both for an id outside the store and for a node that has no map yet, so callers need
// just one test. The frame keeps ownership of the map.
TQuarvestMap* TQuarvestSearchFrame::Slot(int nodeId) const {
  return nodeId >= 0 && nodeId < static_cast<int>(NodeMaps.size())
             ? NodeMaps[static_cast<size_t>(nodeId)].get()
             : nullptr;
}

// True as soon as a map is stored, even if its age is still 0 because no search has succeeded.
bool TQuarvestSearchFrame::HasMap(int nodeId) const {
  return Slot(nodeId) != nullptr;
}

// Rebuilds the table from CurrentMap, with one row per taxon. A null map gives an empty table.
void TQuarvestSearchFrame::SetGridRows() {
  const int n = CurrentMap ? CurrentMap->TaxaCount() : 0;
  // The rows must exist before setItem is called, since a table ignores items placed outside its
  // range.
  MrcaSearchDrawGrid->setRowCount(n);
  for (int r = 0; r < n; ++r) {
    const TQuarvestTaxonData* t = CurrentMap->GetTaxon(r);
    const QString cells[4] = {Q(t->ScientificName), Q(t->Synonym), Q(t->Rank), QString::number(t->NcbiId)};
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      // The table takes ownership of the item and deletes the one it replaces.
      MrcaSearchDrawGrid->setItem(r, c, item);
    }
  }
  MrcaSearchDrawGrid->resizeColumnsToContents();
}

// Switches everything that depends on an estimate, and also overwrites the status line. A caller
// with a message of its own must set it after this call, or it is lost. The search and studies
// buttons are not included, as their state follows other conditions.
void TQuarvestSearchFrame::EnableResults(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{MedianTimeEdit, ConfidenceIntervalEdit, CalibrateNodeBtn,
                                                    UniformDistRadioBtn, MinTimeRadioBtn, MaxTimeRadioBtn,
                                                    FixedTimeRadioBtn})
    w->setEnabled(on);
  ApplyCalibrationAction->setEnabled(on);
  SetStatus(on ? "The following time estimate was found:" : "");
  update();
}

// Rounds to one decimal for display only. A median of 91.26 with bounds 80 and 102.5 shows as
// "91.3" and "80.0 - 102.5", while the map keeps its full values.
void TQuarvestSearchFrame::ShowEstimate(const TQuarvestMap& m) {
  MedianTimeEdit->setText(Q(Format("%.1f", m.Age)));
  ConfidenceIntervalEdit->setText(Q(Format("%.1f - %.1f", m.CiLow, m.CiHigh)));
}

// Checks the one matching button and unchecks the others; qcNone leaves all four unchecked.
// Nothing is written to the map here, since the choice is stored only when it is applied.
void TQuarvestSearchFrame::SetKind(uint8_t kind) {
  // ShowNode and SearchDone call this with Updating already true. Restoring the old value, rather
  // than setting false, keeps their guard in force after the return.
  const bool was = Updating;
  Updating = true;
  UniformDistRadioBtn->setChecked(kind == qcUniform);
  MinTimeRadioBtn->setChecked(kind == qcMinTime);
  MaxTimeRadioBtn->setChecked(kind == qcMaxTime);
  FixedTimeRadioBtn->setChecked(kind == qcFixedTime);
  Updating = was;
  SetApplyCaptionText(CaptionOfKind(kind));
}

// Proposes a kind for a map without a stored choice. Bounds of 0 and 0 give no interval to
// calibrate with, so Min Time is chosen, which rests on the median. Bounds of 80 and 100 give
// Uniform, and so do 0 and 50, because both must be zero for the fallback.
void TQuarvestSearchFrame::Preselect(const TQuarvestMap& m) {
  SetKind(NotAboveZero(m.CiLow) && NotAboveZero(m.CiHigh) ? qcMinTime : qcUniform);
}

// Reads the choice from the buttons, so the result is qcNone while none is checked.
uint8_t TQuarvestSearchFrame::GetCalibrationType() const {
  if (UniformDistRadioBtn->isChecked()) return qcUniform;
  if (MinTimeRadioBtn->isChecked()) return qcMinTime;
  if (MaxTimeRadioBtn->isChecked()) return qcMaxTime;
  if (FixedTimeRadioBtn->isChecked()) return qcFixedTime;
  return qcNone;
}

void TQuarvestSearchFrame::UpdateStudiesButton() {
  const int n = CurrentMap ? CurrentMap->StudyCount() : 0;
  // Zero, one and many need different wording. The count is cast to double because the "n" format
  // of Pascal's Format, which groups the digits, takes a floating-point value.
  if (n == 0)
    StudiesBtn->setText(QStringLiteral("no studies found"));
  else if (n == 1)
    StudiesBtn->setText(QStringLiteral("Details for 1 study"));
  else
    StudiesBtn->setText(Q(Format("Details for %.0n studies", static_cast<double>(n))));
  StudiesBtn->setEnabled(n > 0);
}

// Puts the frame in the state of a node without a map. Searching is disabled too, because a search
// starts from CurrentMap, which is null from here on.
void TQuarvestSearchFrame::ShowNoData() {
  CurrentMap = nullptr;
  MrcaSearchDrawGrid->setRowCount(0);
  MedianTimeEdit->clear();
  ConfidenceIntervalEdit->clear();
  // This clears the status line, so the message has to be set afterwards.
  EnableResults(false);
  SetStatus("No data available for the selected node.");
  SearchButton->setEnabled(false);
  UpdateStudiesButton();
}

// Makes the node's map the current one and rebuilds the display from it. A node without a map is
// passed on to ShowNoData, after Updating has been released.
void TQuarvestSearchFrame::ShowNode(int nodeId) {
  Updating = true;
  CurrentMap = Slot(nodeId);
  if (!CurrentMap) {
    Updating = false;
    ShowNoData();
    return;
  }
  const TQuarvestMap& m = *CurrentMap;
  // An age of 0 means there is no estimate yet: the taxa are still listed and can be searched, but
  // nothing can be applied.
  if (m.Age > 0) {
    EnableResults(true);
    ShowEstimate(m);
  } else {
    MedianTimeEdit->clear();
    ConfidenceIntervalEdit->clear();
    EnableResults(false);
  }
  SetGridRows();
  // Removes the previous node's choice before this node's own is set.
  SetKind(qcNone);
  // A kind stored by an earlier apply wins over the proposal, so the user finds the same choice
  // when returning to the node.
  if (m.CalibrationType == qcNone)
    Preselect(m);
  else
    SetKind(m.CalibrationType);
  if (m.Age > 0) SetStatus("The following time estimate was found:");
  SearchButton->setEnabled(true);
  UpdateStudiesButton();
  Updating = false;
}

// Copies the map into the slot of its node and shows it. A negative node id is refused with an
// exception, since the id is the index into NodeMaps.
void TQuarvestSearchFrame::SetMap(const TQuarvestMap& map) {
  if (map.NodeId < 0) throw EKestError("a node map needs a node");
  // Grows the store just enough: id 7 needs 8 slots. The vector holds pointers, so the maps stay
  // where they are and CurrentMap remains valid. The reference to the slot must be taken after
  // this, because growing can move the slots.
  if (map.NodeId >= static_cast<int>(NodeMaps.size())) NodeMaps.resize(static_cast<size_t>(map.NodeId) + 1);
  std::unique_ptr<TQuarvestMap>& slot = NodeMaps[static_cast<size_t>(map.NodeId)];
  // A map already in the slot is overwritten, not replaced by a new object, so pointers to it stay
  // good. Passing in the stored map itself is allowed and skips the copy.
  if (!slot) {
    slot = std::make_unique<TQuarvestMap>(map.NodeId);
    slot->Assign(map);
  } else if (slot.get() != &map) {
    slot->Assign(map);
  }
  // The frame shows, and searches, the map just stored.
  ShowNode(map.NodeId);
  SearchButton->setEnabled(true);
}

// Starts a search for the current map in its own thread and returns at once; the answer arrives in
// SearchDone. Failures to start are shown in the status line and not thrown, so the method can be
// used directly as a click handler.
void TQuarvestSearchFrame::TimeSearchActionExecute() {
  if (ProgressBar) ProgressBar->setValue(0);
  ProgressTimer->start();
  try {
    // Thrown inside the try block, so that the handler below reports it and stops the timer
    // started above.
    if (!CurrentMap) throw EKestError("no node is shown");
    EnableResults(false);
    auto thread = std::make_unique<TQuarvestApiThread>();
    thread->SetMrcaSearch(*CurrentMap);
    // The thread can outlive the frame. FAlive dies with the frame, so the weak pointer tells the
    // callback whether it may still use this, and that test must stay ahead of every member
    // access.
    std::weak_ptr<int> alive = FAlive;
    thread->OnTerminate = [this, alive](TKESTThread& t) {
      if (alive.expired()) return;
      --FRunning;
      SearchDone(static_cast<TQuarvestApiThread&>(t));
    };
    // Counted before the start, so that the callback, which counts down, finds the search
    // included. A count is used because the search button stays enabled and several searches can
    // overlap.
    ++FRunning;
    TKESTThread::StartFreeOnTerminate(std::move(thread));
  } catch (const std::exception& e) {
    SetStatus(Format("The time search failed with the following message: %s", std::string(e.what())));
    StopProgress();
  }
}

// Takes in the result of a finished search. A failure changes only the display: the stored maps
// and CurrentMap stay as they were, so the search can be repeated.
void TQuarvestSearchFrame::SearchDone(TQuarvestApiThread& t) {
  StopProgress();
  if (!t.IsSuccess || !t.Map) {
    MedianTimeEdit->setText(QStringLiteral("N/A"));
    ConfidenceIntervalEdit->setText(QStringLiteral("N/A"));
    EnableResults(false);
    // Set after EnableResults(false), which has just blanked the status line.
    SetStatus(t.ErrorMsg.empty()
                  ? std::string("The time search failed with an unknown error")
                  : Format("The time search failed with the following message: %s", t.ErrorMsg));
    StudiesBtn->setText(QStringLiteral("no studies found"));
    StudiesBtn->setEnabled(false);
    return;
  }
  // The answer is filed under the node it was searched for, which need not be the one on show by
  // now. CurrentMap then moves to that node, so the table, estimate and studies all belong to the
  // same map.
  const int node = t.Map->NodeId;
  if (node < 0) return;
  if (node >= static_cast<int>(NodeMaps.size())) NodeMaps.resize(static_cast<size_t>(node) + 1);
  std::unique_ptr<TQuarvestMap>& slot = NodeMaps[static_cast<size_t>(node)];
  if (!slot) slot = std::make_unique<TQuarvestMap>(node);
  slot->Assign(*t.Map);
  Updating = true;
  CurrentMap = slot.get();
  SetGridRows();
  UpdateStudiesButton();
  EnableResults(true);
  ShowEstimate(*CurrentMap);
  // The kind is proposed afresh from the new bounds, whatever was chosen before the search.
  Preselect(*CurrentMap);
  Updating = false;
}

// Makes the clicked button the only checked one and adapts the caption of the apply button.
void TQuarvestSearchFrame::CalibrationTypeRadioBtnChange(QObject* sender) {
  // The setChecked calls here and in SetKind emit toggled again. Without this test they would
  // re-enter the method while the buttons are half changed.
  if (Updating) return;
  Updating = true;
  uint8_t kind = qcNone;
  if (sender == UniformDistRadioBtn) {
    kind = qcUniform;
  } else if (sender == MinTimeRadioBtn) {
    kind = qcMinTime;
  } else if (sender == MaxTimeRadioBtn) {
    kind = qcMaxTime;
  } else if (sender == FixedTimeRadioBtn) {
    kind = qcFixedTime;
  } else {
    // The guard has to be released on this early exit too, or later clicks would be ignored.
    Updating = false;
    UI().ShowMessage("Application error - missing handler for calibration type");
    return;
  }
  UniformDistRadioBtn->setChecked(kind == qcUniform);
  MinTimeRadioBtn->setChecked(kind == qcMinTime);
  MaxTimeRadioBtn->setChecked(kind == qcMaxTime);
  FixedTimeRadioBtn->setChecked(kind == qcFixedTime);
  SetApplyCaptionText(CaptionOfKind(kind));
  Updating = false;
}

// Hands the current map and the chosen kind to the host. A missing receiver is an exception, while
// a missing estimate or an unsuitable tip name is reported to the user and leaves the map
// unchanged.
void TQuarvestSearchFrame::ApplyCalibrationActionExecute() {
  if (!OnUpdateMap) throw EKestError("Application error: missing UpdateQuarvestMapProc");
  // A map never searched holds the age 0, which is no estimate either.
  if (!CurrentMap || !(CurrentMap->Age > 0)) {
    UI().ShowMessage(
        "No time data to apply. Hint: right-click a node and select \"Fetch Time from Quarvest\"");
    return;
  }
  const std::string unsafe = CurrentMap->UnsafeTipName();
  if (!unsafe.empty()) {
    SetStatus("No calibration can be made: the tip name \"" + unsafe +
              "\" holds a single quote, \";\" or \"=\". Please rename the tip first.");
    return;
  }
  // Stored before the call, so the receiver sees the kind, and kept in the map for the next
  // ShowNode.
  CurrentMap->CalibrationType = GetCalibrationType();
  OnUpdateMap(*CurrentMap);
  // Comes last because the host may hide its window here.
  if (OnApplied) OnApplied(*this);
}

// Cancelling, a failed export and the lack of a current map all give false; only a failure shows a
// message.
bool TQuarvestSearchFrame::StudiesBtnClick() {
  if (!CurrentMap) return false;
  try {
    return ExportQuarvestStudies(*CurrentMap, this);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("The studies could not be exported: ") + e.what());
    return false;
  }
}

// Asks for a format and a file name, then fills three sheets: studies, summary and taxa.
// Cancelling returns false, whereas a format that is no workbook or a failed save throws, so
// direct callers need a handler such as the one in StudiesBtnClick.
bool ExportQuarvestStudies(const TQuarvestMap& map, QWidget* parent) {
  std::string fileName = "quarvest-studies";
  TWriteOutputDlg dialog(parent);
  // Text, CSV and FASTA cannot hold several sheets, so they are taken out of the choice. The check
  // on the chosen kind below still rejects them should one come back.
  for (TExportType k : {EXText, EXTextSave, EXCsvDisp, EXCsvSave, EXFasta, EXFastaSave})
    dialog.RemoveFormatOption(k);
  const TExportType kind = dialog.Prompt(fileName, true, EXXlsxDisp);
  // A blank file name is treated like a cancelled dialog.
  if (kind == EXNone || kind == EXInvalid || Trim(fileName).empty()) return false;
  TOutputFileType type = oftXlsx;
  if (kind == EXXlsDisp || kind == EXXlsSave)
    type = oftXls;
  else if (kind == EXOdsDisp || kind == EXOdsSave)
    type = oftOds;
  else if (kind != EXXlsxDisp && kind != EXXlsxSave)
    throw EKestError("the studies are written only as a workbook");

  TExcelWrite book("Studies");
  book.SetIsSpreadsheet(true);
  // Cells gathered with Add go to the sheet given to the next WriteLine, where 0 is the "Studies"
  // sheet. Each row must therefore be written before cells for another sheet are added, and the
  // order here must match the order in the loop below.
  for (const char* h : {"Age Estimate", "No. of Trees", "Year", "First Author", "Title"}) book.Add(h);
  book.WriteLine(0);
  for (int i = 0; i < map.StudyCount(); ++i) {
    const TQuarvestStudyData& s = *map.GetStudy(i);
    book.Add(s.AgeEstimate);
    book.Add(s.TreeCount);
    book.Add(s.PubYear);
    book.Add(s.FirstAuthor);
    book.Add(s.Title);
    book.WriteLine(0);
  }
  const int summary = book.AddWorksheet("Summary");
  book.WritePairLine("NCBI ID", map.MrcaId, summary);
  book.WritePairLine("Median Time", map.Age, summary);
  book.WritePairLine("CI low", map.CiLow, summary);
  book.WritePairLine("CI high", map.CiHigh, summary);
  const int taxa = book.AddWorksheet("Taxa");
  for (const char* h : {"NCBI ID", "Scientific Name", "Taxonomic Rank", "Synonym", "OTU Name"}) book.Add(h);
  book.WriteLine(taxa);
  for (int i = 0; i < map.TaxaCount(); ++i) {
    const TQuarvestTaxonData& t = *map.GetTaxon(i);
    book.Add(t.NcbiId);
    book.Add(t.ScientificName);
    book.Add(t.Rank);
    book.Add(t.Synonym);
    // A taxon without an OTU name still gets a cell, in white, so that its row has all five
    // columns.
    if (t.OtuName.empty())
      book.AddBlank(RGBToColor(255, 255, 255));
    else
      book.Add(t.OtuName);
    book.WriteLine(taxa);
  }
  if (!book.SaveFile(fileName, type)) throw EKestError(book.LastError());
  // The writer's own name for the file is preferred, and the chosen name serves when it reports
  // none.
  const std::string saved = book.SavedFileName().empty() ? fileName : book.SavedFileName();
  // The display formats are saved like the others and then opened as well.
  if (kind == EXXlsDisp || kind == EXXlsxDisp || kind == EXOdsDisp) OpenFileWithDefaultApp(saved);
  std::error_code ec;
  // The overload with an error code does not throw, so a path that cannot be examined simply gives
  // false.
  return std::filesystem::exists(saved, ec);
}

// ---- TQuarvestCalibrationDlg

TQuarvestCalibrationDlg::TQuarvestCalibrationDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("QuarvestCalibrationDlg"));
  setWindowTitle(Q(VersionCaptionPrefix() + ": " + "Quarvest Divergence Time Search"));
  auto* layout = new QVBoxLayout(this);
  Frame = new TQuarvestSearchFrame(this);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setTextVisible(false);
  // The frame's timer wraps at this maximum, so it must not be 0.
  ProgressBar->setRange(0, 100);
  layout->addWidget(Frame, 1);
  layout->addWidget(ProgressBar);
  Frame->ProgressBar = ProgressBar;
  Frame->OnClose = [this](TQuarvestSearchFrame&) { HideOnFrameClose(); };
  Frame->OnApplied = [this](TQuarvestSearchFrame&) { HideAfterApply(); };
  // OnImport is looked up at each call, so it can be set or changed after the window is built.
  Frame->OnUpdateMap = [this](const TQuarvestMap& map) {
    if (OnImport) OnImport(map);
  };
  resize(640, 520);
}

// Hides the window once a calibration is applied, unless "Stay on top" is checked. That box sets
// the window flag tested here, which lets the user calibrate several nodes in a row.
void TQuarvestCalibrationDlg::HideAfterApply() {
  if (!(windowFlags() & Qt::WindowStaysOnTopHint)) hide();
}

void TQuarvestCalibrationDlg::InitForNodes(int nodeCount) {
  Frame->Reset(nodeCount);
}

bool TQuarvestCalibrationDlg::HasMapForNode(int nodeId) const {
  return Frame->HasMap(nodeId);
}

void TQuarvestCalibrationDlg::ShowNode(int nodeId) {
  Frame->ShowNode(nodeId);
}

void TQuarvestCalibrationDlg::AddMap(const TQuarvestMap& map) {
  Frame->SetMap(map);
}

void TQuarvestCalibrationDlg::ShowNoData() {
  Frame->ShowNoData();
}

void TQuarvestCalibrationDlg::TimeSearchActionExecute(QObject*) {
  Frame->TimeSearchActionExecute();
}

void TQuarvestCalibrationDlg::ShowAt(int top, int left) {
  // The parameters come as top and left, but move expects x first, so they are swapped here.
  move(left, top);
  show();
  // A window that is already visible is not brought forward by show alone.
  raise();
}

// Registers one maker for each window, the name search first and the time search second. Nothing
// is built until a maker is called, and the caller then owns the window it gets.
void InstallQuarvestWindows() {
  SetQuarvestWindowsMaker({[](QWidget* parent) -> std::unique_ptr<IQuarvestNameSearch> {
                             return std::make_unique<TQuarvestSearchDlg>(parent);
                           },
                           [](QWidget* parent) -> std::unique_ptr<IQuarvestTimeSearch> {
                             return std::make_unique<TQuarvestCalibrationDlg>(parent);
                           }});
}

}  // namespace kest
