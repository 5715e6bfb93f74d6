#pragma once
// The readers of outside input as fuzz bodies: each takes the bytes of one file, reads them the way the
// program does, and raises EFuzzBroken when what it read breaks a rule the reader promises. Refusals that the
// reader reports (EKestError) are fine. The same bodies serve libFuzzer and the regression test.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kest::fuzz {

class EFuzzBroken : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Returns the outcome in one line: "refused: " and the reader's message, or "read: " and what was read.
using TFuzzBody = std::string (*)(const uint8_t* data, size_t size);

struct TFuzzReader {
  const char* Name;
  TFuzzBody Body;
};

const std::vector<TFuzzReader>& FuzzReaders();
// Null for an unknown name.
TFuzzBody FindFuzzReader(const std::string& name);

// Gives the process a private HOME and XDG folders, and a UI that answers every prompt with its default.
void PrepareFuzzProcess();

}  // namespace kest::fuzz
