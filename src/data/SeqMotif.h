#pragma once
// A sequence motif compiled for searching: ambiguity codes of nucleotide motifs match their base sets,
// gaps of a sequence are stepped over, and a site that is switched off ends an occurrence. Every search
// works on the texts it is given and keeps no shared working text, so counts on other threads and step
// searches on the window thread never disturb each other.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

// Whether a sequence letter matches a motif letter; exact (amino acids, translated views) compares letters
// only. Case is ignored.
bool MotifLetterMatches(char motifLetter, char seqLetter, bool exact);

class TMotifPattern {
 public:
  TMotifPattern(std::string_view motif, bool exact, char gap = '-');
  int32_t Length() const { return static_cast<int32_t>(FMotif.size()); }
  const std::string& Motif() const { return FMotif; }
  bool HasGap() const { return FHasGap; }
  bool Letter(int32_t position, char c) const {
    return FTable[static_cast<std::size_t>(position)][static_cast<unsigned char>(c)];
  }
  // The occurrence that starts at a site, stepping over gaps; used is one flag per site (null: all used).
  bool MatchesAt(const char* seq, int32_t sites, const uint8_t* used, int32_t start) const;
  // Occurrences of one sequence: one per start site that holds no gap.
  int64_t CountInRow(const char* seq, int32_t sites, const uint8_t* used) const;
  // Whether the text begins with the motif.
  bool WindowMatches(std::string_view text) const;
  // Whether a site (1-based) lies in an occurrence, as the grid marks it.
  bool IsMotifCell(const char* seq, int32_t sites, int32_t site) const;

 private:
  std::string FMotif;
  bool FHasGap = false;
  char FGap;
  std::vector<std::array<bool, 256>> FTable;
};

// The sequences a background count reads: copied on the window thread when the count starts.
struct TMotifCountInput {
  std::string Motif;  // upper case
  bool Exact = false;
  char Gap = '-';
  int32_t Sites = 0;
  std::vector<std::string> Rows;  // the displayed, selected taxa
  std::vector<uint8_t> SiteUsed;  // one flag per displayed site
  std::vector<int32_t> Taxa;      // taxon indices of the rows, sorted: tells a changed selection
  bool SameData(const TMotifCountInput& other) const {
    return Motif == other.Motif && Exact == other.Exact && Sites == other.Sites && Taxa == other.Taxa &&
           SiteUsed == other.SiteUsed;
  }
};

// All occurrences in the rows; stops early (returning what it counted) when stop turns true.
int64_t CountMotifs(const TMotifCountInput& input, const std::atomic<bool>* stop = nullptr);

}  // namespace kest
