#pragma once
// The path-limit prompt of the averaging over reconstructions as the engine sees it; the window layer
// installs the factory that builds its window.
#include <cstdint>
#include <functional>
#include <memory>

namespace kest {

class IEvoPathsPrompt {
 public:
  virtual ~IEvoPathsPrompt() = default;
  virtual void SetNumPaths(int64_t n) = 0;
  // 1: continue at this site; 3: go to the next site; anything else: closed otherwise.
  virtual int32_t ShowModal() = 0;
  virtual int64_t NumPaths() const = 0;
  virtual bool AskAgain() const = 0;
};

using TEvoPathsPromptFactory = std::function<std::unique_ptr<IEvoPathsPrompt>()>;

// Returns the factory it replaces.
TEvoPathsPromptFactory SetEvoPathsPromptFactory(TEvoPathsPromptFactory factory);
// Null when no window layer installed one.
std::unique_ptr<IEvoPathsPrompt> CreateEvoPathsPrompt();

}  // namespace kest
