/*
 * Writes values through TBinaryWriter into a string stream and reads them back through
 * TBinaryReader in the same order, since the bytes carry no type marks. Damaged or short input
 * must raise EKestError.
 */
#include "core/BinaryStream.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/KestErrors.h"

namespace kest {
namespace {

TEST(BinaryStream, LittleEndianLayoutRoundTrip) {
  std::ostringstream out;
  TBinaryWriter w(out);
  w.WriteInt32(-2);
  w.WriteInt64(int64_t{5} << 33);
  w.WriteExtended(1.0);
  w.WriteDouble(1.0);
  w.WriteString("ab");
  const std::string bytes = out.str();
  // 5 << 33 is 0xA00000000, so 0A is the fifth byte. The ten-byte real stores its leading 1 bit
  // (80) before the exponent 3FFF; the string is a four-byte count and its bytes. The explicit
  // lengths keep the embedded zeros.
  const std::string expected = std::string("\xFE\xFF\xFF\xFF", 4) + std::string("\0\0\0\0\x0A\0\0\0", 8) +
                               std::string("\0\0\0\0\0\0\0\x80\xFF\x3F", 10) +
                               std::string("\0\0\0\0\0\0\xF0\x3F", 8) + std::string("\x02\0\0\0ab", 6);
  EXPECT_EQ(bytes, expected);

  std::istringstream in(bytes);
  TBinaryReader r(in);
  EXPECT_EQ(r.ReadInt32(), -2);
  EXPECT_EQ(r.ReadInt64(), int64_t{5} << 33);
  EXPECT_EQ(r.ReadReal(true), 1.0);
  EXPECT_EQ(r.ReadReal(false), 1.0);
  EXPECT_TRUE(r.Has(6));
  EXPECT_FALSE(r.Has(7));
  EXPECT_EQ(r.ReadString(), "ab");
  EXPECT_EQ(r.Remaining(), 0);
  EXPECT_THROW(r.ReadByte(), EKestError);
}

TEST(BinaryStream, NonEmptyStringsLeaveTheValueForCountsOfZeroOrBelow) {
  std::ostringstream out;
  TBinaryWriter w(out);
  w.WriteInt32(0);
  w.WriteInt32(-5);
  w.WriteString("x");
  w.WriteInt32(1000);
  std::istringstream in(out.str());
  TBinaryReader r(in);
  std::string value = "kept";
  EXPECT_FALSE(r.ReadNonEmptyString(value));
  EXPECT_FALSE(r.ReadNonEmptyString(value));
  EXPECT_EQ(value, "kept");
  EXPECT_TRUE(r.ReadNonEmptyString(value));
  EXPECT_EQ(value, "x");
  // The count 1000 is read, but no bytes follow it.
  EXPECT_THROW(r.ReadNonEmptyString(value), EKestError) << "a count beyond the record's end";
  EXPECT_EQ(value, "x");
}

}  // namespace
}  // namespace kest
