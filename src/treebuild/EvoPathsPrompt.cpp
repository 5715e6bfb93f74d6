/*
 * Keeps one process-wide prompt factory behind a mutex, so installing a factory and creating a
 * prompt may happen on different threads.
 */
#include "treebuild/EvoPathsPrompt.h"

#include <mutex>

namespace kest {

namespace {

std::mutex& FactoryLock() {
  static std::mutex lock;
  return lock;
}

TEvoPathsPromptFactory& Factory() {
  static TEvoPathsPromptFactory factory;
  return factory;
}

}  // namespace

TEvoPathsPromptFactory SetEvoPathsPromptFactory(TEvoPathsPromptFactory factory) {
  std::lock_guard<std::mutex> lock(FactoryLock());
  std::swap(Factory(), factory);
  return factory;
}

std::unique_ptr<IEvoPathsPrompt> CreateEvoPathsPrompt() {
  TEvoPathsPromptFactory factory;
  {
    std::lock_guard<std::mutex> lock(FactoryLock());
    // Copied under the lock but called after its release, so a factory may itself install another
    // without deadlock.
    factory = Factory();
  }
  return factory ? factory() : nullptr;
}

}  // namespace kest
