#pragma once
// Drives modal windows from inside their event loop: the action runs once the window of the wanted class is
// the active modal window (a time limit ends the wait), so tests click and type into windows that exec().
// Also keeps pictures of windows for looking at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "support/TestSupport.h"

namespace kest::test {

template <class W>
void WhenModal(std::function<void(W*)> act, int timeoutMs = 5000) {
  auto* timer = new QTimer();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto done = std::make_shared<bool>(false);
  // A wait belongs to its test: one left over would act on the next test's window, often through
  // references to the finished test's locals.
  const ::testing::TestInfo* owner = ::testing::UnitTest::GetInstance()->current_test_info();
  QObject::connect(timer, &QTimer::timeout, [timer, deadline, done, owner, act = std::move(act)] {
    if (*done) return;
    if (::testing::UnitTest::GetInstance()->current_test_info() != owner) {
      *done = true;
      timer->stop();
      timer->deleteLater();
      return;
    }
    W* w = qobject_cast<W*>(QApplication::activeModalWidget());
    if (w && w->isVisible()) {
      *done = true;
      timer->stop();
      timer->deleteLater();
      act(w);
    } else if (std::chrono::steady_clock::now() > deadline) {
      *done = true;
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(5);
}

// Saves a picture of the window into KEST_SCREENSHOT_DIR (else a private folder); the path.
inline std::filesystem::path Screenshot(QWidget& w, const std::string& name) {
  const char* keep = std::getenv("KEST_SCREENSHOT_DIR");
  const std::filesystem::path dir = keep ? std::filesystem::path(keep) : MakeTempDir("shots");
  const auto file = dir / name;
  w.grab().toImage().save(QString::fromStdString(file.string()));
  return file;
}

}  // namespace kest::test
