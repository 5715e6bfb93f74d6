// The roads that read a Newick text or file for the user: they ask the questions the reader stops at and
// put the please-wait window up, so that the reader itself shows nothing.
#include <functional>

#include "core/ReadQuestion.h"
#include "core/UIServices.h"
#include "tree/TreeList.h"

namespace kest {

bool IsRootedNewickTree(const std::string& text, const TStringList* otuNames) {
  TTreeList list;
  try {
    if (!ImportNewickAsking(list, text, otuNames, false)) return false;
  } catch (const std::exception&) {
    return false;
  }
  return list.isRooted;
}

namespace {

// The please-wait window stands over each reading, not over the questions asked between them.
bool ReadNewickAsking(TTreeList& list, bool showProgress,
                      const std::function<bool(const TReadAnswers&)>& read) {
  bool done = false;
  ReadAsking([&](const TReadAnswers& answers) {
    const TPleaseWaitScope wait("Reading the Newick tree...", showProgress);
    done = read(answers);
    return list.NewickQuestion;
  });
  return done;
}

}  // namespace

bool ImportNewickAsking(TTreeList& list, const std::string& text, const TStringList* otuNames,
                        bool showProgress) {
  return ReadNewickAsking(list, showProgress, [&](const TReadAnswers& answers) {
    return list.ImportFromNewick(text, otuNames, answers);
  });
}

bool ImportNewickFileAsking(TTreeList& list, const std::filesystem::path& fileName,
                            const TStringList* otuNames, bool showProgress) {
  return ReadNewickAsking(list, showProgress, [&](const TReadAnswers& answers) {
    return list.ImportFromNewickFile(fileName, otuNames, answers);
  });
}

}  // namespace kest
