#include "formats/AlignmentConcatenator.h"

#include <algorithm>
#include <filesystem>

#include "core/DataFileFormats.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "formats/AlignmentFileLoader.h"
#include "formats/DataFileInfo.h"
#include "formats/FastaAlignmentLoader.h"
#include "formats/KestAlignmentFileLoader.h"

namespace kest {

namespace {

bool IsAlignmentFile(const std::filesystem::path& p) {
  return HasDataFileFormatFlag(DataFileFormatOfFile(p.filename().string()), fkConcatenated);
}

}  // namespace

TAlignmentConcatenator::TAlignmentConcatenator(const std::string& sourcePath, const TDataFileInfo& info)
    : Alignment(std::make_unique<TFastSequenceList>()),
      Domains(std::make_unique<TAllDomainInfo>()),
      FSourcePath(sourcePath),
      FInfo(info) {}

TAlignmentConcatenator::~TAlignmentConcatenator() = default;

bool TAlignmentConcatenator::FindFiles() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!FilesListGiven) {
    if (!fs::is_directory(FSourcePath, ec)) {
      AddMessage("Source directory not found(" + FSourcePath + ")");
      return false;
    }
    Files.Clear();
    std::vector<std::string> found;
    auto consider = [&](const fs::directory_entry& e) {
      if (e.is_regular_file(ec) && IsAlignmentFile(e.path())) found.push_back(e.path().string());
    };
    if (SearchSubfolders) {
      for (const auto& e : fs::recursive_directory_iterator(FSourcePath, ec)) consider(e);
    } else {
      for (const auto& e : fs::directory_iterator(FSourcePath, ec)) consider(e);
    }
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
      return CompareText(ExtractFileName(a), ExtractFileName(b)) < 0;
    });
    Files.AddStrings(found);
  }
  if (Files.Count() > 0) return true;
  AddMessage(FilesListGiven ? "No alignment type files found in the supplied files list"
                            : "No alignment type files found in the source directory");
  return false;
}

std::unique_ptr<TAlignmentFileLoader> TAlignmentConcatenator::CreateLoader(
    const std::string& fileName) const {
  switch (DataFileFormatOfFile(fileName)) {
    case dffKest: {
      auto loader = std::make_unique<TKestAlignmentFileLoader>(fileName, false);
      loader->SetPresetSettings(true);
      loader->SetPresetFileInfo(FInfo);
      return loader;
    }
    case dffFasta:
      return std::make_unique<TFastaAlignmentLoader>(fileName, false, FInfo);
    default:
      throw EKestError("Only Kest and FASTA alignment files are currently supported");
  }
}

bool TAlignmentConcatenator::AddFile(const std::string& fileName) {
  try {
    DoAddFile(fileName);
    return true;
  } catch (const std::exception& e) {
    AddMessage("Exception when processing a file: " + ExtractFileName(fileName) + ". " + e.what());
  }
  return false;
}

void TAlignmentConcatenator::DoAddFile(const std::string& fileName) {
  FLoader.reset();
  FLoader = CreateLoader(fileName);
  if (!FLoader->LoadFile()) throw EKestError("Unkown error");
  for (const std::string& w : FLoader->Warnings) Warnings.Add(ExtractFileName(fileName) + ": " + w);
  char gap = FGapSym, identical = FIdenticalSym, missing = FMissingSym;
  if (FLoader->GetSpecialSymbols(gap, identical, missing)) {
    if (!FSymbolsRecorded) {
      FGapSym = gap;
      FIdenticalSym = identical;
      FMissingSym = missing;
      FSymbolsRecorded = true;
    } else if (gap != FGapSym || identical != FIdenticalSym || missing != FMissingSym) {
      throw EKestError(
          "All files must use the same special symbols for indels, identicals, and missing data");
    }
  }
  TSequenceList* loaded = FLoader->GetSequences();
  const int32_t firstSite = Alignment->Count() == 0 ? 0 : static_cast<int32_t>(Alignment->CurrentLength());
  if (Alignment->Count() == 0) {
    Alignment->IsDNA = loaded->IsDNA;
    Alignment->IsProteinCoding = loaded->IsProteinCoding;
  }
  if (!Alignment->AppendSequences(*loaded, missing, false))
    throw EKestError("Could not resolve alignment to previously loaded alignments");
  if (Alignment->Title.empty() && !loaded->Title.empty()) Alignment->Title = loaded->Title;
  auto domain = std::make_unique<TDomainInfo>();
  domain->FromSite = firstSite;
  domain->ToSite = static_cast<int32_t>(Alignment->CurrentLength()) - 1;
  domain->GeneName = ChangeFileExt(ExtractFileName(fileName), "");
  domain->Name = Format("Data-%d", Domains->NoOfDomains() + 1);
  domain->SetIsDomain(true);
  domain->IsCoding = loaded->IsProteinCoding;
  Domains->Add(std::move(domain));
}

void TAlignmentConcatenator::Finalize(const std::function<bool(int, const std::string&)>& progress) {
  if (progress && progress(0, "Building sequences")) return;
  Alignment->BuildSequences();
  if (progress) progress(100, "Building sequences");
}

}  // namespace kest
