/*
 * Compiles a motif into a table of 256 yes/no answers per motif position, so a search costs one
 * lookup per letter instead of a walk through the ambiguity codes. CountMotifs builds the pattern
 * and passes it the rows; CountInRow tries the start sites and lets MatchesAt confirm them.
 * IsMotifCell answers the reverse question for a single cell by comparing windows of text through
 * WindowMatches. The pattern does not change after construction, so its searches are const.
 */
#include "data/SeqMotif.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kest {

namespace {

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The sequence letters an ambiguity code of a nucleotide motif stands for; null for a plain letter.
const char* BaseSet(char m) {
  switch (m) {
    case 'T':
    case 'U':
      return "TU";
    case 'R':
      return "AGR";
    case 'Y':
      return "CTUY";
    case 'K':
      return "GKTU";
    case 'M':
      return "ACM";
    case 'S':
      return "CGS";
    case 'W':
      return "ATUW";
    case 'B':
      return "BCGKSTUY";
    case 'D':
      return "ADGKRTUW";
    case 'H':
      return "ACHMTUWY";
    case 'V':
      return "ACGMRSV";
    default:
      return nullptr;
  }
}

}  // namespace

bool MotifLetterMatches(char motifLetter, char seqLetter, bool exact) {
  const char m = Upper(motifLetter);
  const char s = Upper(seqLetter);
  // Exact comes first because N is a letter of its own there (asparagine), not the wildcard of a
  // nucleotide motif.
  if (exact) return m == s;
  if (m == 'N') return true;
  const char* set = BaseSet(m);
  if (!set) return m == s;
  // strchr also finds the terminating zero of the set, so a zero character would match without the
  // first test.
  return s != '\0' && std::strchr(set, s) != nullptr;
}

TMotifPattern::TMotifPattern(std::string_view motif, bool exact, char gap) : FGap(gap) {
  FMotif.reserve(motif.size());
  for (char c : motif) FMotif += Upper(c);
  FHasGap = FMotif.find(gap) != std::string::npos;
  FTable.resize(FMotif.size());
  // Entry 0 is skipped and stays false, the value resize gives it.
  for (std::size_t j = 0; j < FMotif.size(); ++j)
    for (int c = 1; c < 256; ++c)
      FTable[j][static_cast<std::size_t>(c)] = MotifLetterMatches(FMotif[j], static_cast<char>(c), exact);
}

bool TMotifPattern::MatchesAt(const char* seq, int32_t sites, const uint8_t* used, int32_t start) const {
  const int32_t length = Length();
  int32_t j = 0;
  // site moves on every turn, j only after a matched residue: ACG from index 0 of A-CG uses
  // indexes 0, 2 and 3. The used flag is tested before the gap, so a switched-off gap column ends
  // the occurrence too.
  for (int32_t site = start; j < length; ++site) {
    if (site >= sites || (used && !used[site])) return false;
    const char c = seq[site];
    if (c == FGap) continue;
    if (!Letter(j, c)) return false;
    ++j;
  }
  return length > 0;
}

int64_t TMotifPattern::CountInRow(const char* seq, int32_t sites, const uint8_t* used) const {
  int64_t hits = 0;
  const int32_t length = Length();
  if (length == 0) return 0;
  const auto& first = FTable[0];
  // Occurrences may overlap: AA is counted three times in AAAA.
  for (int32_t s = 0; s + length <= sites; ++s) {
    const char c = seq[s];
    // A start on a gap repeats the occurrence of the next residue.
    if (c == FGap || !first[static_cast<unsigned char>(c)]) continue;
    if (MatchesAt(seq, sites, used, s)) ++hits;
  }
  return hits;
}

bool TMotifPattern::WindowMatches(std::string_view text) const {
  if (text.size() < FMotif.size()) return false;
  for (int32_t j = 0; j < Length(); ++j)
    if (!Letter(j, text[static_cast<std::size_t>(j)])) return false;
  return true;
}

bool TMotifPattern::IsMotifCell(const char* seq, int32_t sites, int32_t site) const {
  const int32_t length = Length();
  const int32_t at = site - 1;
  if (!seq || length == 0 || at < 0 || at >= sites) return false;
  if (FHasGap) {
    const int32_t lo = std::max(at - length + 1, 0);
    for (int32_t w = lo; w <= at && w + length <= sites; ++w)
      if (WindowMatches(std::string_view(seq + w, static_cast<std::size_t>(length)))) return true;
    return false;
  }
  // A gap lies between residues: it belongs to no occurrence.
  if (seq[at] == FGap) return false;
  // Takes up to length residues ending at the cell and up to length - 1 after it, so every window
  // of the motif's length holds the cell. For ACG and the C of TA-CGT this gives TACGT, whose
  // second window matches.
  std::string collected;
  for (int32_t k = at; k >= 0 && static_cast<int32_t>(collected.size()) < length; --k)
    if (seq[k] != FGap) collected += seq[k];
  std::reverse(collected.begin(), collected.end());
  const auto limit = collected.size() + static_cast<std::size_t>(length - 1);
  for (int32_t k = at + 1; k < sites && collected.size() < limit; ++k)
    if (seq[k] != FGap) collected += seq[k];
  for (std::size_t w = 0; w + FMotif.size() <= collected.size(); ++w)
    if (WindowMatches(std::string_view(collected).substr(w))) return true;
  return false;
}

int64_t CountMotifs(const TMotifCountInput& input, const std::atomic<bool>* stop) {
  const TMotifPattern pattern(input.Motif, input.Exact, input.Gap);
  const uint8_t* used = input.SiteUsed.empty() ? nullptr : input.SiteUsed.data();
  int64_t hits = 0;
  for (const std::string& row : input.Rows) {
    if (stop && stop->load(std::memory_order_relaxed)) break;
    // A row shorter than Sites is searched to its own end.
    hits += pattern.CountInRow(row.data(), std::min<int32_t>(input.Sites, static_cast<int32_t>(row.size())),
                               used);
  }
  return hits;
}

}  // namespace kest
