#pragma once
// The grid that edits an external tool's settings: names, check marks of optional settings, values with
// editors in their cells, and a switch row for the advanced settings.
#include <QWidget>

#include "analysis/OptionsGridModel.h"

class QTableView;

namespace kest {

class TOptionsGridRows;

class TOptionsGridFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TOptionsGridFrame(QWidget* parent = nullptr);
  ~TOptionsGridFrame() override;

  TOptionsGridModel& Model() { return FModel; }
  // Loads the settings file and shows its rows; raises with the loader's messages.
  bool LoadSettingsFromJsonFile(const std::string& fileName, TSnTokenCode dataType);
  // Rows again after the settings changed.
  void Refresh();
  void AutoSizeColumns();
  void FitColumns();
  int TotalColumnWidth() const;
  int RowHeight() const;
  QTableView* Grid() const { return FGrid; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TOptionsGridModel FModel;
  TOptionsGridRows* FRows = nullptr;
  QTableView* FGrid = nullptr;
};

}  // namespace kest
