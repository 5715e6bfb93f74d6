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

// The same, once ready(w) holds too. A window that prepares itself in a call of its own after it shows, and
// lets events through on the way (a progress bar), can reach the action inside that call: a wait there for
// the window to be ready would wait for the very call it interrupts, until its time runs out. Past the time
// limit the action runs on the window all the same.
template <class W>
void WhenModal(std::function<bool(W*)> ready, std::function<void(W*)> act, int timeoutMs) {
  auto* timer = new QTimer();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto done = std::make_shared<bool>(false);
  // A wait belongs to its test: one left over would act on the next test's window, often through
  // references to the finished test's locals.
  const ::testing::TestInfo* owner = ::testing::UnitTest::GetInstance()->current_test_info();
  QObject::connect(timer, &QTimer::timeout,
                   [timer, deadline, done, owner, ready = std::move(ready), act = std::move(act)] {
                     if (*done) return;
                     const auto stop = [&] {
                       *done = true;
                       timer->stop();
                       timer->deleteLater();
                     };
                     if (::testing::UnitTest::GetInstance()->current_test_info() != owner) return stop();
                     W* w = qobject_cast<W*>(QApplication::activeModalWidget());
                     if (w && w->isVisible() && (!ready || ready(w))) {
                       stop();
                       act(w);
                     } else if (std::chrono::steady_clock::now() > deadline) {
                       stop();
                       // Its own checks then fail and end the window, which would otherwise wait for ever.
                       if (w && w->isVisible()) act(w);
                     }
                   });
  timer->start(5);
}

template <class W>
void WhenModal(std::function<void(W*)> act, int timeoutMs = 5000) {
  WhenModal<W>(std::function<bool(W*)>(), std::move(act), timeoutMs);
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
