/*
 * Checks the INI stores on small files written for each case, comparing both the values read and
 * the exact bytes saved. TKestIniFile saves to its file or stream on each change, while
 * TKestMemIniFile holds changes until UpdateFile or its destruction. Lookups take the first
 * section and the first key that match, ignoring the case of ASCII letters unless CaseSensitive is
 * set. A rewrite normalises the text: CRLF line ends, a blank line between sections, and nothing
 * kept of a key that stands before the first section.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/CustomIniFile.h"
#include "core/DateTime.h"
#include "core/KestErrors.h"
#include "core/StringList.h"
#include "support/TestSupport.h"

namespace kest {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

namespace {

// Writes the bytes as given, so a test decides between LF and CRLF and can tell from the line ends
// whether a store has rewritten the file.
std::string TempIni(const std::string& content, const std::string& name = "t.ini") {
  fs::path p = test::MakeTempDir("ini") / name;
  WriteFileBytes(p, content);
  return p.string();
}

std::string Lines(const TStringList& list) {
  return list.Text();
}

}  // namespace

// The hand-written fixture holds leading comments, a padded section name, quoted values, lines without "=",
// a "#" line, a comment inside a section, a section given twice and a name with a non-ASCII letter.
TEST(CustomIniFile, FixtureReadsAsWrittenAndWritesBackWithCommentsOrderAndDuplicates) {
  // The store works on a copy, because the write further down would otherwise change the fixture
  // itself.
  const std::string path = TempIni(ReadFileBytes(test::DataPath("core/ini/fixture.ini")));
  TKestIniFile ini(path);
  EXPECT_EQ(ini.ReadString("settings", "Name", "?"), "quoted value");
  EXPECT_EQ(ini.ReadString("SETTINGS", "single", "?"), "x");
  EXPECT_EQ(ini.ReadString("settings", "Lonely", "?"), "\"") << "a lone quote is kept";
  EXPECT_EQ(ini.ReadString("settings", "Empty", "?"), "");
  EXPECT_TRUE(ini.ValueExists("settings", "Empty"));
  EXPECT_EQ(ini.ReadString("settings", "Path", "?"), "C:\\data\\");
  EXPECT_EQ(ini.ReadString("settings", "shadowed", "none"), "none") << "only the first section is reached";
  // The file has the capital letter followed by "nicode". Folding a-z is enough to match "NICODE",
  // but the small form of the first letter has other bytes and finds nothing.
  EXPECT_EQ(ini.ReadString("\xC3\x9CNICODE", "b", "none"), "2");
  EXPECT_EQ(ini.ReadString("\xC3\xBCnicode", "b", "none"), "none") << "letters outside a-z are not folded";
  EXPECT_EQ(ini.ReadString("settings", "; comment inside a section", "none"), "none");

  TStringList names;
  ini.ReadSectionNames(names);
  // A section given twice is listed twice, though lookups reach only the first.
  EXPECT_EQ(Lines(names), "settings\r\nchecked\r\nsettings\r\n\xC3\x9Cnicode\r\n");
  TStringList pairs;
  ini.ReadSectionPairs("settings", pairs);
  // Pairs keep the quotes as written, leave out the comment line and put "=" before a line that
  // has none. The "#" line counts as such a line, not as a comment.
  EXPECT_EQ(Lines(pairs),
            "Name=\"quoted value\"\r\nSingle='x'\r\nLonely=\"\r\nEmpty=\r\n=# hash line\r\n=line without "
            "equals\r\nPath=C:\\data\\\r\n=continued\r\n");
  TStringList lines;
  ini.ReadSectionLines("settings", lines);
  // Here it is the other way round: quotes are dropped, lines without "=" stay bare, and the
  // comment line appears with "=" added.
  EXPECT_EQ(Lines(lines),
            "Name=quoted value\r\nSingle=x\r\nLonely=\"\r\nEmpty=\r\n# hash line\r\nline without equals\r\n"
            "; comment inside a section=\r\nPath=C:\\data\\\r\ncontinued\r\n");

  ini.WriteString("settings", "Added", "new");
  EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(test::DataPath("core/ini/fixture_rewritten.ini")));
  TKestIniFile again(path);
  EXPECT_EQ(again.ReadString("settings", "Added", "?"), "new");
  again.WriteString("checked", "a", "2");
  // A new store reads the file again, so the value must have reached the disk while the earlier
  // store still exists.
  EXPECT_EQ(TKestIniFile(path).ReadString("checked", "a", "?"), "2");
}

TEST(CustomIniFile, QuotesAreDroppedByFileStoresAndKeptByStreamAndMemoryStores) {
  const std::string text = "[s]\r\nq=\"v\"\r\nr='w'\r\nmixed=\"v'\r\n";
  TKestIniFile file(TempIni(text));
  EXPECT_EQ(file.ReadString("s", "q", ""), "v");
  EXPECT_EQ(file.ReadString("s", "r", ""), "w");
  // Quotes go only as a matching pair; this value opens with one kind and ends with the other.
  EXPECT_EQ(file.ReadString("s", "mixed", ""), "\"v'");
  std::istringstream in(text);
  auto stream = TKestIniFile::CreateFromStream(in);
  EXPECT_EQ(stream->ReadString("s", "q", ""), "\"v\"");
  TKestMemIniFile mem(TempIni(text));
  EXPECT_EQ(mem.ReadString("s", "q", ""), "\"v\"");
}

TEST(CustomIniFile, WritesThroughEveryChangeAndLeavesMissingDeletesAlone) {
  // LF line ends and a key outside any section: a rewrite would alter both, so unchanged bytes
  // prove that the file was not saved at all.
  const std::string lf = "orphan=before any section\n[s]\nk=v\n";
  const std::string path = TempIni(lf);
  {
    TKestIniFile ini(path);
    ini.DeleteKey("s", "missing");
    ini.DeleteKey("missing", "k");
    EXPECT_EQ(ReadFileBytes(path), lf) << "nothing at all happens when the key is missing";
    ini.WriteString("", "k", "x");
    EXPECT_EQ(ReadFileBytes(path), "[s]\r\nk=v\r\n") << "an empty name changes nothing but rewrites the file";
    // A name that starts with ";" is saved as a comment line. Its value is dropped and no lookup
    // finds it.
    ini.WriteString("s", ";note", "lost");
    EXPECT_EQ(ReadFileBytes(path), "[s]\r\nk=v\r\n;note\r\n");
    EXPECT_EQ(ini.ReadString("s", ";note", "none"), "none");
    ini.WriteString("t", "k", "2");
    ini.DeleteKey("s", "k");
    EXPECT_EQ(ReadFileBytes(path), "[s]\r\n;note\r\n\r\n[t]\r\nk=2\r\n");
    EXPECT_FALSE(ini.SectionExists("s")) << "a section of comment lines only does not count";
    EXPECT_TRUE(ini.SectionExists("t"));
    // "S" matches section s, and the erase removes it with its comment line even though
    // SectionExists has just denied it.
    ini.EraseSection("S");
    EXPECT_EQ(ReadFileBytes(path), "[t]\r\nk=2\r\n");
  }
  // Destroying the store changes nothing more, as each change was already saved.
  EXPECT_EQ(ReadFileBytes(path), "[t]\r\nk=2\r\n");
}

TEST(CustomIniFile, TypedReadsFollowTheirRules) {
  TKestIniFile ini(
      TempIni("[s]\r\nt=True\r\none=1\r\nten=10\r\nzero=0\r\nempty=\r\nn=-42\r\nhex=0x10\r\nbad=1x\r\n"
              "big=2147483648\r\nf=2.5\r\nq=\"7\"\r\n"));
  struct BoolCase {
    const char* key;
    bool def, expected;
  } bools[] = {{"t", true, false},    {"one", false, true},  {"ten", false, true},
               {"zero", true, false}, {"empty", true, true}, {"missing", true, true}};
  // Where the stored text decides, the default is the opposite of the expected value, so a
  // fallback would show. The word True reads as false, 10 reads as true, and an empty value counts
  // as missing.
  for (const auto& c : bools) EXPECT_EQ(ini.ReadBool("s", c.key, c.def), c.expected) << c.key;
  struct IntCase {
    const char* key;
    int32_t expected;
  } ints[] = {{"n", -42}, {"hex", 99}, {"bad", 99}, {"big", 99}, {"empty", 99}, {"q", 7}};
  // Text that is not a plain decimal int32 gives the default 99: 0x10, 1x, an empty value, and
  // 2147483648, which is one above the largest int32. The quoted 7 is read because a file store
  // drops the quotes first.
  for (const auto& c : ints) EXPECT_EQ(ini.ReadInteger("s", c.key, 99), c.expected) << c.key;
  EXPECT_DOUBLE_EQ(ini.ReadFloat("s", "f", 0), 2.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("s", "bad", -1), -1);
  // A number is not accepted as a date, so 2.5 gives the default 3.
  EXPECT_DOUBLE_EQ(ini.ReadDate("s", "f", 3), 3);
}

TEST(CustomIniFile, TypedWritesReadBack) {
  const std::string path = TempIni("");
  TKestIniFile ini(path);
  const TDateTime day = EncodeDate(2024, 2, 29);
  // A TDateTime counts days, with the time as a fraction: 13:05:09 is 47109 of 86400 seconds,
  // about 0.545.
  const TDateTime moment = day + EncodeTime(13, 5, 9, 0);
  ini.WriteDate("d", "day", day);
  // A date and time with no fraction is written as the date alone and must still read back as
  // midnight.
  ini.WriteDateTime("d", "midnight", day);
  ini.WriteDateTime("d", "moment", moment);
  ini.WriteTime("d", "time", EncodeTime(7, 8, 9, 0));
  // The sum is 0.30000000000000004 as a double but is written as 0.3, so a float may lose its last
  // digits on the way through the file.
  ini.WriteFloat("d", "float", 0.1 + 0.2);
  ini.WriteInteger("d", "int", -7);
  ini.WriteBool("d", "bool", true);
  // The length is given because the first byte is zero and would otherwise end the text. Each byte
  // becomes two capital hex digits.
  std::istringstream bytes(std::string("\x00\x7F\xFF\x10", 4));
  ini.WriteBinaryStream("d", "bin", bytes);
  EXPECT_EQ(ReadFileBytes(path),
            "[d]\r\nday=2024-02-29\r\nmidnight=2024-02-29\r\nmoment=2024-02-29 13:05:09\r\ntime=07:08:09\r\n"
            "float=0.3\r\nint=-7\r\nbool=1\r\nbin=007FFF10\r\n");
  TKestIniFile back(path);
  EXPECT_DOUBLE_EQ(back.ReadDate("d", "day", 0), day);
  EXPECT_DOUBLE_EQ(back.ReadDateTime("d", "midnight", 0), day);
  // A tolerance of 1e-9 days is under a tenth of a millisecond, which allows for rounding in the
  // fraction.
  EXPECT_NEAR(back.ReadDateTime("d", "moment", 0), moment, 1e-9);
  EXPECT_NEAR(back.ReadTime("d", "time", 0), EncodeTime(7, 8, 9, 0), 1e-9);
  EXPECT_EQ(back.ReadInteger("d", "int", 0), -7);
  EXPECT_TRUE(back.ReadBool("d", "bool", false));
  std::ostringstream out;
  EXPECT_EQ(back.ReadBinaryStream("d", "bin", out), 4);
  EXPECT_EQ(out.str(), std::string("\x00\x7F\xFF\x10", 4));
  TKestIniFile odd(TempIni("[d]\r\nbin=41424\r\n"));
  std::ostringstream oddOut;
  // 41 and 42 are the letters A and B, and the result is the number of bytes written.
  EXPECT_EQ(odd.ReadBinaryStream("d", "bin", oddOut), 2) << "an odd last digit is ignored";
  EXPECT_EQ(oddOut.str(), "AB");
}

TEST(CustomIniFile, ContinuedLinesJoinWhenAskedFor) {
  const std::string text = "[s]\r\nk=a\\\r\nb\\\r\nc\r\nlast=z\\\r\n";
  EXPECT_EQ(TKestIniFile(TempIni(text), true).ReadString("s", "k", ""), "abc");
  // A backslash on the last line has nothing to join and stays in the value.
  EXPECT_EQ(TKestIniFile(TempIni(text), true).ReadString("s", "last", ""), "z\\");
  EXPECT_EQ(TKestIniFile(TempIni(text), false).ReadString("s", "k", ""), "a\\");
}

TEST(CustomIniFile, CaseSensitiveStoreComparesNamesExactly) {
  TKestIniFile ini(TempIni("[Settings]\r\nKey=v\r\n"));
  EXPECT_EQ(ini.ReadString("settings", "key", "none"), "v");
  // The rule can change on a store that is already loaded, and the next lookup must follow it.
  ini.CaseSensitive = true;
  EXPECT_EQ(ini.ReadString("settings", "Key", "none"), "none");
  EXPECT_EQ(ini.ReadString("Settings", "Key", "none"), "v");
}

// Names are found through an index: after every kind of change the first of equal names still wins.
TEST(CustomIniFile, LookupsFollowAddsDeletesAndTheCaseRule) {
  TKestMemIniFile ini(TempIni("[A]\r\nk=1\r\nK=2\r\n[a]\r\nk=3\r\nz=4\r\n"));
  // Section A and its key k come first in the file, so "a" and "K" reach 1, not 2 or 3.
  EXPECT_EQ(ini.ReadString("a", "K", "-"), "1");
  EXPECT_EQ(ini.ReadString("a", "z", "-"), "-") << "only the first section is reached";
  ini.DeleteKey("a", "k");
  EXPECT_EQ(ini.ReadString("a", "k", "-"), "2") << "the next key of the name comes forward";
  ini.CaseSensitive = true;
  // With exact names "a" is now the second section, which holds 3, while section A has only K=2
  // left.
  EXPECT_EQ(ini.ReadString("a", "k", "-"), "3");
  EXPECT_EQ(ini.ReadString("A", "k", "-"), "-");
  EXPECT_EQ(ini.ReadString("A", "K", "-"), "2");
  // Added after K, so this k is the second of the two once case is ignored again.
  ini.WriteString("A", "k", "5");
  ini.WriteString("new", "x", "6");
  EXPECT_EQ(ini.ReadString("A", "k", "-"), "5");
  EXPECT_EQ(ini.ReadString("new", "x", "-"), "6");
  ini.CaseSensitive = false;
  EXPECT_EQ(ini.ReadString("NEW", "X", "-"), "6");
  EXPECT_EQ(ini.ReadString("a", "k", "-"), "2") << "K and k of section A: the first";
  // Only the first match, section A, goes; the later section a with k=3 and z=4 remains.
  ini.EraseSection("a");
  EXPECT_EQ(ini.ReadString("A", "k", "-"), "3") << "the next section of the name comes forward";
  EXPECT_EQ(ini.ReadString("a", "z", "-"), "4");
  // Saving must not upset the index: the same lookups are repeated after it.
  ini.UpdateFile();
  EXPECT_EQ(ini.ReadString("a", "z", "-"), "4");
  EXPECT_EQ(ini.ReadString("new", "x", "-"), "6");
}

TEST(CustomIniFile, DeferredStoreWritesOnlyOnUpdateOrDestruction) {
  const std::string path = TempIni("[s]\r\nk=1\r\n");
  {
    TKestMemIniFile mem(path);
    mem.WriteString("s", "k", "2");
    EXPECT_TRUE(mem.Dirty());
    // The store is still alive here and has not been told to save, so the old value is on disk.
    EXPECT_EQ(ReadFileBytes(path), "[s]\r\nk=1\r\n");
  }
  EXPECT_EQ(ReadFileBytes(path), "[s]\r\nk=2\r\n");
}

TEST(CustomIniFile, StreamStoreWritesToItsStream) {
  std::stringstream s("[a]\nx=1\n");
  auto ini = TKestIniFile::CreateFromStream(s);
  EXPECT_EQ(ini->FileName(), "");
  // Emptied so that the text compared below is only what the store writes: the whole content, not
  // just the new key.
  s.str("");
  ini->WriteString("a", "y", "2");
  EXPECT_EQ(s.str(), "[a]\r\nx=1\r\ny=2\r\n");
}

TEST(CustomIniFile, FailedSaveRaisesAndKeepsTheChangeInMemory) {
  const fs::path missingFolder = test::MakeTempDir("ini") / "gone" / "x.ini";
  // Opening a store on a path that does not exist raises nothing; the missing folder matters only
  // when the first change is saved.
  TKestIniFile ini(missingFolder.string());
  EXPECT_THROW(ini.WriteString("s", "k", "v"), EKestError);
  // The change is made in memory before the save is tried, so it outlives the error.
  EXPECT_EQ(ini.ReadString("s", "k", ""), "v");
}

}  // namespace kest
