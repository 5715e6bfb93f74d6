/*
 * Compares Crc32Of with known checksums and with zlib, and checks that CrcUpdate can take a text
 * in pieces.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "core/Crc32.h"

namespace kest {

TEST(Crc32, KnownChecksums) {
  EXPECT_EQ(Crc32Of("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32Of("abc", 3), 0x352441C2u);
}

TEST(Crc32, EqualsZlibOnRandomBuffers) {
  // The fixed seed gives the same buffers on every run, so a failing length can be repeated.
  std::mt19937_64 rng(20261022);
  std::uniform_int_distribution<int> byte(0, 255);
  for (size_t len : {1u, 2u, 3u, 7u, 64u, 255u, 1000u, 4096u, 65537u}) {
    std::vector<uint8_t> buf(len);
    for (uint8_t& b : buf) b = static_cast<uint8_t>(byte(rng));
    const uLong expected = crc32(crc32(0L, Z_NULL, 0), buf.data(), static_cast<uInt>(buf.size()));
    EXPECT_EQ(Crc32Of(buf.data(), buf.size()), static_cast<uint32_t>(expected)) << "length " << len;
  }
}

TEST(Crc32, SplitUpdatesEqualOneUpdate) {
  const std::string text = "The quick brown fox jumps over the lazy dog";
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t cut = 1; cut < text.size(); cut += 7) {
    // CrcUpdate works on the raw register: the caller starts it at all ones, passes it on between
    // pieces and inverts it at the end. The cuts are 1, 8, 15, 22, 29 and 36 of 43 bytes.
    uint32_t reg = 0xFFFFFFFFu;
    const uint8_t* next = CrcUpdate(p, cut, reg);
    EXPECT_EQ(next, p + cut);
    EXPECT_EQ(CrcUpdate(next, text.size() - cut, reg), p + text.size());
    EXPECT_EQ(~reg, 0x414FA339u) << "cut at " << cut;
  }
}

}  // namespace kest
