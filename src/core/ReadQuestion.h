#pragma once
// A question a reader cannot answer from the text it reads ("Is this file interleaved?"). Readers ask
// nobody: they stop with the question, and their caller asks it in its own dialog and reads again with the
// answer.
#include <functional>
#include <map>
#include <memory>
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

// ReadAsking with a fresh reader from open for each round, holding the answers so far (its Answers); the
// reader that read to the end, or none when a question was left unanswered.
template <class TReader>
std::unique_ptr<TReader> ReadWithReaderAsking(const std::function<std::unique_ptr<TReader>()>& open,
                                              const std::function<void(TReader&)>& read) {
  std::unique_ptr<TReader> done;
  ReadAsking([&](const TReadAnswers& answers) -> std::optional<TReadQuestion> {
    std::unique_ptr<TReader> reader = open();
    reader->Answers = answers;
    try {
      read(*reader);
    } catch (const EReadQuestion& stop) {
      return stop.Question;
    }
    done = std::move(reader);
    return std::nullopt;
  });
  return done;
}

}  // namespace kest
