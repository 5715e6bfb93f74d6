#include "core/DataFileFormats.h"

#include "core/PascalRtl.h"

namespace kest {

namespace {

struct TExtensionRow {
  const char* Extension;
  TDataFileFormat Format;
};

// Newick comes before PHYLIP so that ".phy" stays a tree file.
constexpr TExtensionRow kExtensionTable[] = {
    {".kas", dffAlignmentSession},
    {".kasx", dffAlignmentSession},
    {".kts", dffTreeSession},
    {".ktsx", dffTreeSession},
    {".kdsx", dffDataSession},
    {".nwk", dffNewick},
    {".tre", dffNewick},
    {".dnd", dffNewick},
    {".ph", dffNewick},
    {".phy", dffNewick},
    {".phb", dffNewick},
    {".newick", dffNewick},
    {".tree", dffNewick},
    {".treefile", dffNewick},
    {".contree", dffNewick},
    {".fas", dffFasta},
    {".fst", dffFasta},
    {".fta", dffFasta},
    {".fsa", dffFasta},
    {".fasta", dffFasta},
    {".fsta", dffFasta},
    {".faa", dffFasta},
    {".fa", dffFasta},
    {".kst", dffKest},
    {".kest", dffKest},
    {".phylip", dffPhylip},
    {".phylip2", dffPhylip},
    {".nexus", dffNexus},
    {".nex", dffNexus},
    {".nexorg", dffNexus},
    {".nxs", dffNexus},
    {".blast", dffBlast},
    {".aln", dffClustal},
    {".gcg", dffGcg},
    {".pir", dffPir},
    {".nbrf", dffNbrf},
    {".nbr", dffNbrf},
    {".kao", dffAnalysisOptions},
    {".msf", dffMsf},
    {".ig", dffIg},
    {".abi", dffAbi},
    {".ab1", dffAbi},
    {".scf", dffScf},
    {".xml", dffXml},
    {".txt", dffText},
    {".seq", dffText},
};

}  // namespace

TDataFileFormat DataFileFormatOfExtension(const std::string& extension) {
  if (extension.empty() || extension == ".") return dffUnknown;
  const std::string ext = LowerCase(extension[0] == '.' ? extension : "." + extension);
  for (const auto& row : kExtensionTable)
    if (ext == row.Extension) return row.Format;
  return dffUnknown;
}

TDataFileFormat DataFileFormatOfFile(const std::string& fileName) {
  return DataFileFormatOfExtension(ExtractFileExt(fileName));
}

std::vector<std::string> DataFileFormatExtensions(TDataFileFormat format) {
  std::vector<std::string> result;
  for (const auto& row : kExtensionTable)
    if (row.Format == format) result.emplace_back(row.Extension);
  return result;
}

bool IsNativeDataFormat(TDataFileFormat format) {
  return format == dffKest || format == dffDataSession;
}

bool IsEditorTextFormat(TDataFileFormat format) {
  switch (format) {
    case dffNexus:
    case dffClustal:
    case dffPhylip:
    case dffGcg:
    case dffPir:
    case dffNbrf:
    case dffMsf:
    case dffIg:
    case dffText:
      return true;
    default:
      return false;
  }
}

bool IsTraceFileFormat(TDataFileFormat format) {
  return format == dffAbi;
}

}  // namespace kest
