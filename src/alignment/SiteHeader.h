#pragma once
// The alignment grid's header line (site conservation or a consensus letter per site), its worker thread,
// and the per-site residue counts behind the conserved-residue highlight.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/KESTThread.h"
#include "data/RawFastaLoader.h"

namespace kest {

class TSequenceList;

enum TFixedRowStyle { frConserved, frStrictConsensus, frMajorityConsensus };

// Rows as the header reads them: borrowed views of the residue strings.
struct THeaderRows {
  std::vector<const std::string*> Rows;
  bool IsDNA = true;
  static THeaderRows Of(const TSequenceList& list);
};

// Writes one character per site from firstSite (1-based) to the header's length; stops at once, leaving the
// rest as it was, when stopNow answers true (asked once per row). Status and cancelCheck are called at most
// every 200 ms in the conservation style; a cancel raises EAbort "thread aborted". Returns false when it
// stopped early.
bool ComputeSiteHeader(const THeaderRows& rows, TFixedRowStyle style, int64_t firstSite, std::string& header,
                       const std::function<bool()>& stopNow, const TStatusUpdate& status,
                       const TCancelCheck& cancelCheck);

// The same for the sites firstSite to lastSite only (both 1-based, lastSite cut to the header's length).
bool ComputeSiteHeaderRange(const THeaderRows& rows, TFixedRowStyle style, int64_t firstSite,
                            int64_t lastSite, std::string& header, const std::function<bool()>& stopNow,
                            const TStatusUpdate& status, const TCancelCheck& cancelCheck);

// The header computation the FASTA loader thread runs, in the given style.
TSiteHeaderComputation MakeSiteHeaderComputation(TFixedRowStyle style);

// Per-site counts of each residue (case folded) over the rows, from which every style's letter follows.
// Edits update it row by row or shift whole sites, so that a header after an edit costs the sites the
// edit touched, not the rows times the sites.
class TSiteTally {
 public:
  TSiteTally() { FClass.fill(kNone); }
  // Counts the rows afresh; false when stopNow answered true (asked once per row).
  bool Build(const THeaderRows& rows, const std::function<bool()>& stopNow);
  // Adds (sign 1) or removes (sign -1) the residues of row from site from (0-based) to its end.
  void AddRow(const std::string& row, std::size_t from, int32_t sign);
  // Adds the residues of row at the sites [from, to) (0-based).
  void AddRange(const std::string& row, std::size_t from, std::size_t to, int32_t sign);
  // The row was before, from site from (0-based) on; counts only the sites whose residue changed and
  // returns them as [lo, hi) (empty when none did).
  std::pair<std::size_t, std::size_t> ChangeTail(const std::string& before, const std::string& row,
                                                 std::size_t from);
  // Empty sites in front of site at, or the sites [at, at + count) gone; later sites move with them.
  void InsertSites(std::size_t at, std::size_t count);
  void EraseSites(std::size_t at, std::size_t count);
  // The letters of the sites [from, to) (0-based, cut to the header), as ComputeSiteHeader writes them for
  // rows rows whose first row has firstRowLength residues.
  void Letters(TFixedRowStyle style, bool isDNA, std::size_t rows, std::size_t firstRowLength,
               std::size_t from, std::size_t to, std::string& header) const;
  std::size_t Sites() const { return FSites; }

 private:
  friend class TSiteCounts;
  static constexpr uint8_t kNone = 255;
  uint8_t ClassOf(uint8_t c);
  void Grow(std::size_t sites);
  // Index of a folded character among the counters, 255 for one not yet seen.
  std::array<uint8_t, 256> FClass{};
  std::vector<uint8_t> FFolded;
  std::size_t FStride = 0;
  std::size_t FSites = 0;
  std::vector<int32_t> FCounts;
};

// Computes the header in the background over rows that the grid leaves alone until the thread has been
// stopped and joined.
class TUpdateHeaderStringThread : public TKESTThread {
 public:
  TUpdateHeaderStringThread(const std::string& header, int64_t firstSite, TFixedRowStyle style,
                            THeaderRows rows);

  std::vector<std::string> ThreadMessages;
  std::atomic<bool> IsCancelled{false};
  std::atomic<bool> IsSuccess{true};
  TStatusUpdate OnStatus;
  TCancelCheck OnCheckCancel;
  // Runs on the worker once the computation has ended (before the thread finishes).
  std::function<void()> OnComputed;
  // The sites the window shows (1-based, inclusive): computed first and handed to OnShownComputed (on the
  // worker) with their characters, when set, before the other sites.
  int64_t FirstShown = 1;
  int64_t LastShown = 0;
  std::function<void(int64_t firstSite, std::string text)> OnShownComputed;
  // Counts the rows into Tally after the line, so that later edits need no pass over the rows; the line
  // is ready before (HeaderDone, OnLineComputed on the worker) and is not touched again.
  bool BuildTally = false;
  std::function<void()> OnLineComputed;
  std::atomic<bool> HeaderDone{false};
  std::atomic<bool> TallyDone{false};
  TSiteTally Tally;

  const std::string& Header() const { return FHeader; }
  int64_t FirstSite() const { return FFirstSite; }
  TFixedRowStyle Style() const { return FStyle; }
  bool IsDNA() const { return FRows.IsDNA; }

 protected:
  void Execute() override;

 private:
  THeaderRows FRows;
  std::string FHeader;
  TFixedRowStyle FStyle;
  int64_t FFirstSite;
};

// Residue counts per site for the conserved-residue highlight: 6 counters per site for nucleotides
// (unused, A, T/U, C, G, gap) or 22 for proteins (unused, 20 residues, gap).
class TSiteCounts {
 public:
  void Build(const TSequenceList& rows);
  // The same counts from the header's per-site counts of those rows, without a pass over them.
  void Build(const TSiteTally& tally, bool isDNA, int32_t sites);
  bool IsConservedResidue(char residue, int32_t site0, int32_t noOfSeqs, int32_t conservedLevel) const;
  int32_t Sites() const { return FSites; }
  int32_t Count(int32_t site0, int32_t counter) const;
  void Clear();

 private:
  int32_t FStride = 6;
  int32_t FSites = 0;
  bool FIsDNA = true;
  std::vector<int32_t> FCounts;
};

}  // namespace kest
