/*
 * Checks how an error turns into a dialog, a stored message, an opened help page and an exception.
 * The fixture empties the recording UI and the error handler before each test and puts in a help
 * opener that notes the topic and whether it ran on the GUI thread. A test queues the user's
 * button before the call that shows the dialog, then reads the log, the opened topics and the
 * handler. The rule behind most expectations is that a text already shown is raised as an empty,
 * quiet exception, while a text not shown travels in the exception.
 */
#include "core/ErrorReporting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/KestErrorHandler.h"
#include "core/KestErrors.h"
#include "support/TestSupport.h"

namespace kest {

namespace {

// One row of the table below: the arguments and the user's button first, then the expected dialog,
// exception and help topics.
struct TRaiseCase {
  int HelpContext;
  const char* Message;
  bool DontShow;
  int Answer;  // the user's button, 0 for none
  // expected
  bool Shown;
  TMsgDlgButtons Buttons;
  const char* RaisedMessage;
  int RaisedHelpContext;
  bool Quiet;
  std::vector<int> HelpOpened;
};

class ErrorReporting : public ::testing::Test {
 protected:
  // The recording UI and the handler outlive a single test, so what an earlier test left would
  // otherwise appear in this one's log and message list.
  void SetUp() override {
    test::RecordingUI().Clear();
    GetErrorHandler().Clear();
    // The setter returns the opener it replaces. TearDown must put that back, because this lambda
    // holds a pointer to the fixture, which is destroyed after the test.
    FPrevious = SetHelpContextOpener([this](int h) {
      Opened.push_back(h);
      // Once false, this stays false, so a single call off the GUI thread is enough to fail the
      // check.
      OpenedOnGui = OpenedOnGui && UI().IsGuiThread();
    });
  }
  void TearDown() override { SetHelpContextOpener(FPrevious); }
  std::vector<int> Opened;
  bool OpenedOnGui = true;

 private:
  THelpContextOpener FPrevious;
};

}  // namespace

TEST_F(ErrorReporting, RaiseErrorMessageRecordsShowsAndRaises) {
  const std::vector<TRaiseCase> cases = {
      // a user's stop: nothing shown, an empty quiet exception
      {4524, "any text", false, 0, false, {}, "", -1, true, {}},
      // shown with OK only, then raised empty so that nobody shows it again
      {0, "x", false, 0, true, {mbOK}, "", 0, true, {}},
      // not shown: the message travels in the exception
      {0, "x", true, 0, false, {}, "x", 0, false, {}},
      // no help page: treated as -1, which still gets a Help button (the help's default page)
      {4523, "no page", false, mrHelp, true, {mbOK, mbHelp}, "", -1, true, {-1}},
      {4523, "no page", true, 0, false, {}, "no page", -1, false, {}},
      // a help page: Help opens it; OK does not
      {3002, "see help", false, mrHelp, true, {mbOK, mbHelp}, "", 3002, true, {3002}},
      {3002, "see help", false, mrOk, true, {mbOK, mbHelp}, "", 3002, true, {}},
      {3002, "kept", true, 0, false, {}, "kept", 3002, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.HelpContext) + " " + c.Message + (c.DontShow ? " quiet" : " shown"));
    test::RecordingUI().Clear();
    Opened.clear();
    if (c.Answer) test::RecordingUI().QueueAnswer(c.Answer);
    try {
      RaiseErrorMessage(c.HelpContext, c.Message, c.DontShow);
      // Every row must throw; a plain return would skip the checks in the handler, so it is
      // recorded as a failure of its own.
      ADD_FAILURE() << "RaiseErrorMessage returned";
    } catch (const EKestError& e) {
      EXPECT_EQ(std::string(e.what()), c.RaisedMessage);
      EXPECT_EQ(e.HelpContext(), c.RaisedHelpContext);
      EXPECT_EQ(IsQuietStop(e), c.Quiet);
    }
    const auto log = test::RecordingUI().Log();
    // An assertion, since the next lines index log[0].
    ASSERT_EQ(log.size(), c.Shown ? 1u : 0u);
    if (c.Shown) {
      EXPECT_EQ(log[0].Text, c.Message);
      EXPECT_EQ(log[0].Buttons, c.Buttons);
    }
    EXPECT_EQ(Opened, c.HelpOpened);
    // The handler keeps the context as it was passed, even where the exception carries another:
    // for 4523 the handler holds 4523 and the exception -1.
    EXPECT_EQ(GetErrorHandler().LastHelpContext(), c.HelpContext);
  }
}

TEST_F(ErrorReporting, HandlerKeepsEveryMessageUntilCleared) {
  EXPECT_FALSE(GetErrorHandler().HasMessages());
  // Context 4524 stores two messages, the given text and then "user stopped computation", and
  // throws EAbort. With the quiet raise after it the list holds three.
  EXPECT_THROW(RaiseErrorMessage(4524, "stopped at site 12", false), EAbort);
  EXPECT_THROW(RaiseErrorMessageQuietly("second"), EKestError);
  EXPECT_EQ(GetErrorHandler().Messages(),
            (std::vector<std::string>{"stopped at site 12", "user stopped computation", "second"}));
  // The quiet raise replaced 4524 with 0; a cleared handler answers -1 instead.
  EXPECT_EQ(GetErrorHandler().LastHelpContext(), 0);
  EXPECT_TRUE(test::RecordingUI().Log().empty());
  GetErrorHandler().Clear();
  EXPECT_FALSE(GetErrorHandler().HasMessages());
  EXPECT_EQ(GetErrorHandler().LastHelpContext(), -1);
}

TEST_F(ErrorReporting, ExceptionMessagesAreShownUnlessQuiet) {
  ShowExceptionMessage(EKestError(""));
  ShowExceptionMessage(EAbort());
  EXPECT_TRUE(test::RecordingUI().Log().empty());

  // One answer serves two dialogs: the first has a help topic and takes it, the second offers only
  // OK. So 3031 is the only topic opened.
  test::RecordingUI().QueueAnswer(mrHelp);
  ShowExceptionMessage(EKestError("Oh no! with help", 3031));
  ShowExceptionMessage(std::runtime_error("plain"));
  const auto log = test::RecordingUI().Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Text, "Oh no! with help");
  EXPECT_EQ(log[0].Buttons, (TMsgDlgButtons{mbOK, mbHelp}));
  EXPECT_EQ(log[0].HelpContext, 3031);
  EXPECT_EQ(log[1].Text, "plain");
  EXPECT_EQ(log[1].Buttons, (TMsgDlgButtons{mbOK}));
  EXPECT_EQ(Opened, (std::vector<int>{3031}));
}

TEST_F(ErrorReporting, AReportFromAWorkerIsShownOnTheGuiThread) {
  test::RecordingUI().QueueAnswer(mrHelp);
  // The worker sets this flag while the main thread polls it, hence the atomic. The plain string
  // raised is read only after join.
  std::atomic<bool> done{false};
  std::string raised = "none";
  std::thread worker([&] {
    try {
      RaiseErrorMessage(3067, "Oh no! from a worker", false);
    } catch (const EKestError& e) {
      raised = e.what();
    }
    done = true;
  });
  // The main thread must work through the queue while the worker waits for its dialog to be
  // answered; joining first would leave both waiting.
  ASSERT_TRUE(test::RecordingUI().Queue().ProcessUntil([&] { return done.load(); }, 5000));
  worker.join();
  // Empty rather than "none" shows that the exception was caught, and that its text was dropped
  // after being shown.
  EXPECT_EQ(raised, "");
  ASSERT_EQ(test::RecordingUI().Log().size(), 1u);
  EXPECT_EQ(test::RecordingUI().Log()[0].Text, "Oh no! from a worker");
  EXPECT_EQ(Opened, (std::vector<int>{3067}));
  EXPECT_TRUE(OpenedOnGui);
}

TEST_F(ErrorReporting, ErrorReportNamesTheFaultOrExplainsMemory) {
  ShowErrorReport("EAccessViolation", "bad pointer");
  // This class name selects the fixed memory text and the message passed is dropped, whereas the
  // class and message above are both quoted in the report.
  ShowErrorReport("EOutOfMemory", "ignored");
  const auto log = test::RecordingUI().Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Caption, "Oh no! KEST encountered an error!");
  const std::string fault = log[0].Text;
  EXPECT_EQ(fault.substr(0, fault.find("\r\n")),
            "An error has occured preventing the current action from being completed. ");
  EXPECT_NE(fault.find("\r\nDescription: EAccessViolation\r\nMessage: bad pointer\r\n"), std::string::npos);
  EXPECT_NE(fault.find("\r\nTo help, please submit a bug report at "), std::string::npos);
  EXPECT_EQ(fault.substr(fault.size() - 5), "/bugs");
  const std::string memory = log[1].Text;
  EXPECT_EQ(memory,
            "The current analysis cannot be completed because Kest is not able to \r\n"
            "allocate sufficient memory from the system. This is not an error but \r\n"
            "rather a limitation due the intensive memory requirements of the calculation \r\n"
            "requested and the data used.");
}

}  // namespace kest
