#pragma once
// The form-state store: one section per form class in "Private/Ini/KestSessionFile.ini". Control states
// are a convenience, so a file that cannot be read gives the defaults and a failed write is dropped.
#include <memory>
#include <string>

namespace kest {

class TKestIniFile;

constexpr const char* kSessionIniFile = "Private/Ini/KestSessionFile.ini";

class TIniPropStorage {
 public:
  explicit TIniPropStorage(std::string section) : FSection(std::move(section)) {}
  const std::string& Section() const { return FSection; }
  std::string ReadString(const std::string& key, const std::string& defaultValue) const;
  void WriteString(const std::string& key, const std::string& value);
  int ReadInteger(const std::string& key, int defaultValue) const;
  void WriteInteger(const std::string& key, int value);
  bool ReadBool(const std::string& key, bool defaultValue) const;
  void WriteBool(const std::string& key, bool value);
  // The writes between the two go to one reading of the file, written once at the end (a window's close
  // stores many values).
  void BeginUpdate();
  void EndUpdate();

 private:
  std::string FSection;
  std::shared_ptr<TKestIniFile> FBatch;
};

}  // namespace kest
