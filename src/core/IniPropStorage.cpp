#include "core/IniPropStorage.h"

#include <exception>
#include <functional>

#include "core/PrivateFolder.h"
#include "core/custominifile.h"

namespace kest {

namespace {

template <class T>
T Read(const std::function<T(const TKestIniFile&)>& read, T fallback) {
  try {
    const TKestIniFile ini(GetPrivateFile(kSessionIniFile, true));
    return read(ini);
  } catch (const std::exception&) {
    return fallback;
  }
}

void Write(const std::function<void(TKestIniFile&)>& write) {
  try {
    TKestIniFile ini(GetPrivateFile(kSessionIniFile, true));
    write(ini);
  } catch (const std::exception&) {
  }
}

}  // namespace

std::string TIniPropStorage::ReadString(const std::string& key, const std::string& defaultValue) const {
  return Read<std::string>(
      [&](const TKestIniFile& ini) { return ini.ReadString(FSection, key, defaultValue); }, defaultValue);
}

void TIniPropStorage::WriteString(const std::string& key, const std::string& value) {
  Write([&](TKestIniFile& ini) { ini.WriteString(FSection, key, value); });
}

int TIniPropStorage::ReadInteger(const std::string& key, int defaultValue) const {
  return Read<int>([&](const TKestIniFile& ini) { return ini.ReadInteger(FSection, key, defaultValue); },
                   defaultValue);
}

void TIniPropStorage::WriteInteger(const std::string& key, int value) {
  Write([&](TKestIniFile& ini) { ini.WriteInteger(FSection, key, value); });
}

bool TIniPropStorage::ReadBool(const std::string& key, bool defaultValue) const {
  return Read<bool>([&](const TKestIniFile& ini) { return ini.ReadBool(FSection, key, defaultValue); },
                    defaultValue);
}

void TIniPropStorage::WriteBool(const std::string& key, bool value) {
  Write([&](TKestIniFile& ini) { ini.WriteBool(FSection, key, value); });
}

}  // namespace kest
