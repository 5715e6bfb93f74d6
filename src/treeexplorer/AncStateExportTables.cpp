/*
 * Turns ancestral-state predictions into tables, either as lines of text or as cells fed to a
 * spreadsheet writer. The builders walk nodes and sites and pull each value through callbacks from
 * the caller; nodes are numbered from 1 here but handed to the callbacks 0-based, while sites go
 * over 1-based. A probability that a callback fails to supply is taken as 0, so a row keeps its
 * full number of columns. Spreadsheet cells collect in a pending row until WriteLine ends it,
 * which makes the order of Add, AddBlank and WriteLine calls the layout itself.
 */
#include "treeexplorer/AncStateExportTables.h"

#include <algorithm>
#include <cmath>

#include "core/PascalRtl.h"
#include "core/TextRoutines.h"

namespace kest {

namespace {

// Absorbs floating-point noise at the bounds, so that a computed 0.8999999999999999 still counts
// as 0.9. The tables also use it to decide that a probability is zero.
constexpr double kEps = 1e-12;

std::string Pad(const std::string& s, int width) {
  return PadRightSpaces(s, width);
}

int Digits(int64_t v) {
  return static_cast<int>(std::to_string(v < 0 ? -v : v).size());
}

// Splits one CSV line into its cells (quoted cells may hold commas and doubled quotes).
std::vector<std::string> CsvCells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // The doubled quote has to be tested before the closing one, or it would end the cell early:
      // "a""b",c gives the two cells a"b and c.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += c;
    }
  }
  // The last cell has no comma after it, so it is added here. An empty line therefore gives one
  // empty cell, never an empty vector, and "a," gives two cells.
  cells.push_back(cell);
  return cells;
}

// Columns run from left to right and rows from top to bottom, both counted from 0 with the end
// included: Cells(0, 3, 1, 3) is the first two cells of the fourth row.
TRect Cells(int left, int top, int right, int bottom) {
  TRect r;
  r.Left = left;
  r.Top = top;
  r.Right = right;
  r.Bottom = bottom;
  return r;
}

}  // namespace

TColor ProbabilityFill(double p) {
  if (p < 0.5 - kEps) return kAncLowFill;
  if (p < 0.9 - kEps) return kAncMidFill;
  return kAncWhite;
}

std::string CurrentSiteCell(double p) {
  // The two leading characters keep the digits in line whichever form is used: 0.3 gives "
  // (0.3000)", 0.7 gives " [0.7000]" and 0.95 gives "  0.9500". Below 0.0001 the cell is only
  // blanks, since four decimals would show little more than zeros.
  std::string cell;
  if (p < 0.0001 - kEps)
    cell.clear();
  else if (p < 0.5)
    cell = Format(" (%.4f)", p);
  else if (p < 0.9 - kEps)
    cell = Format(" [%.4f]", p);
  else
    cell = Format("  %.4f", p);
  return Pad(cell, 12);
}

std::string StateColumnName(const std::string& name, bool aminoAcid) {
  return !aminoAcid && name == "T" ? "T/U" : name;
}

// ---- Current site ----

TStringList TCurrentSiteTable::TextLines() const {
  // Tree must be set before this is called. Without Probs the table reads MPText instead, which
  // must then be set too, as calling an empty std::function throws.
  const TAncExportTree& t = *Tree;
  const bool ml = static_cast<bool>(Probs);
  const int32_t nodes = t.NoOfNodes();
  TStringList lines;
  lines.Add(
      ml ? Format("Character State Probabilities for Inferred Ancestral Sequences at Site #%d", SiteNumber)
         : Format("Character States for Inferred Ancestral Sequences at Site #%d", SiteNumber));
  lines.Add("");
  const int digits = Digits(nodes);
  // The node column is 10 wide until the node count reaches 8 digits, then digits + 3: 199 nodes
  // give 10, 10000000 nodes give 11.
  const int w1 = digits + 1 > 8 ? digits + 3 : 10;
  size_t longest = 10;
  for (int32_t n = t.NoOfOTUs + 1; n <= nodes; ++n)
    longest = std::max(longest, t.ClusterTexts[static_cast<size_t>(n - 1)].size());
  const int w2 = 1 + static_cast<int>(longest);
  std::string row = Pad("Node ID", w1) + Pad("Children", w2);
  if (ml)
    for (const std::string& s : StateNames) row += Pad(" " + s, 12);
  else
    row += " State";
  lines.Add(row);
  TAncStateRecArray states;
  for (int32_t n = t.NoOfOTUs + 1; n <= nodes - 1; ++n) {
    // Counts tips as work already done, so the bar does not start at 0: with 4 taxa and 7 nodes
    // the two rows report 67 and 83 percent.
    if (Progress) Progress(static_cast<int>(Round(static_cast<double>(n - 1) / (nodes - 1) * 100)));
    row = Pad(std::to_string(n), w1);
    const std::string& name = t.Name(n);
    row += Pad(name.empty() ? t.ClusterTexts[static_cast<size_t>(n - 1)] : name, w2);
    if (ml) {
      // The array is reused from row to row, so it is emptied first to keep the previous node's
      // states out of this one.
      states.clear();
      const bool ok = Probs(n - 1, SiteIndex + 1, states);
      for (size_t k = 0; k < StateNames.size(); ++k)
        row += CurrentSiteCell(ok && k < states.size() ? states[k].Prob : 0.0);
    } else {
      row += " " + MPText(n);
    }
    lines.Add(row);
  }
  lines.Add("");
  lines.Add("Note:");
  lines.Add("\tProbabilities < 0.9 are enclosed in square brackets \"[]\"");
  lines.Add("\tProbabilities < 0.5 are enclosed in parenthesis \"()\"");
  return lines;
}

void TCurrentSiteTable::Workbook(TExcelWrite& xls) const {
  const TAncExportTree& t = *Tree;
  const bool ml = static_cast<bool>(Probs);
  const int32_t nodes = t.NoOfNodes();
  const int states = ml ? static_cast<int>(StateNames.size()) : 1;
  xls.SetIsSpreadsheet(true);
  xls.Add(
      ml ? Format("Character State Probabilities for Inferred Ancestral Sequences at Site #%d", SiteNumber)
         : Format("Character States for Inferred Ancestral Sequences at Site #%d", SiteNumber));
  xls.WriteLine();
  // Three node columns come before the states, so the last column has index 2 + states. With four
  // states the title spans columns 0 to 6 and the "Probability" head below it spans 3 to 6.
  xls.BoldCells(Cells(0, 0, 2 + states, 0));
  xls.MergeCells(Cells(0, 0, 2 + states, 0), caLeft);
  xls.Add("Parent Node");
  xls.Add("Child Node 1");
  xls.Add("Child Node 2");
  xls.Add(ml ? "Probability" : "State");
  xls.WriteLine();
  if (ml && states > 1) xls.MergeCells(Cells(3, 1, 2 + states, 1), caCenter);
  // Fills the three node columns so that the state names start under the "Probability" head.
  for (int i = 0; i < 3; ++i) xls.AddBlank();
  if (ml)
    for (const std::string& s : StateNames) xls.Add(StateColumnName(s, AminoAcid));
  xls.WriteLine();
  TAncStateRecArray rec;
  for (int32_t n = t.NoOfOTUs + 1; n <= nodes - 1; ++n) {
    if (Progress) Progress(static_cast<int>(Round(static_cast<double>(n - 1) / (nodes - 1) * 100)));
    const TColor fill = n % 2 == 0 ? kAncWhite : kAncRowFill;
    xls.Add(n, fill);
    const auto [d1, d2] = t.Children[static_cast<size_t>(n - 1)];
    // A child without a name is shown by its number. The d > 0 test matters because Name(0) would
    // index before the start of the vector.
    for (int32_t d : {d1, d2}) {
      const std::string& name = d > 0 ? t.Name(d) : std::string();
      if (name.empty())
        xls.Add(d, fill);
      else
        xls.Add(name, fill);
    }
    if (ml) {
      rec.clear();
      const bool ok = Probs(n - 1, SiteIndex + 1, rec);
      for (size_t k = 0; k < StateNames.size(); ++k) {
        const double p = ok && k < rec.size() ? rec[k].Prob : 0.0;
        // Zero is left blank but still takes a cell, so the later states stay under their heads.
        if (std::fabs(p) < kEps)
          xls.AddBlank(fill);
        else
          xls.Add(static_cast<double>(RoundTo(p, -4)), fill);
      }
    } else {
      xls.Add(MPText(n), fill);
    }
    xls.WriteLine();
  }
}

// ---- Most probable sequences ----

void BuildMostProbableSeqsTable(TExcelWrite& xls, const TAncExportTree& tree, int64_t noOfSites,
                                const std::vector<int32_t>& siteNumbers, const TAncBestFunc& best,
                                bool text) {
  xls.SetIsSpreadsheet(true);
  if (!text) {
    xls.Add("Sites with Maximum Probability < 0.9 for any state are shown in yellow", kAncMidFill);
    xls.Add("Site", kAncSiteNumberFill);
    xls.WriteLine();
    // This row is left open on purpose: the site numbers of the first block are added to it, so
    // they start in column 1, above the states, whose rows have the node label in column 0.
    xls.Add("Sites with Maximum Probability < 0.5 for any state are shown in red", kAncLowFill);
  }
  // Rounds up, so a short last block is kept: 80 sites give 1 block, 161 give 3 and 0 give none.
  const int64_t blocks = (noOfSites + 79) / 80;
  for (int64_t k = 0; k < blocks; ++k) {
    const int64_t from = 80 * k + 1, to = std::min<int64_t>(80 * k + 80, noOfSites);
    if (!text) {
      for (int64_t s = from; s <= to; ++s) {
        // A site past the end of siteNumbers is shown by its own position.
        const int32_t number = s - 1 < static_cast<int64_t>(siteNumbers.size())
                                   ? siteNumbers[static_cast<size_t>(s - 1)]
                                   : static_cast<int32_t>(s);
        xls.Add(number, kAncSiteNumberFill, clNoColor, 90);
      }
      xls.WriteLine();
    }
    // Tips are listed along with the ancestors; only the root, which has the highest number, is
    // left out.
    for (int32_t n = 1; n <= tree.NoOfNodes() - 1; ++n) {
      const std::string& name = tree.Name(n);
      xls.Add(Format("%d. %s", n, name.empty() ? tree.ClusterNumbers[static_cast<size_t>(n - 1)] : name),
              kAncWhite);
      // Set once per row and not per site, so a "-" takes the fill of the last known site before
      // it in this block, or white if there is none.
      TColor fill = kAncWhite;
      for (int64_t s = from; s <= to; ++s) {
        // Both are reset for every site, so a callback that leaves them alone yields "-" and not
        // the previous site's state.
        double p = 0;
        std::string state;
        best(n - 1, s, p, state);
        if (p <= 0) {
          xls.Add("-", fill);
        } else {
          fill = ProbabilityFill(p);
          xls.Add(state.empty() ? std::string("?") : state.substr(0, 1), fill);
        }
      }
      xls.WriteLine();
    }
    if (!text) {
      xls.Add(" ", kAncWhite);
      xls.WriteLine();
      // Opens the next block's site-number row with an empty cell above the node labels, the place
      // the red legend takes in the first block.
      xls.AddBlank();
    } else {
      xls.WriteLine();
    }
  }
  // The blank added after the last block has no site numbers to follow it, so the row it began is
  // dropped here. With no sites at all, the pending row is the one holding the red legend.
  xls.ClearPendingRow();
}

TStringList MostProbableSeqsText(const TStringList& csvLines, int32_t width) {
  TStringList lines;
  for (int i = 0; i < csvLines.Count(); ++i) {
    const std::vector<std::string> cells = CsvCells(csvLines[i]);
    const std::string& label = cells.front();
    std::string rest;
    for (size_t c = 1; c < cells.size(); ++c) rest += " " + cells[c];
    // The cap is applied before the trailing blanks are trimmed, so a row can end up shorter than
    // 9999 but not longer.
    if (rest.size() > 9999) rest.resize(9999);
    // Rows shorter than the sheet come with empty cells up to its width.
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    // A row with a label but no other content becomes an empty line, and its label is dropped.
    if (rest.empty()) {
      lines.Add("");
      continue;
    }
    // A blank label gets a space where others get the colon, so both kinds are padded from the
    // same length: "3. Cat" at width 10 becomes "3. Cat:" and three spaces.
    const std::string prefix = Pad(Trim(label).empty() ? label + " " : label + ":", width);
    lines.Add(prefix + rest);
  }
  return lines;
}

// ---- Selected node ----

void BuildSelectedNodeWorkbook(TExcelWrite& xls, int32_t node, int64_t noOfSites, const TAncBestFunc& best) {
  xls.SetIsSpreadsheet(true);
  // The index given to WriteLine picks the sheet that receives the pending row. Sheet 0 gets one
  // row per site and this one gets the whole sequence in a single cell, so a row must be ended
  // before cells for the other sheet are added.
  const int horizontal = xls.AddWorksheet("Horizontal");
  xls.Add("P < 90%", kAncMidFill);
  xls.WriteLine(0);
  xls.Add("P < 50%", kAncLowFill);
  xls.WriteLine(0);
  xls.Add("Different than Infered Parent", kAncWhite);
  xls.WriteLine(0);
  xls.MergeCells(Cells(0, 2, 8, 2));
  xls.AddBorders(Cells(0, 2, 8, 2), kAncParentOutline, cbkAll, 0);
  xls.AddBlank(kAncWhite);
  xls.Add(node, kAncWhite);
  xls.WriteLine(0);
  std::string seq;
  for (int64_t s = 1; s <= noOfSites; ++s) {
    double p = 0;
    std::string state;
    best(node - 1, s, p, state);
    xls.Add(s, kAncWhite);
    if (p <= 0 || state.empty()) {
      // Nothing is known here: a letter would be invented.
      xls.Add("-", kAncWhite);
      // Unknown sites keep their place in the sequence, so its s-th character is always site s.
      seq += '-';
    } else {
      xls.Add(state.substr(0, 1), ProbabilityFill(p));
      seq += state[0];
    }
    xls.WriteLine(0);
  }
  // Rows 0 to 2 hold the legend and row 3 the node number, so site s is in row 3 + s; with 120
  // sites the box ends at row 123.
  xls.AddBorders(Cells(0, 3, 0, static_cast<int>(3 + noOfSites)), RGBToColor(0, 0, 0), cbkAll, 0);
  xls.AddBorders(Cells(0, 3, 1, 3), RGBToColor(0, 0, 0), cbkAll, 0);
  xls.Add("Node No.");
  xls.Add("Most Probable Sequence");
  xls.WriteLine(horizontal);
  xls.Add(node);
  xls.Add(seq);
  xls.WriteLine(horizontal);
}

// ---- Living sequence ----

TStringList TLivingSequenceTable::TextLines() const {
  const bool ml = static_cast<bool>(Probs);
  TStringList lines;
  lines.Add(Format("Predicted Living Sequence for %s", Name));
  lines.Add(Format("%-8s %s", std::string("Site #"), std::string(ml ? "Probability" : "State")));
  if (ml) {
    // Eight blanks stand over the site numbers, and each head is as wide as the "%8.4f" values
    // below it.
    std::string head = Format("%8s", std::string(" "));
    for (const std::string& s : StateNames) head += Format("%8s", StateColumnName(s, AminoAcid));
    lines.Add(head);
  }
  std::vector<double> values;
  for (int64_t s = 1; s <= NoOfSites; ++s) {
    std::string row = Format("%8d", s);
    if (ml) {
      values.clear();
      const bool ok = Probs(s, values);
      // Driven by StateNames and not by the values received, so a site the source does not know
      // still gets a "-" in every column.
      for (size_t k = 0; k < StateNames.size(); ++k) {
        const double v = ok && k < values.size() ? values[k] : 0.0;
        row += std::fabs(v) < kEps ? Format("%8s", std::string("-")) : Format("%8.4f", v);
      }
    } else {
      row += " " + StateText(s);
    }
    lines.Add(row);
  }
  return lines;
}

void TLivingSequenceTable::Workbook(TExcelWrite& xls) const {
  const bool ml = static_cast<bool>(Probs);
  const int states = ml ? static_cast<int>(StateNames.size()) : 1;
  xls.SetIsSpreadsheet(true);
  xls.Add("Predicted Living Sequence for " + Name);
  xls.WriteLine();
  // Column 0 is the site and the states follow, so the last column index equals the number of
  // states.
  xls.BoldCells(Cells(0, 0, states, 0));
  xls.MergeCells(Cells(0, 0, states, 0), caLeft);
  xls.Add("Site #");
  xls.Add(ml ? "Probability" : "State");
  xls.WriteLine();
  if (ml) {
    xls.AddBlank();
    for (const std::string& s : StateNames) xls.Add(StateColumnName(s, AminoAcid));
    xls.WriteLine();
  }
  std::vector<double> values;
  for (int64_t s = 1; s <= NoOfSites; ++s) {
    const TColor fill = s % 2 == 1 ? kAncWhite : kAncRowFill;
    xls.Add(s, fill);
    if (ml) {
      values.clear();
      const bool ok = Probs(s, values);
      for (size_t k = 0; k < StateNames.size(); ++k) {
        const double v = ok && k < values.size() ? values[k] : 0.0;
        if (std::fabs(v) < kEps)
          xls.Add("-", fill);
        else
          xls.Add(v, fill);
      }
    } else {
      xls.Add(StateText(s), fill);
    }
    xls.WriteLine();
  }
}

// ---- Detailed text ----

TStringList DetailedStatesText(const TAncExportTree& tree, int64_t noOfSites,
                               const std::vector<int32_t>& siteNumbers, const std::vector<std::string>& names,
                               const TAncProbsFunc& probs) {
  TStringList lines;
  TAncStateRecArray rec;
  // The heads are tab-separated in the order of names, and the k-th value of each row belongs to
  // the k-th name, so names must follow the state order of probs.
  std::string head = "Site";
  for (const std::string& s : names) head += "\t" + s;
  for (int32_t n = tree.NoOfOTUs + 1; n <= tree.NoOfNodes() - 1; ++n) {
    lines.Add(">Node " + std::to_string(n));
    lines.Add("");
    lines.Add(head);
    for (int64_t s = 1; s <= noOfSites; ++s) {
      const int64_t number =
          s - 1 < static_cast<int64_t>(siteNumbers.size()) ? siteNumbers[static_cast<size_t>(s - 1)] : s;
      std::string row = std::to_string(number);
      rec.clear();
      const bool ok = probs(n - 1, s, rec);
      for (size_t k = 0; k < names.size(); ++k)
        row += Format("\t%.2f", static_cast<double>(RoundTo(ok && k < rec.size() ? rec[k].Prob : 0.0, -2)));
      lines.Add(row);
    }
  }
  return lines;
}

bool ParseProbabilityCutoff(const std::string& text, double& cutoff) {
  Extended v = 0;
  if (!TryStrToFloat(Trim(text), v)) return false;
  // Snapping comes before the range test, so that -1e-13 is accepted as 0 and a hair above 1 as 1.
  // On failure cutoff keeps its old value.
  if (std::fabs(v) < kEps) v = 0;
  if (std::fabs(v - 1) < kEps) v = 1;
  if (v < 0 || v > 1) return false;
  cutoff = static_cast<double>(v);
  return true;
}

}  // namespace kest
