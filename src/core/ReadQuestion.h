#pragma once
// A question a reader cannot answer from the text it reads ("Is this file interleaved?"). Readers ask
// nobody: they stop with the question, and their caller asks it in its own dialog and reads again with the
// answer.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/UIServices.h"

namespace kest {

// Always a Yes/No question.
struct TReadQuestion {
  std::string Caption;
  std::string Text;  // also the key of its answer
  TMsgDlgType DlgType = mtConfirmation;
  TMsgDlgBtn DefaultButton = mbYes;
};

// How a reader stops with its question. No std::exception, so that no failure handler takes it for one.
struct EReadQuestion {
  TReadQuestion Question;
};

// The answers given up front, by question text; true is Yes.
using TReadAnswers = std::map<std::string, bool>;

// Asks through the UI services on the GUI thread (from any thread, waiting for the answer); true is Yes.
bool AskReadQuestion(const TReadQuestion& question);

// Runs read with the answers given so far until it stops at no question, asking each question it stops at.
void ReadAsking(const std::function<std::optional<TReadQuestion>(const TReadAnswers&)>& read);

}  // namespace kest
