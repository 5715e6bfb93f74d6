#pragma once
// Recently used file lists of the windows (at most 20 entries, kept one a line in a text file of the
// private folder), and the same list holding identifiers of remote jobs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kest {

constexpr const char* kMainMruFile = "Private/Ini/KestMainMruFiles.txt";
constexpr const char* kEditorMruFile = "Private/Ini/EditorMruFiles.txt";
constexpr const char* kTreeEditorMruFile = "Private/Ini/TreeEditorMruFiles.txt";
constexpr const char* kAlignmentExplorerMruFile = "Private/Ini/AlignmentExplorerMruFiles.txt";
constexpr const char* kJobQueueFile = "Private/Ini/JobQueueIDs.ini";

// One entry; MenuItem is the owner window's menu entry for it, owned by that window.
class TRecentlyUsedItem {
 public:
  explicit TRecentlyUsedItem(const std::string& fileName);
  std::string DisplayName;  // the text after the last folder separator (or drive colon)
  std::string FileName;
  void* MenuItem = nullptr;
};

class TRecentlyUsedFilesList {
 public:
  // Called for every new item so that the owner window can make its menu entry (and set MenuItem).
  using TItemCreated = std::function<void(TRecentlyUsedItem&)>;

  // Loads the storage file (a full path) at once.
  explicit TRecentlyUsedFilesList(const std::string& storageFile, TItemCreated onItemCreated = {});
  // Saves the list; a failure to save is ignored here.
  virtual ~TRecentlyUsedFilesList();
  TRecentlyUsedFilesList(const TRecentlyUsedFilesList&) = delete;
  TRecentlyUsedFilesList& operator=(const TRecentlyUsedFilesList&) = delete;

  int MaxCount = 20;
  const std::string& StorageFile() const { return FStorageFile; }

  // Replaces the items by the lines of the storage file that name existing files; false when the list is
  // empty afterwards.
  virtual bool LoadFromFile();
  // Writes the items one a line (CR LF); an empty list writes nothing. True when the file exists afterwards.
  virtual bool SaveToFile();

  int Count() const { return static_cast<int>(FItems.size()); }
  TRecentlyUsedItem* GetItem(int index) const;
  // Compares with folding of a-z only; -1 when absent.
  int IndexOf(const std::string& name) const;
  bool Contains(const std::string& name) const { return IndexOf(name) != -1; }
  // The present item for a known name; else a new item appended at the end. A full list keeps its entries:
  // then the new name is not kept and nullptr comes back.
  TRecentlyUsedItem* Add(const std::string& name);
  // Removes the item of that menu entry; returns its former index, -1 when no item has it.
  int RemoveByMenuItem(const void* menuItem);

 protected:
  void ClearItems() { FItems.clear(); }
  std::vector<std::string> ReadStorageLines() const;

 private:
  std::string FStorageFile;
  TItemCreated FOnItemCreated;
  std::vector<std::unique_ptr<TRecentlyUsedItem>> FItems;
};

// The list of remote job identifiers: lines are kept whether or not a file of that name exists.
class TJobQueueList : public TRecentlyUsedFilesList {
 public:
  explicit TJobQueueList(const std::string& storageFile, TItemCreated onItemCreated = {});
  bool LoadFromFile() override;
};

}  // namespace kest
