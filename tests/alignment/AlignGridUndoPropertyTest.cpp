// Seeded random edit sequences: undoing step by step gives back every earlier state byte for byte, and an
// undone command repeated gives the same state again.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

#include "AlignGridTestRows.h"
#include "support/TestSupport.h"

namespace kest::test {
namespace {

// Puts into one string what an undo has to restore: names, groups, descriptions, ids, marks and
// residues of the rows, then the view and the Modified flag. A field left out here could be
// restored wrongly without any test in this file noticing.
std::string State(const TAlignGridCore& g) {
  std::ostringstream o;
  for (int32_t i = 0; i < g.NoOfSeqs(); ++i) {
    const TSequence& s = *g.SequenceAt(i);
    o << s.SeqName << '|' << s.GroupName << '|' << s.Description << '|' << s.SeqId << '|' << s.MarkedSite
      << '|' << s.GetSeqData() << '\n';
  }
  const TGridRect& r = g.Selection();
  o << "cell " << g.Col() << ',' << g.Row() << " sel " << r.Left << ',' << r.Top << ',' << r.Right << ','
    << r.Bottom << " view " << g.LeftCol() << ',' << g.TopRow() << " counts " << g.ColCount() << ','
    << g.RowCount() << " modified " << g.Modified;
  return o.str();
}

// The first line that differs, for a short failure message.
std::string Difference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string l, m;
  // The loop ends with the shorter text. When all shared lines agree, only the number of lines can
  // differ, which the last return reports.
  while (std::getline(x, l) && std::getline(y, m))
    if (l != m) return "got      " + l + "\nexpected " + m + "\n";
  return "lengths differ\n";
}

// A command that left undo records, with the state on either side of it. Command can be run again,
// but it refers to the grid, so a step must not be used after its grid is gone.
struct TStep {
  std::string Before;
  std::string After;
  int32_t Steps;
  int Kind;
  std::function<void()> Command;
};

// A grouped record belongs to the step of another record, so only ungrouped ones count: one
// ungrouped record and two grouped ones make one step, to be taken back by one Undo. The result is
// 0 if nothing was recorded.
int32_t StepsSince(const TAlignGridCore& g, int32_t from) {
  int32_t n = 0;
  for (int32_t i = from; i < g.UndoList.Count(); ++i) n += g.UndoList.Items(i)->Grouped ? 0 : 1;
  return n;
}

void RunSeed(uint64_t seed, bool groupColumn) {
  std::mt19937_64 rng(seed);
  // Both bounds are included, so pick(0, 2) gives 0, 1 or 2; hi must not be below lo. The standard
  // fixes the output of mt19937_64 but not that of its distributions, so taking the remainder
  // keeps a seed's run the same with any standard library.
  auto pick = [&](int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(rng() % static_cast<uint64_t>(hi - lo + 1));
  };
  auto residues = [&](int32_t n) {
    std::string s;
    // Two of the six characters are gaps, so about a third of the cells are gaps.
    for (int32_t i = 0; i < n; ++i) s += "ACGT--"[rng() % 6];
    return s;
  };
  TAlignGridCore g;
  SetUpLabelColumns(g, groupColumn);
  std::vector<std::string> rows;
  for (int i = 0; i < 40; ++i) rows.push_back(residues(pick(100, 150)));
  LoadRows(g, rows);
  for (int32_t i = 0; i < g.NoOfSeqs(); ++i) {
    g.SequenceAt(i)->GroupName = "grp" + std::to_string(i % 3);
    g.SequenceAt(i)->Description = "d" + std::to_string(i);
    // Every fourth row gets a mark. The rows have at least 100 sites, so a mark up to 90 lies
    // inside its row.
    if (i % 4 == 0) g.SetMarkedSite(i, pick(1, 90));
  }
  ASSERT_FALSE(g.Modified);

  int nameCounter = 0;
  std::vector<TStep> done;
  for (int k = 0; k < 160; ++k) {
    // The view the command meets: cursor, selection of one of three shapes, scroll position.
    const int32_t col = pick(g.FixedCols(), g.ColCount() - 1);
    const int32_t row = pick(g.FixedRows(), g.RowCount() - 1);
    TGridRect sel{col, row, col, row};
    // Shape 0 is a single cell, 1 a block of up to seven columns and five rows cut off at the
    // grid's edge, and 2 one to three whole rows.
    const int shape = pick(0, 2);
    if (shape == 1)
      sel = {col, row, std::min(col + pick(0, 6), g.ColCount() - 1),
             std::min(row + pick(0, 4), g.RowCount() - 1)};
    if (shape == 2)
      sel = {g.FixedCols(), row, g.ColCount() - 1, std::min(row + pick(0, 2), g.RowCount() - 1)};
    const int32_t left = pick(g.FixedCols(), g.ColCount() - 1);
    const int32_t top = pick(g.FixedRows(), g.RowCount() - 1);
    const int what = pick(0, 12);
    const int32_t seqRow = row - g.FixedRows();
    const std::vector<std::string> lines = [&] {
      std::vector<std::string> l(static_cast<std::size_t>(pick(1, 4)));
      for (auto& s : l) s = residues(pick(1, 5));
      return l;
    }();
    const int32_t count = pick(1, 6);
    const std::string text = residues(pick(1, 4));
    // The counter makes each name new, so a rename does not meet the name it is about to set.
    const std::string newName = "n" + std::to_string(++nameCounter);
    // Rows can be as short as 100 sites, so a site up to 120 may also fall past the end of a row.
    const int32_t markSite = pick(1, 120);
    std::function<void()> op;
    switch (what) {
      case 0:
        op = [&g] { g.InsertGap(); };
        break;
      case 1:
        op = [&g] { g.DeleteSelection(); };
        break;
      case 2:
        op = [&g, lines] { g.PasteBlock(lines); };
        break;
      case 3:
        op = [&g, lines] { g.ReplaceSelection(lines); };
        break;
      case 4:
        op = [&g] { g.MoveSelectedRowsUp(); };
        break;
      case 5:
        op = [&g] { g.MoveSelectedRowsDown(); };
        break;
      case 6:
        op = [&g, lines, newName] {
          TSequenceOwners list;
          // The list is built inside the command, so a repeat inserts fresh sequences whatever
          // became of the first ones.
          for (std::size_t i = 0; i < lines.size(); ++i) list.push_back(MakeSeq(i ? "" : newName, lines[i]));
          g.InsertSequences(list);
        };
        break;
      case 7:
        op = [&g, seqRow, newName] { g.RenameSequence(seqRow, newName); };
        break;
      case 8:
        op = [&g, seqRow, newName] { g.SetGroupName(seqRow, newName); };
        break;
      case 9:
        op = [&g] { g.ToggleMarkedSite(); };
        break;
      case 10:
        op = [&g] { g.DeleteGaps(); };
        break;
      // The one-row edits leave the column count to their callers.
      case 11:
        op = [&g, seqRow, markSite, text] {
          g.InsertResidues(seqRow, markSite, text);
          g.UpdateColCount();
        };
        break;
      default:
        op = [&g, seqRow, markSite, count] {
          g.DeleteResidues(seqRow, markSite, count);
          g.UpdateColCount();
        };
        break;
    }
    TStep step;
    // The arguments are captured by value and the view is set again, so a repeat after an undo
    // meets the same cursor, selection and scroll position as the first run.
    step.Command = [&g, col, row, sel, left, top, op] {
      g.SetCol(col);
      g.SetRow(row);
      g.SetSelection(sel);
      g.SetLeftCol(left);
      g.SetTopRow(top);
      op();
    };
    // The command's own view first, so that Before is what the command starts from.
    g.SetCol(col);
    g.SetRow(row);
    g.SetSelection(sel);
    g.SetLeftCol(left);
    g.SetTopRow(top);
    step.Before = State(g);
    const int32_t records = g.UndoList.Count();
    step.Command();
    step.Steps = StepsSince(g, records);
    step.Kind = what;
    step.After = State(g);
    // A command that recorded nothing has nothing to undo and is not repeated.
    if (step.Steps > 0) done.push_back(std::move(step));
  }
  // Guards against a run in which most commands do nothing and the checks below pass on a handful
  // of steps.
  ASSERT_GT(done.size(), 60u);
  // Goes from the newest step to the oldest: undo, compare, repeat, compare, and undo again. The
  // last undo is needed to bring the next older step to the top of the list.
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    for (int32_t s = 0; s < it->Steps; ++s) g.Undo();
    ASSERT_TRUE(State(g) == it->Before)
        << Difference(State(g), it->Before) << "seed " << seed << " undo of command "
        << (done.rend() - it - 1) << " of kind " << it->Kind;
    it->Command();
    ASSERT_TRUE(State(g) == it->After)
        << Difference(State(g), it->After) << "seed " << seed << " repeat of command "
        << (done.rend() - it - 1) << " of kind " << it->Kind;
    for (int32_t s = 0; s < it->Steps; ++s) g.Undo();
    ASSERT_TRUE(State(g) == it->Before);
  }
  // With every step taken back, the grid must be as it was loaded: no records left, not modified,
  // and the rows as generated.
  EXPECT_TRUE(g.UndoList.Empty());
  EXPECT_FALSE(g.Modified);
  for (int32_t i = 0; i < g.NoOfSeqs(); ++i)
    EXPECT_EQ(g.SequenceAt(i)->GetSeqData(), rows[static_cast<std::size_t>(i)]);
}

TEST(AlignGridUndoProperty, UndoRestoresEveryEarlierState) {
  RecordingUI().Clear();
  // A failed ASSERT leaves only RunSeed, so the remaining seeds still run; the message names the
  // seed to repeat.
  for (uint64_t seed : {1u, 2u, 3u}) RunSeed(seed, false);
  for (uint64_t seed : {4u, 5u}) RunSeed(seed, true);
}

}  // namespace
}  // namespace kest::test
