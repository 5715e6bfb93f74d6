/*
 * Plays a user's visit to the options dialog: activates the form, sets each row of Choices in
 * order, notifies the layout after each, then presses OK and closes.
 */
#pragma once
// The headless analysis options dialog with the rows a user would pick.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalysisPrefDlgCore.h"

namespace kest::test {

class TScriptedOptions : public TAnalysisPrefDlgCore {
 public:
  std::vector<std::pair<std::string, std::string>> Choices;
  TPrefModalResult ShowModalOptions() override {
    FormActivate();
    for (const auto& [row, value] : Choices) {
      TAnalysisSetting* s = Layout().FindRow(row);
      if (!s) {
        // A missing row fails the test, yet the remaining choices are still applied.
        ADD_FAILURE() << "no row " << row;
        continue;
      }
      EXPECT_TRUE(s->SetStringValue(value)) << row << " = " << value;
      Layout().OnOptionValueChanged(row);
    }
    const bool ok = OkBtnClick();
    FormClose();
    return ok ? pmrOk : pmrCancel;
  }
};

}  // namespace kest::test
