/*
 * Stores each freshly worked out format in FileFormat before returning it, so Assign passes on
 * whatever was last stored there, dffUnknown at first.
 */
#include "formats/DataFileInfo.h"

#include "shell/DataFileKind.h"

namespace kest {

TDataFileFormat TDataFileInfo::GetFileFormat() {
  FileFormat = DataFileFormatForOpening(FileName);
  return FileFormat;
}

void TDataFileInfo::Assign(const TDataFileInfo& other) {
  DataType = other.DataType;
  DataFormat = other.DataFormat;
  FileFormat = other.FileFormat;
  MissingSym = other.MissingSym;
  IdenticalSym = other.IdenticalSym;
  GapSym = other.GapSym;
  FileName = other.FileName;
  FromUser = other.FromUser;
}

}  // namespace kest
