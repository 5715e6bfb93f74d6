/*
 * Works out what the tree window offers and accepts when it exports, searches or looks up
 * pictures. The image functions depend on one another: the save codes and the format enumeration
 * both count positions in the filter string, and the default extension is read from that kind of
 * string after it has been split into pairs. The other functions check typed input or clean lists
 * of names, dropping entries that end up unusable. Only the taxon picture lookup reads the disk.
 */
#include "treeexplorer/TreeExplorerExports.h"

#include <filesystem>
#include <set>

#include "core/ExcelWrite.h"
#include "core/ExportType.h"
#include "core/PascalRtl.h"
#include "core/TextRoutines.h"

namespace kest {

TOutputFileType WorkbookTypeOf(TExportType kind) {
  switch (kind) {
    case EXXlsDisp:
    case EXXlsSave:
      return oftXls;
    case EXOdsDisp:
    case EXOdsSave:
      return oftOds;
    case EXCsvDisp:
    case EXCsvSave:
      return oftCsv;
    default:
      return oftXlsx;
  }
}

TNewickExportOptions NewickExportAvailability(const TNewickExportFacts& f) {
  TNewickExportOptions o;
  // One special box is enough to withhold the branch lengths, even when lengths other than zero
  // exist.
  o.WithBLen = f.NonZeroBranchLength && !f.IsVaduzazeBox && !f.IsBootBox && !f.IsCustomVaduzazeBox;
  o.WithStats = f.HasStats;
  o.WithStdDev = f.HasStdDev;
  o.WithNodeLabels = f.HasNodeLabels;
  o.WithGeneDups = f.HasGeneDups;
  o.WithSpeciations = f.HasSpeciations;
  o.RelativeTimes = f.IsVaduzazeBox || f.IsCustomVaduzazeBox;
  // Relative times apply to both time boxes, but divergence times need the first of them and
  // calibrations as well; both switches can then be on together.
  o.DivergenceTimes = f.IsVaduzazeBox && f.CalibrationsExist;
  o.QuoteNodeLabels = false;
  return o;
}

// The order of the entries is a contract: the enumeration of formats and the indexes in
// ImageSaveCode count them from 1, so moving an entry means changing both.
const char* const kTreeImageFilter =
    "Bitmap (.bmp)|*.bmp|Portable Document Format (.pdf)|*.pdf|Portable Network Graphics (.png)|*.png|"
    "Scalable Vector Graphics (.svg)|*.svg|Tagged Image Format (.tif)|*.tif|Enhanced Metafile (.emf)|*.emf";

// The command code and the filter index are different numberings: code 0 preselects entry 3, PNG,
// and code 2 preselects entry 5, TIFF.
TImageSaveCode ImageSaveCode(int code) {
  switch (code) {
    case 0:
      return {"png", 3};
    case 1:
      return {"bmp", 1};
    case 2:
      return {"tif", 5};
    case 4:
      return {"pdf", 2};
    case 5:
      return {"emf", 6};
    case 6:
      return {"svg", 4};
    default:
      return {};
  }
}

// The range test comes before the cast, so an index outside 1 to 6 becomes tifNone and not an
// unnamed enumerator.
TTreeImageFormat ImageFormatOfFilterIndex(int filterIndex) {
  return filterIndex >= tifBmp && filterIndex <= tifEmf ? static_cast<TTreeImageFormat>(filterIndex)
                                                        : tifNone;
}

std::vector<std::pair<std::string, std::string>> SplitDialogFilter(const std::string& filter) {
  std::vector<std::string> parts;
  size_t from = 0;
  // The comparison admits from equal to the size, so a filter ending in a bar yields a last empty
  // part, and an empty filter yields one empty part.
  while (from <= filter.size()) {
    const size_t bar = filter.find('|', from);
    parts.push_back(filter.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  std::vector<std::pair<std::string, std::string>> out;
  // Parts are taken two at a time, and a last one without a partner is dropped: "a|b|c" gives only
  // the pair (a, b).
  for (size_t i = 0; i + 1 < parts.size(); i += 2) out.emplace_back(parts[i], parts[i + 1]);
  return out;
}

std::string FilterDefaultExt(const std::string& filter, int filterIndex) {
  const auto pairs = SplitDialogFilter(filter);
  if (filterIndex < 1 || filterIndex > static_cast<int>(pairs.size())) return {};
  const std::string& pattern = pairs[static_cast<size_t>(filterIndex - 1)].second;
  // Cuts off the two characters "*.", so "*.tif" gives "tif"; a pattern of two characters or fewer
  // has no extension.
  return pattern.size() > 2 ? pattern.substr(2) : std::string();
}

std::string ProposedImageFileName(const std::vector<std::string>& sources, const std::string& ext) {
  for (const std::string& s : sources)
    if (!s.empty()) return ChangeFileExt(ExtractFileName(s), ext.empty() ? "" : "." + ext);
  return "Kest_tree_image." + ext;
}

bool ParseNodeNumber(const std::string& text, int nodes, int& node) {
  int32_t n = 0;
  // node is written only on success, so the caller's value survives a refused entry. With no nodes
  // every number is refused.
  if (!TryStrToInt(Trim(text), n) || n < 1 || n > nodes) return false;
  node = n;
  return true;
}

std::string NodeNumberRefusal(int nodes) {
  return "Node ID value must be between 1 and " + std::to_string(nodes) + ".";
}

std::vector<std::string> MrcaQueryNames(const std::string& text) {
  std::vector<std::string> names;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t comma = text.find(',', from);
    std::string name = Trim(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    NormalizeTaxonName(name);
    // Emptiness is tested after trimming and normalizing, so "A,,B" gives two names and a stray
    // comma never becomes a query.
    if (!name.empty()) names.push_back(name);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return names;
}

TStringList GroupNameLines(const std::vector<std::pair<std::string, std::string>>& pairs) {
  TStringList lines;
  std::set<std::string> seen;
  for (const auto& [taxon, group] : pairs) {
    const std::string line = StringReplace(taxon + "=" + group, " ", "_", rfReplaceAll);
    // Duplicates are compared after the blanks have been replaced, so "Homo sapiens" and
    // "Homo_sapiens" in the same group give one line.
    if (seen.insert(line).second) lines.Add(line);
  }
  return lines;
}

TStringList CleanGroupNameLines(const TStringList& lines) {
  TStringList out;
  for (int k = 0; k < lines.Count(); ++k) {
    if (lines[k].find('=') == std::string::npos) continue;
    std::string name = lines.Names(k), value = lines.ValueFromIndex(k);
    CleanTaxonName(name);
    CleanTaxonName(value);
    // A line whose name is empty after cleaning is dropped, but an empty value is kept as "name=".
    if (!name.empty()) out.Add(name + "=" + value);
  }
  return out;
}

std::string NoNamesReplacedMessage() {
  return "No names were replaced. Please make sure that the name translations file has key=value pairs in "
         "the format:\r\n\told_name=new_name";
}

std::string TaxonPictureFile(const std::string& folder, const std::string& name, const std::string& ext) {
  namespace fs = std::filesystem;
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find("..") != std::string::npos)
    return {};
  std::error_code ec;
  // Resolved once, because the check below compares it with the resolved parent of the picture;
  // both sides must be in the same form.
  const fs::path base = fs::weakly_canonical(fs::path(folder), ec);
  if (ec) return {};
  auto inside = [&](const std::string& file) -> std::string {
    const fs::path p = base / (file + "." + ext);
    if (!fs::is_regular_file(p, ec)) return {};
    const fs::path real = fs::weakly_canonical(p, ec);
    // A link that leads elsewhere is refused, even into a subfolder, since the parent must be the
    // folder itself.
    if (ec || real.parent_path() != base) return {};
    return p.string();
  };
  std::string found = inside(name);
  // The underscore spelling is tried only after the exact name has failed.
  if (found.empty() && name.find(' ') != std::string::npos)
    found = inside(StringReplace(name, " ", "_", rfReplaceAll));
  return found;
}

}  // namespace kest
