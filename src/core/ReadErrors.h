#pragma once
// Where a data file reader failed, put in front of its message, so that every reader's error names the file
// it is about.
#include <cstdint>
#include <string>

namespace kest {

// "<file>, line N: <message>"; with line 0, for a message that already names its line in its own words,
// "<file>: <message>". Without a file name (text held in memory) only the line, when given, goes in front;
// a message that already begins with the file's name is left as it is.
std::string ReadErrorText(const std::string& fileName, int32_t line, const std::string& message);

// The line (from 1) of a file that holds the byte at the offset: LF, CR LF and a lone CR each end a line.
// For readers that count no lines while they scan: it reads the file again, so only once they have failed.
int32_t LineOfFileOffset(const std::string& fileName, int64_t offset);

}  // namespace kest
