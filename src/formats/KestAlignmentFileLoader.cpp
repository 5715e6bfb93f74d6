/*
 * Loads a sequence alignment file into the sequence data that the rest of the program works on.
 * LoadFile checks the format, reads the header with a lexer, settles data type and symbols, reads
 * the body, and then lets OrganizeSequences copy the lexer's results into SeqData. The lexer stays
 * a member throughout, because the later steps take names, sequences and domain marks from it.
 * Read errors are noted in Messages and thrown on, while a load that ends without settings just
 * returns false.
 */
#include "formats/KestAlignmentFileLoader.h"

#include <stdexcept>

#include "core/KestErrors.h"
#include "core/RuntimeProgress.h"
#include "core/VersionInfo.h"
#include "data/D_InputSeqData.h"
#include "data/D_Sequences.h"
#include "data/DomainInfo.h"
#include "data/GeographicalInfo.h"
#include "data/OtuInfo.h"
#include "formats/DataFileInfo.h"
#include "formats/LexSeq.h"
#include "formats/NativeFileRead.h"

namespace kest {

TKestAlignmentFileLoader::TKestAlignmentFileLoader(const std::string& fileName, bool showProgress)
    : TAlignmentFileLoader(fileName, showProgress) {}

TKestAlignmentFileLoader::~TKestAlignmentFileLoader() = default;

void TKestAlignmentFileLoader::SetPresetFileInfo(const TDataFileInfo& info) {
  // The preset object is made once and refilled on later calls, so the loader holds its own object
  // and not a reference to the caller's.
  if (!PresetInfo) PresetInfo = std::make_unique<TDataFileInfo>(info.GetFileName());
  PresetInfo->Assign(info);
}

bool TKestAlignmentFileLoader::LoadFile() {
  FileInfo = std::make_unique<TDataFileInfo>(FileName);
  const TDataFileFormat kind = FileInfo->GetFileFormat();
  if (kind != dffKest && kind != dffFasta && kind != dffNexus)
    throw std::invalid_argument("Invalid data file format specified");
  if (Progress) {
    Progress->UpdateRunStatusInfo("Data file", FileName);
    Progress->UpdateRunStatusInfo("Status", "Reading header");
  }
  // Builds a reader with its keywords and file set but the header still unread; it is used for the
  // first reading and again for each repeat.
  const auto open = [this] {
    auto lexer = std::make_unique<TLexSeq>();
    lexer->SetDefaultKeywordFile();
    lexer->OpenFile(FileName);
    if (Progress) {
      // The callback holds a plain pointer, so Progress has to outlive the lexer's reading. Its
      // result carries the user's cancel request back to the lexer.
      TRuntimeProgress* progress = Progress.get();
      lexer->SetProgressCallback([progress](int percent) { return progress->ProgressCheckCancel(percent); });
    }
    return lexer;
  };
  Lexer = open();
  try {
    Lexer->ReadHeader();
  } catch (...) {
    Messages.Add("failed to read header");
    throw;
  }
  // The settings: the file's Format command, else the preset ones, else the user's answer.
  if (Lexer->FormatSeen) {
    FileInfo->SetDataType(Lexer->DataType);
    FileInfo->SetIdenticalSym(Lexer->IdenticalSym);
    FileInfo->SetMissingSym(Lexer->MissingSym);
    FileInfo->SetGapSym(Lexer->GapSym);
    FileInfo->SetFromUser(false);
  } else if (UsePresetSettings && PresetInfo) {
    FileInfo->Assign(*PresetInfo);
    // The name is set again after the copy, so the info names the file being loaded and not the
    // one the preset was made for.
    FileInfo->FileName = FileName;
  } else if (AskDataFileSettings && AskDataFileSettings(*FileInfo)) {
    FileInfo->SetFromUser(true);
    if (OnSettingsChosen) OnSettingsChosen(*this);
  } else {
    // No Format command, no usable preset and no confirmed answer: the load stops here without an
    // exception, before SeqData is filled.
    return false;
  }
  const auto settle = [this](TLexSeq& lexer) {
    // A reader that found a Format command keeps its own settings; the others get the ones settled
    // above, and need them before Read.
    if (lexer.FormatSeen) return;
    lexer.DataType = FileInfo->GetDataType();
    lexer.DataFormat = FileInfo->GetDataFormat();
    lexer.IdenticalSym = FileInfo->GetIdenticalSym();
    lexer.GapSym = FileInfo->GetGapSym();
    lexer.MissingSym = FileInfo->GetMissingSym();
  };
  settle(*Lexer);
  Status("Status", "Reading sequence data");
  try {
    // The reader read its header above; one made again after a question reads its own with the same
    // settings.
    std::unique_ptr<TLexSeq> first = std::move(Lexer);
    Lexer = ReadNativeSequenceAsking(
        [&] {
          // Moving the reader out leaves first null, so only the first call gets the prepared one
          // and later calls build a new one.
          if (first) return std::move(first);
          auto again = open();
          again->ReadHeader();
          settle(*again);
          return again;
        },
        [](TLexSeq& lexer) { lexer.Read(); });
  } catch (...) {
    Messages.Add("failed to read data");
    throw;
  }
  Status("Status", "Storing information");
  // This has to come before the sequence list is taken, since it moves the OTU records into
  // SeqData and sets the coding flag used below.
  OrganizeSequences();
  Sequences = SeqData->GetSequenceList();
  Sequences->Title = Lexer->Title;
  Sequences->IsProteinCoding = SeqData->IsCoding;
  return true;
}

void TKestAlignmentFileLoader::OrganizeSequences() {
  SeqData->DataFileName = FileName;
  Status("Status", "Setting up Sequence/group names");
  if (Progress) Progress->SetPercentDone(0);
  // Must run before the records are moved into SeqData further down.
  BuildOtuInfos();
  Status("Status", "Organizing sequence information");
  // The coding test below looks at these marks, so they are built first; a file without marks
  // counts as not coding.
  Lexer->BuildSiteDomainMarks();
  SeqData->IsNuc = Lexer->DataType == snNucleotide;
  SeqData->IsAmino = Lexer->DataType == snProtein;
  SeqData->GapSym = Lexer->GapSym;
  SeqData->MissSym = Lexer->MissingSym;
  SeqData->IdenSym = Lexer->IdenticalSym;
  SeqData->NoOfTaxa = Lexer->NoOfOtus();
  SeqData->NoOfSites = Lexer->NoOfSites;
  SeqData->IsCoding = Lexer->SiteDomainMarks && Lexer->SiteDomainMarks->HasCodingSites();
  // Ownership passes to SeqData here, and the loader's own OtuInfos is null from then on.
  SeqData->OtuInfos = std::move(OtuInfos);
  ReportActiveDataInfo(Lexer->Title, Lexer->Description, Lexer->DataType);
}

void TKestAlignmentFileLoader::BuildOtuInfos() {
  const int32_t n = Lexer->NoOfOtus();
  OtuInfos = std::make_unique<TAllOtuInfo>();
  OtuInfos->SetNoOfOtus(n);
  for (int32_t i = 0; i < n; ++i) {
    auto info = std::make_unique<TOtuInfo>();
    info->Id = i;
    info->Name = Lexer->GetOtuName(i);
    // The geographical record goes in first and the separate names after it. Empty names are
    // skipped, so they cannot replace something already set with a blank.
    if (TGeographicalInfo* geo = Lexer->GetGeographicalInfo(i)) info->AssignGeographicalInfo(*geo);
    if (!Lexer->GetGroupName(i).empty()) info->SetGpName(Lexer->GetGroupName(i));
    if (!Lexer->GetSpeciesName(i).empty()) info->SetSpecies(Lexer->GetSpeciesName(i));
    if (!Lexer->GetPopulationName(i).empty()) info->SetPopulation(Lexer->GetPopulationName(i));
    info->IsOutgroup = Lexer->IsOutgroupTaxon(i);
    info->IsUsed = true;
    info->SetSequenceData(Lexer->GetSequence(i));
    OtuInfos->SetInfo(i, std::move(info));
    // With no OTUs the loop body never runs, so n is not zero in this division; with 4 OTUs the
    // steps are 25, 50, 75 and 100.
    if (Progress) Progress->SetPercentDone((i + 1) * 100 / n);
  }
}

bool TKestAlignmentFileLoader::GetSpecialSymbols(char& gap, char& identical, char& missing) {
  // Without sequence data the three output characters are left unchanged, so callers should look
  // at the result before using them.
  if (!SeqData) return false;
  gap = SeqData->GapSym;
  identical = SeqData->IdenSym;
  missing = SeqData->MissSym;
  return true;
}

}  // namespace kest
