/*
 * Checks the text form of calibrations: lines parsed into records, records written back as lines,
 * the refusal messages, and whole files loaded into a list. Most tests go through small helpers
 * that feed lines to a reader set up for ten taxa and return either the record or the error text.
 * The writer's form is the fixed point: text it produced reads back to the same text, while user
 * input may vary in case, quoting and key order. Loading also has limits on memory and has to be
 * independent of the process's number locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <sstream>

#include "core/BinaryStream.h"
#include "core/DateTime.h"
#include "core/KestErrors.h"
#include "core/StringList.h"
#include "support/HeapPeak.h"
#include "support/TestSupport.h"
#include "tree/CalibrationReader.h"
#include "tree/Calibrations.h"

namespace kest {
namespace {

TStringList Lines(std::initializer_list<std::string> lines) {
  TStringList l;
  for (const std::string& s : lines) l.Add(s);
  return l;
}

// The 10 is the taxon count that ends up in the record's NumTaxa. If nothing was parsed the
// failure is recorded and null returned, so tests that use the result in a loop assert on it
// first.
std::unique_ptr<TCalibrationTime> ReadOne(const std::string& line) {
  TCalibrationArray records = TCalibrationReader(10).ParseLines(Lines({line}));
  EXPECT_EQ(records.size(), 1u) << line;
  return records.empty() ? nullptr : std::move(records.front());
}

// An empty result means that the lines were accepted, which then fails the comparison with the
// expected message. Catching std::exception also brings up errors of other types with their text.
std::string ParseError(const TStringList& lines) {
  try {
    TCalibrationReader(10).ParseLines(lines);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(CalibrationText, WrittenExamplesReadBackAsTheyStand) {
  // These lines are in the writer's own form and have to return character for character. Tip dates
  // end without a semicolon, unlike the others, and a name containing a single quote is put in
  // double quotes.
  const char* written[] = {
      "!MRCA='a-b' TaxonA='a' TaxonB='b' MinTime=10.00000000 MaxTime=20.00000000 calibrationName='root';",
      "!MRCA='a-b' TaxonA='a' TaxonB='b' Distribution=normal mean=15.00000000 stddev=2.00000000;",
      "!Taxon='virus 2001' Time=2,001.50000000",
      "!MRCA='grp' Taxa=\"a,b,c\" MinTime=5.00000000;",
      "!MRCA='a-b' TaxonA='a' TaxonB='b' Time=2,500.50000000;",
      "!MRCA='a-b' TaxonA='a' TaxonB='b' MaxTime=7.00000000;",
      "!MRCA='a-b' TaxonA='a' TaxonB='b' Distribution=exponential offset=10.00000000 lambda=0.50000000;",
      "!MRCA='a-b' TaxonA='a' TaxonB='b' Distribution=lognormal offset=0.00000000 mean=-1.00000000 "
      "stddev=0.40000000;",
      "!MRCA='a-b' TaxonA='a' TaxonB='b' Distribution=uniform mintime=35.00000000 maxtime=45.00000000;",
      "!MRCA=\"O'Brien clade\" TaxonA='a' TaxonB='b' MinTime=1.00000000 calibrationName=\"Brien's\";",
      "!MRCA='ingroup-root' IngroupRoot MinTime=50.00000000 calibrationName='ingroup-root-deep';",
  };
  for (const char* line : written) {
    const auto r = ReadOne(line);
    ASSERT_TRUE(r) << line;
    // Compares the complete line, so key order, spacing, the thousands comma and the eight
    // decimals all count.
    EXPECT_EQ(r->GetCommandText(), line);
  }
}

TEST(CalibrationText, UserLinesAreNormalisedByTheWriter) {
  struct Case {
    const char* read;
    const char* written;
  };
  // Shows what the writer settles on: NodeName becomes MRCA, a group without a name is called
  // Node_-1, and an ingroup root loses the name given by the user in favour of ingroup-root.
  const Case cases[] = {
      {"!Taxa=\"a,b,c\" NodeName='grp' minTime=5", "!MRCA='grp' Taxa=\"a,b,c\" MinTime=5.00000000;"},
      {"!taxa=\"a, b\" maxtime=3;", "!MRCA='Node_-1' Taxa=\"a,b\" MaxTime=3.00000000;"},
      {"!MRCA=x TaxonA=a TaxonB=b minTime=1,000 maxTime=2,000",
       "!MRCA='x' TaxonA='a' TaxonB='b' MinTime=1,000.00000000 MaxTime=2,000.00000000;"},
      // Taxon names are normalised: blanks for underscores and quotes.
      {"!MRCA='m' TaxonA=\"it's\" TaxonB='b_c' time=3",
       "!MRCA='m' TaxonA='it s' TaxonB='b c' Time=3.00000000;"},
      {"!MRCA=m IngroupRoot maxtime=9", "!MRCA='ingroup-root' IngroupRoot MaxTime=9.00000000;"},
      {"!Taxon='A1' sampleTime=2019-05-01;", nullptr},
  };
  for (const Case& c : cases) {
    const auto r = ReadOne(c.read);
    ASSERT_TRUE(r) << c.read;
    // A null text marks the date case. Its decimal year has more digits than the eight written, so
    // the line is read once more and the value compared to half a unit of the last decimal.
    if (c.written)
      EXPECT_EQ(r->GetCommandText(), c.written);
    else
      EXPECT_NEAR(ReadOne(r->GetCommandText())->GetMinTime(), r->GetMinTime(), 5e-9);
  }
}

TEST(CalibrationText, ReadValues) {
  // A single time fills both bounds, and the category tells it from a window. The id counts
  // records from 1.
  auto fixed = ReadOne("!MRCA='x' TaxonA='a' TaxonB='b' time=10");
  EXPECT_EQ(fixed->MinTime, 10);
  EXPECT_EQ(fixed->MaxTime, 10);
  EXPECT_EQ(fixed->Category, ccFixedTime);
  EXPECT_EQ(fixed->CalibrationId, 1);
  EXPECT_EQ(fixed->NumTaxa, 10);

  auto maxOnly = ReadOne("!MRCA='x' TaxonA='a' TaxonB='b' minTime=0 maxTime=10");
  // A minimum of 0 sets no limit, so the category names the maximum alone, although the 0 itself
  // is kept.
  EXPECT_EQ(maxOnly->Category, ccMaxTime);
  EXPECT_EQ(maxOnly->MinTime, 0);

  auto both = ReadOne("!MRCA='x' TaxonA='a' TaxonB='b' minTime=1,000 maxTime=2,000");
  // The comma groups thousands here and is not a decimal point: 1,000 is one thousand.
  EXPECT_EQ(both->MinTime, 1000);
  EXPECT_EQ(both->MaxTime, 2000);
  EXPECT_EQ(both->Category, ccMinMaxTime);

  auto expo = ReadOne("!MRCA='x' TaxonA='a' TaxonB='b' Distribution=exponential offset=10 lambda=0.5");
  ASSERT_TRUE(expo->HasDensity());
  EXPECT_EQ(expo->GetDensity()->Offset, 10);
  EXPECT_EQ(expo->GetDensity()->Lambda, 0.5);
  // With a density the record's own bounds stay at -1, and the times come from the distribution.
  EXPECT_EQ(expo->MinTime, -1);
  EXPECT_EQ(expo->MaxTime, -1);
  EXPECT_EQ(expo->Category, ccExponentialDist);

  auto fromMean = ReadOne("!MRCA='x' TaxonA='a' TaxonB='b' Distribution=exponential offset=10 mean=4");
  // A mean is turned into a rate: 1 / 4 = 0.25.
  EXPECT_EQ(fromMean->GetDensity()->Lambda, 0.25);

  // The mean of a log-normal is that of the logarithm: a negative one is a density like any other.
  auto logNormal = ReadOne("!MRCA='x' TaxonA='a' TaxonB='b' Distribution=log-normal offset=10 sd=1 mean=-1");
  // The spelling log-normal and the short key sd are accepted too, and the parameters may come in
  // any order.
  EXPECT_EQ(logNormal->GetDensity()->Kind, cdLogNormal);
  EXPECT_EQ(logNormal->GetDensity()->Mean, -1);
  EXPECT_EQ(logNormal->Category, ccLogNormalDist);

  // The ingroup root needs no MRCA name; the keyword alone selects the subclass and supplies the
  // label.
  auto root = ReadOne("!IngroupRoot minTime=50");
  EXPECT_TRUE(dynamic_cast<TIngroupRootCalibration*>(root.get()));
  EXPECT_EQ(root->MinTime, 50);
  EXPECT_EQ(root->Category, ccMinTime);
  EXPECT_EQ(root->GetLabel(), "ingroup-root");

  auto tip = ReadOne("!Taxon='A1' sampleTime=2019-05-01;");
  EXPECT_TRUE(tip->IsSampleTime);
  EXPECT_EQ(tip->CalibrationType, ctSampleTimes);
  EXPECT_EQ(tip->Category, ccFixedTime);
  EXPECT_EQ(tip->TaxonA, "A1");
  // A tip has one taxon, which is stored as both A and B.
  EXPECT_EQ(tip->TaxonB, "A1");
  // The first of May is day 121 of 2019 (31 + 28 + 31 + 30 + 1), and the year has 365 days. The
  // day number is used as it stands, so the first of January would give 2019 + 1/365.
  EXPECT_DOUBLE_EQ(tip->GetMinTime(), 2019 + 121.0 / 365);
  EXPECT_TRUE(tip->SampledTimes.empty());

  auto group = ReadOne("!Taxa=\"x y, z\" NodeName='grp' minTime=5");
  auto* g = dynamic_cast<TGroupCalibrationTime*>(group.get());
  ASSERT_TRUE(g);
  // Names are split at the comma: a blank inside a name is kept and one after the comma is
  // dropped.
  EXPECT_EQ(g->TaxaNames, (std::vector<std::string>{"x y", "z"}));
  EXPECT_EQ(g->GetNodeName(), "grp");
}

TEST(CalibrationText, FaultyLinesAreRefusedWithTheirMessage) {
  // A complete start of a line, so that what is appended to it is the only cause of the refusal.
  const std::string ab = "!MRCA='x' TaxonA='a' TaxonB='b' ";
  struct Case {
    TStringList lines;
    std::string message;
  };
  const Case cases[] = {
      {Lines({"!MRCA=a TaxonA=a TaxonB=b", "", "!MRCA=c TaxonA=a TaxonB=b foo=1"}),
       "Invalid calibration key(foo).  Error on line# 3. Parameter # 4"},
      {Lines({"!TaxonA=a TaxonB=b MRCA=x"}), "Invalid command, expecting MRCA or NodeName."},
      {Lines({"!NodeName=n TaxonA=a TaxonB=b MRCA=x"}), "Duplicate MRCA name specified."},
      {Lines({"!MRCA=x TaxonA=a TaxonB=A"}), "TaxonB refers to the same name as Taxon A. Both are A"},
      {Lines({"!MRCA=x TaxonB=b TaxonA=B"}), "TaxonA refers to the same name as Taxon B. Both are B"},
      {Lines({"!MRCA=x TaxonA=a TaxonA=c"}), "Duplicate TaxonA specified."},
      {Lines({"MRCA=x TaxonA=a TaxonB=b"}), "Calibration commands must start with '!'"},
      {Lines({"!;"}), "Invalid command, expecting MRCA or NodeName."},
      {Lines({"!MRCA=x TaxonA=a TaxonB=b oops"}),
       "Invalid calibration entry.  Error on line# 1. Parameter #4 - oops"},
      {Lines({"!MRCA=x TaxonA=a"}), "No name for TaxonB was specified"},
      {Lines({"!MRCA=x"}), "No name for TaxonA was specified"},
      {Lines({ab + "minTime=5 minTime=6"}), "Duplicate minTime specified."},
      {Lines({ab + "minTime="}), "No time specified for the mintime entry."},
      {Lines({ab + "minTime=abc"}), "Minimum time was not a valid number format.   Error on line#1"},
      {Lines({ab + "minTime=-2"}), "Minimum time is required to be a number larger than or equal to 0."},
      {Lines({ab + "maxTime=3 minTime=5"}), "Minimum time is larger than maximum time."},
      {Lines({ab + "minTime=5 maxTime=3"}), "Minimum time is larger than maximum time."},
      {Lines({ab + "maxTime=0"}), "Maximum time is required to be a number larger than 0."},
      {Lines({ab + "time=0"}), "The time value is required to be a number larger than 0."},
      {Lines({ab + "time=x"}), "The time value was not a valid number format.   Error on line#1"},
      {Lines({ab + "offset=-1"}), "The time value is required to be a number larger than 0."},
      {Lines({ab + "Distribution=gamma"}), "invalid density distribution: gamma"},
      {Lines({ab + "Distribution=normal mean=5"}),
       "invalid params for normal distribution - need mean and stddev"},
      {Lines({ab + "Distribution=lognormal mean=1 stddev=1"}),
       "invalid params for log-normal distribution - need offset, mean, and stddev"},
      {Lines({ab + "Distribution=exponential offset=10 lambda=0"}),
       "invalid params for exponential distribution - need time and decay"},
      {Lines({ab + "Distribution=exponential lambda=2"}),
       "invalid params for exponential distribution - need time and decay"},
      {Lines({ab + "Distribution=uniform minTime=1"}),
       "invalid params for uniform distribution - need minTime and maxTime"},
      {Lines({ab + "mean=x"}), "invalid mean specified"},
      {Lines({ab + "lambda=,"}), "invalid lambda specified"},
      {Lines({"!Taxon='a' Taxon='b'"}), "Duplicate Taxon specified."},
      {Lines({"!Taxon= time=3"}), "No name specified for Taxon"},
      {Lines({"!Taxon='a' sampleTime=2019-13-01"}), "\"2019-13-01\" is not a valid date"},
      {Lines({"!NodeName=a NodeName=b"}), "Duplicate NodeName specified."},
  };
  // The lines are printed on a mismatch because many cases share the same message.
  for (const Case& c : cases) EXPECT_EQ(ParseError(c.lines), c.message) << c.lines.Text();
}

TEST(CalibrationText, QuotesOfOneKindHoldTheOther) {
  // Blanks split parameters outside quotes only, several in a row count as one, and the enclosing
  // quotes are dropped while those of the other kind stay.
  EXPECT_EQ(SplitCalibrationParameters("MRCA=\"it's a\" TaxonA='say \"x\"'  TaxonB=b").Text(),
            "MRCA=it's a\r\nTaxonA=say \"x\"\r\nTaxonB=b\r\n");
  EXPECT_EQ(QuoteCalibrationName("a b"), "'a b'");
  EXPECT_EQ(QuoteCalibrationName("O'Brien"), "\"O'Brien\"");
  // A name with both kinds of quotes has no form that could be read back, so quoting it throws.
  EXPECT_THROW(QuoteCalibrationName("O'Brien \"x\""), EKestError);
}

TEST(CalibrationText, ListLoading) {
  const auto dir = test::MakeTempDir("cal");
  // Binary mode keeps the line ends exactly as given, which the cases below depend on.
  const auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream((dir / name).string(), std::ios::binary) << text;
    return (dir / name).string();
  };
  TCalibrations list;
  // A file that does not exist gives false, while one with nothing but blanks and line ends loads
  // successfully and adds no records.
  EXPECT_FALSE(list.LoadFromFile((dir / "missing.txt").string()));
  EXPECT_TRUE(list.LoadFromFile(write("empty.txt", "\r\n\n  \r")));
  EXPECT_EQ(list.Count(), 0);
  // A lone carriage return separates the first two lines and a line feed ends the second, so both
  // have to work as line ends.
  EXPECT_TRUE(list.LoadFromFile(write("two.txt",
                                      "!MRCA=x TaxonA=a TaxonB=b minTime=3\r!MRCA=y TaxonA=a TaxonB=c "
                                      "maxTime=4\n")));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetCalibration(1)->CalibrationId, 2);
  EXPECT_EQ(list.GetCalibration(1)->MaxTime, 4);
}

// Reading holds about what the file holds: no record keeps per-sample arrays before sampling starts.
TEST(CalibrationText, LoadingHoldsAboutWhatTheFileHolds) {
  // The peak can be measured only while the test's own counting of allocations is active.
  if (!test::HeapIsCounted()) GTEST_SKIP() << "the sanitizer's allocator is not counted";
  const auto dir = test::MakeTempDir("calmem");
  struct Case {
    const char* name;
    std::string (*line)(int);
  };
  // Lambdas without captures convert to the plain function pointer in Case; one with a capture
  // would not compile here.
  const Case cases[] = {
      {"tips", [](int i) { return "!Taxon='t" + std::to_string(i) + "' sampleTime=2001-03-04;"; }},
      {"pairs",
       [](int i) {
         return "!MRCA='m" + std::to_string(i) + "' TaxonA='a" + std::to_string(i) + "' TaxonB='b" +
                std::to_string(i) + "' minTime=3 maxTime=8;";
       }},
  };
  for (const Case& c : cases) {
    const std::string file = (dir / (std::string(c.name) + ".txt")).string();
    std::string text;
    for (int i = 0; i < 300; ++i) text += c.line(i) + "\n";
    std::ofstream(file, std::ios::binary) << text;
    TCalibrations list;
    const std::size_t peak = test::PeakHeapOf([&] { list.LoadFromFile(file); });
    ASSERT_EQ(list.Count(), 300) << c.name;
    // A tip line is about 37 characters long, so the limit allows some 1,500 bytes a record. A
    // single array of 10000 doubles would take 80,000.
    EXPECT_LT(peak, 40 * text.size()) << c.name << ": " << peak << " bytes for a file of " << text.size();

    // The records a session holds read back just as lean.
    std::stringstream s;
    TBinaryWriter w(s);
    ASSERT_TRUE(list.WriteToSession(w));
    TCalibrations back;
    const std::string bytes = s.str();
    // The input stream is built inside the measured call, so its copy of the bytes counts towards
    // the peak, while the string made before it does not.
    const std::size_t sessionPeak = test::PeakHeapOf([&] {
      std::stringstream in(bytes);
      TBinaryReader r(in);
      back.ReadFromSession(r, 1210, list.Count());
    });
    ASSERT_EQ(back.Count(), 300) << c.name;
    EXPECT_LT(sessionPeak, 40 * text.size()) << c.name << " session: " << sessionPeak << " bytes";
  }
}

TEST(CalibrationText, MixedKindsRaiseAndKeepBothRecords) {
  TCalibrations list;
  try {
    // The first line fixes the kind of the list as tip dates; the second one is a divergence time
    // and sets off the error.
    list.LoadFromStrings(Lines({"!Taxon=t time=2000", "!MRCA=x TaxonA=a TaxonB=b minTime=3"}));
    ADD_FAILURE() << "mixed kinds were accepted";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Invalid calibrations - cannot mix tip dates with divergence times");
  }
  // The error comes after both records have been added, and the list keeps the type of the first.
  // A line that cannot be parsed behaves differently and adds nothing.
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.CalibrationType, ctSampleTimes);
}

TEST(CalibrationText, ParseErrorLeavesTheListAsItWas) {
  TCalibrations list;
  list.LoadFromStrings(Lines({"!MRCA=x TaxonA=a TaxonB=b minTime=3"}));
  // The first line is good and the second is not: the good one may not be added, so parsing has to
  // finish before the list changes.
  EXPECT_THROW(list.LoadFromStrings(Lines({"!MRCA=y TaxonA=a TaxonB=c minTime=3", "!MRCA=z foo=1"})),
               EKestError);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetCalibration(0)->GetMrcaName(), "x");
}

TEST(CalibrationText, ExampleFilesLoad) {
  struct Case {
    const char* file;
    int count;
    TCalibrationType type;
  };
  // The expected counts and types belong to the shipped example files, so editing those files
  // means changing the figures here.
  const Case cases[] = {{"mtCDNACalibration.txt", 2, ctDivergenceTimes},
                        {"mtCDNACalibrationDensities.txt", 3, ctDivergenceTimes},
                        {"rizivoz_with_dated_tips_RIDT_sample_times.txt", 14, ctSampleTimes}};
  for (const Case& c : cases) {
    TCalibrations list;
    const std::string path =
        test::DataPath(std::string("../../resources/Private/Examples/") + c.file).string();
    ASSERT_TRUE(list.LoadFromFile(path)) << path;
    EXPECT_EQ(list.Count(), c.count) << c.file;
    EXPECT_EQ(list.CalibrationType, c.type) << c.file;
    // The loaded records are written out and read into a second list, which is then compared with
    // the first.
    TStringList lines;
    list.SaveToStrings(lines);
    TCalibrations back;
    back.LoadFromStrings(lines);
    ASSERT_EQ(back.Count(), c.count);
    for (int i = 0; i < c.count; ++i) {
      // Eight decimals travel.
      EXPECT_NEAR(back.GetCalibration(i)->GetMinTime(), list.GetCalibration(i)->GetMinTime(), 5e-9)
          << c.file << i;
      EXPECT_NEAR(back.GetCalibration(i)->GetMaxTime(), list.GetCalibration(i)->GetMaxTime(), 5e-9)
          << c.file << i;
      // Values may lose digits on the first writing, but the text has to be stable: a second
      // writing gives the same line.
      EXPECT_EQ(back.GetCalibration(i)->GetCommandText(), lines[i]);
    }
  }
}

// Numbers are written and read the same whatever the user's locale says of decimal points.
TEST(CalibrationText, RoundTripUnderAGermanNumberLocale) {
  const auto dir = test::MakeTempDir("loc");
  // The locale belongs to the whole process and steers how C functions such as strtod and printf
  // treat the decimal point.
  bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  if (!german) {
    // de_DE's number conventions as a one-category locale of our own (Debian's locales data, de_DE).
    std::ofstream((dir / "src").string()) << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\n"
                                             "grouping 3;3\nEND LC_NUMERIC\n";
    // Builds the locale with the system's localedef tool in the temporary directory. Its exit
    // status is ignored, and the setlocale call below decides whether the result can be used.
    const std::string cmd = "localedef -c -i '" + (dir / "src").string() + "' -f ANSI_X3.4-1968 '" +
                            (dir / "de_DE").string() + "' >/dev/null 2>&1";
    // localedef reports the categories left out as a failure.
    (void)std::system(cmd.c_str());
    // The C library looks for locales in this directory, so it has to be set before setlocale asks
    // for the new one.
    setenv("LOCPATH", dir.string().c_str(), 1);
    german = std::setlocale(LC_NUMERIC, "de_DE") != nullptr;
  }
  if (!german) GTEST_SKIP() << "no German number locale here";
  // Proves that the comma really is the decimal point now; without that the test would pass
  // without testing anything.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  const std::string line =
      "!MRCA='a-b' TaxonA='a' TaxonB='b' MinTime=1,234.50000000 MaxTime=2,000.25000000 calibrationName='r';";
  // The line uses comma and point the opposite way to the locale. A reader that followed the
  // locale would take 1,234.5 for a number near 1.234.
  const auto r = ReadOne(line);
  const std::string written = r->GetCommandText();
  // Reading, writing and the density's quantile are all carried out while the German locale is
  // active, and their results are kept for later.
  const double lo = r->MinTime;
  const double density = TCalibrationDensity::CreateNormal(100, 10)->GetMinTime();
  // Restored before the comparisons, so failure output and the tests that follow run under the C
  // locale again.
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  EXPECT_EQ(lo, 1234.5);
  EXPECT_EQ(written, line);
  EXPECT_NEAR(density, 80.4004, 5e-5);
}

}  // namespace
}  // namespace kest
