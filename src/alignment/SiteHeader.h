#pragma once
// The alignment grid's header line (site conservation or a consensus letter per site), its worker thread,
// and the per-site residue counts behind the conserved-residue highlight.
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

  const std::string& Header() const { return FHeader; }
  int64_t FirstSite() const { return FFirstSite; }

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
