/*
 * Builds the position prefix of a reader's error message and finds a line number by scanning the
 * file up to a byte offset.
 */
#include "core/ReadErrors.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kest {

std::string ReadErrorText(const std::string& fileName, int32_t line, const std::string& message) {
  // A reader inside another has named the file already.
  if (!fileName.empty() && message.size() > fileName.size() &&
      message.compare(0, fileName.size(), fileName) == 0 &&
      (message[fileName.size()] == ':' || message[fileName.size()] == ','))
    return message;
  std::string where = fileName;
  if (line > 0) where += (where.empty() ? "line " : ", line ") + std::to_string(line);
  return where.empty() ? message : where + ": " + message;
}

int32_t LineOfFileOffset(const std::string& fileName, int64_t offset) {
  std::FILE* f = std::fopen(fileName.c_str(), "rb");
  // 0 is no line number: ReadErrorText then leaves the line out.
  if (!f) return 0;
  int32_t line = 1;
  bool afterCR = false;
  std::vector<char> block(1 << 16);
  for (int64_t left = offset; left > 0;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<int64_t>(left, static_cast<int64_t>(block.size())));
    const std::size_t got = std::fread(block.data(), 1, want, f);
    if (got == 0) break;
    for (std::size_t i = 0; i < got; ++i) {
      const char c = block[i];
      if (c == '\n') {
        // The CR of a CR LF was counted already; the flag outlives the block, so a pair split
        // between two blocks counts once.
        if (!afterCR) ++line;
        afterCR = false;
      } else {
        if (c == '\r') ++line;
        afterCR = c == '\r';
      }
    }
    left -= static_cast<int64_t>(got);
  }
  std::fclose(f);
  return line;
}

}  // namespace kest
