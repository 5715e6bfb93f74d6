// The explorer's motif search: first, next and previous occurrences over the displayed sequences, the
// background count of every occurrence, and the test that marks a motif's cells in the grid.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <algorithm>

#include "core/KESTThread.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "data/SeqMotif.h"
#include "explorers/ui/SeqDataExplorer.h"

namespace kest {

namespace {

// Searches over more cells than this show a wait notice. With 300 sites, 99 rows make 29700 cells
// and stay quiet, while 100 rows make 30000 and show it.
constexpr int64_t kQuietSearchCells = 29999;

// Counts on its own copy of the motif, mask and rows, so the window may change its data meanwhile.
// Hits is written by Execute and read only in the terminate handler; the stop flag is shared with
// the window.
class TCountMotifsThread : public TKESTThread {
 public:
  TCountMotifsThread(TMotifCountInput input, std::shared_ptr<std::atomic<bool>> stop)
      : Input(std::move(input)), Stop(std::move(stop)) {
    // toupper is undefined for negative values, hence the cast through unsigned char. The
    // upper-case motif is also the one shown and used for a recount.
    for (char& c : Input.Motif) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  TMotifCountInput Input;
  std::shared_ptr<std::atomic<bool>> Stop;
  int64_t Hits = 0;

 protected:
  void Execute() override {
    // An exception must not leave the thread; it is turned into a failed state with a message that
    // the terminate handler shows.
    try {
      Hits = CountMotifs(Input, Stop.get());
    } catch (const std::exception& e) {
      SetSuccess(false);
      AddMessage(e.what());
    }
  }
};

// One flag per displayed site: a site of a switched-off gene or domain ends an occurrence.
std::vector<uint8_t> SiteUseMask(const TD_InputSeqData& d, int32_t sites) {
  // A negative number of sites gives an empty mask; converted directly to size_t it would ask for
  // an enormous one. Sites without a domain mark keep their 1.
  std::vector<uint8_t> used(static_cast<std::size_t>(std::max(sites, 0)), 1);
  for (int32_t s = 0; s < sites; ++s)
    if (const TDomainInfo* m = d.GetDomainMark(s); m && !m->IsUsed) used[static_cast<std::size_t>(s)] = 0;
  return used;
}

// True for amino acids, whether they are the data itself or nucleotides displayed as translated.
// The searches, the count and the cell marks all ask here, so they match by the same rule.
bool ExactLetters(const TD_InputSeqData& d) {
  return d.IsAmino || (d.IsNuc && d.IsTranslatedDisplay());
}

// What a count reads, taken on the window thread; the rows are copied only for a count that starts.
TMotifCountInput CountInput(TD_InputSeqData& d, const std::string& motif, int32_t sites, bool withRows) {
  // Only displayed rows that are in use and have a sequence are taken. Without rows the result
  // serves just for comparison with an earlier input, which avoids copying the alignment.
  TMotifCountInput in;
  in.Motif = motif;
  in.Exact = ExactLetters(d);
  in.Gap = d.GapSym;
  in.Sites = sites;
  in.SiteUsed = SiteUseMask(d, sites);
  const int32_t rows = d.DispTaxaList ? d.DispTaxaList->Count() : 0;
  for (int32_t r = 0; r < rows; ++r) {
    if (!d.IsTaxonUsed(r)) continue;
    const char* seq = d.GetSequence(r);
    if (!seq) continue;
    in.Taxa.push_back(d.DispTaxaList->GetValue(r));
    // Exactly the displayed number of sites is copied, so each sequence must be at least that
    // long.
    if (withRows) in.Rows.emplace_back(seq, static_cast<std::size_t>(sites));
  }
  // Sorting makes the list independent of display order, so reordering the same taxa yields the
  // same list. Rows stay in display order: after this, entry i of Taxa and entry i of Rows may
  // belong to different taxa.
  std::sort(in.Taxa.begin(), in.Taxa.end());
  return in;
}

}  // namespace

void TV_SeqDataExplorer::BuildMotifCommands(QMenu* search) {
  // Created before any count can start, because each counting thread takes a share of this flag.
  FMotifStop = std::make_shared<std::atomic<bool>>(false);
  QAction* find =
      MakeAction("ActionFindMotif", "Find &Motif", {}, false, [this] { ActionFindMotifExecute(); });
  QAction* next = MakeAction("ActionFindNextMotif", "Find Next M&otif", {}, false, [this] {
    // Turns the current cell into zero-based positions and starts one site further on. With 2 lead
    // columns and column 7 current, the occurrence starts at site 5 and the search goes on from 6.
    SearchNextSingleMotif(VS->MotifText, FM.Row - 1, FM.Col - LeadCount() + 1);
  });
  QAction* previous = MakeAction("ActionFindPrevMotif", "Find Previous Mo&tif", {}, false,
                                 [this] { FindPreviousMotif(false); });
  QAction* hide = MakeAction("ActionHideMotifSearchResults", "&Hide Motif Search Results", {}, true, [this] {
    VS->HideMotifResults = Action("ActionHideMotifSearchResults")->isChecked();
    Grid()->update();
  });
  const QList<QAction*> before = search->actions();
  QAction* at = before.value(4);  // after the name commands and their separator
  // Each action is inserted before the same entry, which keeps them in the order listed. With a
  // shorter menu that entry is null and they are appended.
  for (QAction* a : {find, next, previous, hide}) search->insertAction(at, a);
  search->insertSeparator(at);
}

void TV_SeqDataExplorer::ActionFindMotifExecute() {
  // An empty motif clears the count left by an earlier search.
  ShowMotifCount("", 0);
  ActionShowFindExecute();
  if (FSearchType->currentIndex() != 2) FSearchType->setCurrentIndex(2);
  ResetSearchControls();
}

// Puts the motif at the top of the history without duplicates: pushing C onto A, B, C gives C, A,
// B. FUpdatingControls marks the changes as made by the program.
void TV_SeqDataExplorer::PushMotifHistory(const QString& motif) {
  FUpdatingControls = true;
  // Selecting an entry overwrites the edit text, so what the user sees is saved here and put back
  // at the end.
  const QString shown = FSearchBox->currentText();
  const int at = FSearchBox->findText(motif);
  if (at != 0) {
    if (at > 0) FSearchBox->removeItem(at);
    FSearchBox->insertItem(0, motif);
  }
  FSearchBox->setCurrentIndex(0);
  FSearchBox->setEditText(shown);
  FUpdatingControls = false;
}

// Searches from the very first site. The step buttons, the history entry and the background count
// follow only when there is an occurrence; otherwise SearchNextSingleMotif has already told the
// user.
void TV_SeqDataExplorer::FindFirstMotif() {
  const std::string& motif = VS->MotifText;
  if (motif.empty()) {
    UI().ShowMessage("Please specify a motif to search for.");
    return;
  }
  if (static_cast<int32_t>(motif.size()) > DisplayedSites()) {
    UI().ShowMessage("Length of search motif cannot be greater than the number of positions in the data.");
    return;
  }
  if (!SearchNextSingleMotif(motif, 0, 0)) return;
  ShowStepButtons(true);
  PushMotifHistory(QString::fromStdString(motif));
  Grid()->update();
  StartMotifCount(motif);
}

// Shows an occurrence: its first site current, its last site in view.
static void ShowOccurrence(TV_SeqDataExplorer& e, int32_t row, int32_t site, int32_t length) {
  TSeqGridMetrics& m = e.Metrics();
  const int32_t first = e.LeadCount() + site;
  const int32_t last = first + length - 1;
  // Scrolls right just far enough for the last site. With 20 visible columns and last at 30,
  // LeftCol becomes 11 and columns 11 to 30 show. The test for the first site comes second and so
  // wins when the motif is wider than the view.
  if (last > m.LeftCol + m.VisibleCols - 1) m.LeftCol = last - m.VisibleCols + 1;
  if (first < m.LeftCol) m.LeftCol = first;
  m.LeftCol = std::clamp(m.LeftCol, m.FixedCols, MaxLeftCol(m));
  e.UpdateScrollBars(false);
  e.SetCurrentCell(row + 1, first);
}

// Takes zero-based positions and returns whether an occurrence was found and made current. It does
// not wrap round to the first row.
bool TV_SeqDataExplorer::SearchNextSingleMotif(const std::string& motif, int32_t fromTaxon,
                                               int32_t fromSite) {
  const int32_t sites = DisplayedSites();
  const auto length = static_cast<int32_t>(motif.size());
  if (length == 0) return false;
  if (length > sites) {
    UI().ShowMessage("search motif cannot be longer than the sequence alignment to search");
    return false;
  }
  // With 100 sites and a motif of 6 the last possible start is 94; 94 to 99 are the final six
  // sites.
  const int32_t lastStart = sites - length;
  // Past the last start of a row the search goes on in the next row (staying there found the same
  // occurrence again and again).
  if (fromSite > lastStart) {
    ++fromTaxon;
    fromSite = 0;
  }
  const int32_t rows = D->DispTaxaList->Count();
  // Widened before multiplying, as rows times sites can exceed 32 bits in a large alignment.
  const bool wait = static_cast<int64_t>(rows) * sites > kQuietSearchCells;
  const TMotifPattern pattern(motif, ExactLetters(*D), D->GapSym);
  const std::vector<uint8_t> used = SiteUseMask(*D, sites);
  QAction* next = Action("ActionFindNextMotif");
  // The controls are off while the search runs, so that they cannot start another one. They come
  // back on before the result is reported, whether or not there was a hit.
  next->setEnabled(false);
  Action("ActionFindNext")->setEnabled(false);
  FSearchBox->setEnabled(false);
  if (wait) UI().PleaseWaitBegin("Searching for next motif");
  int32_t hitRow = -1, hitSite = -1;
  for (int32_t r = std::max(fromTaxon, 0); r < rows && hitRow < 0; ++r) {
    if (!D->IsTaxonUsed(r)) continue;
    const char* seq = D->GetSequence(r);
    if (!seq) continue;
    // Only the starting row begins at fromSite. If the current cell lies in the heading, fromTaxon
    // is -1, no row equals it, and the search begins at site 0 of the first row.
    for (int32_t s = r == fromTaxon ? std::max(fromSite, 0) : 0; s <= lastStart; ++s)
      if (used[static_cast<std::size_t>(s)] && seq[s] != D->GapSym &&
          pattern.MatchesAt(seq, sites, used.data(), s)) {
        hitRow = r;
        hitSite = s;
        break;
      }
  }
  if (wait) UI().PleaseWaitEnd();
  next->setEnabled(true);
  Action("ActionFindNext")->setEnabled(true);
  FSearchBox->setEnabled(true);
  if (hitRow < 0) {
    UI().ShowMessage("There are no more matches to the motif.");
    Grid()->update();
    return false;
  }
  ShowOccurrence(*this, hitRow, hitSite, length);
  return true;
}

// Walks backwards from the current cell, through the rest of its row and then the rows above from
// their last start. An empty or overlong motif ends it without a message.
void TV_SeqDataExplorer::FindPreviousMotif(bool fromPanel) {
  const std::string& motif = VS->MotifText;
  const int32_t sites = DisplayedSites();
  const auto length = static_cast<int32_t>(motif.size());
  if (length == 0 || length > sites) return;
  const int32_t lastStart = sites - length;
  const int32_t firstRow = std::min(FM.Row - 1, D->DispTaxaList->Count() - 1);
  // Meant to find the occurrence before the one that starts at the current cell.
  const int32_t firstStart = std::min(FM.Col - LeadCount() - 1, lastStart);
  const TMotifPattern pattern(motif, ExactLetters(*D), D->GapSym);
  const std::vector<uint8_t> used = SiteUseMask(*D, sites);
  QAction* previous = Action(fromPanel ? "ActionFindPrevious" : "ActionFindPrevMotif");
  previous->setEnabled(false);
  FSearchButton->setEnabled(false);
  // The menu command shows the wait notice for any size, the panel only for large data.
  const bool wait = !fromPanel || static_cast<int64_t>(D->DispTaxaList->Count()) * sites > kQuietSearchCells;
  if (wait) UI().PleaseWaitBegin("Searching for previous motif");
  int32_t hitRow = -1, hitSite = -1;
  for (int32_t r = firstRow; r >= 0 && hitRow < 0; --r) {
    if (!D->IsTaxonUsed(r)) continue;
    const char* seq = D->GetSequence(r);
    if (!seq) continue;
    // At site 0 the first start is -1, so this loop is skipped and the row above comes next.
    for (int32_t s = r == firstRow ? firstStart : lastStart; s >= 0; --s)
      if (seq[s] != D->GapSym && pattern.MatchesAt(seq, sites, used.data(), s)) {
        hitRow = r;
        hitSite = s;
        break;
      }
  }
  if (wait) UI().PleaseWaitEnd();
  previous->setEnabled(true);
  FSearchButton->setEnabled(true);
  if (hitRow < 0) {
    UI().MessageDlg("", "There are no more matches to the motif before this location.", mtWarning, {mbOK},
                    mbOK);
    return;
  }
  ShowOccurrence(*this, hitRow, hitSite, length);
}

void TV_SeqDataExplorer::StartMotifCount(const std::string& motif) {
  FMotifCount->setText("Counting motifs...");
  // All input is copied here, before the thread starts, so Execute does not touch the window or
  // its data.
  auto thread =
      std::make_unique<TCountMotifsThread>(CountInput(*D, motif, DisplayedSites(), true), FMotifStop);
  thread->OnTerminate = [self = QPointer<TV_SeqDataExplorer>(this)](TKESTThread& sender) {
    auto& t = static_cast<TCountMotifsThread&>(sender);
    // The window is tested before anything else is used. A raised stop flag drops the result
    // without a message.
    if (!self || t.Stop->load()) return;
    if (!t.Started()) {
      UI().ShowMessage("Failed to launch motifs count thread: " + t.GetMessagesText());
      self->FMotifCount->clear();
      self->FStatus[1]->clear();
      return;
    }
    if (!t.Success()) {
      UI().ShowMessage("Motif count failed: " + t.GetMessagesText());
      return;
    }
    // The taxa or sites counted are no longer those shown: count again.
    if (!t.Input.SameData(CountInput(*self->D, t.Input.Motif, self->DisplayedSites(), false))) {
      self->StartMotifCount(t.Input.Motif);
      return;
    }
    self->ShowMotifCount(t.Input.Motif, t.Hits);
  };
  TKESTThread::StartFreeOnTerminate(std::move(thread));
}

void TV_SeqDataExplorer::ShowMotifCount(const std::string& motif, int64_t count) {
  // Nothing is shown while the controls are being changed by the program, or before the count
  // label has been created.
  if (FUpdatingControls || !FMotifCount) return;
  if (motif.empty()) {
    FMotifCount->clear();
    FStatus[1]->clear();
    return;
  }
  if (count <= 0) {
    FMotifCount->setText("Motif not found");
    FStatus[1]->clear();
    return;
  }
  FUpdatingControls = true;
  std::string text;
  // Motifs of up to 10 letters are quoted in the text, as in Motif 'ATG' found 3 times; longer
  // ones are left out to keep the line short.
  if (motif.size() <= 10)
    text = count == 1 ? Format("Motif %s%s%s found 1 time", "'", motif, "'")
                      : Format("Motif %s%s%s found %d times", "'", motif, "'", count);
  else
    text = count == 1 ? std::string("Motif found 1 time")
                      : Format("Motif found %.0n times", static_cast<double>(count));
  FMotifCount->setText(QString::fromStdString(text));
  FStatus[1]->setText(FMotifCount->text());
  FUpdatingControls = false;
  update();
}

// Answers for one cell, so the pattern is kept between calls and rebuilt only when the motif or
// the matching rule changes. Here sites count from 1, unlike in the searches, and anything below 1
// is no motif cell.
bool TV_SeqDataExplorer::IsMotifCell(int32_t row, int32_t site) const {
  if (VS->MotifText.empty() || site < 1) return false;
  const bool exact = ExactLetters(*D);
  if (!FMotifMarks || FMotifMarks->Motif() != VS->MotifText || FMarksExact != exact) {
    FMotifMarks = std::make_unique<TMotifPattern>(VS->MotifText, exact, D->GapSym);
    FMarksExact = exact;
  }
  return FMotifMarks->IsMotifCell(D->GetSequence(row), DisplayedSites(), site);
}

}  // namespace kest
