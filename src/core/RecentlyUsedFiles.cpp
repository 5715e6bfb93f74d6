/*
 * Keeps a list of names in step with a text file: the constructor loads it, Add appends new names
 * and the destructor saves. The job list shares all of this but has its own rule for which lines
 * to load.
 */
#include "core/RecentlyUsedFiles.h"

#include "core/AtomicFile.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"

namespace kest {

TRecentlyUsedItem::TRecentlyUsedItem(const std::string& fileName) : FileName(fileName) {
  // Without a separator the whole name is shown; "C:\a\b.txt" gives "b.txt".
  std::size_t cut = fileName.find_last_of("/\\:");
  DisplayName = cut == std::string::npos ? fileName : fileName.substr(cut + 1);
}

TRecentlyUsedFilesList::TRecentlyUsedFilesList(const std::string& storageFile, TItemCreated onItemCreated)
    : FStorageFile(storageFile), FOnItemCreated(std::move(onItemCreated)) {
  TRecentlyUsedFilesList::LoadFromFile();
}

TRecentlyUsedFilesList::~TRecentlyUsedFilesList() {
  try {
    // A destructor of the base runs the base's SaveToFile, even for a derived list. An exception
    // must not leave it, as that would end the program.
    SaveToFile();
  } catch (...) {
  }
}

std::vector<std::string> TRecentlyUsedFilesList::ReadStorageLines() const {
  TStringList lines;
  lines.LoadFromFile(FStorageFile);
  return lines.ToVector();
}

bool TRecentlyUsedFilesList::LoadFromFile() {
  ClearItems();
  if (!FileExists(FStorageFile)) return false;
  for (const std::string& line : ReadStorageLines())
    if (FileExists(line)) Add(line);
  return Count() > 0;
}

bool TRecentlyUsedFilesList::SaveToFile() {
  if (FItems.empty()) return false;
  std::string text;
  for (const auto& item : FItems) text += item->FileName + "\r\n";
  WriteFileAtomically(FStorageFile, text);
  return FileExists(FStorageFile);
}

TRecentlyUsedItem* TRecentlyUsedFilesList::GetItem(int index) const {
  return index >= 0 && index < Count() ? FItems[index].get() : nullptr;
}

int TRecentlyUsedFilesList::IndexOf(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(FItems[i]->FileName, name)) return i;
  return -1;
}

TRecentlyUsedItem* TRecentlyUsedFilesList::Add(const std::string& name) {
  int present = IndexOf(name);
  if (present >= 0) return FItems[present].get();
  FItems.push_back(std::make_unique<TRecentlyUsedItem>(name));
  TRecentlyUsedItem* item = FItems.back().get();
  while (Count() > MaxCount && !FItems.empty()) FItems.pop_back();
  // The loop above drops entries from the end, so in a full list of 20 the new 21st goes first.
  // Its item may be deleted by now: only the address is compared, and the callback runs only for
  // an item that stayed.
  if (FItems.empty() || FItems.back().get() != item) return nullptr;
  if (FOnItemCreated) FOnItemCreated(*item);
  return item;
}

int TRecentlyUsedFilesList::RemoveByMenuItem(const void* menuItem) {
  if (!menuItem) return -1;
  for (int i = 0; i < Count(); ++i) {
    if (FItems[i]->MenuItem == menuItem) {
      FItems.erase(FItems.begin() + i);
      return i;
    }
  }
  return -1;
}

TJobQueueList::TJobQueueList(const std::string& storageFile, TItemCreated onItemCreated)
    : TRecentlyUsedFilesList(storageFile, std::move(onItemCreated)) {
  // The base constructor has loaded by its own rule, without the lines that name no file; this
  // load starts over and keeps them.
  TJobQueueList::LoadFromFile();
}

bool TJobQueueList::LoadFromFile() {
  ClearItems();
  if (!FileExists(StorageFile())) return false;
  for (const std::string& line : ReadStorageLines())
    if (!Trim(line).empty()) Add(line);
  return Count() > 0;
}

}  // namespace kest
