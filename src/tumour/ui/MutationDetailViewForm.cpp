/*
 * Shows one prediction as a grid of 32 property rows and runs two jobs for it: opening the species
 * alignment and starting the ancestral inference. SetMutation stores the record and marks the
 * alignment stale, and PaintGrid takes the values from GetValueText. Both jobs go through
 * FetchAlignment, which reuses the open explorer or looks up the transcript and hands over to
 * OpenAlignmentFile. Lookup and download run on a worker thread inside RunBehindProgress while the
 * caller waits in a local event loop. AlignmentStale, FExplorer and FExplorerPeptide decide
 * whether a new download is needed.
 */
#include "tumour/ui/MutationDetailViewForm.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>

#include "analysis/VorelRun.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/ui/DrawMenuItems.h"
#include "core/ui/GridColumnResizer.h"
#include "core/ui/MultiStageProgressForm.h"
#include "core/ui/QtText.h"
#include "data/D_InputSeqData.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "shell/ActiveData.h"
#include "shell/OpenDataFile.h"
#include "tumour/VorelRecords.h"
#include "tumour/VorelThreads.h"
#include "tumour/ui/MutationExplorerForm.h"

namespace kest {

namespace {

// Set by the constructor and cleared by the destructor, so it names the window created last, as
// long as that one lives.
TMutationDetailViewForm* gDetail = nullptr;

// The colours of the rows, the sections and the selected row.
const QColor kRowColor(0xE9, 0xE9, 0xE9);
const QColor kSectionColor(0xA0, 0xC7, 0xD2);
const QColor kSelectedRowColor(0x17, 0x85, 0xA6);

// PaintGrid reads one label for each of these rows, so FRowLabels must have at least this many
// entries.
constexpr int kRows = 32;

// Lets the lookup report that there is no entry through its string result; real errors travel as
// exceptions instead.
const char* const kNoAlignment = "\x01";

// Deletes the folder that holds the file, with all its contents, so the file must lie in a folder
// of its own. Filesystem errors go into ec instead of being thrown, which lets the catch block in
// OpenAlignmentFile pass on the original exception.
void RemoveDownload(const std::string& file) {
  if (file.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(file).parent_path(), ec);
}

}  // namespace

TMutationDetailViewForm* MutationDetailViewForm() {
  return gDetail;
}

TMutationDetailViewForm::TMutationDetailViewForm(QWidget* owner) : QMainWindow(owner) {
  gDetail = this;
  // The analysis may end on another thread; the window (while it lives) is told on its own.
  SetVorelRunsEndedHook([this] {
    // AutoConnection runs the call at once on the window's own thread and queues it from another,
    // because widgets and actions may be touched on the GUI thread only.
    QMetaObject::invokeMethod(
        this, [this] { EnableAncestorsActions(); }, Qt::AutoConnection);
  });
  setWindowFlag(Qt::Window, true);
  setWindowTitle(QStringLiteral("Detail View"));
  ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ToolBar1->setMovable(false);
  GetAlignmentAction = ToolBar1->addAction(QStringLiteral("&Explore Alignment"));
  GetAlignmentAction->setObjectName(QStringLiteral("GetAlignmentAction"));
  GetAlignmentAction->setToolTip(QStringLiteral("View 46 species sequence alignment for the selected gene"));
  ToolBar1->addSeparator();
  AncestorsButton = new QToolButton;
  AncestorsButton->setObjectName(QStringLiteral("AncestorsButton"));
  AncestorsButton->setText(QStringLiteral("Explore &Ancestors"));
  AncestorsButton->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(AncestorsButton);
  menu->setObjectName(QStringLiteral("PopupMenu1"));
  AncParsimonyAction = menu->addAction(QStringLiteral("Infer Ancestral Seqs (MP)"));
  AncParsimonyAction->setObjectName(QStringLiteral("AncParsimonyAction"));
  AncMLAction = menu->addAction(QStringLiteral("Infer Ancestral Seqs (ML)"));
  AncMLAction->setObjectName(QStringLiteral("AncMLAction"));
  AncestorsButton->setMenu(menu);
  ToolBar1->addWidget(AncestorsButton);
  connect(GetAlignmentAction, &QAction::triggered, this, [this] { GetAlignmentActionExecute(); });
  connect(AncMLAction, &QAction::triggered, this, [this] { AncMLActionExecute(); });
  connect(AncParsimonyAction, &QAction::triggered, this, [this] { AncParsimonyActionExecute(); });

  // The labels come first because InitGrid paints at once and PaintGrid indexes them. The toolbar
  // must exist by now too, as its height goes into the window size.
  InitLabels();
  InitGrid();
  // The user's size of the last run wins over the fitted one.
  const int storedHeight = FSizeStore.ReadInteger("Height", 0);
  const int storedWidth = FSizeStore.ReadInteger("Width", 0);
  // Both default to 0, so on a first run, or with only one of them stored, the fitted size stays.
  if (storedHeight > 0 && storedWidth > 0) resize(storedWidth, storedHeight);
  ProgressWindow = new TMultiStageProgressForm(this);
  ProgressWindow->hide();
  OwnerDrawWindowMenus(this);
}

void TMutationDetailViewForm::StoreSize() {
  FSizeStore.BeginUpdate();
  FSizeStore.WriteInteger("Height", height());
  FSizeStore.WriteInteger("Width", width());
  FSizeStore.EndUpdate();
}

void TMutationDetailViewForm::hideEvent(QHideEvent* event) {
  StoreSize();
  QMainWindow::hideEvent(event);
}

TMutationDetailViewForm::~TMutationDetailViewForm() {
  // A window freed while shown gets no hide event of its own.
  if (isVisible()) StoreSize();
  // If a later window has taken over gDetail, it has replaced the hook as well, and this one must
  // leave both alone.
  if (gDetail == this) {
    gDetail = nullptr;
    SetVorelRunsEndedHook(nullptr);
  }
}

void TMutationDetailViewForm::EnableAncestorsActions() {
  AncMLAction->setEnabled(true);
  AncParsimonyAction->setEnabled(true);
}

// Entry i labels row i + 1: entry 6, "Predictions", is section row 7. Whoever adds or moves a
// label has to change IsSectionRow, GetValueText and kRows along with it.
void TMutationDetailViewForm::InitLabels() {
  FRowLabels = {"Mutations",
                "  rsID",
                "  Peptide ID",
                "  mRNA Accession",
                "  Reference (AA)",
                "  Mutant (AA)",
                "Predictions",
                " Consensus",
                " Ezid",
                " Ezid P-value",
                " PolyPhen-2",
                " PolyPhen-2 Balanced",
                " SIFT",
                " SIFT Balanced",
                "Impact",
                "  Ezid",
                "  PolyPhen-2",
                "  SIFT",
                "  Grantham Distance",
                "  Blosum 62",
                "Evolutionary Features",
                "  Substitution Rate",
                "  Position Time Span",
                "  Mutation Time Span",
                "Coordinate Info",
                "  Chromosome",
                "  Chromosome Position",
                "  Strand",
                "  Nucleotide Position",
                "  AA Position",
                "  Wild Nucleotide",
                "  Mutant Nucleotide"};
}

void TMutationDetailViewForm::InitGrid() {
  DetailsDrawGrid = new QTableWidget(kRows, 4, this);
  DetailsDrawGrid->setObjectName(QStringLiteral("DetailsDrawGrid"));
  DetailsDrawGrid->setHorizontalHeaderLabels({"", "Property", "Value", ""});
  DetailsDrawGrid->verticalHeader()->hide();
  DetailsDrawGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DetailsDrawGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  DetailsDrawGrid->setShowGrid(true);
  QPalette pal = DetailsDrawGrid->palette();
  pal.setColor(QPalette::Base, kRowColor);
  pal.setColor(QPalette::Highlight, kSelectedRowColor);
  pal.setColor(QPalette::HighlightedText, Qt::white);
  DetailsDrawGrid->setPalette(pal);
  setCentralWidget(DetailsDrawGrid);
  // The marker and the row highlight are stored as item text and colours, so a new current cell
  // needs a repaint.
  connect(DetailsDrawGrid, &QTableWidget::currentCellChanged, this, [this] { PaintGrid(); });
  PaintGrid();
  FitColumns();
  const int rowHeight = DetailsDrawGrid->verticalHeader()->defaultSectionSize();
  // The extra row leaves space for the column header: at 24 pixels a row this makes 33 * 24 = 792,
  // plus the toolbar and 8.
  resize(width(), rowHeight * (kRows + 1) + ToolBar1->sizeHint().height() + 8);
}

void TMutationDetailViewForm::FitColumns() {
  TGridColumnResizer resizer;
  resizer.AutoSizeColumns(DetailsDrawGrid, {">", "  Polyphen-2 Balanced ", "Likely Deleterious", " "});
  DetailsDrawGrid->setColumnWidth(3, 4);
  int total = 0;
  for (int c = 0; c < 4; ++c) total += DetailsDrawGrid->columnWidth(c);
  // Fits the width only; InitGrid sets the height afterwards, from the number of rows.
  resize(total + 4 + DetailsDrawGrid->frameWidth() * 2, height());
}

bool TMutationDetailViewForm::IsSectionRow(int row) {
  return row == 1 || row == 7 || row == 15 || row == 21 || row == 25;
}

std::string TMutationDetailViewForm::FormatDecimal(double value) const {
  // Both sides are narrowed to float, so a missing marker that has passed through single precision
  // still matches. Other values are rounded to Precision places: with 2, 0.126 becomes "0.13".
  if (std::fabs(static_cast<float>(value) - static_cast<float>(MissingValue)) <= 1e-6) return "NA";
  return Format("%." + std::to_string(Precision) + "f", value);
}

std::string TMutationDetailViewForm::FormatInteger(int64_t value) {
  return value == MissingValue ? "NA" : IntToStr(value);
}

std::string TMutationDetailViewForm::GetValueText(int row) const {
  const TMutationDiagnosis* m = FMutation;
  // These cases return before the record is read, so the method may be called with no mutation
  // set.
  if (!m || row < 1 || row > kRows || IsSectionRow(row)) return std::string();
  try {
    switch (row) {
      case 2:
        return m->RsId;
      case 3:
        return m->PeptideId;
      case 4:
        return m->MrnaAccession;
      case 5:
        return m->ReferenceAA;
      case 6:
        return m->MutantAA;
      case 8:
        return m->Consensus;
      case 9:
        return m->EzidPrediction;
      case 10:
        if (std::fabs(static_cast<float>(m->EzidPValue) - static_cast<float>(MissingValue)) <= 1e-6)
          return "NA";
        // Scientific notation keeps small values apart: 0.00012345 gives 1.2345e-04, where two
        // decimals would give 0.00.
        return Format("%.4e", m->EzidPValue);
      case 11:
        return m->PolyPhen2Prediction;
      case 12:
        return m->PolyPhen2Balanced;
      case 13:
        return m->SiftPrediction;
      case 14:
        return m->SiftBalanced;
      case 16:
        return FormatDecimal(m->EzidImpact);
      case 17:
        return FormatDecimal(m->PolyPhen2Impact);
      case 18:
        return FormatDecimal(m->SiftImpact);
      case 19:
        return FormatDecimal(m->GranthamDistance);
      case 20:
        return FormatDecimal(m->Blosum62);
      case 22:
        return FormatDecimal(m->SubstitutionRate);
      case 23:
        return FormatDecimal(m->PositionTimeSpan);
      case 24:
        return FormatDecimal(m->MutationTimeSpan);
      case 26:
        return m->Chromosome;
      case 27:
        return FormatInteger(m->ChromosomePosition);
      case 28:
        return m->Strand;
      case 29:
        return FormatInteger(m->NucleotidePosition);
      case 30:
        return FormatInteger(m->AAPosition);
      case 31:
        return m->WildNucleotide;
      case 32:
        return m->MutantNucleotide;
      default:
        return std::string();
    }
  } catch (const std::exception&) {
    // A value that cannot be formatted costs its own cell and not the whole repaint.
    return "NA";
  }
}

// Rewrites the font and colours of all 128 cells on each call, and the text of the first three
// columns. The items are made on the first call, and the table owns them from setItem on.
void TMutationDetailViewForm::PaintGrid() {
  QTableWidget* g = DetailsDrawGrid;
  const int selected = g->currentRow();
  // With the current cell in the marker column, the row gets its ">" but keeps its normal colours.
  const bool markerSelected = g->currentColumn() == 0;
  // Each write to an item would otherwise make the table emit its change signals.
  g->blockSignals(true);
  for (int r = 0; r < kRows; ++r) {
    // Grid rows count from 0, while GetValueText and IsSectionRow count from 1.
    const int row = r + 1;
    const bool sel = r == selected && !markerSelected;
    for (int c = 0; c < 4; ++c) {
      QTableWidgetItem* item = g->item(r, c);
      if (!item) {
        item = new QTableWidgetItem;
        g->setItem(r, c, item);
      }
      QFont f = g->font();
      if (c == 0) {
        item->setBackground(QApplication::palette().button());
        item->setForeground(QColor(0x80, 0, 0));
        item->setTextAlignment(Qt::AlignCenter);
        f.setBold(r == selected);
        item->setText(r == selected ? QStringLiteral(">") : QString());
      } else {
        item->setBackground(sel ? kSelectedRowColor : (IsSectionRow(row) ? kSectionColor : kRowColor));
        item->setForeground(sel ? QColor(Qt::white) : QColor(Qt::black));
        if (c == 1) {
          item->setText(Q(FRowLabels[static_cast<size_t>(r)]));
          item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        } else if (c == 2) {
          item->setText(FMutation && !IsSectionRow(row) ? Q(GetValueText(row) + "  ") : QString());
          item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
      }
      item->setFont(f);
    }
  }
  g->blockSignals(false);
  g->viewport()->update();
}

// Keeps the pointer without owning the record, and repaints read through it, so the record must
// live until another one or null is set. Null empties the value column but leaves the transcript,
// site and peptide as they were. Setting the same record again also marks the alignment stale.
void TMutationDetailViewForm::SetMutation(const TMutationDiagnosis* mutation) {
  AlignmentStale = true;
  FMutation = mutation;
  if (mutation) {
    TranscriptId = mutation->MrnaAccession;
    SitePosition = mutation->AAPosition;
    PeptideId = mutation->PeptideId;
  }
  PaintGrid();
}

void TMutationDetailViewForm::UpdateToolbarEnabled() {
  const bool on = isEnabled();
  GetAlignmentAction->setEnabled(on);
  AncestorsButton->setEnabled(on);
  AncMLAction->setEnabled(on);
}

// Holds up the caller but not the interface: the worker fills a shared box and a local event loop
// polls it every 15 ms. It returns the worker's string, rethrows the worker's exception on the
// calling thread, or throws EAbort on a cancel. A cancelled worker runs on, so work must not refer
// to the caller's locals.
std::string TMutationDetailViewForm::RunBehindProgress(const std::string& operation,
                                                       const std::function<std::string()>& work) {
  struct TBox {
    std::mutex M;
    bool Done = false;
    std::string Value;
    std::exception_ptr Error;
  };
  // Shared ownership keeps the box alive for a detached worker that finishes after this call has
  // returned.
  auto box = std::make_shared<TBox>();
  std::thread([box, work] {
    std::string value;
    std::exception_ptr error;
    try {
      value = work();
    } catch (...) {
      // An exception that leaves a thread function ends the program, so it is carried over in the
      // box.
      error = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(box->M);
    box->Value = std::move(value);
    box->Error = error;
    box->Done = true;
  }).detach();
  const auto done = [box] {
    std::lock_guard<std::mutex> lock(box->M);
    return box->Done;
  };
  ProgressWindow->Start();
  ProgressWindow->StartNewOperation(operation, "");
  ProgressWindow->show();
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(15);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done() || ProgressWindow->Cancelled()) loop.quit();
  });
  poll.start();
  // The worker may have finished before the loop starts, and then there is nothing to wait for.
  if (!done()) loop.exec();
  // Decided by the result and not by the button: work that is done by now counts even if cancel
  // was pressed at the last moment.
  const bool cancelled = !done();
  ProgressWindow->SetIdle();
  ProgressWindow->hide();
  // A cancelled worker ends on its own; what it brings then is dropped (and a download removed).
  if (cancelled) throw EAbort();
  std::lock_guard<std::mutex> lock(box->M);
  if (box->Error) std::rethrow_exception(box->Error);
  return box->Value;
}

void TMutationDetailViewForm::OpenAlignmentFile(const std::string& nmAccession, const std::string& peptide,
                                                int64_t site, bool show) {
  std::string file;
  try {
    file = RunBehindProgress("Downloading the species alignment",
                             [nmAccession] { return DownloadVorelAlignment(nmAccession); });
  } catch (const EAbort&) {
    // A cancel passes through without the failure message below.
    throw;
  } catch (const std::exception& e) {
    UI().ShowMessage("Oh no! An error occurred when downloading the alignment file: " +
                     std::string(e.what()));
    throw EKestError("Alignment download failed. nmid=" + nmAccession);
  }
  try {
    // The data gate asks about unsaved changes; the opener closes the old data once the new have been read.
    if (!ActiveData().AskToCloseActiveData(true)) {
      RemoveDownload(file);
      throw EAbort();
    }
    // A file that opens but leaves no active sequence data counts as a failure too.
    if (!DoOpenDataFile(file, show) || !ActiveData().HasActiveSequenceData())
      throw EKestError("The species alignment of " + nmAccession + " could not be opened");
    TV_SeqDataExplorer* explorer = SeqDataExplorer();
    if (explorer) {
      explorer->setWindowTitle(Q("Sequence Data Explorer: " + peptide + "/" + nmAccession));
      if (show) {
        explorer->show();
        explorer->raise();
      } else {
        explorer->hide();
      }
      const TD_InputSeqData* data = D_InputSeqData();
      const int64_t sites = data ? data->NoOfSites : 0;
      // With 320 sites, site 500 becomes 320 and the unset -1 becomes 1. Without sites the range
      // 1..0 would be invalid for clamp, hence the test.
      if (sites > 0) explorer->GoToSite(static_cast<int32_t>(std::clamp<int64_t>(site, 1, sites)));
    }
    AddSiteQueryCommand(explorer, peptide);
    // FetchAlignment compares with these two to tell whether the explorer still shows the wanted
    // peptide.
    FExplorer = explorer;
    FExplorerPeptide = peptide;
    AlignmentOpened = true;
  } catch (...) {
    RemoveDownload(file);
    throw;
  }
  RemoveDownload(file);
}

// Returns false when the open explorer already serves, and true after going through the lookup.
// Reuse needs a cleared stale flag, the same explorer and peptide, and sequence data that are
// still active. FExplorer is a QPointer, so it turns null when that explorer is destroyed and
// cannot match a new one.
bool TMutationDetailViewForm::FetchAlignment(bool show) {
  QWidget* explorer = SeqDataExplorer();
  if (!AlignmentStale && explorer && FExplorer == explorer && FExplorerPeptide == PeptideId &&
      ActiveData().HasActiveSequenceData()) {
    if (show) {
      explorer->show();
      explorer->raise();
    }
    return false;
  }
  // The worker gets a copy, as SetMutation could change the member while the lookup runs.
  const std::string transcript = TranscriptId;
  const std::string nm = RunBehindProgress("Looking up the transcript", [transcript]() -> std::string {
    const auto result = LookupTranscript(transcript);
    // A missing result and an empty one both become the marker; of several entries the first is
    // used.
    if (!result || result->numResults() == 0) return kNoAlignment;
    return result->GetEntry(0)->NmId;
  });
  if (nm == kNoAlignment)
    UI().ShowMessage("Oh no! Failed to download the alignment file. Are you connected to the internet?");
  else
    OpenAlignmentFile(nm, PeptideId, SitePosition, show);
  AlignmentStale = false;
  return true;
}

// Needs no mutation, since the accessions come from the caller and the view starts at site 1. An
// exception skips the line that clears AlignmentStale, so the flag keeps its earlier value.
bool TMutationDetailViewForm::OpenGeneAlignment(const std::string& nmAccession,
                                                const std::string& npAccession) {
  OpenAlignmentFile(nmAccession, npAccession, 1, true);
  AlignmentStale = false;
  return true;
}

// Runs as a Qt slot, which exceptions must not leave: a cancel ends quietly and a standard
// exception becomes a message.
void TMutationDetailViewForm::GetAlignmentActionExecute() {
  try {
    QWidget* explorer = SeqDataExplorer();
    if (explorer && !AlignmentStale && FExplorer == explorer) {
      explorer->show();
      explorer->raise();
      return;
    }
    FetchAlignment(true);
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    UI().ShowMessage("Kest error when retrieving the species alignment: " + std::string(e.what()));
  }
}

// Makes sure of the alignment first, then calls the host's ML or MP command. Both actions go off
// before the call, so no second inference can be started from here while one runs. They come on
// again at the end of this method or through the hook set in the constructor.
void TMutationDetailViewForm::RunAncestors(QAction* sender, bool ml) {
  // Counted before the command so that the end can tell whether a run was added: 1 before and 2
  // after leaves the actions off, 1 and 1 turns them on.
  const int pending = VorelRunsPending();
  try {
    FetchAlignment(false);
    if (TD_InputSeqData* data = D_InputSeqData()) data->MarkAllTaxaUsed();
    AncMLAction->setEnabled(false);
    AncParsimonyAction->setEnabled(false);
    const auto& command =
        ml ? MutationExplorerHost().AncestralSeqsML : MutationExplorerHost().AncestralSeqsMP;
    // Calling an empty std::function would throw std::bad_function_call; this gives the user a
    // readable reason.
    if (!command) throw EKestError("the ancestral sequence inference is not available in this build");
    // The site travels as a property of the action handed to the command; an unset position of -1
    // becomes 1.
    sender->setProperty("vorelSite", static_cast<qlonglong>(std::max<int64_t>(SitePosition, 1)));
    command(sender);
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    UI().ShowMessage("Kest error occurred when inferring ancestral sequences: " + std::string(e.what()));
    EnableAncestorsActions();
    return;
  }
  // An analysis the command launched turns them on again when it ends; with none they are ready now.
  if (VorelRunsPending() <= pending) EnableAncestorsActions();
}

void TMutationDetailViewForm::AncMLActionExecute() {
  RunAncestors(AncMLAction, true);
}

void TMutationDetailViewForm::AncParsimonyActionExecute() {
  RunAncestors(AncParsimonyAction, false);
}

}  // namespace kest
