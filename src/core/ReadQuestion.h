#pragma once
// A question a reader cannot answer from the text it reads ("Is this file interleaved?"). Readers ask
// nobody: they stop with the question, and their caller asks it in its own dialog and reads again with the
// answer.
#include <string>

namespace kest {

struct TReadQuestion {
  std::string Caption;
  std::string Text;  // also the key of its answer
};

// How a reader stops with its question. No std::exception, so that no failure handler takes it for one.
struct EReadQuestion {
  TReadQuestion Question;
};

}  // namespace kest
