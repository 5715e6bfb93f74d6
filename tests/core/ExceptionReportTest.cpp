/*
 * Checks the text report for a program exception: a fixed heading, the exception's class and
 * message, the addresses and finally the command line. Hand-made traces give known addresses,
 * while a real throw is checked only for the form of its lines.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/ExceptionReport.h"
#include "core/KestErrors.h"

namespace kest {

TEST(ExceptionReport, LinesWithAnException) {
  const EKestError e("M");
  // The raise address is listed before the frames, each padded to eight hex digits: 0x1234 becomes
  // $00001234.
  const TStringList l = ExceptionReportLines(&e, TExceptionTrace{0x40ABCD, {0x1234, 0xDEADBEEF}});
  ASSERT_EQ(l.Count(), 9);
  EXPECT_EQ(l[0], "Program exception! ");
  EXPECT_EQ(l[1], "Stacktrace:");
  EXPECT_EQ(l[2], "");
  EXPECT_EQ(l[3], "Exception class: EKestError");
  EXPECT_EQ(l[4], "Message: M");
  EXPECT_EQ(l[5], "  $0040ABCD");
  EXPECT_EQ(l[6], "  $00001234");
  EXPECT_EQ(l[7], "  $DEADBEEF");
  EXPECT_EQ(l[8], "command line: " + CommandLineText());
}

TEST(ExceptionReport, LinesWithoutAnExceptionOrWithAMultiLineMessage) {
  const TStringList bare = ExceptionReportLines(nullptr, TExceptionTrace{});
  // Without an exception the class and message lines drop out, leaving three heading lines, the
  // zero raise address and the command line.
  ASSERT_EQ(bare.Count(), 5);
  EXPECT_EQ(bare[2], "");
  EXPECT_EQ(bare[3], "  $00000000");
  const std::runtime_error e("first\nsecond");
  const TStringList l = ExceptionReportLines(&e, TExceptionTrace{0x10, {}});
  // The line break in the message adds one line: three for the heading, one for the class, two for
  // the message, one address and the command line.
  ASSERT_EQ(l.Count(), 8);
  EXPECT_EQ(l[3], "Exception class: runtime_error");
  EXPECT_EQ(l[4], "Message: first");
  EXPECT_EQ(l[5], "second");
  EXPECT_EQ(l[6], "  $00000010");
  // Eight digits is a minimum, so a longer address is not cut.
  EXPECT_EQ(AddressText(0x123456789AULL), "  $123456789A");
}

TEST(ExceptionReport, TraceOnlyWhileHandling) {
  const TExceptionTrace none = CurrentExceptionTrace();
  EXPECT_EQ(none.RaiseAddress, 0u);
  EXPECT_TRUE(none.Frames.empty());
  try {
    throw EConvertError("bad number");
  } catch (const EKestError& e) {
    const TExceptionTrace t = CurrentExceptionTrace();
    EXPECT_NE(t.RaiseAddress, 0u);
    // With no trace passed, the report uses that of the exception being handled, so this must run
    // inside the catch block.
    const TStringList l = ExceptionReportLines(&e);
    EXPECT_EQ(l[3], "Exception class: EConvertError");
    ASSERT_GE(l.Count(), 7);
    EXPECT_EQ(l[5].rfind("  $", 0), 0u);
    EXPECT_EQ(l[l.Count() - 1].rfind("command line: ", 0), 0u);
  }
}

TEST(ExceptionReport, CommandLineStartsWithTheProgram) {
  const std::string cl = CommandLineText();
  const std::string program = cl.substr(0, cl.find(' '));
  // The program may come with a path, so only its last nine characters, the length of "test_core",
  // are compared.
  EXPECT_EQ(program.substr(program.size() - 9), "test_core") << cl;
  EXPECT_NE(cl.back(), ' ');
}

}  // namespace kest
