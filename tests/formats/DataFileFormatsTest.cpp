#include <gtest/gtest.h>

#include "core/DataFileFormats.h"

namespace kest {
namespace {

TEST(DataFileFormats, KindsByWholeExtensionIgnoringCase) {
  const struct {
    const char* File;
    TDataFileFormat Want;
  } rows[] = {
      {"x.FAS", dffFasta},
      {"x.fa", dffFasta},
      {"x.FaSta", dffFasta},
      {"x.faa", dffFasta},
      {"x.KST", dffKest},
      {"x.kest", dffKest},
      {"x.kdsx", dffDataSession},
      {"x.NWK", dffNewick},
      {"x.PH", dffNewick},
      {"x.phy", dffNewick},
      {"x.newick", dffNewick},
      {"x.tree", dffNewick},
      {"x.treefile", dffNewick},
      {"x.CONTREE", dffNewick},
      {"x.phylip", dffPhylip},
      {"x.phylip2", dffPhylip},
      {"x.nex", dffNexus},
      {"x.nexorg", dffNexus},
      {"x.nxs", dffNexus},
      {"x.kas", dffAlignmentSession},
      {"x.KASX", dffAlignmentSession},
      {"x.kts", dffTreeSession},
      {"x.ktsx", dffTreeSession},
      {"x.aln", dffClustal},
      {"x.gcg", dffGcg},
      {"x.pir", dffPir},
      {"x.nbrf", dffNbrf},
      {"x.nbr", dffNbrf},
      {"x.msf", dffMsf},
      {"x.ig", dffIg},
      {"x.txt", dffText},
      {"x.seq", dffText},
      {"x.abi", dffAbi},
      {"x.ab1", dffAbi},
      {"x.scf", dffScf},
      {"x.xml", dffXml},
      {"x.blast", dffBlast},
      {"x.kao", dffAnalysisOptions},
      // Parts of an extension name nothing: the table compares whole extensions.
      {"x.ne", dffUnknown},
      {"x.p", dffUnknown},
      {"x.f", dffUnknown},
      {"x.kd", dffUnknown},
      {"x.nexusx", dffUnknown},
      {"x.fass", dffUnknown},
      // No extension, a dot alone, or a dot in a folder name only.
      {"x", dffUnknown},
      {"x.", dffUnknown},
      {"dir.fas/x", dffUnknown},
      {"/a/b.c/data.Nexus", dffNexus},
  };
  for (const auto& r : rows) EXPECT_EQ(DataFileFormatOfFile(r.File), r.Want) << r.File;
}

TEST(DataFileFormats, ExtensionsWithOrWithoutDotAndEmpty) {
  EXPECT_EQ(DataFileFormatOfExtension("FAS"), dffFasta);
  EXPECT_EQ(DataFileFormatOfExtension(".fas"), dffFasta);
  EXPECT_EQ(DataFileFormatOfExtension(""), dffUnknown);
  EXPECT_EQ(DataFileFormatOfExtension("."), dffUnknown);
}

TEST(DataFileFormats, EveryListedExtensionMapsBackToItsKind) {
  for (int code = 0; code <= dffAnalysisOptions; ++code) {
    const auto format = static_cast<TDataFileFormat>(code);
    for (const auto& ext : DataFileFormatExtensions(format))
      EXPECT_EQ(DataFileFormatOfExtension(ext), format) << ext;
  }
  EXPECT_TRUE(DataFileFormatExtensions(dffUnknown).empty());
  EXPECT_TRUE(DataFileFormatExtensions(static_cast<TDataFileFormat>(15)).empty());
}

TEST(DataFileFormats, OpeningGroupsKeepEveryEditorFormat) {
  // Each extension of the editor's list keeps its own road to the text editor.
  for (const char* ext : {".nexus", ".nex", ".nexorg", ".aln", ".phylip", ".phylip2", ".gcg", ".pir", ".nbrf",
                          ".nbr", ".msf", ".ig", ".txt", ".seq"})
    EXPECT_TRUE(IsEditorTextFormat(DataFileFormatOfExtension(ext))) << ext;
  for (const char* ext : {".fas", ".kst", ".nwk", ".kasx", ".abi", ".xml", ".scf"})
    EXPECT_FALSE(IsEditorTextFormat(DataFileFormatOfExtension(ext))) << ext;
  EXPECT_TRUE(IsNativeDataFormat(dffKest));
  EXPECT_TRUE(IsNativeDataFormat(dffDataSession));
  EXPECT_FALSE(IsNativeDataFormat(dffFasta));
  EXPECT_TRUE(IsTraceFileFormat(DataFileFormatOfExtension(".AB1")));
  EXPECT_FALSE(IsTraceFileFormat(dffScf));
}

}  // namespace
}  // namespace kest
