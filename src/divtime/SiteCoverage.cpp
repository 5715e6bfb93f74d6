/*
 * Computes, for each internal node, the share of sites where both child clades have data, using
 * one bit per site and node. The taxa's bit rows are filled from the first sequence form the
 * analysis holds, then merged upwards from the leaves to the root. Results are collected aside and
 * put into the tree at the end. RunSiteCoverage wraps the computation with progress reporting and
 * turns failures into false, and InstallSiteCoverage registers it for the first result tree.
 */
#include "divtime/SiteCoverage.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "analysis/SiteCoverage.h"
#include "core/KestErrors.h"
#include "core/RuntimeProgress.h"
#include "core/SequenceCharCodes.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

// One bit per site: the clade has data there.
using TSiteBits = std::vector<uint64_t>;

// Sites 0 .. count - 1 whose test holds, 64 to a word.
template <class THasData>
void PackBits(TSiteBits& b, size_t count, const THasData& hasData) {
  // Site 70 lands in word 1 at bit 6. Words past count are not touched, so the sites a short row
  // lacks keep the zero bits they were created with and count as no data.
  for (size_t w = 0; w * 64 < count; ++w) {
    uint64_t word = 0;
    const size_t end = std::min(count, w * 64 + 64);
    for (size_t s = w * 64; s < end; ++s) word |= static_cast<uint64_t>(hasData(s)) << (s - w * 64);
    b[w] = word;
  }
}

}  // namespace

void TSiteCoverageComputer::Compute(const TAnalysisInfo& Info, TTreeData& Tree) {
  Done = false;
  const int32_t n = Info.NoOfSeqs;
  const int32_t sites = Info.NoOfSites;
  if (n < 2 || Tree.NoOfOTUs() != n) throw EKestError("the tree and the analysis differ in their taxa");
  if (OnProgress && OnProgress(1)) throw EAbort("site coverage calculation cancelled by user");
  // Rounds up to whole words: 130 sites give 193 / 64 = 3 words.
  const size_t words = (static_cast<size_t>(std::max(sites, 0)) + 63) / 64;
  // Taxa take rows 0 to n - 1 and internal nodes rows n to 2n - 2. For this reason v - n is the
  // internal node's number in the tree calls below.
  std::vector<TSiteBits> has(static_cast<size_t>(2 * n - 1), TSiteBits(words, 0));

  if (Info.MySeqStrings) {
    const TStringList* seqs = Info.MySeqStrings;
    // An empty list stands for strings kept in the prepared list instead.
    if (seqs->Count() == 0) seqs = &Info.MyPreparedSeqStrings;
    if (seqs->Count() < n) throw EKestError("ML seq data is missing when calculating site coverages");
    for (int32_t i = 0; i < n; ++i) {
      const std::string& row = (*seqs)[i];
      PackBits(has[static_cast<size_t>(i)], std::min<size_t>(row.size(), static_cast<size_t>(sites)),
               [&row](size_t s) { return row[s] != '-' && row[s] != '?'; });
    }
  } else if (static_cast<int32_t>(Info.MySeqs.size()) >= n) {
    UsesDistanceCoding = true;
    const uint8_t none = Info.isAminoAcid() ? kAminoAny : kNucAny;
    for (int32_t i = 0; i < n; ++i) {
      const TSeqBlock& row = Info.MySeqs[static_cast<size_t>(i)];
      PackBits(has[static_cast<size_t>(i)], std::min<size_t>(row.size(), static_cast<size_t>(sites)),
               [&row, none](size_t s) { return row[s] != none; });
    }
  } else if (static_cast<int32_t>(Info.MyMappedData.size()) >= n) {
    UsesParsimonyCoding = true;
    // Amino-acid state sets are 32-bit words: each is compared whole with the all-states set.
    for (int32_t i = 0; i < n; ++i) {
      const TParsimRow& row = Info.MyMappedData[static_cast<size_t>(i)];
      const size_t count =
          std::min<size_t>(row.IsWords() ? row.Words.size() : row.Bytes.size(), static_cast<size_t>(sites));
      TSiteBits& bits = has[static_cast<size_t>(i)];
      if (row.IsWords())
        PackBits(bits, count, [&row](size_t s) { return row.Words[s] != kBitsAminoAll; });
      else
        PackBits(bits, count, [&row](size_t s) { return row.Bytes[s] != kBitsNucAll; });
    }
  }

  // Children before parents, from the root down.
  std::vector<int32_t> order, stack{Tree.FindRoot()};
  // A node enters order before its descendants, so the reversed walk below finds both child rows
  // finished when it reaches a parent. Taxa are skipped because their rows are already filled.
  while (!stack.empty()) {
    const int32_t v = stack.back();
    stack.pop_back();
    if (v < n) continue;
    order.push_back(v);
    stack.push_back(Tree.GetNode(v - n).des1);
    stack.push_back(Tree.GetNode(v - n).des2);
  }
  // A binary tree over n taxa has n - 1 internal nodes, and the coverage array has exactly that
  // many slots.
  if (static_cast<int32_t>(order.size()) != n - 1)
    throw EKestError("the tree is not a binary tree over its taxa");
  std::vector<double> coverage(static_cast<size_t>(n - 1), 0.0);
  auto last = std::chrono::steady_clock::now();
  int32_t done = 0;
  for (auto it = order.rbegin(); it != order.rend(); ++it, ++done) {
    const int32_t v = *it;
    const TNodeInfo p = Tree.GetNode(v - n);
    const TSiteBits& a = has[static_cast<size_t>(p.des1)];
    const TSiteBits& b = has[static_cast<size_t>(p.des2)];
    TSiteBits& c = has[static_cast<size_t>(v)];
    int64_t covered = 0;
    // The AND counts sites that both children cover, and the OR passes on what the joined clade
    // covers. Rows 0110 and 0011 share one site, which is 0.25 of 4 sites, and the parent's row
    // becomes 0111.
    for (size_t w = 0; w < words; ++w) {
      covered += std::popcount(a[w] & b[w]);
      c[w] = a[w] | b[w];
    }
    coverage[static_cast<size_t>(v - n)] = sites > 0 ? static_cast<double>(covered) / sites : 0.0;
    const auto now = std::chrono::steady_clock::now();
    // Reporting at most twice a second keeps the callback from slowing the loop.
    if (OnProgress && now - last >= std::chrono::milliseconds(500)) {
      last = now;
      if (OnProgress(static_cast<int32_t>(std::lround(100.0 * done / (n - 1)))))
        throw EAbort("site coverage calculation cancelled by user");
    }
  }
  // The tree is written after the last point where a cancel can throw, so an aborted run leaves no
  // partly updated values.
  for (int32_t k = 0; k < n - 1; ++k) Tree.SetDataCoverage(k, coverage[static_cast<size_t>(k)]);
  if (OnProgress) OnProgress(100);
  Done = true;
}

// Coverage of exactly 0 at all internal nodes reads as having none, so such a tree is computed
// again when asked.
bool TreeHasSiteCoverage(const TTreeData& Tree) {
  for (int32_t k = 0; k < Tree.NoOfOTUs() - 1; ++k)
    if (Tree.GetDataCoverage(k) > 0) return true;
  return false;
}

bool RunSiteCoverage(TAnalysisInfo& Info, TTreeData& Tree) {
  if (Info.NoOfSites <= 0) return false;
  try {
    TSiteCoverageComputer computer;
    // Without a progress object the callback stays empty, and Compute runs silently and cannot be
    // cancelled.
    if (TRuntimeProgress* progress = Info.ARP) {
      progress->UpdateRunStatusInfo("Status", "Calculating Site Coverages");
      computer.OnProgress = [progress](int32_t percent) { return progress->ProgressCheckCancel(percent); };
    }
    computer.Compute(Info, Tree);
    return computer.Done;
  } catch (const std::exception&) {
    return false;
  }
}

void InstallSiteCoverage() {
  SetSiteCoverageComputation([](TAnalysisInfo& Info) {
    if (Info.NoOfSites <= 0 || !Info.MyOriTreeList || Info.MyOriTreeList->Count() == 0) return false;
    TTreeData& first = (*Info.MyOriTreeList)[0];
    if (TreeHasSiteCoverage(first)) return true;
    return RunSiteCoverage(Info, first);
  });
}

}  // namespace kest
