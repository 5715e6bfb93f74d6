/*
 * Loads a FASTA alignment into SeqData. The parser reads the file, its entries become taxon
 * records, and these move into SeqData along with the counts, data type and symbols. LoadFile must
 * parse first, since the later steps read the parser's results.
 */
#include "formats/FastaAlignmentLoader.h"

#include "core/KestErrors.h"
#include "data/D_InputSeqData.h"
#include "data/D_Sequences.h"
#include "data/OtuInfo.h"
#include "formats/DataFileInfo.h"
#include "formats/FastaParser.h"

namespace kest {

TFastaAlignmentLoader::TFastaAlignmentLoader(const std::string& fileName, bool showProgress,
                                             const TDataFileInfo& info)
    : TAlignmentFileLoader(fileName, showProgress),
      FParser(std::make_unique<TFastaParser>(fileName, info)),
      FInfo(info) {}

TFastaAlignmentLoader::~TFastaAlignmentLoader() = default;

bool TFastaAlignmentLoader::LoadFile() {
  if (!FParser->Parse()) throw EKestError("failed to parse fasta file: " + FileName);
  for (const std::string& w : FParser->Warnings) Warnings.Add(w);
  OrganizeSequences();
  // Taken last, because OrganizeSequences is what gives SeqData its taxa.
  Sequences = SeqData->GetSequenceList();
  return true;
}

void TFastaAlignmentLoader::OrganizeSequences() {
  SeqData->DataFileName = FileName;
  BuildOtuInfos();
  SeqData->IsNuc = FInfo.GetDataType() == snNucleotide;
  SeqData->IsAmino = FInfo.GetDataType() == snProtein;
  SeqData->MissSym = FInfo.GetMissingSym();
  SeqData->GapSym = FInfo.GetGapSym();
  SeqData->IdenSym = FInfo.GetIdenticalSym();
  SeqData->NoOfTaxa = FParser->SequenceCount();
  SeqData->NoOfSites = FParser->SiteCount();
  // From here SeqData holds the taxon records and the loader's own OtuInfos is empty.
  SeqData->OtuInfos = std::move(OtuInfos);
  ReportActiveDataInfo("", "", FInfo.GetDataType());
}

void TFastaAlignmentLoader::BuildOtuInfos() {
  OtuInfos = std::make_unique<TAllOtuInfo>();
  const int32_t n = FParser->SequenceCount();
  OtuInfos->SetNoOfOtus(n);
  for (int32_t i = 0; i < n; ++i) {
    TSequence* s = FParser->GetSequence(i);
    auto info = std::make_unique<TOtuInfo>();
    info->Id = i;
    info->Name = s->SeqName;
    info->IsUsed = true;
    info->SetSequenceData(s->SeqData);
    // Each text is freed once its record has it, so the alignment is not held twice in full; clear
    // alone would keep the memory. The parser's sequences are empty afterwards.
    s->SeqData.clear();
    s->SeqData.shrink_to_fit();
    OtuInfos->SetInfo(i, std::move(info));
  }
}

bool TFastaAlignmentLoader::GetSpecialSymbols(char& gap, char& identical, char& missing) {
  gap = FInfo.GetGapSym();
  identical = FInfo.GetIdenticalSym();
  missing = FInfo.GetMissingSym();
  return true;
}

}  // namespace kest
