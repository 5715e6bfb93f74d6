#pragma once
// What is known of a data file before it is read: its name, its kind by extension, its data type and
// format, and the missing, identical and gap symbols the reader starts from.
#include <string>

#include "core/DataFileFormats.h"
#include "core/SnTokenCode.h"
#include "shell/OpenDataFile.h"

namespace kest {

class TDataFileInfo {
 public:
  explicit TDataFileInfo(const std::string& fileName) : FileName(fileName) {}

  TSnTokenCode GetDataType() const { return DataType; }
  TSnTokenCode GetDataFormat() const { return DataFormat; }
  // Worked out on every call: the extension's kind, or the kind the file's first bytes plainly show.
  TDataFileFormat GetFileFormat();
  char GetMissingSym() const { return MissingSym; }
  char GetIdenticalSym() const { return IdenticalSym; }
  char GetGapSym() const { return GapSym; }
  const std::string& GetFileName() const { return FileName; }
  bool GetFromUser() const { return FromUser; }

  void SetDataType(TSnTokenCode value) { DataType = value; }
  void SetDataFormat(TSnTokenCode value) { DataFormat = value; }
  void SetMissingSym(char value) { MissingSym = value; }
  void SetIdenticalSym(char value) { IdenticalSym = value; }
  void SetGapSym(char value) { GapSym = value; }
  void SetFromUser(bool value) { FromUser = value; }

  // Every field but OnInfo.
  void Assign(const TDataFileInfo& other);

  TSnTokenCode DataType = snNoToken;
  TSnTokenCode DataFormat = snNoToken;
  TDataFileFormat FileFormat = dffUnknown;
  char MissingSym = '\0';
  char IdenticalSym = '\0';
  char GapSym = '\0';
  std::string FileName;
  bool FromUser = false;
  TDataFileInfoEvent OnInfo;
};

}  // namespace kest
