#include "core/IniPropStorage.h"

#include <exception>

#include "core/PrivateFolder.h"
#include "core/custominifile.h"

namespace kest {

namespace {

template <class F>
auto WithIni(F&& f, decltype(f(std::declval<TKestIniFile&>())) fallback) {
  try {
    TKestIniFile ini(GetPrivateFile(kSessionIniFile, true));
    return f(ini);
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace

std::string TIniPropStorage::ReadString(const std::string& key, const std::string& defaultValue) const {
  return WithIni([&](TKestIniFile& ini) { return ini.ReadString(FSection, key, defaultValue); },
                 defaultValue);
}

void TIniPropStorage::WriteString(const std::string& key, const std::string& value) {
  WithIni(
      [&](TKestIniFile& ini) {
        ini.WriteString(FSection, key, value);
        return true;
      },
      false);
}

int TIniPropStorage::ReadInteger(const std::string& key, int defaultValue) const {
  return WithIni([&](TKestIniFile& ini) { return ini.ReadInteger(FSection, key, defaultValue); },
                 defaultValue);
}

void TIniPropStorage::WriteInteger(const std::string& key, int value) {
  WithIni(
      [&](TKestIniFile& ini) {
        ini.WriteInteger(FSection, key, value);
        return true;
      },
      false);
}

bool TIniPropStorage::ReadBool(const std::string& key, bool defaultValue) const {
  return WithIni([&](TKestIniFile& ini) { return ini.ReadBool(FSection, key, defaultValue); }, defaultValue);
}

void TIniPropStorage::WriteBool(const std::string& key, bool value) {
  WithIni(
      [&](TKestIniFile& ini) {
        ini.WriteBool(FSection, key, value);
        return true;
      },
      false);
}

}  // namespace kest
