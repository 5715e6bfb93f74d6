#pragma once
// One page of the tabbed text editor: a memo that loads, saves and prints one text file, takes dropped
// files and asks before a changed text is closed.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/IniPropStorage.h"

class QPrinter;

namespace kest {

class TStringList;
class TSynMemo;

class TInnerForm : public QWidget {
  Q_OBJECT
 public:
  explicit TInnerForm(QWidget* parent = nullptr);

  TSynMemo* SynMemo1;
  std::string FileName;
  std::string ShortName;
  // When set, dropped files go here instead of being loaded.
  std::function<void(const std::vector<std::string>&)> OnFilesDropped;
  // Asks where a page that was never saved goes; empty when the user cancels. Defaults to a file dialog.
  std::function<std::string()> OnAskFileName;

  void SetFileName(const std::string& fileName);
  // Read errors reach the caller. Line breaks of any kind become one; a final one ends the last line.
  void LoadFromFile(const std::string& fileName);
  void SetLines(const TStringList& lines);
  // False, with the text still marked as modified, when the file could not be written (the failure is shown).
  bool SaveToFile(const std::string& fileName);
  // As SaveToFile, but a failure reaches the caller.
  void WriteToFile(const std::string& fileName);
  void Save();
  bool Modified() const;
  // Prints the visible part of the memo as one picture after the print dialog.
  void Print();
  void PrintTo(QPrinter& printer);
  // False when the page must stay open: the user cancelled, or the changes could not be saved.
  bool FormClose();
  void SynMemo1DropFiles(const QPoint& position, const std::vector<std::string>& files);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  TIniPropStorage IniPropStorage1{"TInnerForm"};
};

}  // namespace kest
