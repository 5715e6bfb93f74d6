#pragma once
// The one table of file kinds by extension: every caller that decides what a file is by its name asks here.
// Extensions are compared whole and without regard to case; an empty extension names no kind.
#include <string>
#include <vector>

namespace kest {

// Stored values of the program: the numbers stay as they are (15 is not used).
enum TDataFileFormat {
  dffUnknown = 0,
  dffFasta = 1,
  dffKest = 2,
  dffNexus = 3,
  dffAlignmentSession = 4,
  dffTreeSession = 5,
  dffNewick = 6,
  dffDataSession = 7,
  dffPhylip = 8,
  dffPir = 9,
  dffNbrf = 10,
  dffMsf = 11,
  dffIg = 12,
  dffClustal = 13,
  dffText = 14,
  dffAbi = 16,
  dffXml = 17,
  dffScf = 18,
  dffGcg = 19,
  dffBlast = 20,
  dffAnalysisOptions = 21
};

// The kind of an extension given with or without its leading dot (".FAS", "fas").
TDataFileFormat DataFileFormatOfExtension(const std::string& extension);
// The kind of a file by the extension of its name (the text after the last dot of the last path element).
TDataFileFormat DataFileFormatOfFile(const std::string& fileName);
// The extensions of a kind, lower case with their dots, in table order; empty for dffUnknown.
std::vector<std::string> DataFileFormatExtensions(TDataFileFormat format);

// Groups of kinds that the opening routines route alike.
bool IsNativeDataFormat(TDataFileFormat format);  // native text data files and data sessions
bool IsEditorTextFormat(TDataFileFormat format);  // files opened in the text editor
bool IsTraceFileFormat(TDataFileFormat format);   // chromatograms for the trace editor

}  // namespace kest
