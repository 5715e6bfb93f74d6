/*
 * Takes a data file from its name to the program's active data. OpenDataFileByKind picks a route
 * by the file's kind; native files and converted alignments first get an information record,
 * filled from a Format statement or from the user's answers, whose data type then picks the
 * reader. The reader parses header and body under a progress window, and the activation step moves
 * the result into a new data object that replaces the active one. A cancelled question comes back
 * as a quiet false, while data types without a reader raise EKestError. InstallDataFileOpener has
 * to run before the shell's opener reaches these routines.
 */
#include "formats/DataFileOpening.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <utility>

#include "core/AppFlags.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "data/GeographicalInfo.h"
#include "formats/DataActivation.h"
#include "formats/DataSessionOpening.h"
#include "formats/FastaDataFile.h"
#include "formats/FormatConvertToKest.h"
#include "formats/GTokenizer.h"
#include "formats/InputDataPrompts.h"
#include "formats/LexDist.h"
#include "formats/LexSeq.h"
#include "formats/NativeFileRead.h"
#include "formats/NexusDataFile.h"
#include "shell/ActiveData.h"
#include "shell/ActiveDataShell.h"
#include "shell/DataFileKind.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace {

constexpr int kNotActivatedHelpContext = 4514;

// Feeds the scan one line at a time; false from the sink stops it.
class TFormatScanner {
 public:
  // False when scanning should stop.
  bool Line(const std::string& line) {
    const std::string trimmed = Trim(line);
    if (!FInStatement) {
      // Outside a statement, only a trimmed line that starts with !format, in any letter case,
      // matters. The statement may run over several lines, so FInStatement carries the state from
      // one call to the next.
      if (LowerCase(trimmed).rfind("!format", 0) != 0) return true;
      FInStatement = true;
    }
    // Settings are single words without blanks. In "!Format DataType=DNA indel=-;" the first word
    // has no equals sign and is passed over, the second sets DataTypeText to "DNA" and the third
    // sets Gap to '-'.
    std::string word;
    auto takeWord = [&] {
      const auto eq = word.find('=');
      if (eq != std::string::npos) {
        const std::string name = LowerCase(word.substr(0, eq));
        std::string value = word.substr(eq + 1);
        const auto semi = value.find(';');
        // The closing semicolon may stick to the last value: "-;" is cut to "-".
        if (semi != std::string::npos) value.erase(semi);
        // A symbol is the value's first character. An empty value keeps the default, where
        // value[0] would have stored a null character.
        if (!value.empty()) {
          if (name == "indel")
            Result.Gap = value[0];
          else if (name == "missing")
            Result.Missing = value[0];
          else if (name == "identical" || name == "matchchar")
            Result.Identical = value[0];
        }
        if (name == "datatype") Result.DataTypeText = value;
      }
      word.clear();
    };
    for (char c : line) {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        takeWord();
      else
        word += c;
    }
    // The line's last word has no blank after it and would be lost without this call.
    takeWord();
    // Only a semicolon at the end of the trimmed line closes the statement; the empty test must
    // come first because back() needs a character. A statement without a data type leaves the text
    // at "nil" and the scan goes on, but symbols it set stay in Result until a later statement
    // overrides them.
    if (!trimmed.empty() && trimmed.back() == ';') {
      FInStatement = false;
      if (Result.DataTypeText != "nil") {
        Result.Found = true;
        return false;
      }
    }
    return true;
  }

  TFormatStatementScan Result;

 private:
  // True from the !format line until a line that ends in a semicolon.
  bool FInStatement = false;
};

// Types that DataTypeOfText recognizes but that have no reader here, kept apart from snNoToken so
// that the user gets a more exact message.
bool IsNotActivatedKind(TSnTokenCode t) {
  return t == snGenotypeFreq || t == snMicrosatellites || t == snAlleleFreq || t == snRestrictionSite ||
         t == snRFLP || t == snRAPD;
}

[[noreturn]] void RaiseUndeterminedDataType() {
  throw EKestError(
      "Kest failed to parse the input data file because it did not determine the data type correctly");
}

// FromUser is cleared because the values come from the data itself; PromptForDataType sets it.
// DataFormat is left as it was, snNoToken in a new record.
void FillInfoFromScan(TDataFileInfo& info, const TFormatStatementScan& scan) {
  info.SetDataType(DataTypeOfText(scan.DataTypeText));
  info.SetMissingSym(scan.Missing);
  info.SetIdenticalSym(scan.Identical);
  info.SetGapSym(scan.Gap);
  info.SetFromUser(false);
}

void Status(TRuntimeProgress& progress, const std::string& text) {
  progress.UpdateRunStatusInfo("Status", text);
}

void ShowOpeningError(const std::exception& e) {
  // A stop that IsQuietStop accepts needs no message, so nothing is shown for it.
  if (IsQuietStop(e)) return;
  const auto* k = dynamic_cast<const EKestError*>(&e);
  // Only an EKestError carries a help context. Without a positive one the plain message is used,
  // as a Help button would have no topic to open.
  const int help = k ? k->HelpContext() : 0;
  if (help > 0)
    UI().MessageDlg("Error", e.what(), mtError, {mbOK, mbHelp}, mbOK, help);
  else
    UI().ShowErrorMessage(e.what());
}

// What get finds of a data file, or null: a stop or a refused argument ends the opening quietly, any other
// failure is shown first.
std::unique_ptr<TDataFileInfo> InspectedData(const std::function<std::unique_ptr<TDataFileInfo>()>& get) {
  // Handlers are tried in order, so the two quiet cases must stand before the general one, which
  // would otherwise take EInvalidArgument as well.
  try {
    return get();
  } catch (const EAbort&) {
    return nullptr;
  } catch (const EInvalidArgument&) {
    return nullptr;
  } catch (const std::exception& e) {
    ShowOpeningError(e);
    return nullptr;
  }
}

// The data sets read the active data's file name, title and description through the shell: they are
// those that the opening routines registered.
class TOpenedDataShell : public IActiveDataShell {
 public:
  std::string GetActiveDataFileName() const override { return ActiveData().DataFileName(); }
  std::string GetActiveDataTitle() const override { return ActiveData().DataTitle(); }
  std::string GetActiveDataDescription() const override { return ActiveData().DataDescription(); }
  void SetCompositionStatsRunning(bool running) override { FRunning = running; }
  bool CompositionStatsRunning() const override { return FRunning; }

 private:
  // Atomic, so that one thread can set the flag while another reads it.
  std::atomic<bool> FRunning{false};
};

}  // namespace

void InstallDataFileOpener() {
  // Static, because the pointer given to SetActiveDataShell must stay valid after this function
  // returns.
  static TOpenedDataShell shell;
  // When this shell is already installed there is nothing to replace. Otherwise the running flag
  // is copied from the old shell before the switch, so a flag that is set survives it.
  if (&ActiveDataShell() != &shell) {
    shell.SetCompositionStatsRunning(ActiveDataShell().CompositionStatsRunning());
    SetActiveDataShell(&shell);
  }
  SetDataFileOpener([](const std::string& fileName, bool showExplorer, const TDataFileInfoEvent& event) {
    return OpenDataFileByKind(fileName, showExplorer, event);
  });
}

TSnTokenCode DataTypeOfText(const std::string& text) {
  // Letter case and outer blanks do not count: " RNA " gives snNucleotide, just as "dna" does. The
  // scan's default "nil" matches nothing and ends as snNoToken.
  const std::string t = LowerCase(Trim(text));
  if (t == "dna" || t == "rna" || t == "nucleotide") return snNucleotide;
  if (t == "protein") return snProtein;
  if (t == "distance") return snDistance;
  if (t == "genotypefreq") return snGenotypeFreq;
  if (t == "microsatellites") return snMicrosatellites;
  if (t == "allelefreq") return snAlleleFreq;
  if (t == "restrictionsite") return snRestrictionSite;
  if (t == "rflp") return snRFLP;
  if (t == "rapd") return snRAPD;
  return snNoToken;
}

TFormatStatementScan ScanFormatStatement(const std::string& fileName) {
  TFormatScanner scanner;
  // Binary mode keeps CR characters as they are, so the loop sees the same line ends on every
  // platform.
  std::ifstream in(fileName, std::ios::binary);
  // A file that cannot be opened gives the defaults with Found false, which callers treat like a
  // file without a statement.
  if (!in) return scanner.Result;
  std::string line;
  // Lines end at CR, LF or CR LF.
  char c;
  bool go = true;
  while (go && in.get(c)) {
    if (c == '\r' || c == '\n') {
      // The LF of a CR LF pair is consumed here; otherwise it would end a second, empty line.
      if (c == '\r' && in.peek() == '\n') in.get(c);
      go = scanner.Line(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // A last line without a line end is still waiting in line when the file runs out.
  if (go && !line.empty()) scanner.Line(line);
  return scanner.Result;
}

TFormatStatementScan ScanFormatStatementInLines(const TStringList& lines) {
  TFormatScanner scanner;
  for (int i = 0; i < lines.Count(); ++i)
    if (!scanner.Line(lines[i])) break;
  return scanner.Result;
}

bool PromptForDataType(TDataFileInfo& info, bool) {
  TInputDataChoice choice;
  // The guess only presets the dialog. The record is written after the user confirms, so a cancel
  // leaves it unchanged.
  choice.DataType = GuessDataTypeOfFile(info.GetFileName());
  if (!AskInputDataOptions(choice)) return false;
  info.SetDataType(choice.DataType);
  info.SetMissingSym(choice.MissingSym);
  info.SetIdenticalSym(choice.IdenticalSym);
  info.SetGapSym(choice.GapSym);
  info.SetFromUser(true);
  return true;
}

namespace {

// The user names the data type when asking is allowed; otherwise, or on a cancel, the opening ends quietly.
void AskDataTypeOrAbort(TDataFileInfo& info, bool ask) {
  // ask is tested first, so with false no dialog appears. The EAbort is what InspectedData turns
  // into a null record.
  if (!ask || !PromptForDataType(info, false))
    throw EAbort("Aborting normal process execution in order to prompt user for needed information");
}

// A native file's format statement gives its data type and symbols; without one the user is asked.
void TakeFormatStatementOrAsk(TDataFileInfo& info, const std::string& fileName, bool ask) {
  const TFormatStatementScan scan = ScanFormatStatement(fileName);
  if (scan.Found)
    FillInfoFromScan(info, scan);
  else
    AskDataTypeOrAbort(info, ask);
}

}  // namespace

std::unique_ptr<TDataFileInfo> GetDataFileInfo(const std::string& fileName, bool ask,
                                               const TDataFileInfoEvent& event) {
  auto info = std::make_unique<TDataFileInfo>(fileName);
  info->OnInfo = event;
  // This call also fills the record's FileFormat, not just the switch.
  switch (info->GetFileFormat()) {
    case dffKest:
      TakeFormatStatementOrAsk(*info, fileName, ask);
      break;
    case dffFasta:
      // FASTA text has no Format statement to scan, so the data type and symbols can only come
      // from the user.
      AskDataTypeOrAbort(*info, ask);
      break;
    // Nothing is asked or scanned for NEXUS: the record goes back with snNoToken and null symbols.
    case dffNexus:
      break;
    default:
      // Files of no known kind are read as native text, as the opener routes them.
      if (info->GetFileFormat() == dffUnknown) {
        TakeFormatStatementOrAsk(*info, fileName, ask);
        break;
      }
      // Reached by kinds such as dffPhylip, which have to be converted first. InspectedData ends
      // the opening without a message in that case.
      throw EInvalidArgument("Invalid data file format specified");
  }
  return info;
}

std::unique_ptr<TDataFileInfo> GetDataFileInfoForLines(const TStringList& lines,
                                                       const std::string& fileName) {
  // The name stored here is also the one whose file PromptForDataType guesses from when the lines
  // hold no usable statement.
  auto info = std::make_unique<TDataFileInfo>(fileName.empty() ? GetActiveDataFileName() : fileName);
  const TFormatStatementScan scan = ScanFormatStatementInLines(lines);
  if (scan.Found)
    FillInfoFromScan(*info, scan);
  else if (!PromptForDataType(*info, false))
    throw EAbort("User aborted processing of input data");
  return info;
}

std::unique_ptr<TRuntimeProgress> CreateReadingProgress(const std::string& caption,
                                                        const std::string& fileRow,
                                                        const std::string& fileName) {
  auto progress = std::make_unique<TRuntimeProgress>();
  progress->SetDialogCaption(VersionCaptionPrefix() + caption);
  // Without a name the row is left out instead of being shown empty.
  if (!fileName.empty()) progress->AddRunStatusInfo(fileRow, fileName);
  progress->AddRunStatusInfo("Status", "Reading header");
  progress->CollapseDetails();
  // In prototyper mode the window exists but stays hidden, so callers can update it without
  // testing the mode.
  if (!IsPrototyperMode()) progress->Show();
  return progress;
}

void ConnectReaderProgress(TTokenizer& reader, TRuntimeProgress& progress) {
  // The callback keeps a reference to progress, so the window must outlive all reading by this
  // reader. Its return value is true once the user has asked to stop.
  reader.SetProgressCallback([&progress](int percent) {
    progress.UpdatePercentProgress(percent);
    return progress.StopRequested();
  });
}

bool OpenDataFileByKind(const std::string& fileName, bool showExplorer, const TDataFileInfoEvent& event) {
  bool opened = false;
  // opened tells whether the file was opened at all; dataOpened tells whether its name should go
  // to the main form as that of the active data. The second is cleared for trees and for alignment
  // sessions.
  bool dataOpened = true;
  switch (DataFileFormatForOpening(fileName)) {
    case dffDataSession:
      opened = OpenDataSession(fileName);
      break;
    case dffTreeSession:
      opened = OpenInFileWindow(fwTreeSession, fileName);
      dataOpened = false;
      break;
    case dffAlignmentSession:
      // The alignment editor opens the session and makes its alignment the active data itself.
      opened = OpenInFileWindow(fwAlignmentSession, fileName);
      dataOpened = false;
      break;
    case dffFasta:
      opened = OpenFastaDataFile(fileName, showExplorer, event);
      break;
    case dffNexus:
      // Opening the trees is an extra whose result is ignored: the file counts as opened whether
      // the user declines or the tree window fails to open.
      opened = OpenNexusDataFile(fileName, showExplorer, event);
      // A file of sequences and trees offers its trees as well.
      if (opened && NexusBlockKindsOfFile(fileName).Trees &&
          AskYesNo("NEXUS Trees",
                   "The file " + fileName +
                       " holds trees as well as sequences. Do you want to display its trees in a "
                       "Tree Explorer?"))
        OpenInFileWindow(fwNewickTree, fileName);
      break;
    case dffPhylip:
    case dffClustal:
      opened = OpenConvertedAlignmentFile(fileName, showExplorer);
      break;
    case dffNewick:
      // A NEXUS file of trees alone: its trees open in a tree explorer.
      opened = OpenInFileWindow(fwNewickTree, fileName);
      dataOpened = false;
      break;
    // Native files and files of unknown kind come here, as does any kind without a case above;
    // GetDataFileInfo refuses those it does not know.
    default:
      opened = OpenNativeDataFile(fileName, showExplorer, event);
      break;
  }
  if (!opened) return false;
  // Reached only after success, so a failed or cancelled opening changes neither the remembered
  // folder nor the main form's file name. A tree file changes the folder alone.
  if (!IsPrototyperMode()) RememberFileFolder(fileName);
  if (dataOpened) SetActiveDataFileNameOfMainForm(fileName);
  return true;
}

bool OpenConvertedAlignmentFile(const std::string& fileName, bool showExplorer) {
  // The converter must stay alive until ReadDataFromLines returns, since its rows may be taken
  // there.
  TFormatConvertToKest converter(fileName);
  converter.DetectFormat(false);
  // The rows are taken from the entries: the text of every taxon would only be written and freed.
  converter.EntriesOnly = true;
  const TStringList* lines = nullptr;
  // Only loading and converting are guarded. Errors raised while the converted lines are read pass
  // on to the caller.
  try {
    converter.LoadIfEmpty();
    lines = converter.Convert();
  } catch (const std::exception& e) {
    ShowOpeningError(e);
    return false;
  }
  // PHYLIP and CLUSTAL rows are the converter's entries already: they are taken as they stand, not read back.
  const bool rowsTaken = converter.ImportFormat == gm_PHYLIP || converter.ImportFormat == gm_ALN;
  // lines is tested before it is dereferenced, so a null result from Convert gives false.
  return lines && ReadDataFromLines(*lines, showExplorer, fileName, rowsTaken ? &converter : nullptr);
}

bool OpenNativeDataFile(const std::string& fileName, bool showExplorer, const TDataFileInfoEvent& event) {
  const std::unique_ptr<TDataFileInfo> info =
      InspectedData([&] { return GetDataFileInfo(fileName, true, event); });
  // Null means that the user cancelled, the kind was refused or the error has already been shown,
  // so nothing more is reported.
  if (!info) return false;
  // The data type picks the reader: nucleotide and protein share the sequence reader, distance has
  // its own. Recognized types without a reader raise an error with a help topic, and snNoToken
  // ends in the undetermined-type error.
  const TSnTokenCode type = info->GetDataType();
  if (type == snNucleotide || type == snProtein)
    return ReadSequenceDataFile(fileName, true, type, showExplorer, info->GetGapSym(),
                                info->GetIdenticalSym(), info->GetMissingSym(), info->GetDataFormat());
  if (type == snDistance) return ReadDistanceDataFile(fileName, true, type, info->GetDataFormat());
  if (IsNotActivatedKind(type))
    throw EKestError("Selected option is not yet activated.", kNotActivatedHelpContext);
  RaiseUndeterminedDataType();
}

bool ReadDataFromLines(const TStringList& lines, bool showExplorer, const std::string& fileName,
                       TFormatConvertToKest* conversion) {
  const std::unique_ptr<TDataFileInfo> info =
      InspectedData([&] { return GetDataFileInfoForLines(lines, fileName); });
  if (!info) return false;
  // From here the record's file name is used instead of fileName, because it holds the active
  // data's name when fileName was empty.
  const TSnTokenCode type = info->GetDataType();
  if (type == snNucleotide || type == snProtein)
    return ReadSequenceDataLines(lines, info->GetFileName(), true, type, showExplorer, info->GetGapSym(),
                                 info->GetIdenticalSym(), info->GetMissingSym(), info->GetDataFormat(),
                                 conversion);
  // On this route distance data count as not activated, although OpenNativeDataFile reads them
  // from a file.
  if (type == snDistance || IsNotActivatedKind(type))
    throw EKestError("Selected option is not yet activated.", kNotActivatedHelpContext);
  RaiseUndeterminedDataType();
}

bool ReadSequenceDataFile(const std::string& fileName, bool useDefaults, TSnTokenCode dataType,
                          bool showExplorer, char gap, char identical, char missing,
                          TSnTokenCode dataFormat) {
  auto progress = CreateReadingProgress(": Reading Input Data File", "Data file", fileName);
  // Builds a complete reader on each call, so a reading that starts over never sees a half-used
  // one. The lambda refers to locals and must not be kept beyond this function.
  const auto open = [&] {
    auto reader = std::make_unique<TLexSeq>();
    reader->OpenFile(fileName);
    ConnectReaderProgress(*reader, *progress);
    return reader;
  };
  return ReadSequenceData(open, *progress, useDefaults, showExplorer, gap, identical, missing, dataFormat,
                          dataType);
}

bool ReadSequenceDataLines(const TStringList& lines, const std::string& fileName, bool useDefaults,
                           TSnTokenCode dataType, bool showExplorer, char gap, char identical, char missing,
                           TSnTokenCode dataFormat, TFormatConvertToKest* conversion) {
  auto progress = CreateReadingProgress(": Reading Input Data File", "Data file", fileName);
  const auto open = [&] {
    auto reader = std::make_unique<TLexSeq>();
    reader->OpenLines(lines);
    // Set after OpenLines, so nothing that call does to the field can undo it.
    reader->FileName = fileName;
    ConnectReaderProgress(*reader, *progress);
    return reader;
  };
  return ReadSequenceData(open, *progress, useDefaults, showExplorer, gap, identical, missing, dataFormat,
                          dataType, conversion);
}

bool ReadSequenceData(const std::function<std::unique_ptr<TLexSeq>()>& open, TRuntimeProgress& progress,
                      bool useDefaults, bool showExplorer, char gap, char identical, char missing,
                      TSnTokenCode dataFormat, TSnTokenCode dataType, TFormatConvertToKest* conversion) {
  // The caller's values are fallbacks, so they can be applied only once ReadHeader has shown
  // whether the text has its own Format statement. A null symbol means none was given: with gap
  // '-' and missing '\0', GapSym becomes '-' and MissingSym keeps the reader's value.
  const auto readHeader = [&](TLexSeq& r) {
    r.ReadHeader();
    if (!r.FormatSeen && useDefaults) {
      r.DataType = dataType;
      r.DataFormat = dataFormat;
      if (identical != '\0') r.IdenticalSym = identical;
      if (gap != '\0') r.GapSym = gap;
      if (missing != '\0') r.MissingSym = missing;
    }
  };
  // The whole reading sits in this callback, so when a question makes it start over, the new
  // reader gets the header, the defaults and the rows again.
  const std::unique_ptr<TLexSeq> reader = ReadNativeSequenceAsking(open, [&](TLexSeq& r) {
    readHeader(r);
    Status(progress, "Reading sequence data");
    // The rows are taken only after their counts' question, so a reading stopped at it takes them again.
    if (conversion && r.TakeRows(conversion->Sequences)) return;
    // Lines the conversion left out are written now, and the text read from its start.
    if (conversion && conversion->WriteTaxonLines()) {
      // The file name is carried across OpenLines by hand. The header is read a second time
      // because the text starts over, and the defaults have to be applied again with it.
      const std::string name = r.FileName;
      r.OpenLines(conversion->OutputLines);
      r.FileName = name;
      readHeader(r);
    }
    // Runs when there was no conversion, when its rows could not be taken, or after its lines were
    // written out.
    r.Read();
  });
  Status(progress, "Storing information");
  const bool activated = ActivateSequenceData(*reader, &progress, showExplorer);
  // Reached after a failed activation too, since ActivateSequenceData shows the error and returns
  // false. An exception from the reading skips this and leaves the window to its owner.
  progress.Hide();
  return activated;
}

bool ActivateSequenceData(TLexSeq& reader, TRuntimeProgress* progress, bool) {
  // The new data are built completely before ActivateNewSequenceData is called, so a failure while
  // building cannot touch the active data.
  try {
    TSequenceSource source;
    source.DataFileName = reader.FileName;
    source.RegisteredName = reader.FileName;
    source.Title = reader.Title;
    source.Description = reader.Description;
    source.DataType = reader.DataType;
    source.GapSym = reader.GapSym;
    source.MissingSym = reader.MissingSym;
    source.IdenticalSym = reader.IdenticalSym;
    // Without a Format statement nothing in the text settled the type, so the coding question is
    // left open to be asked; with one, HadFormatStatement is set instead.
    source.AskCodingQuestion = !reader.FormatSeen;
    source.HadFormatStatement = reader.FormatSeen;
    source.CodeTableName = reader.CodeTableName;
    source.NoOfSites = reader.NoOfSites;
    const int32_t n = reader.NoOfTaxa;
    source.Taxa.resize(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      TSequenceTaxon& t = source.Taxa[static_cast<std::size_t>(i)];
      t.Name = reader.GetOtuName(i);
      t.Group = reader.GetGroupName(i);
      t.Species = reader.GetSpeciesName(i);
      t.Population = reader.GetPopulationName(i);
      t.IsOutgroup = reader.IsOutgroupTaxon(i);
      t.Sequence = reader.GetSequence(i);
      // The information is copied, so the reader keeps its own. A taxon without any leaves GeoInfo
      // unset.
      if (const TGeographicalInfo* g = reader.GetGeographicalInfo(i))
        t.GeoInfo = std::make_unique<TGeographicalInfo>(*g);
    }
    // The marks have to be built before the domains and marks are taken out of the reader.
    reader.BuildSiteDomainMarks();
    source.Domains = reader.TakeAllDomainInfo();
    source.SiteMarks = reader.TakeSiteDomainMarks();
    TNewSequenceData data = BuildSequenceData(source, progress);
    ActivateNewSequenceData(std::move(data));
    if (progress) progress->UpdatePercentProgress(100);
    return true;
  } catch (const std::exception& e) {
    ShowOpeningError(e);
    return false;
  }
}

bool ReadDistanceDataFile(const std::string& fileName, bool useDefaults, TSnTokenCode dataType,
                          TSnTokenCode dataFormat) {
  auto progress = CreateReadingProgress(": Reading Input Data File", "Data file", fileName);
  // Declared after progress and so destroyed before it, which keeps the reference in the reader's
  // callback valid.
  TLexDist reader;
  reader.OpenFile(fileName);
  return ReadDistanceData(reader, *progress, useDefaults, dataFormat, dataType);
}

bool ReadDistanceDataLines(const TStringList& lines, const std::string& fileName, bool useDefaults,
                           TSnTokenCode dataType, TSnTokenCode dataFormat) {
  auto progress = CreateReadingProgress(": Reading Input Data File", "Data file", fileName);
  TLexDist reader;
  reader.OpenLines(lines);
  reader.FileName = fileName;
  return ReadDistanceData(reader, *progress, useDefaults, dataFormat, dataType);
}

bool ReadDistanceData(TLexDist& reader, TRuntimeProgress& progress, bool useDefaults, TSnTokenCode dataFormat,
                      TSnTokenCode dataType) {
  // Connected before the header is read, so that a stop request can be answered from the start.
  ConnectReaderProgress(reader, progress);
  reader.ReadHeader();
  // As with sequences, the caller's type and format yield to a Format statement in the text; a
  // matrix gets no symbols from the caller.
  if (!reader.FormatSeen && useDefaults) {
    reader.DataType = dataType;
    reader.DataFormat = dataFormat;
  }
  Status(progress, "Reading distance matrix");
  reader.Read();
  // A warning does not end the opening: the matrix is still activated.
  if (!reader.Warning.empty()) UI().ShowWarning(reader.FileName + ": " + reader.Warning);
  Status(progress, "Data read");
  Status(progress, "Storing information");
  // Exceptions are not caught here or in the activation, so true is returned only once the data
  // are active.
  ActivateDistanceData(reader, &progress);
  progress.Hide();
  return true;
}

void ActivateDistanceData(TLexDist& reader, TRuntimeProgress* progress) {
  if (progress) progress->UpdateRunStatusInfo("Status", "Setting up taxa/group names");
  TNewDistanceData data;
  data.Data = reader.BuildDistData();
  data.View = std::make_unique<TVS_DistDataExplorer>();
  data.RegisteredName = reader.FileName;
  data.Title = reader.Title;
  data.Description = reader.Description;
  // Cleared before activation, so the new data do not start out marked as changed. OtuInfos may be
  // null.
  if (data.Data->OtuInfos) data.Data->OtuInfos->IsDirty = false;
  // The record is handed over whole and must not be used after this call.
  ActivateNewDistanceData(std::move(data));
}

}  // namespace kest
