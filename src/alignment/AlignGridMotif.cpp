// Motif search in one row of the grid: without "-" in the motif gaps between residues are stepped over,
// with one the row is matched as it stands.
#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "alignment/AlignGridCore.h"
#include "data/SeqMotif.h"

namespace kest {

namespace {

char Up(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool CharMatches(char m, char t, bool dna) {
  t = Up(t);
  if (!dna) return m == 'X' || m == t;
  return MotifLetterMatches(m, t, false);
}

// The motif's letters compiled once per search: one row of flags per motif position.
class TMotifTable {
 public:
  TMotifTable(const std::string& motif, bool dna) : FRows(motif.size()) {
    for (std::size_t j = 0; j < motif.size(); ++j)
      for (int c = 0; c < 256; ++c)
        FRows[j][static_cast<std::size_t>(c)] = CharMatches(motif[j], static_cast<char>(c), dna);
  }
  int32_t Length() const { return static_cast<int32_t>(FRows.size()); }
  bool At(std::size_t j, char c) const { return FRows[j][static_cast<unsigned char>(c)]; }
  // The first L residues from the 0-based position k on, gaps stepped over.
  bool SkippingAt(const std::string& d, std::size_t k) const {
    std::size_t j = 0;
    for (; k < d.size() && j < FRows.size(); ++k) {
      if (d[k] == '-') continue;
      if (!At(j, d[k])) return false;
      ++j;
    }
    return !FRows.empty() && j == FRows.size();
  }
  bool ExactAt(const std::string& d, std::size_t k) const {
    if (FRows.empty() || k + FRows.size() > d.size()) return false;
    for (std::size_t j = 0; j < FRows.size(); ++j)
      if (!At(j, d[k + j])) return false;
    return true;
  }

 private:
  std::vector<std::array<bool, 256>> FRows;
};

// A find command calls a search per hit; the table of the last motif serves them all.
const TMotifTable& TableFor(const std::string& motif, bool dna) {
  struct TCache {
    std::string Motif;
    bool Dna = false;
    std::unique_ptr<TMotifTable> Table;
  };
  thread_local TCache cache;
  if (!cache.Table || cache.Motif != motif || cache.Dna != dna) {
    cache.Table = std::make_unique<TMotifTable>(motif, dna);
    cache.Motif = motif;
    cache.Dna = dna;
  }
  return *cache.Table;
}

const std::string* RowText(const TAlignGridCore& g, int32_t row) {
  const TSequence* s = g.SequenceAt(row);
  return s ? &s->GetSeqData() : nullptr;
}

// The motif, gaps in the row skipped, starts at the 1-based site p (itself no gap).
bool StartsAt(const TMotifTable& t, const std::string& d, int32_t p) {
  const std::size_t k = static_cast<std::size_t>(p - 1);
  return d[k] != '-' && t.At(0, d[k]) && t.SkippingAt(d, k);
}

// The nearest 1-based site from from on (forward) or back (backward) where the motif starts in row text d:
// exact matches it gap for gap, otherwise the row's gaps are skipped; 0 for none.
int32_t ScanForMotif(const std::string* d, const std::string& motif, bool dna, int32_t from, bool forward,
                     bool exact) {
  const int32_t L = static_cast<int32_t>(motif.size());
  if (!d || L == 0 || from < 1) return 0;
  const TMotifTable& t = TableFor(motif, dna);
  const auto at = [&](int32_t p) {
    return exact ? t.ExactAt(*d, static_cast<std::size_t>(p - 1)) : StartsAt(t, *d, p);
  };
  const int32_t n = static_cast<int32_t>(d->size());
  if (forward) {
    if (n - from + 1 < L) return 0;
    for (int32_t p = from; p <= n - L + 1; ++p)
      if (at(p)) return p;
  } else {
    for (int32_t p = std::min(from, n); p >= 1; --p)
      if (at(p)) return p;
  }
  return 0;
}

}  // namespace

void TAlignGridCore::SetSearchMotif(const std::string& text) {
  SearchMotif.clear();
  for (char c : text)
    if (c != ' ' && c != '\t') SearchMotif += Up(c);
}

bool TAlignGridCore::MotifMatches(const std::string& text) const {
  const std::size_t L = SearchMotif.size();
  if (L == 0 || text.size() < L) return false;
  for (std::size_t j = 0; j < L; ++j)
    if (!CharMatches(SearchMotif[j], text[j], IsDNA())) return false;
  return true;
}

int32_t TAlignGridCore::FindMotifForward(int32_t row, int32_t from) const {
  return ScanForMotif(RowText(*this, row), SearchMotif, IsDNA(), from, true, false);
}

int32_t TAlignGridCore::FindMotifBackward(int32_t row, int32_t from) const {
  return ScanForMotif(RowText(*this, row), SearchMotif, IsDNA(), from, false, false);
}

int32_t TAlignGridCore::FindMotifForwardExact(int32_t row, int32_t from) const {
  return ScanForMotif(RowText(*this, row), SearchMotif, IsDNA(), from, true, true);
}

int32_t TAlignGridCore::FindMotifBackwardExact(int32_t row, int32_t from) const {
  return ScanForMotif(RowText(*this, row), SearchMotif, IsDNA(), from, false, true);
}

bool TAlignGridCore::FindMotifFrom(bool forward, int32_t from) {
  if (SearchMotif.empty()) return false;
  const int32_t row = CurrentSeq();
  const bool exact = SearchMotif.find('-') != std::string::npos;
  const int32_t L = static_cast<int32_t>(SearchMotif.size());
  int32_t p = 0;
  if (forward)
    p = exact ? FindMotifForwardExact(row, from) : FindMotifForward(row, from);
  else
    p = exact ? FindMotifBackwardExact(row, from) : FindMotifBackward(row, from);
  if (p > 0) {
    int32_t last = p + L - 1;
    if (!exact) {
      const std::string& d = *RowText(*this, row);
      int32_t seen = 0;
      for (int32_t k = p; k <= static_cast<int32_t>(d.size()); ++k)
        if (d[static_cast<std::size_t>(k - 1)] != '-' && ++seen == L) {
          last = k;
          break;
        }
    }
    SetSelection({SiteToCol(p), FRow, SiteToCol(last), FRow});
  }
  CenterSelection();
  Host().GridRepaint();
  return p > 0;
}

bool TAlignGridCore::FindMotif() {
  return FindMotifFrom(true, 1);
}

bool TAlignGridCore::FindNextMotif() {
  return FindMotifFrom(true, FSelection.Left - FFixedCols + 2);
}

bool TAlignGridCore::FindPreviousMotif() {
  return FindMotifFrom(false, FSelection.Left - FFixedCols);
}

bool TAlignGridCore::IsInMotifMatch(int32_t row, int32_t site) const {
  const std::string* d = RowText(*this, row);
  const std::size_t L = SearchMotif.size();
  if (!d || L == 0 || site < 1 || site > static_cast<int32_t>(d->size())) return false;
  const std::size_t at = static_cast<std::size_t>(site - 1);
  std::string s;
  if (SearchMotif.find('-') == std::string::npos) {
    for (std::size_t k = at + 1; k-- > 0 && s.size() < L;)
      if ((*d)[k] != '-') s += (*d)[k];
    std::reverse(s.begin(), s.end());
    if ((*d)[at] == '-' && s.size() == L) return false;
    const std::size_t limit = s.size() + L - 1;
    for (std::size_t k = at + 1; k < d->size() && s.size() < limit; ++k)
      if ((*d)[k] != '-') s += (*d)[k];
  } else {
    const std::size_t lo = at + 1 >= L ? at + 1 - L : 0;
    s = d->substr(lo, at + L - lo);
  }
  for (std::size_t w = 0; w + L <= s.size(); ++w)
    if (MotifMatches(s.substr(w, L))) return true;
  return false;
}

}  // namespace kest
