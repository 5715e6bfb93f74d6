#include "core/ReadQuestion.h"

namespace kest {

bool AskReadQuestion(const TReadQuestion& question) {
  bool yes = false;
  UI().RunOnGuiThread(
      [&] {
        yes = UI().MessageDlg(question.Caption, question.Text, question.DlgType, {mbYes, mbNo},
                              question.DefaultButton) == mrYes;
      },
      true);
  return yes;
}

void ReadAsking(const std::function<std::optional<TReadQuestion>(const TReadAnswers&)>& read) {
  TReadAnswers answers;
  while (const std::optional<TReadQuestion> question = read(answers)) {
    // A reader that stopped again at an answered question would never end.
    if (answers.count(question->Text)) return;
    answers[question->Text] = AskReadQuestion(*question);
  }
}

}  // namespace kest
