/*
 * Checks the record kept for a data file: its format is worked out from the current file name when
 * asked for, and assigning one record to another carries over everything except the event.
 */
#include <gtest/gtest.h>

#include "formats/DataFileInfo.h"

namespace kest {
namespace {

TEST(DataFileInfo, FileFormatFollowsTheCurrentName) {
  TDataFileInfo info("/data/Primates.KST");
  EXPECT_EQ(info.GetFileFormat(), dffKest);
  info.FileName = "/data/primates.FaSta";
  EXPECT_EQ(info.GetFileFormat(), dffFasta);
  info.FileName = "/data/primates";
  EXPECT_EQ(info.GetFileFormat(), dffUnknown);
  // The field holds what the last call found, so the dffFasta of the earlier name is gone.
  EXPECT_EQ(info.FileFormat, dffUnknown);
}

TEST(DataFileInfo, AssignCopiesEverythingButTheEvent) {
  TDataFileInfo source("a.nex");
  source.SetDataType(snProtein);
  source.SetDataFormat(snBlockwise);
  source.SetMissingSym('?');
  source.SetIdenticalSym('.');
  source.SetGapSym('-');
  source.SetFromUser(true);
  // Called for its side effect: it stores dffNexus, from "a.nex", in FileFormat, which a new
  // record holds as dffUnknown; Assign then has a value to copy.
  source.GetFileFormat();
  int called = 0;
  source.OnInfo = [&] { ++called; };

  TDataFileInfo target("b.kst");
  target.Assign(source);
  EXPECT_EQ(target.GetFileName(), "a.nex");
  EXPECT_EQ(target.GetDataType(), snProtein);
  EXPECT_EQ(target.GetDataFormat(), snBlockwise);
  EXPECT_EQ(target.FileFormat, dffNexus);
  EXPECT_EQ(target.GetMissingSym(), '?');
  EXPECT_EQ(target.GetIdenticalSym(), '.');
  EXPECT_EQ(target.GetGapSym(), '-');
  EXPECT_TRUE(target.GetFromUser());
  EXPECT_FALSE(static_cast<bool>(target.OnInfo));
}

TEST(DataFileInfo, StartsWithNothingKnown) {
  TDataFileInfo info("x.kst");
  EXPECT_EQ(info.GetDataType(), snNoToken);
  EXPECT_EQ(info.GetDataFormat(), snNoToken);
  EXPECT_EQ(info.FileFormat, dffUnknown);
  EXPECT_EQ(info.GetMissingSym(), '\0');
  EXPECT_FALSE(info.GetFromUser());
}

}  // namespace
}  // namespace kest
