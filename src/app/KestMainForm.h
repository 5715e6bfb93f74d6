#pragma once
// The main window of the workbench.
#include <QMainWindow>

namespace kest {

class TKestForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TKestForm(QWidget* parent = nullptr);
};

}  // namespace kest
