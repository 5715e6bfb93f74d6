/*
 * Stores form values in one section of the session ini file and lets no standard exception out to
 * the form. Each read opens the file anew, and each write does so too unless BeginUpdate has set
 * up a batch, which then collects the writes until EndUpdate saves them.
 */
#include "core/IniPropStorage.h"

#include <exception>
#include <functional>

#include "core/CustomIniFile.h"
#include "core/PrivateFolder.h"

namespace kest {

namespace {

template <class T>
T Read(const std::function<T(const TKestIniFile&)>& read, T fallback) {
  try {
    const TKestIniFile ini(GetPrivateFile(kSessionIniFile, true));
    // Reads never look at the batch, so a value written since BeginUpdate is not seen here before
    // EndUpdate has saved it.
    return read(ini);
  } catch (const std::exception&) {
    return fallback;
  }
}

void Write(TKestIniFile* batch, const std::function<void(TKestIniFile&)>& write) {
  try {
    if (batch) {
      write(*batch);
      return;
    }
    TKestIniFile ini(GetPrivateFile(kSessionIniFile, true));
    write(ini);
  } catch (const std::exception&) {
  }
}

}  // namespace

void TIniPropStorage::BeginUpdate() {
  try {
    FBatch = std::make_shared<TKestIniFile>(GetPrivateFile(kSessionIniFile, true));
    FBatch->DeferWrites = true;
  } catch (const std::exception&) {
    // Without a batch, the writes that follow open the file one by one, so they still have a
    // chance to succeed.
    FBatch.reset();
  }
}

void TIniPropStorage::EndUpdate() {
  if (!FBatch) return;
  try {
    // An unchanged batch leaves the file untouched.
    if (FBatch->Dirty()) FBatch->UpdateFile();
  } catch (const std::exception&) {
  }
  // Dropped even when saving failed, so later writes go straight to the file again.
  FBatch.reset();
}

std::string TIniPropStorage::ReadString(const std::string& key, const std::string& defaultValue) const {
  return Read<std::string>(
      [&](const TKestIniFile& ini) { return ini.ReadString(FSection, key, defaultValue); }, defaultValue);
}

void TIniPropStorage::WriteString(const std::string& key, const std::string& value) {
  Write(FBatch.get(), [&](TKestIniFile& ini) { ini.WriteString(FSection, key, value); });
}

int TIniPropStorage::ReadInteger(const std::string& key, int defaultValue) const {
  return Read<int>([&](const TKestIniFile& ini) { return ini.ReadInteger(FSection, key, defaultValue); },
                   defaultValue);
}

void TIniPropStorage::WriteInteger(const std::string& key, int value) {
  Write(FBatch.get(), [&](TKestIniFile& ini) { ini.WriteInteger(FSection, key, value); });
}

bool TIniPropStorage::ReadBool(const std::string& key, bool defaultValue) const {
  return Read<bool>([&](const TKestIniFile& ini) { return ini.ReadBool(FSection, key, defaultValue); },
                    defaultValue);
}

void TIniPropStorage::WriteBool(const std::string& key, bool value) {
  Write(FBatch.get(), [&](TKestIniFile& ini) { ini.WriteBool(FSection, key, value); });
}

}  // namespace kest
