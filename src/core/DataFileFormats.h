#pragma once
// The one registry of data file formats (the rows of core/DataFileFormatTable.h): every caller that decides
// what a file is, by its name or by its first bytes, or that lists formats in a file dialog, asks here.
// Extensions are compared whole and without regard to case; an empty extension names no kind.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

// What a format's row says of it.
enum TDataFileFormatFlag : unsigned {
  fkByContent = 1,         // plain text whose first bytes may show another kind than its name
  fkEditorText = 2,        // opened in the text editor
  fkNative = 4,            // the native text data files and data sessions
  fkTrace = 8,             // chromatograms for the trace editor
  fkAlignmentOpen = 16,    // offered by the alignment editor's open and insert dialogs
  fkAlignmentInsert = 32,  // offered by the alignment editor's insert dialog alone
  fkOpensAsData = 64,      // opened from the main window as the data it holds
  fkConcatenated = 128,    // the alignments that a folder's concatenation takes
};

// Stored values of the program, numbered in their rows (15 is not used).
enum TDataFileFormat {
  dffUnknown = 0,
#define KEST_DATA_FORMAT(kind, number, label, extensions, flags, leading, test) kind = number,
#define KEST_FOREIGN_FORMAT(kind, number, label, extensions, flags, leading, test, ...) kind = number,
#include "core/DataFileFormatTable.h"
#undef KEST_DATA_FORMAT
#undef KEST_FOREIGN_FORMAT
};

// The kind of an extension given with or without its leading dot (".FAS", "fas").
TDataFileFormat DataFileFormatOfExtension(const std::string& extension);
// The kind of a file by the extension of its name (the text after the last dot of the last path element).
TDataFileFormat DataFileFormatOfFile(const std::string& fileName);
// The extensions of a kind, lower case with their dots, in their row's order; empty for dffUnknown.
std::vector<std::string> DataFileFormatExtensions(TDataFileFormat format);
// The rows' kinds in their order.
std::vector<TDataFileFormat> DataFileFormats();
bool HasDataFileFormatFlag(TDataFileFormat format, unsigned flag);

// The kind that the leading text shows (after blanks and a byte-order mark), by the rows' leading texts and
// tests: "#NEXUS", ">", a CLUSTAL header, a PHYLIP "taxa sites" line followed by a row, "(" of a Newick
// tree, the native "#kest" header; dffUnknown for anything else.
TDataFileFormat DataFileFormatOfText(std::string_view head);
// Whether a file of this kind (or of no known kind) may be taken for the kind its first bytes show.
bool ContentMayDecideKind(TDataFileFormat format);

// The patterns of the kinds' extensions ("*.fas;*.fst..."), joined by separator.
std::string DataFilePatterns(std::initializer_list<TDataFileFormat> formats, const char* separator = ";");
// One filter entry "label|patterns" of the kinds' extensions.
std::string DataFileFilterEntry(const std::string& label, std::initializer_list<TDataFileFormat> formats);
// The filter entries "label (patterns)|patterns" of every row with the flag, or of the kinds given, in the
// rows' order and joined by "|".
std::string DataFileFilter(unsigned flag);
std::string DataFileFilter(std::initializer_list<TDataFileFormat> formats);
// The open-dialog filter of tree files, with "All Files" last.
std::string NewickFileFilter();

// Groups of kinds that the opening routines route alike.
bool IsNativeDataFormat(TDataFileFormat format);  // native text data files and data sessions
bool IsEditorTextFormat(TDataFileFormat format);  // files opened in the text editor
bool IsTraceFileFormat(TDataFileFormat format);   // chromatograms for the trace editor

}  // namespace kest
