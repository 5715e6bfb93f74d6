// Coding DNA shown as amino acids and taken back, and the removal of gap-only sites.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

#include "alignment/AlignGridCore.h"
#include "alignment/ScopeEnd.h"
#include "core/PascalRtl.h"
#include "core/PleaseWait.h"
#include "core/UIServices.h"
#include "data/KestStringBuilder.h"

namespace kest {

namespace {

using TClock = std::chrono::steady_clock;

// While a row is not flagged as translated its text lives in SeqData, even when the grid shows
// proteins; both conversions below depend on that.
std::string& Residues(TSequence& s) {
  return s.IsTranslated ? s.TranslatedSeq : s.SeqData;
}

// Restarts the clock whenever it answers true, so a loop that asks on each row refreshes its
// caption at most about five times a second.
bool Elapsed200(TClock::time_point& t) {
  if (TClock::now() - t <= std::chrono::milliseconds(200)) return false;
  t = TClock::now();
  return true;
}

// Rounded to the nearest whole number, so 2 of 3 gives 67. A total of zero counts as finished and
// avoids the division.
int32_t Percent(int32_t i, int32_t n) {
  return n > 0 ? static_cast<int32_t>(std::lround(100.0 * i / n)) : 100;
}

// The caller owns the window and closes it by resetting the pointer.
std::unique_ptr<TPleaseWait> ShowWait(const std::string& text) {
  auto w = std::make_unique<TPleaseWait>();
  w->SetShowCancel(false);
  w->SetAction("Please Wait");
  w->SetCaption(text);
  w->Show();
  return w;
}

}  // namespace

// A temporary sequence carries the grid's code table, so a single codon is read with the same
// table as in TranslateToProtein.
char TAlignGridCore::TranslateCodon(char b1, char b2, char b3) const {
  TSequence coder;
  coder.CodeTable = CodeTable;
  return coder.TranslateCodon(b1, b2, b3);
}

// Overwrites each row with its amino acids after copying the nucleotides to SavedDNA, where
// UntranslateToDNA finds them by row index. That index must stay matched to the rows for the way
// back to work.
void TAlignGridCore::TranslateToProtein() {
  if (!IsDNA()) return;
  {
    TRowChange change(*this);
    std::unique_ptr<TPleaseWait> wait;
    const TScopeEnd end([&] {
      UpdateHeader(1);
      wait.reset();
    });
    wait = ShowWait("Translating DNA sequences");
    auto noted = TClock::now();
    TSequence coder;
    coder.CodeTable = CodeTable;
    SavedDNA.clear();
    SavedDNA.reserve(static_cast<std::size_t>(NoOfSeqs()));
    TranslatedFrom.resize(static_cast<std::size_t>(NoOfSeqs()));
    for (std::size_t i = 0; i < TranslatedFrom.size(); ++i) TranslatedFrom[i] = static_cast<int32_t>(i);
    for (int32_t i = 0; i < NoOfSeqs(); ++i) {
      std::string& d = Residues(*SequenceAt(i));
      SavedDNA.push_back(d);
      const std::size_t codons = d.size() / 3;
      // Translating in place works because the write position j never passes the read position 3 *
      // j. Eight nucleotides give two codons; the two left over vanish from the row but remain in
      // SavedDNA.
      for (std::size_t j = 0; j < codons; ++j)
        d[j] = coder.TranslateCodon(d[3 * j], d[3 * j + 1], d[3 * j + 2]);
      d.resize(codons);
      // A mark goes with its codon.
      TSequence& row = *SequenceAt(i);
      // Sites 7 to 9 all map to amino acid 3. In a row of eight nucleotides site 7 lies in the
      // incomplete codon, and since 3 exceeds the two codons the mark is cleared.
      if (row.MarkedSite > 0) {
        const int32_t q = (row.MarkedSite - 1) / 3 + 1;
        row.MarkedSite = q <= static_cast<int32_t>(codons) ? q : 0;
      }
      if (Elapsed200(noted)) {
        wait->SetCaption(Format("Translating DNA sequences %d%%", Percent(i, NoOfSeqs())));
        Host().ProcessMessages();
      }
    }
    // Earlier records count nucleotide sites; undoing them on amino-acid rows would scramble the rows.
    UndoList.Clear();
    SetIsDNA(false);
    Translated = true;
    FCol = FFixedCols;
    FRow = FFixedRows;
    CollapseSelection();
    UpdateColCount();
  }
  Host().GridRepaint();
}

// Rebuilds nucleotides from the kept DNA and the protein row as it is now, so gaps put in while
// translated are carried over. It does nothing unless TranslateToProtein has set Translated.
void TAlignGridCore::UntranslateToDNA() {
  if (!Translated) return;
  {
    TRowChange change(*this);
    std::unique_ptr<TPleaseWait> wait;
    const TScopeEnd end([&] {
      UpdateHeader(1);
      wait.reset();
    });
    wait = ShowWait("Untranslating amino acid sequences");
    auto noted = TClock::now();
    TKestStringBuilder builder;
    // Rows added while translated have no kept row and keep their text.
    const int32_t n = std::min(NoOfSeqs(), static_cast<int32_t>(SavedDNA.size()));
    for (int32_t i = 0; i < n; ++i) {
      std::optional<std::string>& kept = SavedDNA[static_cast<std::size_t>(i)];
      if (!kept) continue;
      TSequence& s = *SequenceAt(i);
      // The protein must be moved out first: in a row not flagged as translated it sits in
      // SeqData, which the next statement overwrites with the kept DNA. UnTranslate then finds
      // both texts in their own fields.
      std::string protein = std::move(Residues(s));
      s.SeqData = std::move(*kept);
      s.TranslatedSeq = std::move(protein);
      s.IsTranslated = true;
      s.UnTranslate(builder);
      s.TranslatedSeq.clear();
      // Every amino acid and gap became three characters: a mark goes to the first of them.
      if (s.MarkedSite > 0) {
        // Amino acid 3 becomes site 7. A mark that stood on site 8 or 9 before translation
        // therefore comes back on 7.
        const int32_t m = 3 * (s.MarkedSite - 1) + 1;
        s.MarkedSite = m <= s.GetSeqLength() ? m : 0;
      }
      // One builder serves all rows, so it is emptied before the next row uses it.
      builder.Clean();
      if (Elapsed200(noted)) {
        wait->SetCaption(Format("Untranslating amino acid sequences %d%%", Percent(i, NoOfSeqs())));
        Host().ProcessMessages();
      }
    }
    // The kept rows were moved from and are spent. The undo records made meanwhile count
    // amino-acid sites and would not fit the nucleotide rows.
    SavedDNA.clear();
    UndoList.Clear();
    Translated = false;
    SetIsDNA(true);
    FCol = FFixedCols;
    FRow = FFixedRows;
    CollapseSelection();
    UpdateColCount();
  }
  Host().GridRepaint();
}

void TAlignGridCore::RemoveGapOnlySites() {
  const int32_t longest = MaxSeqLength();
  if (longest == 0) return;
  const int32_t n = NoOfSeqs();
  // Deleting at a site moves nothing before it, so every test can read the rows as they are now.
  std::vector<uint8_t> held(static_cast<std::size_t>(longest) + 1, 0);
  // held[c] becomes 1 when some row has a residue at site c; slot 0 is unused so that sites index
  // directly. A row that ends before c has no say, so missing ends count like gaps.
  for (int32_t i = 0; i < n; ++i) {
    const std::string& d = SequenceAt(i)->GetSeqData();
    uint8_t* h = held.data() + 1;
    for (std::size_t k = 0; k < d.size(); ++k) h[k] |= static_cast<uint8_t>(d[k] != '-');
  }
  const int32_t shortest = MinSeqLength();
  bool any = false;
  for (int32_t c = 1; c <= longest && !any; ++c) any = !held[static_cast<std::size_t>(c)];
  if (!any) return;

  bool shortOfMemory = false;
  int32_t smallest = longest;
  {
    TRowChange change(*this);
    DetachOnChange();
    const TScopeEnd end([this] { RestoreOnChange(); });
    // Marks where this command's records begin. If memory runs out, everything from here on is
    // dropped, as half a step could not restore the rows; the sites are still removed and the user
    // is told at the end.
    const int32_t start = UndoList.Count();
    bool joined = false;
    auto add = [&](std::unique_ptr<TUndoInfo> r) {
      if (shortOfMemory) return;
      try {
        UndoList.Add(std::move(r));
      } catch (const std::bad_alloc&) {
        shortOfMemory = true;
        while (UndoList.Count() > start) UndoList.Delete(UndoList.Count() - 1);
      }
    };
    // Builds the record for one site over rows r1 to r2, marks included, since the rows are
    // compacted directly below. joined is captured by reference and read at each call.
    auto record = [&](int32_t site, int32_t r1, int32_t r2) -> std::unique_ptr<TUndoInfo> {
      if (shortOfMemory) return nullptr;
      try {
        auto r = NewRecord(ukResiduesDeleted);
        r->FromSite = r->ToSite = site;
        r->FromSeq = r1;
        r->ToSeq = r2;
        r->Texts.assign(static_cast<std::size_t>(r2 - r1 + 1), "-");
        for (int32_t i = r1; i <= r2; ++i)
          if (SequenceAt(i)->MarkedSite == site) r->ClearedMarks.push_back({i, site});
        r->Grouped = joined;
        return r;
      } catch (const std::bad_alloc&) {
        shortOfMemory = true;
        while (UndoList.Count() > start) UndoList.Delete(UndoList.Count() - 1);
        return nullptr;
      }
    };
    // Going from right to left keeps the recorded numbers true: after site 5 is removed, site 3 is
    // still site 3.
    for (int32_t c = longest; c >= 1; --c) {
      if (held[static_cast<std::size_t>(c)]) continue;
      smallest = c;
      if (shortest < c) {
        // Rows ending before c take part one by one; without records the chain would reach the previous step.
        for (int32_t i = 0; i < n; ++i) {
          if (SeqLength(i) < c) continue;
          if (auto r = record(c, i, i)) add(std::move(r));
          joined = true;
        }
      } else {
        if (auto r = record(c, 0, n - 1)) add(std::move(r));
        joined = true;
      }
    }
    // One pass per row instead of one per removed site: the kept runs are copied down.
    std::vector<std::pair<int32_t, int32_t>> runs;  // 0-based [from, to) of kept sites
    std::vector<int32_t> removed;                   // 1-based, ascending
    // Splits the sites into kept runs and removed ones. For AC-G alone the runs are [0, 2) and [3,
    // 4), and removed holds 3.
    for (int32_t c = 1; c <= longest;) {
      if (!held[static_cast<std::size_t>(c)]) {
        removed.push_back(c++);
        continue;
      }
      const int32_t from = c;
      while (c <= longest && held[static_cast<std::size_t>(c)]) ++c;
      runs.push_back({from - 1, c - 1});
    }
    for (int32_t i = 0; i < n; ++i) {
      TSequence& s = *SequenceAt(i);
      std::string& d = Residues(s);
      const int32_t len = static_cast<int32_t>(d.size());
      std::size_t w = 0;
      for (const auto& [from, to] : runs) {
        if (from >= len) break;
        const std::size_t count = static_cast<std::size_t>(std::min(to, len) - from);
        // Source and target can overlap, which memmove allows and memcpy does not. Until the first
        // removed site w equals from and nothing needs copying.
        if (w != static_cast<std::size_t>(from)) std::memmove(d.data() + w, d.data() + from, count);
        w += count;
      }
      if (w != d.size()) Modified = true;
      d.resize(w);
      if (s.MarkedSite > 0) {
        // The distance to at is the number of removed sites before the mark. With 3 and 5 removed,
        // a mark on 6 moves to 4 and a mark on 5 is cleared.
        const auto at = std::lower_bound(removed.begin(), removed.end(), s.MarkedSite);
        s.MarkedSite = (at != removed.end() && *at == s.MarkedSite)
                           ? 0
                           : s.MarkedSite - static_cast<int32_t>(at - removed.begin());
      }
    }
    UpdateColCount();
    UpdateHeader(smallest);
  }
  Host().GridRepaint();
  if (shortOfMemory)
    UI().MessageDlg("Error",
                    "You can NOT undo this delete gaps operation. Kest tried to save the previous state but "
                    "there was not enough memory to do so.",
                    mtError, {mbOK}, mbOK);
}

}  // namespace kest
