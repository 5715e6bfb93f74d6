#pragma once
// Window tests save what they drive as pictures when KEST_SCREENSHOT_DIR names a folder (for looking at
// the windows by eye); otherwise nothing is written.
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>

namespace kest::test {

inline void SaveScreenshot(QWidget* window, const char* name) {
  const char* dir = std::getenv("KEST_SCREENSHOT_DIR");
  if (!dir || !*dir || !window) return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  // Layouts settle in posted events.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  window->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name) + ".png"));
}

}  // namespace kest::test
