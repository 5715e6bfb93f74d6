#pragma once
// The road from a file name to active data: the reader is chosen by the file's kind in the one extension
// table, the data type and symbols come from the file's Format statement or from the user, the file is
// read inside a progress window into objects of its own, and only a complete read becomes the active data.
#include <functional>
#include <memory>
#include <string>

#include "core/KestErrors.h"
#include "core/SnTokenCode.h"
#include "formats/DataFileInfo.h"
#include "shell/OpenDataFile.h"

namespace kest {

class TFormatConvertToKest;
class TLexDist;
class TLexSeq;
class TRuntimeProgress;
class TStringList;
class TTokenizer;

// A file kind the opening routines do not handle.
class EInvalidArgument : public EKestError {
 public:
  using EKestError::EKestError;
};

// Makes these routines the program's data-file opener (DoOpenDataFile), and the active data's file name,
// title and description what the data sets read of the main window.
void InstallDataFileOpener();

// What DoOpenDataFile runs: true when data were opened.
bool OpenDataFileByKind(const std::string& fileName, bool showExplorer, const TDataFileInfoEvent& event = {});

// A new information record for the file. Raises EAbort when the user cancels the data-type question and
// EInvalidArgument for a kind that is neither native, FASTA nor NEXUS.
std::unique_ptr<TDataFileInfo> GetDataFileInfo(const std::string& fileName, bool ask,
                                               const TDataFileInfoEvent& event = {});
std::unique_ptr<TDataFileInfo> GetDataFileInfoForLines(const TStringList& lines, const std::string& fileName);
// Asks for the data type and symbols; true when the user confirmed (the information then holds them).
bool PromptForDataType(TDataFileInfo& info, bool flag = false);

// The first complete Format statement that names a data type. Defaults: "nil", ".", "?", "-".
struct TFormatStatementScan {
  std::string DataTypeText = "nil";
  char Identical = '.';
  char Missing = '?';
  char Gap = '-';
  bool Found = false;
};
TFormatStatementScan ScanFormatStatement(const std::string& fileName);
TFormatStatementScan ScanFormatStatementInLines(const TStringList& lines);
// The data-type word of a Format statement as a token code; snNoToken when it names none.
TSnTokenCode DataTypeOfText(const std::string& text);

bool OpenNativeDataFile(const std::string& fileName, bool showExplorer, const TDataFileInfoEvent& event = {});
// A PHYLIP or CLUSTAL alignment, converted to native text in memory and read as that (PHYLIP rows taken
// from the conversion where that reads the same); a failed conversion is shown and gives false.
bool OpenConvertedAlignmentFile(const std::string& fileName, bool showExplorer);
// Lines of native text held in memory; fileName may be empty (the active data's file name is used).
// conversion, when given, made the lines: its entries (its Sequences) are taken in place of reading the
// taxa's lines where that reads the same (TLexSeq::TakeRows); lines it left out (EntriesOnly) are written
// onto the lines and read when they are not.
bool ReadDataFromLines(const TStringList& lines, bool showExplorer, const std::string& fileName,
                       TFormatConvertToKest* conversion = nullptr);

// Reading routines: true when the data became active. Reader errors and the user's stop propagate.
bool ReadSequenceDataFile(const std::string& fileName, bool useDefaults, TSnTokenCode dataType,
                          bool showExplorer, char gap, char identical, char missing, TSnTokenCode dataFormat);
bool ReadSequenceDataLines(const TStringList& lines, const std::string& fileName, bool useDefaults,
                           TSnTokenCode dataType, bool showExplorer, char gap, char identical, char missing,
                           TSnTokenCode dataFormat, TFormatConvertToKest* conversion = nullptr);
// open gives a new reader of the data, once more after each question a reading stopped at.
bool ReadSequenceData(const std::function<std::unique_ptr<TLexSeq>()>& open, TRuntimeProgress& progress,
                      bool useDefaults, bool showExplorer, char gap, char identical, char missing,
                      TSnTokenCode dataFormat, TSnTokenCode dataType,
                      TFormatConvertToKest* conversion = nullptr);
bool ReadDistanceDataFile(const std::string& fileName, bool useDefaults, TSnTokenCode dataType,
                          TSnTokenCode dataFormat);
bool ReadDistanceDataLines(const TStringList& lines, const std::string& fileName, bool useDefaults,
                           TSnTokenCode dataType, TSnTokenCode dataFormat);
bool ReadDistanceData(TLexDist& reader, TRuntimeProgress& progress, bool useDefaults, TSnTokenCode dataFormat,
                      TSnTokenCode dataType);

// Builds the data set of a read and makes it active. A failure is shown and gives false; the previous
// data then stay active.
bool ActivateSequenceData(TLexSeq& reader, TRuntimeProgress* progress, bool showExplorer);
void ActivateDistanceData(TLexDist& reader, TRuntimeProgress* progress);

// The progress window of a reading routine: caption, "Data file" and "Status" rows, details collapsed,
// shown unless in prototyper mode.
std::unique_ptr<TRuntimeProgress> CreateReadingProgress(const std::string& caption,
                                                        const std::string& fileRow,
                                                        const std::string& fileName);
// The reader's progress callback: reports the percent and answers the window's stop request.
void ConnectReaderProgress(TTokenizer& reader, TRuntimeProgress& progress);

}  // namespace kest
