#pragma once
// Reading zip archives into a folder. Entries whose names could lead outside the target folder are refused
// when the archive is opened, so a hostile archive writes nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace kest {

// False for empty names, absolute names, drive letters, backslashes, control characters and ".." parts.
bool IsSafeZipEntryName(const std::string& name);

class TZipReader {
 public:
  TZipReader() = default;
  ~TZipReader();
  TZipReader(const TZipReader&) = delete;
  TZipReader& operator=(const TZipReader&) = delete;

  // Raises EKestError when the archive cannot be read or holds an unsafe entry name or a symbolic link.
  void Open(const std::string& archivePath);
  void Close();
  bool IsOpen() const { return FArchive != nullptr; }
  const std::string& ArchivePath() const { return FPath; }
  // The entry names in archive order; folders end in "/".
  const std::vector<std::string>& EntryNames() const { return FNames; }

  // Writes the named entries (every entry when names is empty) below folder, creating sub-folders. An
  // existing file is replaced, and so is a symbolic link of an entry's name (not the file it names); a path
  // that a linked folder would lead outside the folder is refused. A refused or failed extraction writes
  // nothing.
  void Extract(const std::string& folder, const std::vector<std::string>& names = {});

  // The most bytes one extraction writes, against archives that inflate without end.
  uint64_t MaxExtractedBytes = uint64_t(1) << 30;

 private:
  void* FArchive = nullptr;  // zip_t
  std::string FPath;
  std::vector<std::string> FNames;
};

}  // namespace kest
