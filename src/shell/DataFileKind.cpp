/*
 * Settles a file's kind from its name first and its content second. The first 4096 bytes go to the
 * text detection; only when they show NEXUS is the file scanned for its block commands, to tell
 * trees alone from sequences.
 */
#include "shell/DataFileKind.h"

#include <cctype>
#include <fstream>

namespace kest {

namespace {

constexpr std::size_t kHeadBytes = 4096;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

TNexusBlockKinds NexusBlockKindsOfFile(const std::string& fileName) {
  TNexusBlockKinds kinds;
  std::ifstream in(fileName, std::ios::binary);
  std::string tail;  // the end of the chunk before, for a command cut between chunks
  std::string chunk(1 << 16, '\0');
  // Ends early once both kinds are found. A short last read fails the stream, but its bytes are
  // still searched before the test ends the loop.
  while (in && !(kinds.Characters && kinds.Trees)) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    std::string text = tail + chunk.substr(0, static_cast<std::size_t>(in.gcount()));
    std::string words;  // the text in lower case with each run of blanks as one blank
    // "Begin", a line break, a tab and "TREES;" become "begin trees;", so one plain search finds
    // any layout.
    for (char c : text) {
      const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (IsSpace(l)) {
        if (!words.empty() && words.back() != ' ') words += ' ';
      } else {
        words += l;
      }
    }
    kinds.Characters = kinds.Characters || words.find("begin characters;") != std::string::npos ||
                       words.find("begin data;") != std::string::npos;
    kinds.Trees = kinds.Trees || words.find("begin trees;") != std::string::npos;
    // The longest text searched for has 17 characters, so 32 keep a normally spaced command whole
    // when a read ends inside it.
    tail = text.size() > 32 ? text.substr(text.size() - 32) : text;
  }
  return kinds;
}

TDataFileFormat DataFileFormatForOpening(const std::string& fileName, TDataFileFormat byName) {
  if (!ContentMayDecideKind(byName)) return byName;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return byName;
  std::string head(kHeadBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A file shorter than the buffer would otherwise be judged with trailing zero bytes.
  head.resize(static_cast<std::size_t>(in.gcount()));
  const TDataFileFormat byContent = DataFileFormatOfText(head);
  // A NEXUS file of trees alone opens as trees do.
  if (byContent == dffNexus) {
    const TNexusBlockKinds kinds = NexusBlockKindsOfFile(fileName);
    // A file with both kinds of block stays dffNexus.
    if (kinds.Trees && !kinds.Characters) return dffNewick;
  }
  return byContent == dffUnknown ? byName : byContent;
}

TDataFileFormat DataFileFormatForOpening(const std::string& fileName) {
  return DataFileFormatForOpening(fileName, DataFileFormatOfFile(fileName));
}

}  // namespace kest
