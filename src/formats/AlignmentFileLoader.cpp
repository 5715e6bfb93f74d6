#include "formats/AlignmentFileLoader.h"

#include "core/RuntimeProgress.h"
#include "data/D_InputSeqData.h"
#include "data/D_Sequences.h"
#include "data/OtuInfo.h"
#include "formats/DataFileInfo.h"

namespace kest {

TAlignmentFileLoader::TAlignmentFileLoader(const std::string& fileName, bool showProgress)
    : ShowProgress(showProgress),
      Sequences(std::make_unique<TSequenceList>()),
      FileName(fileName),
      SeqData(TD_InputSeqData::CreateWithoutWindow()) {
  if (ShowProgress) Progress = std::make_unique<TRuntimeProgress>();
}

TAlignmentFileLoader::~TAlignmentFileLoader() = default;

bool TAlignmentFileLoader::GetSpecialSymbols(char&, char&, char&) {
  return false;
}

std::unique_ptr<TSequenceList> TAlignmentFileLoader::CopySequences() const {
  auto copy = std::make_unique<TSequenceList>();
  if (Sequences) copy->Assign(*Sequences);
  return copy;
}

void TAlignmentFileLoader::Status(const std::string& name, const std::string& value) {
  if (Progress) Progress->UpdateRunStatusInfo(name, value);
}

void TAlignmentFileLoader::ReportActiveDataInfo(const std::string& title, const std::string& description,
                                                TSnTokenCode dataType) {
  if (OnActiveDataInfo) OnActiveDataInfo(FileName, title, description, dataType);
}

}  // namespace kest
