/*
 * Checks that a wait object without a window still accepts its calls and keeps the caption,
 * action, percentage and cancel flag it was given, while the questions about what is on screen
 * keep answering false.
 */
#include "core/PleaseWait.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace kest {

TEST(PleaseWait, WithoutAWindowEveryCallIsAcceptedAndNothingIsShown) {
  std::vector<std::unique_ptr<TPleaseWait>> waits;
  waits.push_back(TPleaseWait::CreateWithoutWindow());
  waits.push_back(std::make_unique<TPleaseWait>());
  for (auto& wait : waits) {
    // The recording services offer no please-wait window, so both forms run windowless.
    EXPECT_FALSE(wait->HasWindow());
    wait->SetCaption("Please Wait...");
    wait->SetAction("Setting up OTU information...");
    // 140 lies above 100 and is read back as 140 below, so the stored percentage is not clamped.
    wait->SetPercentDone(140);
    wait->SetShowCancel(true);
    wait->SetMarquee();
    wait->SetTimerEnabled(false);
    wait->SetPosition(poScreenCenter);
    wait->Show();
    wait->SetVisible(true);
    EXPECT_FALSE(wait->Visible());
    EXPECT_FALSE(wait->CancelButtonShown());
    EXPECT_FALSE(wait->CancelRequested());
    EXPECT_EQ(wait->Caption(), "Please Wait...");
    EXPECT_EQ(wait->Action(), "Setting up OTU information...");
    EXPECT_EQ(wait->PercentDone(), 140);
    EXPECT_TRUE(wait->ShowCancel());
    wait->Hide();
  }
}

}  // namespace kest
