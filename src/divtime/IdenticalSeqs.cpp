/*
 * Finds sequences with identical data and asks the user whether to go on. Both finders reduce
 * their input to character views and pass them to one grouping routine, which returns text lines
 * naming the pairs. The checkers hand that list to AskToAbort, which shows the first pair and
 * turns the answer into a stop flag.
 */
#include "divtime/IdenticalSeqs.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"

namespace kest {

namespace {

// Rows grouped by their content in one pass (a hash per row), the pairs within each group then listed in
// row order: the pairs a comparison of every row with every later row finds, without its quadratic cost.
std::unique_ptr<TStringList> IdenticalPairs(const std::vector<std::string_view>& rows,
                                            const TStringList& names, TRuntimeProgress* progress) {
  // The keys are views of the caller's characters, so these must stay alive and unchanged until
  // the function returns.
  std::unordered_map<std::string_view, std::vector<int32_t>> groups;
  groups.reserve(rows.size());
  auto last = std::chrono::steady_clock::now();
  const int32_t n = static_cast<int32_t>(rows.size());
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t j = 0; j < n; ++j) {
    std::vector<int32_t>& same = groups[rows[static_cast<size_t>(j)]];
    for (int32_t i : same) pairs.emplace_back(i, j);
    same.push_back(j);
    const auto now = std::chrono::steady_clock::now();
    if (progress && now - last > std::chrono::milliseconds(200)) {
      last = now;
      progress->UpdatePercentProgress(static_cast<int>(std::lround(100.0 * j / n)));
    }
  }
  // Pairs arise in the order of the later row. Rows X, Y, Y, X give (1, 2) and then (0, 3);
  // sorting puts (0, 3) first.
  std::sort(pairs.begin(), pairs.end());
  auto result = std::make_unique<TStringList>();
  for (const auto& [i, j] : pairs) result->Add(names[j] + "=" + names[i]);
  return result;
}

}  // namespace

// Strings are compared whole, so two of different length never match. With fewer than two
// sequences the list is empty and NumSites keeps its old value.
std::unique_ptr<TStringList> TFindIdenticalSeqs::FindIdenticalML(const TStringList& seqs,
                                                                 const TStringList& names,
                                                                 TRuntimeProgress* progress) {
  Progress = progress;
  if (seqs.Count() < 2) return std::make_unique<TStringList>();
  NumSites = static_cast<int32_t>(seqs[0].size());
  std::vector<std::string_view> rows;
  for (int i = 0; i < seqs.Count(); ++i) rows.emplace_back(seqs[i]);
  return IdenticalPairs(rows, names, Progress);
}

std::unique_ptr<TStringList> TFindIdenticalSeqs::FindIdenticalLS(const TSeqBlockList& seqs,
                                                                 const TStringList& names,
                                                                 TRuntimeProgress* progress,
                                                                 int32_t numSites) {
  Progress = progress;
  NumSites = numSites;
  if (seqs.size() < 2) return std::make_unique<TStringList>();
  std::vector<std::string_view> rows;
  // A block of 500 values with numSites 300 is viewed over its first 300. A negative count is
  // raised to 0 before the cast, since size_t would turn it into a huge length.
  for (const TSeqBlock& s : seqs)
    rows.emplace_back(reinterpret_cast<const char*>(s.data()),
                      std::min(s.size(), static_cast<size_t>(std::max(numSites, 0))));
  return IdenticalPairs(rows, names, nullptr);
}

bool TCheckAbortRizIvoz::AskToAbort(const TStringList& pairs) {
  if (pairs.Count() == 0) return false;
  // The later name stands before the sign, so a line D=A puts D first in the question.
  const std::string& first = pairs[0];
  const size_t eq = first.find('=');
  const std::string later = first.substr(0, eq), earlier = first.substr(eq + 1);
  const std::string text = Format(
      "At least one sequence pair (%s and %s) with identical data (after subsetting) was found. This may "
      "negatively affect the Rizivoz calculation. Do you want to continue anyway?",
      later, earlier);
  return UI().MessageDlg("Identical Sequence Data Found", text, mtWarning, {mbYes, mbNo}, mbNo) != mrYes;
}

bool TCheckAbortRizIvoz::CheckML(const TStringList& seqs, const TStringList& names,
                                 TRuntimeProgress* progress) {
  // The temporary list lives until AskToAbort has returned, so the reference to it holds
  // throughout.
  return AskToAbort(*Finder->FindIdenticalML(seqs, names, progress));
}

bool TCheckAbortRizIvoz::CheckLS(const TSeqBlockList& seqs, const TStringList& names,
                                 TRuntimeProgress* progress, int32_t numSites) {
  return AskToAbort(*Finder->FindIdenticalLS(seqs, names, progress, numSites));
}

}  // namespace kest
