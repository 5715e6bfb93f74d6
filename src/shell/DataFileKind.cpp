#include "shell/DataFileKind.h"

#include <cctype>
#include <fstream>

#include "core/PascalRtl.h"

namespace kest {

namespace {

constexpr std::size_t kHeadBytes = 4096;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool StartsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size() || !SameText(text.substr(0, word.size()), word)) return false;
  if (text.size() == word.size()) return true;
  const auto next = static_cast<unsigned char>(text[word.size()]);
  return !std::isalnum(next) && next != '_';
}

std::string_view NextLine(std::string_view& text) {
  const std::size_t end = text.find_first_of("\r\n");
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

bool IsCount(std::string_view word) {
  if (word.empty() || word.size() > 9 || word == "0") return false;
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A line of exactly two counts, then a line that is not blank: the header a PHYLIP alignment starts with.
bool IsPhylipStart(std::string_view text) {
  std::string_view header = NextLine(text);
  int counts = 0;
  while (!header.empty()) {
    const std::size_t at = header.find_first_not_of(" \t");
    if (at == std::string_view::npos) break;
    header.remove_prefix(at);
    const std::size_t end = header.find_first_of(" \t");
    if (!IsCount(header.substr(0, end)) || ++counts > 2) return false;
    header.remove_prefix(end == std::string_view::npos ? header.size() : end);
  }
  if (counts != 2) return false;
  while (!text.empty()) {
    const std::string_view row = NextLine(text);
    if (row.find_first_not_of(" \t") != std::string_view::npos) return true;
  }
  return false;
}

// The kinds whose files are plain text that their content can tell apart; sessions, traces and the other
// foreign formats (PIR starts with ">" as FASTA does) keep the kind of their name.
bool ContentMayDecide(TDataFileFormat format) {
  switch (format) {
    case dffUnknown:
    case dffText:
    case dffNewick:
    case dffFasta:
    case dffKest:
    case dffPhylip:
    case dffNexus:
    case dffClustal:
      return true;
    default:
      return false;
  }
}

}  // namespace

TDataFileFormat DataFileFormatOfText(std::string_view head) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  std::size_t at = 0;
  while (at < head.size() && IsSpace(head[at])) ++at;
  head.remove_prefix(at);
  if (head.empty()) return dffUnknown;
  if (head[0] == '>') return dffFasta;
  if (head[0] == '(') return dffNewick;
  if (StartsWithWord(head, "#nexus")) return dffNexus;
  if (StartsWithWord(head, "#kest")) return dffKest;
  if (StartsWithWord(head, "clustal")) return dffClustal;
  if (std::isdigit(static_cast<unsigned char>(head[0])) && IsPhylipStart(head)) return dffPhylip;
  return dffUnknown;
}

TNexusBlockKinds NexusBlockKindsOfFile(const std::string& fileName) {
  TNexusBlockKinds kinds;
  std::ifstream in(fileName, std::ios::binary);
  std::string tail;  // the end of the chunk before, for a command cut between chunks
  std::string chunk(1 << 16, '\0');
  while (in && !(kinds.Characters && kinds.Trees)) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    std::string text = tail + chunk.substr(0, static_cast<std::size_t>(in.gcount()));
    std::string words;  // the text in lower case with each run of blanks as one blank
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
    tail = text.size() > 32 ? text.substr(text.size() - 32) : text;
  }
  return kinds;
}

TDataFileFormat DataFileFormatForOpening(const std::string& fileName, TDataFileFormat byName) {
  if (!ContentMayDecide(byName)) return byName;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return byName;
  std::string head(kHeadBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  const TDataFileFormat byContent = DataFileFormatOfText(head);
  // A NEXUS file of trees alone opens as trees do.
  if (byContent == dffNexus) {
    const TNexusBlockKinds kinds = NexusBlockKindsOfFile(fileName);
    if (kinds.Trees && !kinds.Characters) return dffNewick;
  }
  return byContent == dffUnknown ? byName : byContent;
}

TDataFileFormat DataFileFormatForOpening(const std::string& fileName) {
  return DataFileFormatForOpening(fileName, DataFileFormatOfFile(fileName));
}

}  // namespace kest
