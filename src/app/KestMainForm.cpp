#include "app/KestMainForm.h"

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

#include "core/VersionInfo.h"

namespace kest {

TKestForm::TKestForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("KestForm"));
  setWindowTitle(QStringLiteral("Kest12"));
  resize(900, 560);
  menuBar()->addMenu(QStringLiteral("&File"));
  menuBar()->addMenu(QStringLiteral("&Help"));
  auto* label = new QLabel(QString::fromStdString(ProductNameWithVersion() + MinorVersionSuffix() +
                                                  "  (build " + GetBuildString() + ")"),
                           this);
  label->setAlignment(Qt::AlignCenter);
  setCentralWidget(label);
  statusBar()->showMessage(QStringLiteral("Ready"));
}

}  // namespace kest
