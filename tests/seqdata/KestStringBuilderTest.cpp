/*
 * Checks that TKestStringBuilder, which stores appended text in chunks of 4096 characters, returns
 * exactly what was added, whatever the lengths of the pieces.
 */
#include <gtest/gtest.h>

#include "data/KestStringBuilder.h"

namespace kest {

TEST(KestStringBuilder, FillsChunksInOrder) {
  TKestStringBuilder b;
  EXPECT_EQ(b.GenerateString(), "");
  EXPECT_EQ(b.ChunkCount(), 0);
  b.Add("");
  EXPECT_EQ(b.ChunkCount(), 0) << "an empty text changes nothing";

  std::string big(4096, 'x');
  // A changing pattern, because misplaced or repeated parts of a uniform text would go unnoticed.
  for (int i = 0; i < 4096; ++i) big[i] = static_cast<char>('a' + i % 26);
  b.Add(big);
  // An exactly full chunk does not open the next one; the following character does.
  EXPECT_EQ(b.ChunkCount(), 1);
  b.Add("!");
  ASSERT_EQ(b.ChunkCount(), 2);
  EXPECT_EQ(b.ChunkUsed(0), 4096);
  EXPECT_EQ(b.ChunkUsed(1), 1);
  EXPECT_EQ(b.TotalLength(), 4097);
  EXPECT_EQ(b.GenerateString(), big + "!");

  b.Clean();
  EXPECT_EQ(b.GenerateString(), "");
  EXPECT_EQ(b.TotalLength(), 0);
  EXPECT_EQ(b.ChunkCount(), 0);
}

TEST(KestStringBuilder, LongAndMixedAppendsMatchAPlainString) {
  TKestStringBuilder b;
  std::string want;
  for (int i = 0; i < 3000; ++i) {
    // Lengths run from 0 to at most 4999, so some pieces are empty and others, such as 4107 at i =
    // 111, are longer than a whole chunk.
    const std::string piece(static_cast<std::size_t>((i * 37) % 5000), static_cast<char>('A' + i % 26));
    b.Add(piece);
    want += piece;
  }
  b.AddArray({"one", "", "two"});
  want += "onetwo";
  EXPECT_EQ(b.TotalLength(), static_cast<int64_t>(want.size()));
  EXPECT_EQ(b.GenerateString(), want);
  // Only the last chunk is partly empty.
  for (int32_t i = 0; i + 1 < b.ChunkCount(); ++i) EXPECT_EQ(b.ChunkUsed(i), TKestStringBuilder::kChunkSize);
  // Rounds up to whole chunks: 4097 characters give (4097+4095)/4096 = 2, while 4096 give 1.
  EXPECT_EQ(b.ChunkCount(), static_cast<int32_t>((want.size() + 4095) / 4096));
}

}  // namespace kest
