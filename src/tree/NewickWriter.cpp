// Writing the trees of a tree list as Newick text and files.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/TextRoutines.h"
#include "tree/TreeExportSblMode.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

std::string DoubleQuotes(const std::string& s) {
  return StringReplace(s, "'", "''", rfReplaceAll);
}

bool NeedsQuotes(const std::string& name) {
  if (name.empty()) return true;
  for (char c : name)
    if (c == ',' || c == '[' || c == ']' || c == '(' || c == ')' || c == ':' || c == ';' || c == '\'' ||
        c == '\t' || c == '=' || c == '\\')
      return true;
  // Unquoted names are cleaned when read: quote any name that would not read back as itself.
  std::string readBack = SpacesToUnderscores(name);
  CleanTaxonName(readBack);
  return readBack != name;
}

// A companion written before holds one number per line; anything else belongs to someone else.
bool IsSblCompanion(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    line = Trim(StringReplace(line, ",", "", rfReplaceAll));
    if (line.empty()) continue;
    double v;
    if (!TryStrToFloat(line, v)) return false;
    if (++lines > 1000000) return false;
  }
  return true;
}

std::filesystem::path SblCompanionFor(const std::filesystem::path& treeFile) {
  std::filesystem::path base = treeFile;
  if (LowerCase(treeFile.extension().string()) == ".nwk")
    base.replace_extension(".txt");
  else
    base += ".txt";
  std::error_code ec;
  if (!std::filesystem::exists(base, ec) || IsSblCompanion(base)) return base;
  for (int i = 2; i < 1000; ++i) {
    std::filesystem::path alt = base;
    alt.replace_filename(base.stem().string() + "_" + std::to_string(i) + base.extension().string());
    if (!std::filesystem::exists(alt, ec) || IsSblCompanion(alt)) return alt;
  }
  throw EKestError("No free file name for the branch-length sums beside " + treeFile.string());
}

}  // namespace

std::string QuoteNewickName(const std::string& name) {
  const std::string t = Trim(name);
  if (!NeedsQuotes(t)) return SpacesToUnderscores(t);
  return "'" + DoubleQuotes(t) + "'";
}

std::string FormatNewickBranchLength(double x) {
  const float frac = static_cast<float>(Frac(x));
  if (std::fabs(frac) < 1e-12) return ":" + FloatToStrF(x, ffFixed, 15, 1);
  return ":" + FloatToStrF(x, ffGeneral, 15, 0);
}

// Supports read as one label ("99.4/100") are written as read, so that none of them is lost to the first.
std::string TTreeList::SupportText(const TTreeData& tree, int32_t node, bool rootForm) const {
  if (node >= tree.NoOfOTUs()) {
    const std::string label = Trim(tree.GetInternalNodeLbl(node - tree.NoOfOTUs()));
    if (IsJoinedSupportLabel(label)) return label;
  }
  const double s = tree.GetStats(node);
  if (std::fabs(MaxStats) < 1e-12) return IntToStr(Trunc(s + (rootForm ? 1e-12 : 1e-13)));
  return FloatToStrF(s / MaxStats, ffFixed, 8, 4);
}

// Deviations are kept in percent; beside a support written as a proportion they are a proportion too.
std::string TTreeList::StdDevText(const TTreeData& tree, int32_t node) const {
  const double sd = tree.GetStdDev(node);
  return Format("[stddev=%.8f]", std::fabs(MaxStats) < 1e-12 ? sd : sd / 100.0);
}

// The clade below internal node k, without its own parentheses. Iterative and appending to one text, so that
// a caterpillar or a resolved star of any size neither deepens the stack nor copies its text per level.
// A collapsed clade hands its branch length on to the branches that take its place (extra), so that every
// tip keeps its distance from the nodes that remain.
std::string TTreeList::WriteNewickNode(const TTreeData& tree, int32_t k, double cutOff, bool showBLen,
                                       bool showStats, double extra, bool keepChildren) {
  const int32_t n = tree.NoOfOTUs();
  // What is still to write, last first: a text, or (node >= 0) the clade of an internal node with the length
  // its children inherit from collapsed clades above them.
  struct TPiece {
    int32_t Node;
    std::string Text;
    double Extra = 0;
  };
  std::vector<TPiece> todo{{k, {}, extra}};
  std::string out;
  int32_t expanded = 0;
  while (!todo.empty()) {
    TPiece piece = std::move(todo.back());
    todo.pop_back();
    if (piece.Node < 0) {
      out += piece.Text;
      continue;
    }
    const int32_t node = piece.Node;
    // Every internal node is written once; more means the links run in a circle.
    if (node < 0 || node > n - 2 || ++expanded > n - 1)
      throw EKestError("Invalid internal tree structure. Bad node " + std::to_string(node));
    const TNodeInfo pair = tree.GetNode(node);
    std::vector<TPiece> parts;
    for (int side = 0; side < 2; ++side) {
      const int32_t d = side == 0 ? pair.des1 : pair.des2;
      if (side == 1) parts.push_back({-1, ","});
      // Taxa are never collapsed, whatever support they carry, nor the sides of a kept root.
      const bool shown =
          d < n || (keepChildren && node == k) || tree.GetStats(d) + 1e-12 >= cutOff || tree.HasMeanBcl();
      std::string after;
      if (d < n) {
        parts.push_back({-1, QuoteNewickName(GetOTUName(d))});
      } else if (shown) {
        parts.push_back({-1, "("});
        parts.push_back({d - n, {}});
        after = ")";
        const std::string& label = tree.GetInternalNodeLbl(d - n);
        if (NewickOptions.WithNodeLabels && !Trim(label).empty() &&
            !(showStats && IsJoinedSupportLabel(label))) {
          if (NewickOptions.QuoteNodeLabels)
            after += "'" + DoubleQuotes(label) + "'";
          else {
            std::string clean = label;
            CleanTaxonName(clean);
            after += clean;
          }
        }
        if (NewickOptions.WithGeneDups && tree.GetIsGeneDupEvent(d))
          after += "[GeneDuplication]";
        else if (NewickOptions.WithSpeciations && tree.GetIsSpeciationEvent(d))
          after += "[Speciation]";
      } else {
        parts.push_back({d - n, {}, piece.Extra + tree.GetBLen(d)});
        continue;
      }
      const bool besideTaxon =
          WritingPlacedRoot && keepChildren && node == k && (side == 0 ? pair.des2 : pair.des1) < n;
      if (d >= n && showStats && !besideTaxon) after += SupportText(tree, d, false);
      if (d >= n && NewickOptions.WithStdDev && tree.HasStdDev()) after += StdDevText(tree, d);
      if (showBLen) after += FormatNewickBranchLength(tree.GetBLen(d) + piece.Extra);
      parts.push_back({-1, std::move(after)});
    }
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) todo.push_back(std::move(*it));
  }
  return out;
}

void TTreeList::OutputNewickTree(int index, bool withBLen, bool withStats, double cutOff, std::string& text) {
  text.clear();
  try {
    const TTreeData& tree = *FTrees.at(static_cast<size_t>(index));
    if (!tree.HasInternalNodeLbls()) NewickOptions.WithNodeLabels = false;
    if (!tree.HasStdDev()) NewickOptions.WithStdDev = false;
    const bool showBLen = withBLen && GetIsBLen() && tree.SBL() > 1e-13;
    const bool showStats = withStats && GetIsStats();
    const int32_t n = tree.NoOfOTUs();
    const int32_t root = tree.FindRoot();
    if (root < 0) throw EKestError("Invalid internal tree structure. The tree has no root");
    const int32_t r = root - n;
    std::string out = "(";
    if (isRooted) {
      // The two sides of a root stay apart: merging one into the root would leave a tree read as unrooted.
      out += WriteNewickNode(tree, r, cutOff, showBLen, showStats, 0, true);
    } else {
      const TNodeInfo p = tree.GetNode(r);
      const int32_t d1 = p.des1, d2 = p.des2;
      const std::string joined =
          showBLen ? FormatNewickBranchLength(tree.GetBLen(d1) + tree.GetBLen(d2)) : "";
      if (d1 < n && d2 < n) {
        out += QuoteNewickName(GetOTUName(d1)) + joined + "," + QuoteNewickName(GetOTUName(d2));
      } else if (d1 < n) {
        out += QuoteNewickName(GetOTUName(d1)) + joined + "," +
               WriteNewickNode(tree, d2 - n, cutOff, showBLen, showStats);
      } else if (d2 < n) {
        out += WriteNewickNode(tree, d1 - n, cutOff, showBLen, showStats) + "," +
               QuoteNewickName(GetOTUName(d2)) + joined;
      } else {
        out += WriteNewickNode(tree, d1 - n, cutOff, showBLen, showStats);
        if (tree.GetStats(d2) + 1e-12 >= cutOff) {
          out += ",(" + WriteNewickNode(tree, d2 - n, cutOff, showBLen, showStats) + ")";
          // The label of the joined branch survives too.
          const std::string label = tree.GetInternalNodeLbl(d2 - n);
          if (NewickOptions.WithNodeLabels && !Trim(label).empty() &&
              !(showStats && IsJoinedSupportLabel(label))) {
            if (NewickOptions.QuoteNodeLabels) {
              out += "'" + DoubleQuotes(label) + "'";
            } else {
              std::string clean = label;
              CleanTaxonName(clean);
              out += clean;
            }
          }
          if (NewickOptions.WithGeneDups && tree.GetIsGeneDupEvent(d2))
            out += "[GeneDuplication]";
          else if (NewickOptions.WithSpeciations && tree.GetIsSpeciationEvent(d2))
            out += "[Speciation]";
          if (showStats) out += SupportText(tree, d2, true);
          if (NewickOptions.WithStdDev && tree.HasStdDev()) out += StdDevText(tree, d2);
          out += joined;
        } else {
          // The joined root branch goes with d2 into the branches of its children.
          out += "," + WriteNewickNode(tree, d2 - n, cutOff, showBLen, showStats,
                                       tree.GetBLen(d1) + tree.GetBLen(d2));
        }
      }
    }
    out += ")";
    if (NewickOptions.WithGeneDups && tree.GetIsGeneDupEvent(root))
      out += "[GeneDuplication]";
    else if (NewickOptions.WithSpeciations && tree.GetIsSpeciationEvent(root))
      out += "[Speciation]";
    out += ";";
    text = out;
  } catch (const std::exception&) {
    text.clear();
  }
}

void TTreeList::OutputNewickTreeEx(int index, const TNewickExportOptions& options, double cutOff,
                                   std::string& text) {
  NewickOptions = options;
  OutputNewickTree(index, options.WithBLen, options.WithStats, cutOff, text);
}

TStringList TTreeList::GetNewickStrings(const TNewickExportOptions& options, int flags, double cutOff) {
  TStringList lines;
  for (int i = 0; i < GetCount(); ++i) {
    std::string prefix;
    const TTreeData& t = *FTrees[static_cast<size_t>(i)];
    if (flags & (1 | 8)) prefix += Format(" %.8f", t.Value());
    if (flags & (2 | 32)) prefix += Format(" %.8f", t.Value2());
    if (flags & (4 | 16)) prefix += Format(" %.8f", t.Value3());
    if (!prefix.empty()) prefix = "[" + prefix + "]";
    std::string text;
    OutputNewickTreeEx(i, options, cutOff, text);
    lines.Add(prefix + text);
  }
  return lines;
}

bool TTreeList::WriteNewickLine(int index, std::ostream& textFile, double cutOff, bool withStats,
                                bool withBLen) {
  std::string text;
  OutputNewickTree(index, withBLen, withStats, cutOff, text);
  if (text.empty()) return false;
  textFile << text << '\n';
  return static_cast<bool>(textFile);
}

bool TTreeList::ExportToNewickFile(int index, const std::filesystem::path& fileName,
                                   const std::string& header, double cutOff, bool withStats, bool withBLen) {
  try {
    std::ostringstream out;
    if (!header.empty()) out << header << '\n';
    if (!WriteNewickLine(index, out, cutOff, withStats, withBLen)) return false;
    WriteFileAtomically(fileName.string(), out.str());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TTreeList::ExportTreesToNewickFile(const std::filesystem::path& fileName, bool withBLen, int count,
                                        double cutOff, bool withStats) {
  SblFileName.clear();
  try {
    std::ostringstream out;
    if (!TreeExportSblMode()) {
      for (int i = 0; i < GetCount(); ++i)
        if (!WriteNewickLine(i, out, cutOff, withStats, withBLen)) return false;
      WriteFileAtomically(fileName.string(), out.str());
      return true;
    }
    const std::filesystem::path companion = SblCompanionFor(fileName);
    std::ostringstream sbl;
    const int last = count > 0 && count < GetCount() ? count : GetCount();
    for (int i = 0; i < last; ++i) {
      sbl << FloatToStrF(FTrees[static_cast<size_t>(i)]->SBL(), ffNumber, 18, 12) << '\n';
      if (!WriteNewickLine(i, out, cutOff, withStats, withBLen)) return false;
    }
    WriteFileAtomically(companion.string(), sbl.str());
    SblFileName = companion;
    WriteFileAtomically(fileName.string(), out.str());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TTreeList::TreeDataToNewick(std::unique_ptr<TTreeData>& tree, const TStringList& names,
                                 std::string& text) {
  Clear();
  OTUNames = names;
  text.clear();
  const bool blen = tree->isBLen(), stats = tree->isStats();
  if (!Add(std::move(tree))) return;
  OutputNewickTree(0, blen, stats, 0, text);
  tree = ExtractTree(0);
}

}  // namespace kest
